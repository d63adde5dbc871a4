#pragma once
// The "Update Instrument" dialog: shows FirmwareUpdateFlow's state (steps, notification,
// the two progress bars, the result line) and passes Update and Exit on to it.

#include "firmware/FirmwareUpdateFlow.h"

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

class frmUpdateFirmware : public QDialog {
    Q_OBJECT
public:
    frmUpdateFirmware(Http& http, Flasher& flasher, const FirmwareUpdateFlow::Setup& setup,
                      const InstrumentRecord& meter, QWidget* owner = nullptr);

    FirmwareUpdateFlow& flow() { return *flow_; }

    QLabel* mainMessage = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* Step1Title = nullptr;
    QLabel* Step1Content = nullptr;
    QLabel* Step2Title = nullptr;
    QLabel* Step2Content = nullptr;
    QLabel* UpdateNotification = nullptr;
    QProgressBar* downloadProgressBar = nullptr;
    QLabel* downloadProgressText = nullptr;
    QProgressBar* UploadProgressBar = nullptr;
    QLabel* FirmwareUpdate = nullptr;
    QPushButton* DownloadFirmware = nullptr;   // "Update"
    QPushButton* ExitFirmwareUpdate = nullptr; // "Exit"

public slots:
    // Exit, Escape and the window's close button: refused while the meter is programmed.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Refresh();

    FirmwareUpdateFlow* flow_;
};

// Wires the Help menu's Update Instrument item: identify the meter, then show the dialog.
void InstallUpdateFirmwareCommand(QWidget* owner, QAction* action);
