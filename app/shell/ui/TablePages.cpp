#include "shell/ui/TablePages.h"

#include "core/AppState.h"
#include "core/Prompter.h"
#include "core/ui/WindowView.h"
#include "worker/ui/ExposurePage.h"
#include "planner/ui/PlannerPage.h"
#include "tools/ui/ToolsPage.h"
#include "print/PrintManager.h"
#include "print/TableReport.h"
#include "print/ui/PrintCommands.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>

namespace {
struct PageEntry {
    int view;
    TablePage* page;
    const char* action;
    QString menuText, title, subtitle;
};

// Shows one of the pages, recomputed from its sources and the criteria in force.
void Show(WindowView& w, TablePage* page, int view) {
    page->refresh();
    gApp.gView = static_cast<int16_t>(view);
    w.showPage(view);
    w.UpdateStatusText(QStringLiteral(" "));
}
} // namespace

bool PrintTableWithDialog(QWidget* parent, const TableReport& report) {
    QPrinter printer(QPrinter::HighResolution);
    if (!ChoosePrinter(printer, parent, false))
        return false;
    return PrintReportOn(printer, [&report](ReportPrinter& p, PrintManager& pm) {
        return PrintTableReport(pm, p, report, prompter());
    });
}

void InstallExposurePages(WindowView& w) {
    const QList<PageEntry> pages{
        {ViewTools, new ToolsPage, "mnuViewTools", QStringLiteral("T&ools"), QStringLiteral("Tools"),
         QStringLiteral("Tool statistics of the archive or the open folders")},
        {ViewPlanner, new PlannerPage, "mnuViewPlanner", QStringLiteral("&Planner"),
         QStringLiteral("Planner"), QStringLiteral("How long each tool may be used")},
        {ViewExposure, new ExposurePage, "mnuViewExposure", QStringLiteral("&Exposure"),
         QStringLiteral("Exposure"), QStringLiteral("Workers' days and weeks from the archive")},
    };
    QMenu* view = w.findChild<QMenu*>(QStringLiteral("mnuView"));
    view->addSeparator();
    for (const PageEntry& e : pages) {
        w.setPage(e.view, e.page);
        w.setPagePrints(e.page);
        auto* show = new QAction(e.menuText, &w);
        show->setObjectName(QString::fromLatin1(e.action));
        view->addAction(show);
        QObject::connect(show, &QAction::triggered, &w, [&w, e] { Show(w, e.page, e.view); });
        w.addHomeTile(e.title, e.subtitle, e.title, show);
        QObject::connect(e.page, &TablePage::printRequested, &w,
                         [&w, e] { PrintTableWithDialog(&w, e.page->report()); });
    }
    const auto shown = [&w, pages]() -> TablePage* {
        for (const PageEntry& e : pages)
            if (w.shownPage() == e.view)
                return e.page;
        return nullptr;
    };
    // The toolbar's Copy and File > Print act on the page shown.
    QObject::connect(w.tbCopy, &QAction::triggered, &w, [shown] {
        if (TablePage* page = shown())
            page->copyToClipboard();
    });
    QObject::connect(w.mnuFilePrint, &QAction::triggered, &w, [&w, shown] {
        if (TablePage* page = shown())
            PrintTableWithDialog(&w, page->report());
    });
    // A page shown while logs go into the archive follows them at once.
    QObject::connect(&w, &WindowView::archiveChanged, &w, [&w, pages] {
        for (const PageEntry& e : pages)
            if (w.shownPage() == e.view)
                e.page->refresh();
    });
    // The settings dialog lays the window out for the tree's selection; a page that was
    // shown comes back with the criteria just chosen.
    QObject::connect(w.mnuViewOptions, &QAction::triggered, &w, [&w, pages] {
        for (const PageEntry& e : pages)
            if (gApp.gView == e.view)
                Show(w, e.page, e.view);
    });
}
