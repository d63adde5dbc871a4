#pragma once
// The download UI of the program: the progress box and the download dialog as windows
// owned by the main window. The main window installs one with setDownloadUi().

#include "instruments/DownloadUi.h"

#include <QPointer>

class QWidget;
class frmProgress;
class frmAcquireMain;

class QtDownloadUi : public DownloadUi {
public:
    explicit QtDownloadUi(QWidget* owner);
    ~QtDownloadUi() override;

    void setProgressText(const QString& text) override;
    void setProgressCount(int current, int total) override;
    void showProgress(bool centreOnScreen) override;
    void hideProgress() override;
    void unloadProgress() override;
    void runAcquireDialog(AcquireDialogModel& model) override;
    void unloadAcquireDialog() override;

    frmProgress* progressBox();

private:
    QWidget* owner_;
    QPointer<frmProgress> progress_;
    QPointer<frmAcquireMain> dialog_;
};
