/*
 * Adds the Tools and Planner pages to the window with their View menu entries and home tiles, and
 * sends Copy, Print and the settings command to whichever of the two is in view. Show() recomputes
 * a page before displaying it and records it in gApp.gView, which the settings handler reads back
 * later. Printing, from the menu or from a page's own button, ends in PrintTableWithDialog.
 */
#include "exposure/ui/ExposurePages.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/ui/WindowView.h"
#include "exposure/ui/PlannerPage.h"
#include "exposure/ui/ToolsPage.h"
#include "print/PrintManager.h"
#include "print/TableReport.h"
#include "print/ui/PrintCommands.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>

namespace {
QAction* ViewAction(WindowView& w, QMenu* view, const char* name, const QString& text) {
    // The window owns the action; adding it to the menu does not pass ownership on.
    auto* a = new QAction(text, &w);
    a->setObjectName(QString::fromLatin1(name));
    view->addAction(a);
    return a;
}

// Shows one of the pages, recomputed from the open folders and the criteria in force.
template <typename Page> void Show(WindowView& w, Page* page, int view) {
    page->refresh();
    gApp.gView = static_cast<int16_t>(view);
    w.showPage(view);
    w.UpdateStatusText(QStringLiteral(" "));
}
} // namespace

bool PrintTableWithDialog(QWidget* parent, const TableReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    // A cancelled dialog returns false just as a failed print does, so the result does not tell
    // them apart.
    if (!ChoosePrinter(printer, parent, false))
        return false;
    return PrintReportOn(printer, [&report](ReportPrinter& p, PrintManager& pm) {
        return PrintTableReport(pm, p, report, prompter());
    });
}

void InstallExposurePages(WindowView& w) {
    auto* tools = new ToolsPage;
    auto* planner = new PlannerPage;
    w.setPage(ViewTools, tools);
    w.setPage(ViewPlanner, planner);

    // The window must have built its View menu under this name before the pages are installed.
    QMenu* view = w.findChild<QMenu*>(QStringLiteral("mnuView"));
    view->addSeparator();
    QAction* showTools = ViewAction(w, view, "mnuViewTools", QStringLiteral("T&ools"));
    QAction* showPlanner = ViewAction(w, view, "mnuViewPlanner", QStringLiteral("&Planner"));
    QObject::connect(showTools, &QAction::triggered, &w, [&w, tools] { Show(w, tools, ViewTools); });
    QObject::connect(showPlanner, &QAction::triggered, &w, [&w, planner] { Show(w, planner, ViewPlanner); });
    w.addHomeTile(QStringLiteral("Tools"), QStringLiteral("Tool statistics of the open folders"),
                       QStringLiteral("Tools"), showTools);
    w.addHomeTile(QStringLiteral("Planner"), QStringLiteral("How long each tool may be used"),
                       QStringLiteral("Planner"), showPlanner);

    // The toolbar's Copy and File > Print act on the page shown.
    QObject::connect(w.tbCopy, &QAction::triggered, &w, [&w, tools, planner] {
        // On any other page neither test holds and this slot does nothing.
        if (w.shownPage() == ViewTools)
            tools->copyToClipboard();
        else if (w.shownPage() == ViewPlanner)
            planner->copyToClipboard();
    });
    QObject::connect(w.mnuFilePrint, &QAction::triggered, &w, [&w, tools, planner] {
        if (w.shownPage() == ViewTools)
            PrintTableWithDialog(&w, tools->report());
        else if (w.shownPage() == ViewPlanner)
            PrintTableWithDialog(&w, planner->report());
    });
    // The page's own button needs no test of the shown page, as the signal says which table is
    // meant.
    QObject::connect(tools, &ToolsPage::printRequested, &w,
                     [&w, tools] { PrintTableWithDialog(&w, tools->report()); });
    QObject::connect(planner, &PlannerPage::printRequested, &w,
                     [&w, planner] { PrintTableWithDialog(&w, planner->report()); });
    // The settings dialog lays the window out for the tree's selection; a page that was
    // shown comes back with the criteria just chosen.
    QObject::connect(w.mnuViewOptions, &QAction::triggered, &w, [&w, tools, planner] {
        // Asks gView and not shownPage(), because the new layout may already have replaced the
        // page. Qt runs slots in the order they were connected, so this one has to be connected
        // after the slot that opens the dialog, or it would refresh with the old criteria.
        if (gApp.gView == ViewTools)
            Show(w, tools, ViewTools);
        else if (gApp.gView == ViewPlanner)
            Show(w, planner, ViewPlanner);
    });
}
