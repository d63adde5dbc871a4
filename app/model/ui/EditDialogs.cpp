/*
 * Three modal dialogs edit an exposure time, edit a log's texts and show a picture, and an adapter
 * offers them to the rest of the program as the registered edit forms. The two editing dialogs
 * share one cycle: the adapter sets their fields, exec copies these into the widgets, and accept
 * copies the widgets back and sets bUpdated. The adapter turns a cancelled dialog into an empty
 * optional. The dialogs are created once and reused, so each call must load its values afresh.
 */
#include "model/ui/EditDialogs.h"

#include "core/Format.h"
#include "core/PictureFile.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>

#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// Both connections reach the dialog's virtual methods, so OK runs the accept override of the form
// that owns the box, while Cancel closes the form without copying anything back.
QDialogButtonBox* OkCancel(QDialog* d) {
    auto* box = new QDialogButtonBox(d);
    QPushButton* ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return box;
}
} // namespace

frmExposure::frmExposure(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmExposure"));
    setWindowTitle(QStringLiteral("Edit Exposure Time"));
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("Enter new exposure time in HH:MM format:"), this));
    maskTime = new QLineEdit(this);
    maskTime->setObjectName(QStringLiteral("maskTime"));
    maskTime->setInputMask(QStringLiteral("00:00")); // digits may be left blank: they count as 0
    maskTime->setMaximumWidth(80);
    lay->addWidget(maskTime);
    lay->addWidget(OkCancel(this));
    // The size hint is taken last because it depends on every widget already being in the layout.
    setFixedSize(sizeHint());
}

int frmExposure::exec() {
    maskTime->setText(TwoDigits(iHours) + QLatin1Char(':') + TwoDigits(iMins));
    maskTime->selectAll();
    maskTime->setFocus();
    // Without this reset, cancelling after an earlier OK would still look like a confirmed edit.
    bUpdated = false;
    return QDialog::exec();
}

void frmExposure::accept() {
    // displayText keeps a blank mask position as a space, where text would drop it, so the typed
    // digits stay in their columns.
    ExposureFromText(maskTime->displayText(), iHours, iMins);
    bUpdated = true;
    QDialog::accept();
}

frmLogDetails::frmLogDetails(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmLogDetails"));
    setWindowTitle(QStringLiteral("Edit Log Information"));
    auto* lay = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto box = [&](const char* name, const char* label) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(260);
        form->addRow(QString::fromLatin1(label), e);
        return e;
    };
    // The order of these calls sets the order of the rows and of the Tab key.
    txtRecord = box("txtRecord", "Record:");
    txtEmployee = box("txtEmployee", "Employee:");
    txtTool = box("txtTool", "Tool:");
    txtLocation = box("txtLocation", "Location:");
    lay->addLayout(form);
    lay->addWidget(OkCancel(this));
    setFixedSize(sizeHint());
}

int frmLogDetails::exec() {
    txtRecord->setText(details.sRecord);
    txtEmployee->setText(details.sEmployee);
    txtTool->setText(details.sTool);
    txtLocation->setText(details.sLocation);
    // A disabled box still shows its text, and accept reads it back like the others, so a field
    // that may not be edited returns with the text it was given.
    txtRecord->setEnabled(details.bRecord);
    txtEmployee->setEnabled(details.bEmployee);
    txtTool->setEnabled(details.bTool);
    txtLocation->setEnabled(details.bLocation);
    txtRecord->setFocus();
    bUpdated = false;
    return QDialog::exec();
}

void frmLogDetails::accept() {
    details.sRecord = txtRecord->text();
    details.sEmployee = txtEmployee->text();
    details.sTool = txtTool->text();
    details.sLocation = txtLocation->text();
    bUpdated = true;
    QDialog::accept();
}

frmToolImage::frmToolImage(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmToolImage"));
    setWindowTitle(QStringLiteral("Full Size Image"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    picture = new QLabel;
    picture->setObjectName(QStringLiteral("picImage"));
    // The label is created without a parent because the scroll area takes ownership of it here.
    scroll_->setWidget(picture);
    lay->addWidget(scroll_);
}

bool frmToolImage::SetPicture(const QString& path) {
    PictureSource source(path);
    // This has to be set before the read, so that a picture stored with a rotation is shown
    // upright and its size below is the rotated one.
    source.reader().setAutoTransform(true);
    const QImage image = source.read();
    if (image.isNull())
        return false;
    picture->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize its widget by default, so the label needs the picture's size
    // to show all of it.
    picture->resize(image.size());
    // The inner area equals the picture, unless the screen is smaller: then it scrolls.
    QSize size = image.size();
    // Width and height are limited separately to nine tenths of the available screen. With 1920 x
    // 1040 available the limit is 1728 x 936, so a 3000 x 800 picture opens at 1728 x 800 and
    // scrolls sideways.
    if (const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(s->availableSize() * 9 / 10);
    resize(size);
    return true;
}

QtEditForms::QtEditForms(QWidget* parent)
    : QObject(parent), exposure(new frmExposure(parent)), log(new frmLogDetails(parent)),
      image(new frmToolImage(parent)) {
    setEditForms(this);
}

QtEditForms::~QtEditForms() {
    // If another instance has registered itself since, its registration must survive the end of
    // this one.
    if (&editForms() == this)
        setEditForms(nullptr);
}

std::optional<QString> QtEditForms::exposureTime(int hours, int minutes) {
    exposure->iHours = hours;
    exposure->iMins = minutes;
    exposure->exec();
    if (!exposure->bUpdated)
        return std::nullopt;
    // The typed text: the command reads it the same way (hours may pass 99 after the carry).
    return exposure->maskTime->displayText();
}

std::optional<LogDetails> QtEditForms::logDetails(const LogDetails& shown) {
    log->details = shown;
    log->exec();
    if (!log->bUpdated)
        return std::nullopt;
    // The result starts from the caller's values, so the enable flags come back unchanged beside
    // the edited texts.
    return log->details;
}

void QtEditForms::showPicture(const QString& path) {
    // A picture that cannot be read opens no window.
    if (image->SetPicture(path))
        image->exec();
}
