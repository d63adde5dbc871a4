/*
 * Hands the main window its four table pages in one call, each entry joining a view code and a
 * newly made page with the strings that name it.
 */
#include "shell/ui/TablePages.h"

#include "core/AppState.h"
#include "machines/ui/MachinesPage.h"
#include "pages/ui/TablePages.h"
#include "planner/ui/PlannerPage.h"
#include "tools/ui/ToolsPage.h"
#include "worker/ui/ExposurePage.h"

// No pointer to the pages is kept here. The ampersands give four different mnemonics: O, P, E and
// M.
void InstallExposurePages(WindowView& w) {
    InstallTablePages(
        w, {
               {ViewTools, new ToolsPage, "mnuViewTools", QStringLiteral("T&ools"), QStringLiteral("Tools"),
                QStringLiteral("Tool statistics of the archive or the open folders")},
               {ViewPlanner, new PlannerPage, "mnuViewPlanner", QStringLiteral("&Planner"),
                QStringLiteral("Planner"), QStringLiteral("How long each tool may be used")},
               {ViewExposure, new ExposurePage, "mnuViewExposure", QStringLiteral("&Exposure"),
                QStringLiteral("Exposure"), QStringLiteral("Workers' days and weeks from the archive")},
               {ViewMachines, new MachinesPage, "mnuViewMachines", QStringLiteral("&Machines"),
                QStringLiteral("Machines"), QStringLiteral("Machine condition trends and forecasts")},
           });
}
