#pragma once
// What the download paths need of the windows, so that they run headless in tests and
// in tremora-cli: the progress box and the modal download dialog.

#include <QString>

class AcquireDialogModel;

class DownloadUi {
public:
    virtual ~DownloadUi() = default;

    // The progress box. The window's box clears the cancel flag when a show loads it.
    virtual void setProgressText(const QString& text) = 0;
    // A phase that counts (the serial meter's list): "current of total" after the text, with
    // a bar, so that a slow meter can be told from a hung one. A new text ends the count.
    virtual void setProgressCount(int current, int total) {
        (void)current;
        (void)total;
    }
    virtual void showProgress(bool centreOnScreen) = 0;
    virtual void hideProgress() = 0;
    virtual void unloadProgress() = 0;

    // Shows the dialog modally; returns when OK hid it or Cancel/close unloaded it
    // (model.result tells which).
    virtual void runAcquireDialog(AcquireDialogModel& model) = 0;
    virtual void unloadAcquireDialog() = 0;
};

// Without a window every row is ticked and OK pressed; progress goes nowhere.
class HeadlessDownloadUi : public DownloadUi {
public:
    void setProgressText(const QString&) override {}
    void showProgress(bool) override;
    void hideProgress() override {}
    void unloadProgress() override {}
    void runAcquireDialog(AcquireDialogModel& model) override;
    void unloadAcquireDialog() override {}
};

DownloadUi& downloadUi();
void setDownloadUi(DownloadUi* ui);
