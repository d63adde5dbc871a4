/*
 * Builds the results view, registers it as the group table page and connects the window's group
 * clicks, group menu and shell hook to it. The callbacks hold the window by reference, so it must
 * outlive them.
 */
#include "analysis/ui/ResultsPage.h"

#include "analysis/ui/MeasurementRowDrag.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Shell.h"
#include "core/ui/WindowView.h"

#include <QAction>
#include <QMenu>

void InstallResultsPage(WindowView& w) {
    // The result tabs of a clicked group; the group menu pops up on their pages.
    auto* results = new ResultsView;
    w.setPage(ViewGroupTable, results);
    QObject::connect(&w, &WindowView::groupNodeClicked, results, [&w, results] {
        // The tables are rebuilt before the page comes up, starting on the Calculator tab, so the
        // former group's results are not shown first.
        results->SetupMeasurementDisplay(0, false);
        w.showPage(ViewGroupTable);
    });
    gShell.selectMeasurements = [results](int first, int last) { results->selectMeasurements(first, last); };
    QObject::connect(results, &ResultsView::popupRequested, &w,
                     [&w](const QPoint& pos) { w.mnuPopupGroup->popup(pos); });
    QAction* copy = w.mnuPopupGroup->addAction(QStringLiteral("&Copy To Clipboard"));
    copy->setObjectName(QStringLiteral("mnupopupGroupCopy"));
    QObject::connect(copy, &QAction::triggered, results, &ResultsView::CopyViewToClipboard);
    InstallMeasurementTableCommands(*results, w.mnuPopupGroup);
}
