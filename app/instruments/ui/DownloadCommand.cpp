/*
 * Ties the Download action to the driver: a helper object, child of the window, registers its UI
 * and the USB attempt when built and withdraws them when destroyed.
 */
#include "instruments/ui/DownloadCommand.h"

#include "instruments/DownloadDriver.h"
#include "instruments/Ondrix.h"
#include "instruments/ui/QtDownloadUi.h"

#include <QAction>
#include <QObject>
#include <QWidget>

namespace {
class DownloadCommand : public QObject {
public:
    explicit DownloadCommand(QWidget* owner) : QObject(owner), ui_(owner) {
        setDownloadUi(&ui_);
        SetUsbDownloadAttempt([] { return OndrixDownloadAttempt(); });
    }
    ~DownloadCommand() override {
        // Another UI may have been installed since; that one must stay in place.
        if (&downloadUi() == &ui_)
            setDownloadUi(nullptr);
        SetUsbDownloadAttempt({});
    }

private:
    QtDownloadUi ui_;
};
} // namespace

void InstallDownloadCommand(QWidget* owner, QAction* acquire) {
    auto* command = new DownloadCommand(owner);
    QObject::connect(acquire, &QAction::triggered, command, [] { RunDownload(); });
}
