/*
 * Builds the about box from the text table and turns clicks on its link labels into open requests.
 * The constructor creates the labels, lays them out in one column and calls setCaptions to fill
 * them before it fixes the size. A click reaches eventFilter, which finds the label's index and
 * calls clickLink; that passes the label's text, with "mailto:" added where needed, to the
 * callback given by the owner. The position in lblWeb therefore decides how a link is opened.
 */
#include "help/ui/frmAbout.h"

#include "core/Identity.h"
#include "core/TextTable.h"
#include "core/Twips.h"
#include "core/ui/Localise.h"
#include "help/HelpFiles.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>
#include <QVersionNumber>

namespace {
// Text ids of the contact data: address lines, second telephone, support telephone,
// the second e-mail address and the help desk.
constexpr int kAddressIds[7] = {5010, 5011, 5012, 5013, 5014, 5015, 5016};
constexpr int kFaxId = 5041;
constexpr int kSupportPhoneId = 5042;
constexpr int kSalesMailId = 5052;
constexpr int kHelpDeskId = 5053;
// This width and the column's left margin are in twips and go through TwipsToPixels before use.
constexpr int kAboutWidth = 5715;
constexpr int kColumnLeft = 480;

// The parent owns the label and deletes it with the dialog.
QLabel* Label(QWidget* parent, const QString& name) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    return l;
}

// font() returns a copy, so the change takes effect only through setFont.
void MakeBold(QLabel* l) {
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
}
} // namespace

frmAbout::frmAbout(QWidget* owner, std::function<void(const QString&)> open) : QDialog(owner), open_(std::move(open)) {
    setObjectName(QStringLiteral("frmAbout"));
    setProperty("tag", QStringLiteral("10003"));
    // The fixed-size hint acts on Windows only; the fixed width and height set at the end hold the
    // size elsewhere.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    imgLogo = Label(this, QStringLiteral("imgLogo"));
    {
        // A new pixmap has undefined content, so it is cleared before the drawing is rendered. The
        // painter is declared after the pixmap and so is destroyed before it, as Qt requires.
        QPixmap logo(TwipsToPixels(900), TwipsToPixels(900));
        logo.fill(Qt::transparent);
        QSvgRenderer svg(QStringLiteral(":/tremora/maker-logo.svg"));
        QPainter p(&logo);
        svg.render(&p);
        imgLogo->setPixmap(logo);
    }
    lblApp = Label(this, QStringLiteral("lblApp"));
    lblVersion = Label(this, QStringLiteral("lblVersion"));
    for (size_t i = 0; i < lblAddress.size(); ++i)
        lblAddress[i] = Label(this, QStringLiteral("lblAddress%1").arg(i));
    for (size_t i = 0; i < lblPhone.size(); ++i)
        lblPhone[i] = Label(this, QStringLiteral("lblPhone%1").arg(i));
    // QLabel has no clicked signal, so the dialog watches these labels through an event filter.
    for (size_t i = 0; i < lblWeb.size(); ++i) {
        QLabel* l = lblWeb[i] = Label(this, QStringLiteral("lblWeb%1").arg(i));
        l->setCursor(Qt::PointingHandCursor);
        l->setFocusPolicy(Qt::NoFocus);
        l->installEventFilter(this);
    }
    lblSupport = Label(this, QStringLiteral("lblSupport"));
    lblSupport->setText(QStringLiteral("Support:"));
    lblSupportPhone = Label(this, QStringLiteral("lblSupportPhone"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept); // Esc rejects: the same unload

    // One column, 480 twips from the left.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* head = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblApp);
    titles->addWidget(lblVersion);
    head->addLayout(titles, 1);
    head->addWidget(imgLogo, 0, Qt::AlignTop | Qt::AlignRight);
    column->addLayout(head);
    column->addSpacing(10);
    // All seven labels join the layout; the ones setCaptions hides take up no room.
    for (QLabel* l : lblAddress)
        column->addWidget(l);
    column->addSpacing(8);
    for (QLabel* l : lblPhone)
        column->addWidget(l);
    column->addWidget(lblWeb[0]);
    column->addWidget(lblWeb[1]);
    column->addWidget(lblWeb[2]);
    column->addSpacing(10);
    column->addWidget(lblSupport);
    column->addWidget(lblSupportPhone);
    // The fourth link is the help desk's and stands under the support telephone, apart from the
    // other three.
    column->addWidget(lblWeb[3]);
    column->addSpacing(12);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    column->addLayout(buttons);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(TwipsToPixels(kColumnLeft), 16, 16, 12);
    outer->addLayout(column);

    // The texts must be in place before the height is taken: sizeHint depends on them and on which
    // address lines are hidden.
    setCaptions();
    setFixedWidth(TwipsToPixels(kAboutWidth));
    setFixedHeight(sizeHint().height());
}

void frmAbout::setCaptions() {
    // Runs first so that the texts set below replace whatever it gave these labels.
    LocaliseForm(this, true);
    lblApp->setText(gAppName);
    // Missing parts count as 0, so an application version of "2.1" is shown as "Version 2.1.0".
    const QVersionNumber v = QVersionNumber::fromString(QCoreApplication::applicationVersion());
    lblVersion->setText(QStringLiteral("Version %1.%2.%3").arg(v.majorVersion()).arg(v.minorVersion()).arg(v.microVersion()));
    for (size_t i = 0; i < lblAddress.size(); ++i) {
        // The table is asked first whether it holds the line; an absent or empty one hides its
        // label instead of leaving a gap.
        const QString line = TextTable().contains(kAddressIds[i]) ? GetResText(kAddressIds[i]) : QString();
        lblAddress[i]->setText(line);
        lblAddress[i]->setVisible(!line.isEmpty());
    }
    lblPhone[0]->setText(QStringLiteral("Tel: ") + GetResText(5006));
    lblPhone[1]->setText(QStringLiteral("Fax: ") + GetResText(kFaxId));
    // The label's text is also what a click opens. OpenDocument accepts the address without its
    // scheme, so the shortened form still works there.
    lblWeb[0]->setText(WebLabelText(GetResText(5002)));
    lblWeb[1]->setText(GetResText(5008));
    lblWeb[2]->setText(GetResText(kSalesMailId));
    lblWeb[3]->setText(GetResText(kHelpDeskId));
    lblSupportPhone->setText(QStringLiteral("Tel: ") + GetResText(kSupportPhoneId));
    for (QLabel* l : lblWeb) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, QColor(0x1a, 0x4f, 0xa0));
        l->setPalette(p);
    }
    for (QLabel* l : {lblApp, lblVersion, lblSupport})
        MakeBold(l);
}

void frmAbout::clickLink(int i) {
    // The method is public, so an index outside the four links is ignored.
    if (i < 0 || i >= static_cast<int>(lblWeb.size()))
        return;
    for (QLabel* l : {lblApp, lblVersion, lblSupport})
        MakeBold(l);
    // Links 1 and 2 get the "mailto:" prefix; 0 and 3 are passed on as shown. Without a callback
    // the click does nothing.
    if (open_)
        open_(AboutLinkTarget(i, lblWeb[size_t(i)]->text()));
}

bool frmAbout::eventFilter(QObject* watched, QEvent* e) {
    // Acts on release of the left button. Returning true ends the event here; everything else goes
    // to the base class.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
        for (size_t i = 0; i < lblWeb.size(); ++i)
            if (watched == lblWeb[i]) {
                clickLink(static_cast<int>(i));
                return true;
            }
    return QDialog::eventFilter(watched, e);
}
