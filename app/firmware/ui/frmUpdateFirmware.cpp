/*
 * Builds the update dialog around a FirmwareUpdateFlow, which holds all state and makes all
 * decisions. Data goes one way: the flow emits changed() and Refresh() copies its whole view into
 * the widgets. Control goes back by two routes, the Update button straight to the flow and every
 * way of closing through reject(), which asks the flow first. The menu command at the end creates
 * the dialog with its HTTP client and flasher for one modal run, once a meter has been identified.
 */
#include "firmware/ui/frmUpdateFirmware.h"

#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"
#include "firmware/BurnkitFlasher.h"
#include "firmware/QtHttp.h"
#include "firmware/UpdateFirmwareCommand.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
QLabel* Line(QWidget* parent, const char* name, bool bold = false) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

QFrame* Box(QWidget* parent, const char* name, const char* colour) {
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    // The selector names this one frame because QLabel is itself a QFrame: a plain QFrame rule
    // would also paint the background and rounded corners on the labels inside the box.
    f->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 4px; }").arg(QLatin1String(name),
                                                                                             QLatin1String(colour)));
    return f;
}

void ShowBar(QProgressBar* bar, int value, bool busy) {
    if (busy) {
        // A range of 0 to 0 makes Qt show its moving busy indicator instead of a share.
        bar->setRange(0, 0);
    } else {
        // The range must come back before the value is set: after a busy phase it is still 0 to 0,
        // and setValue(40) would be ignored as out of range.
        bar->setRange(0, 100);
        bar->setValue(value);
    }
}
} // namespace

// The flow keeps references to http and flasher, so both must outlive the dialog. The flow is a
// child of the dialog and is destroyed with it.
frmUpdateFirmware::frmUpdateFirmware(Http& http, Flasher& flasher, const FirmwareUpdateFlow::Setup& setup,
                                     const InstrumentRecord& meter, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      flow_(new FirmwareUpdateFlow(http, flasher, setup, this)) {
    setObjectName(QStringLiteral("frmUpdateFirmware"));
    setWindowTitle(QStringLiteral("Update Instrument"));
    setWindowIcon(QApplication::windowIcon());
    // The size never follows the contents, so long messages have to fit by wrapping, which Line()
    // turns on for its labels.
    setFixedSize(TwipsToPixels(8325), TwipsToPixels(6900));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    QFrame* orange = Box(this, "boxWarning", "#f5a623");
    mainMessage = Line(orange, "mainMessage", true);
    lblWarning = Line(orange, "lblWarning");
    lblWarning->setTextFormat(Qt::RichText);
    lblWarning->setText(
        QStringLiteral("<b>DO NOT</b> Shut Down or Disconnect your insturment whilst updating."));
    auto* orangeLayout = new QVBoxLayout(orange);
    orangeLayout->addWidget(mainMessage);
    orangeLayout->addWidget(lblWarning);

    Step1Title = Line(this, "Step1Title", true);
    Step1Content = Line(this, "Step1Content");
    Step2Title = Line(this, "Step2Title", true);
    Step2Content = Line(this, "Step2Content");

    QFrame* green = Box(this, "boxNotification", "#a8e0a0");
    green->setMinimumHeight(52);
    UpdateNotification = Line(green, "UpdateNotification");
    auto* greenLayout = new QVBoxLayout(green);
    greenLayout->addWidget(UpdateNotification);

    downloadProgressBar = new QProgressBar(this);
    downloadProgressBar->setObjectName(QStringLiteral("downloadProgressBar"));
    // The bar draws no text of its own; the percentage comes from the flow as a ready sentence in
    // the label below it.
    downloadProgressBar->setTextVisible(false);
    downloadProgressText = Line(this, "downloadProgressText");
    UploadProgressBar = new QProgressBar(this);
    UploadProgressBar->setObjectName(QStringLiteral("UploadProgressBar"));
    UploadProgressBar->setTextVisible(false);
    FirmwareUpdate = Line(this, "FirmwareUpdate", true);

    // This member is the button; the flow's method of the same name is what its click calls.
    DownloadFirmware = new QPushButton(QStringLiteral("Update"), this);
    DownloadFirmware->setObjectName(QStringLiteral("DownloadFirmware"));
    ExitFirmwareUpdate = new QPushButton(QStringLiteral("Exit"), this);
    ExitFirmwareUpdate->setObjectName(QStringLiteral("ExitFirmwareUpdate"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(DownloadFirmware);
    buttons->addWidget(ExitFirmwareUpdate);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(orange);
    layout->addSpacing(6);
    layout->addWidget(Step1Title);
    layout->addWidget(Step1Content);
    layout->addSpacing(4);
    layout->addWidget(Step2Title);
    layout->addWidget(Step2Content);
    layout->addSpacing(6);
    layout->addWidget(green);
    layout->addSpacing(6);
    layout->addWidget(downloadProgressBar);
    layout->addWidget(downloadProgressText);
    layout->addWidget(UploadProgressBar);
    layout->addWidget(FirmwareUpdate);
    layout->addStretch();
    layout->addLayout(buttons);

    // Lines that may carry what a server sent are never read as markup.
    for (QLabel* line : {mainMessage, UpdateNotification, downloadProgressText, FirmwareUpdate})
        line->setTextFormat(Qt::PlainText);
    // Connected before Load() so that no change the flow reports during or after the meter check
    // is missed.
    connect(flow_, &FirmwareUpdateFlow::changed, this, &frmUpdateFirmware::Refresh);
    connect(DownloadFirmware, &QPushButton::clicked, flow_, &FirmwareUpdateFlow::DownloadFirmware);
    connect(ExitFirmwareUpdate, &QPushButton::clicked, this, &frmUpdateFirmware::reject);
    flow_->Load(meter);
    // Shows the state that Load() left behind even if it emitted no signal.
    Refresh();
}

// Copies every field on each change, so the widgets cannot drift from the flow and no caller has
// to know what changed.
void frmUpdateFirmware::Refresh() {
    const UpdateFirmwareView& v = flow_->view();
    mainMessage->setText(v.mainMessage);
    Step1Title->setText(v.Step1Title);
    Step1Content->setText(v.Step1Content);
    Step2Title->setText(v.Step2Title);
    Step2Content->setText(v.Step2Content);
    UpdateNotification->setText(v.UpdateNotification);
    ShowBar(downloadProgressBar, v.downloadProgressBar, v.downloadBarBusy);
    downloadProgressText->setText(v.downloadProgressText);
    ShowBar(UploadProgressBar, v.UploadProgressBar, v.uploadBarBusy);
    FirmwareUpdate->setText(v.FirmwareUpdate);
    DownloadFirmware->setEnabled(v.updateEnabled);
}

// The Exit button, the Esc key and the window's close button all end up here. While the flow
// refuses, returning without the base call keeps the dialog open and shows the reason; otherwise
// Exit() has already stopped a running check or download before the dialog closes.
void frmUpdateFirmware::reject() {
    QString why;
    if (!flow_->Exit(&why)) {
        ShowMessage(why, Prompter::Icon::Exclamation);
        return;
    }
    QDialog::reject();
}

void frmUpdateFirmware::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Centres on the area left free by taskbars. For an area of 1920 by 1040 at the origin,
    // center() is (959, 519), so a 600 by 400 dialog would go to (659, 319).
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void InstallUpdateFirmwareCommand(QWidget* owner, QAction* action) {
    // Passing owner as the context ends the connection when owner is destroyed, so the lambda
    // never uses a dangling pointer.
    QObject::connect(action, &QAction::triggered, owner, [owner] {
        UpdateFirmwareCommand([owner](const IdentifiedMeter& meter) {
            // The order of these locals matters. They are destroyed in reverse, so the dialog and
            // its flow go first, and the flow's destructor can still wait for a programming call
            // while the flasher exists.
            IniSettingsStore store;
            QtHttp http;
            BurnkitFlasher flasher;
            frmUpdateFirmware dialog(http, flasher, FirmwareSetupFor(meter, FirmwareServerBase(store)),
                                     meter.record, owner);
            // exec() blocks until the dialog closes, which keeps the locals it refers to alive for
            // the whole run.
            dialog.exec();
        });
    });
}
