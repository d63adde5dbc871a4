/*
 * Routes the download windows through one replaceable, non-owning pointer; setting it to null
 * returns callers to the shared headless object.
 */
#include "instruments/DownloadUi.h"

#include "core/AppState.h"
#include "instruments/AcquireDialogModel.h"

namespace {
HeadlessDownloadUi gHeadless;
DownloadUi* gUi = nullptr;
} // namespace

DownloadUi& downloadUi() { return gUi ? *gUi : gHeadless; }
void setDownloadUi(DownloadUi* ui) { gUi = ui; }

void HeadlessDownloadUi::showProgress(bool) {}

void HeadlessDownloadUi::runAcquireDialog(AcquireDialogModel& model) {
    model.SelectMenu(0, true);
    model.Ok();
}
