/*
 * Creates the progress box and the dialog on demand as children of the owner window and passes the
 * download's calls on to them. QPointers hold both and turn null if the window deletes its
 * children first, so a stale pointer is not used.
 */
#include "instruments/ui/QtDownloadUi.h"

#include "instruments/ui/frmAcquireMain.h"
#include "instruments/ui/frmProgress.h"

QtDownloadUi::QtDownloadUi(QWidget* owner) : owner_(owner) {}

QtDownloadUi::~QtDownloadUi() {
    delete dialog_.data();
    delete progress_.data();
}

frmProgress* QtDownloadUi::progressBox() {
    if (!progress_)
        progress_ = new frmProgress(owner_);
    return progress_;
}

void QtDownloadUi::setProgressText(const QString& text) {
    progressBox()->setProgressText(text);
}
void QtDownloadUi::setProgressCount(int current, int total) {
    progressBox()->setProgressCount(current, total);
}
void QtDownloadUi::showProgress(bool centreOnScreen) {
    progressBox()->showBox(centreOnScreen);
}

void QtDownloadUi::hideProgress() {
    if (progress_)
        progress_->hide();
}

void QtDownloadUi::unloadProgress() {
    if (progress_)
        progress_->unloadBox();
}

void QtDownloadUi::runAcquireDialog(AcquireDialogModel& model) {
    delete dialog_.data();
    dialog_ = new frmAcquireMain(model, owner_);
    // Blocks in a nested event loop until the dialog hides; the choices are then in the model.
    dialog_->exec();
}

void QtDownloadUi::unloadAcquireDialog() {
    if (dialog_)
        dialog_->deleteLater();
    dialog_ = nullptr;
}
