#include "shell/ui/AreaCommands.h"

#include "analysis/ui/ElementViews.h"
#include "analysis/ui/ResultsPage.h"
#include "archive/ArchiveJob.h"
#include "archive/ArchivePseudonym.h"
#include "archive/ArchiveSettings.h"
#include "archive/ui/ArchiveCommands.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "export/ui/ExportCommand.h"
#include "files/ui/FileMenu.h"
#include "firmware/ui/frmUpdateFirmware.h"
#include "help/ui/HelpCommands.h"
#include "instruments/ui/DownloadCommand.h"
#include "model/ui/EditMenus.h"
#include "print/ui/PrintCommands.h"
#include "shell/ui/TablePages.h"
#include "shell/ui/frmMain.h"
#include "worker/StoredExposureDays.h"

namespace {
const AreaInstaller kAreas[] = {
    InstallResultsPage,
    [](WindowView& w) { InstallDownloadCommand(&w, w.mnuFileAcquire); },
    InstallFileCommands,
    InstallArchiveCommands, // after the File menu it adds to
    [](WindowView& w) { InstallUpdateFirmwareCommand(&w, w.mnuHelpUpdateFirmware); },
    InstallEditCommands,  // after the results page: its group menu items sit around "&Copy To Clipboard"
    InstallElementViews,  // after the results page it completes and the editing menus it adds to
    InstallPrintCommands, // after the editing menus: its items go in front of their separators
    InstallExportCommand, // after the file commands: it goes in front of Print
    [](WindowView&) {
        SetExportPseudonymiser([](std::vector<Folder>& folders, QString& error) {
            return PseudonymiseWithArchive(ArchiveLocationFromPreferences(IniSettingsStore()), folders,
                                           error);
        });
    },
    [](WindowView&) {
        // A file added through the window brings the stored days it touches up to date in
        // the job, so that the Exposure page then reads them as stored.
        SetArchiveJobFollowUp([] {
            const Criteria criteria = Criteria::FromPreferences(gPrefs);
            const int dayStart = gPrefs.gWorkingDayStart;
            return [criteria, dayStart](Archive& archive) { UpdateTouchedStoredDays(archive, criteria, dayStart); };
        });
    },
    [](WindowView& w) {
        InstallHelpCommands(&w, {w.mnuHelpContents, w.mnuHelpConnect, w.mnuHelpAbout, w.tileManual, w.tileProducts});
    },
    InstallExposurePages, // after the print commands: File > Print prints the page it shows
};
} // namespace

void InstallAreaCommands(frmMain& window) {
    for (AreaInstaller install : kAreas)
        install(window);
}
