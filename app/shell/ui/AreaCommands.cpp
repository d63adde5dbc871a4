#include "shell/ui/AreaCommands.h"

#include "analysis/ui/ResultsPage.h"
#include "files/ui/FileMenu.h"
#include "instruments/ui/DownloadCommand.h"
#include "shell/ui/frmMain.h"

namespace {
const AreaInstaller kAreas[] = {
    InstallResultsPage,
    [](frmMain& w) { InstallDownloadCommand(&w, w.mnuFileAcquire); },
    InstallFileCommands,
};
} // namespace

void InstallAreaCommands(frmMain& window) {
    for (AreaInstaller install : kAreas)
        install(window);
}
