/*
 * Connects the window's tree clicks, menus and copy button to a shared chart box and a location
 * table. A handler looks up the current snapshot or location from the workspace, computes its
 * chart or table, and brings the page forward while setting gApp.gView. That view number is the
 * shared state: since one chart box serves three views, the pop-up menus, the copy actions and the
 * row query read it to know what is in front. A comparison takes two steps, arming with one
 * snapshot and then showing it against another, with the first one remembered in gApp between
 * them.
 */
#include "analysis/ui/ElementViews.h"

#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "analysis/ui/Chart3DView.h"
#include "analysis/ui/ChartBox.h"
#include "analysis/ui/ChartWidget.h"
#include "analysis/ui/ResultsCharts.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"
#include "core/ui/WindowView.h"

#include <QMenu>
#include <QShortcut>
#include <QTableWidget>

namespace {
// The views of the chart box and the location table; lives as long as the window.
class ElementViews : public QObject {
public:
    // Being a child of the window, the object is deleted with it, so the installer keeps no
    // pointer.
    ElementViews(WindowView& w) : QObject(&w), w_(w) {
        box_ = new ChartBox;
        table_ = new LocationTablePage;
        // The chart box serves the snapshot chart, the comparison and the location chart.
        for (int view : {ViewOctaveChart, ViewOctaveCompare, ViewLocationChart})
            w.setPage(view, box_);
        w.setPage(ViewLocationTable, table_);
        connect(box_, &ChartBox::popupRequested, this, &ElementViews::chartPopup);
        connect(table_, &LocationTablePage::popupRequested, this,
                [this](const QPoint& pos) { w_.mnuPopupLocation->popup(pos); });
        connect(&w, &WindowView::snapshotNodeClicked, this, &ElementViews::ShowSnapshot);
        connect(&w, &WindowView::locationNodeClicked, this, &ElementViews::ShowLocationTable);
        connect(&w, &WindowView::comparisonRequested, this, &ElementViews::ShowComparison);
        connect(w.tbCopy, &QAction::triggered, box_, &ChartBox::copyChart);
        addMenuItems();
        // Escape leaves a waiting comparison; the key is only taken while one waits, so that
        // it still ends a label edit or closes a list elsewhere.
        escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), &w);
        escape_->setObjectName(QStringLiteral("cancelComparison"));
        escape_->setEnabled(false);
        connect(escape_, &QShortcut::activated, this, &ElementViews::CancelComparison);
        // The window resets the hooks before its pages go, so the table outlives this one.
        gShell.locationTableRow = [this] { return currentTableRow(); };
    }

    void ShowSnapshot() {
        const OctaveSnapshot* s = currentSnapshot();
        if (!s)
            return;
        show(SnapshotChart(*s, gPrefs.gUse3D), ViewOctaveChart);
    }

    void ShowComparison() {
        // The snapshot now current is compared with the one remembered by ArmComparison. That one
        // is kept as indexes, which are checked again here because the folders can have changed in
        // between.
        const OctaveSnapshot* cur = currentSnapshot();
        if (!cur || !gWorkspace.gFolders.valid(gApp.gCompareFolder))
            return;
        const Folder& f = gWorkspace.gFolders.at(gApp.gCompareFolder);
        if (!f.aOctaves.valid(gApp.gCompareSnapshot))
            return;
        const auto chart = CompareSnapshots(*cur, f.aOctaves.at(gApp.gCompareSnapshot), gPrefs.gUse3D, prompter());
        // Without a result from CompareSnapshots the page, the view number and the status text
        // stay as they were.
        if (chart)
            show(*chart, ViewOctaveCompare);
    }

    void ArmComparison() {
        if (!currentSnapshot())
            return;
        prompter().message(QString::fromLatin1(kCompareArmText), Prompter::Buttons::OK, Prompter::Icon::None,
                           QString::fromLatin1(kCompareArmTitle));
        // The position is noted once the message call has returned. The mode flag tells the rest
        // of the program that a comparison waits, and the shortcut is switched on along with it.
        gApp.gCompareFolder = gWorkspace.gCurFolder;
        gApp.gCompareSnapshot = gWorkspace.gCurGroup;
        gApp.gCompareKey = gApp.gCurKey;
        gApp.gCompareMode = true;
        gApp.gCompareMissed = false;
        escape_->setEnabled(true);
        w_.UpdateStatusText(QString::fromLatin1(kCompareWaitingText));
    }

    void CancelComparison() {
        // Switched off before the mode is tested: if the mode was already ended elsewhere, Escape
        // is still given back to the other controls, and the status text is left alone.
        escape_->setEnabled(false);
        if (!gApp.gCompareMode)
            return;
        gApp.gCompareMode = false;
        w_.UpdateStatusText(QStringLiteral(" "));
    }

    void ShowLocationTable() {
        SurveyLocation* loc = currentLocation();
        // An empty location ends here whether or not the user agrees to delete it, so the table is
        // not shown without readings.
        if (!loc || deletedAsEmpty(*loc))
            return;
        table_->showLocation(*loc);
        gApp.gView = ViewLocationTable;
        w_.showPage(ViewLocationTable);
        w_.UpdateStatusText(QStringLiteral(" "));
    }

    void ShowLocationChart() {
        SurveyLocation* loc = currentLocation();
        // The tests run from left to right: the location must exist and have readings before the
        // user is asked to confirm its chart.
        if (!loc || deletedAsEmpty(*loc) || !ConfirmLocationChart(*loc, gPrefs.gUse3D, prompter()))
            return;
        show(LocationChart(*loc, gPrefs.gUse3D, gPrefs.gLineWidth), ViewLocationChart);
    }

private:
    // The reading of the table's selected row (its number in column 0, "Yes" in the include
    // column); no reading while the table is not in front.
    LocationTableRow currentTableRow() const {
        QTableWidget* grid = table_->grid;
        LocationTableRow row;
        // The row count is filled in even when the table is not in front; the number and the
        // include flag keep their defaults then.
        row.rows = grid->rowCount() + 1; // the header row counts
        if (gApp.gView != ViewLocationTable)
            return row;
        int r = grid->currentRow();
        // The selection goes before the current cell. showLocation selects row 0 without making it
        // current, so a freshly filled table would otherwise report no row.
        const QModelIndexList selected = grid->selectionModel()->selectedRows();
        if (!selected.isEmpty())
            r = selected.first().row();
        // Both cells that are read below must exist, in columns 0 and 7.
        if (r < 0 || r >= grid->rowCount() || !grid->item(r, 0) || !grid->item(r, 7))
            return row;
        row.readingNo = grid->item(r, 0)->text().toInt();
        row.included = grid->item(r, 7)->text() == QLatin1String("Yes");
        return row;
    }

    void addMenuItems() {
        QAction* compare = w_.mnuPopupOctave->addAction(QStringLiteral("Compare with &Snapshot"));
        compare->setObjectName(QStringLiteral("mnuPopupOctaveCompare"));
        connect(compare, &QAction::triggered, this, &ElementViews::ArmComparison);
        QAction* octaveCopy = w_.mnuPopupOctave->addAction(QStringLiteral("&Copy To Clipboard"));
        octaveCopy->setObjectName(QStringLiteral("mnuPopupOctaveCopy"));
        // The view is tested at the moment of the click, since the menu outlives the page it was
        // opened on.
        connect(octaveCopy, &QAction::triggered, this, [this] {
            if (chartView())
                box_->copyChart();
        });

        QAction* showAs = w_.mnuPopupLocation->addAction(QStringLiteral("Show As Chart"));
        showAs->setObjectName(QStringLiteral("mnuPopupLocationShowAs"));
        // One action switches both ways, so its text is set each time the menu is about to open:
        // it names the view that a click leads to.
        connect(w_.mnuPopupLocation, &QMenu::aboutToShow, showAs, [showAs] {
            showAs->setText(gApp.gView == ViewLocationTable ? QStringLiteral("Show as Chart")
                                                            : QStringLiteral("Show as Table"));
        });
        connect(showAs, &QAction::triggered, this, [this] {
            if (gApp.gView == ViewLocationTable)
                ShowLocationChart();
            else
                ShowLocationTable();
            // Runs after either switch, and also when the switch was refused or the location was
            // empty.
            CallShell(gShell.sizeControls);
        });
        QAction* locationCopy = w_.mnuPopupLocation->addAction(QStringLiteral("Copy to Clipboard"));
        locationCopy->setObjectName(QStringLiteral("mnuPopupLocationCopy"));
        connect(locationCopy, &QAction::triggered, this, [this] {
            if (chartView())
                box_->copyChart();
            else if (gApp.gView == ViewLocationTable)
                copyLocationTable();
        });
    }

    static bool chartView() {
        return gApp.gView == ViewLocationChart || gApp.gView == ViewOctaveChart || gApp.gView == ViewOctaveCompare;
    }

    void copyLocationTable() {
        // The null image is skipped by the clipboard function, so the table is copied as text
        // alone.
        if (const SurveyLocation* loc = currentLocation())
            SetClipboardTextAndImage(LocationClipboardText(*loc), QImage());
    }

    void chartPopup(const QPoint& pos) {
        // The click comes from the same chart box whatever it shows, so the view number picks the
        // menu; a view not listed opens none.
        switch (gApp.gView) {
        case ViewLocationChart:
        case ViewLocationTable: w_.mnuPopupLocation->popup(pos); break;
        case ViewOctaveChart:
        case ViewOctaveCompare: w_.mnuPopupOctave->popup(pos); break;
        case ViewGroupTable: w_.mnuPopupGroup->popup(pos); break;
        default: break;
        }
    }

    void show(const ChartData& chart, int view) {
        // True for an ordinary 2D chart as well, so the note appears just when 3D was wanted and
        // could not be drawn. The chart is drawn before its page comes forward.
        const bool as3D = box_->showChart(chart);
        gApp.gView = static_cast<int16_t>(view);
        w_.showPage(view);
        w_.UpdateStatusText(as3D ? QStringLiteral(" ") : ThreeDFallbackNote());
    }

    // An empty location offers its deletion; true when the location was not shown.
    bool deletedAsEmpty(SurveyLocation& loc) {
        if (loc.iReadingCount() > 0)
            return false;
        Folder* f = CurrentFolder();
        TreeControl* tree = gApp.gTreeManager ? &gApp.gTreeManager->tree() : nullptr;
        // If the offer is accepted the view goes back to the home page; if declined, the present
        // page stays. Both callers return on true without using loc again.
        if (f && OfferEmptyLocationDeletion(*f, gWorkspace.gCurGroup, tree, prompter())) {
            gApp.gView = ViewHome;
            CallShell(gShell.showHomePage);
        }
        return true;
    }

    // The current group number indexes snapshots here and locations below. The result points into
    // the folder's own list, so it is looked up afresh for each action and not stored; it is null
    // without a folder or with a number out of range.
    static OctaveSnapshot* currentSnapshot() {
        Folder* f = CurrentFolder();
        return f && f->aOctaves.valid(gWorkspace.gCurGroup) ? &f->aOctaves.at(gWorkspace.gCurGroup) : nullptr;
    }
    static SurveyLocation* currentLocation() {
        Folder* f = CurrentFolder();
        return f && f->aLocations.valid(gWorkspace.gCurGroup) ? &f->aLocations.at(gWorkspace.gCurGroup) : nullptr;
    }

    WindowView& w_;
    ChartBox* box_ = nullptr;
    LocationTablePage* table_ = nullptr;
    QShortcut* escape_ = nullptr;
};

// Finds the submenu by its object name and adds it if it is not there yet, so repeated calls share
// one submenu.
QMenu* LogInformationMenu(QMenu* group) {
    for (QAction* a : group->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("mnuPopupGroupLogInfo"))
            return a->menu();
    QMenu* m = group->addMenu(QStringLiteral("Log Information"));
    m->setObjectName(QStringLiteral("mnuPopupGroupLogInfo"));
    return m;
}
} // namespace

void InstallElementViews(WindowView& w) {
    new ElementViews(w);
    // The results view has to be in the window before this call; without it the log-information
    // copy is not added.
    if (ResultsView* results = w.findChild<ResultsView*>()) {
        auto* charts = new ResultsCharts(*results);
        QAction* logInfo = LogInformationMenu(w.mnuPopupGroup)->addAction(QStringLiteral("C&opy to Clipboard"));
        logInfo->setObjectName(QStringLiteral("mnuPopupGroupClipboardLogInfo"));
        QObject::connect(logInfo, &QAction::triggered, charts, &ResultsCharts::CopyLogInformation);
    }
}
