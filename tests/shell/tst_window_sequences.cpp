// Everyday sequences driven through the real main window (widgets, offscreen): saving
// between row clicks, undo of deletions, range selection and drags from the results
// table, snapshot comparison, the location chart, the history table after a rebuild, the
// keyboard, and the tree's open branches across edits.
#include "DemoFolders.h"

#include "analysis/HistoryCharts.h"
#include "analysis/OctaveCharts.h"
#include "analysis/ui/ChartBox.h"
#include "analysis/ui/ChartWidget.h"
#include "analysis/ui/HistoryTableView.h"
#include "analysis/ui/ResultsTableModel.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Identity.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/ui/TreeDrop.h"
#include "model/ui/TreeWidgetControl.h"
#include "shell/ui/frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDrag>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {
Measurement Log(const QString& employee, int hour, double x) {
    Measurement m = demo::Log(employee, "Grinder", 4, hour, x);
    m.lExpHours = 1;
    return m;
}

// A measurement with a time history of one sample a second.
Measurement HistoryLog(const QString& employee, int hour, int samples) {
    Measurement m = Log(employee, hour, 3.0);
    m.iHistoryInterval = 1;
    for (int i = 0; i < samples; ++i) {
        TimeHistorySample s;
        for (int a = 0; a < 3; ++a)
            s.at(a, 0) = static_cast<float>(i % 100) / 10.0f + a;
        m.aHistory.append(s);
    }
    m.lHistoryBytes = samples * 36;
    return m;
}

OctaveSnapshot Snapshot(const QString& name) {
    OctaveSnapshot s;
    s.sName = name;
    s.sQuantity = "ACC";
    s.sFilter = "Lin";
    s.sRange = "HI";
    for (size_t b = 0; b < s.asngBand.size(); ++b)
        s.asngBand[b] = 0.1f * static_cast<float>(b + 1);
    return s;
}

// A saved press-shop survey grouped by employee: a group of four measurements, a group of
// two with time histories, one survey location with three readings and two snapshots.
int AddPressShop(const QString& fileName) {
    Folder f;
    f.sName = "Press shop";
    f.sGroupBy = "Employee";
    f.sFileName = fileName;
    f.bSaved = true;
    AppendGroup(f, demo::Group("D. Grant", ModeHAV,
                               {Log("D. Grant", 7, 2.0), Log("D. Grant", 9, 3.0), Log("D. Grant", 11, 4.0),
                                Log("D. Grant", 13, 5.0)}));
    AppendGroup(f, demo::Group("E. Hale", ModeHAV, {HistoryLog("E. Hale", 8, 2000), HistoryLog("E. Hale", 10, 1500)}));
    SurveyLocation loc;
    loc.sName = "Press line";
    for (int i = 1; i <= 3; ++i) {
        LocationReading r;
        r.iNo = static_cast<int16_t>(i);
        r.sngValue = 1.5f * static_cast<float>(i);
        r.sQuantity = "ACC";
        r.sInclude = "Y";
        r.iDay = 4;
        r.iMonth = 3;
        r.iYear = 11;
        r.lHour = 8 + i;
        loc.aReadings.append(r);
    }
    f.aLocations.append(loc);
    f.aOctaves.append(Snapshot("Fan bearing"));
    f.aOctaves.append(Snapshot("Pump bearing"));
    return demo::AddFolder(f, true);
}

QStringList VisibleEditMenus(frmMain& w) {
    QStringList out;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible() && a->menu() && a->menu()->title() == QLatin1String("&Edit"))
            out << a->menu()->objectName();
    return out;
}

QString ShownTitle(const QWidget& w) {
    return QString(w.windowTitle()).replace("[*]", w.isWindowModified() ? "*" : "");
}

QStringList Children(frmMain& w, const QString& key) { return w.treeControl().childKeys(key); }
} // namespace

class TestWindowSequences : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
    QTemporaryDir dir;

    static ResultsView* Results(frmMain& w) { return w.findChild<ResultsView*>(); }
    static QTableView* Grid(frmMain& w) { return Results(w)->gridCalculator[0]; }
    static QAction* Command(frmMain& w, const char* name) {
        auto* a = w.findChild<QAction*>(QString::fromLatin1(name));
        if (!a)
            qFatal("no action %s", name);
        return a;
    }

    void showWindow(frmMain& w) {
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }

    // A click on a tree node with the mouse, as the user makes it.
    static void ClickNode(frmMain& w, const QString& key) {
        QTreeWidgetItem* item = w.treeControl().item(key);
        QVERIFY2(item, qPrintable(key));
        w.tvTreeView->scrollToItem(item);
        QTest::mouseClick(w.tvTreeView->viewport(), Qt::LeftButton, {}, w.tvTreeView->visualItemRect(item).center());
        QCOMPARE(gApp.gCurKey, key);
    }

    // A click on a row of the results table (0-based), in its second column.
    static void ClickRow(frmMain& w, int row, Qt::KeyboardModifiers modifiers = {}) {
        QTableView* grid = Grid(w);
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers, cell.center());
        QCoreApplication::processEvents(); // the table takes the new row up after the event
    }

    static QList<QString> Includes(const MeasurementGroup& g) {
        QList<QString> out;
        for (const Measurement& m : g.aMeasurements)
            out << m.sInclude;
        return out;
    }

    static QList<int> Hours(const MeasurementGroup& g) {
        QList<int> out;
        for (const Measurement& m : g.aMeasurements)
            out << m.iStartHour;
        return out;
    }

    static std::pair<int, int> TableSelection() { return gShell.measurementSelection(); }

private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void init() {
        gWorkspace.reset();
        gApp.reset();
        ResetFolderUndo();
        prompts = ScriptedPrompter{};
        setPrompter(&prompts);
    }
    void cleanup() {
        ResetFolderUndo();
        setPrompter(nullptr);
    }

    // Saving with the group table on screen keeps row clicks choosing the measurement the
    // commands act on.
    void rowClicksAfterSave_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("File > Save, nothing to save") << "menu" << false;
        QTest::newRow("File > Save, writes") << "menu" << true;
        QTest::newRow("Ctrl+S, nothing to save") << "keys" << false;
        QTest::newRow("toolbar Save, writes") << "toolbar" << true;
    }
    void rowClicksAfterSave() {
        QFETCH(QString, how);
        QFETCH(bool, unsaved);
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("press.cd5"));
        gWorkspace.gFolders.at(folder).bSaved = !unsaved;
        ClickNode(w, "E/1/1/1");
        if (how == "menu") {
            w.mnuFileSave->trigger();
        } else if (how == "toolbar") {
            Command(w, "tbSave")->trigger();
        } else {
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            Grid(w)->setFocus();
            QTest::keyClick(Grid(w), Qt::Key_S, Qt::ControlModifier);
        }
        QVERIFY(gWorkspace.gFolders.at(folder).bSaved);
        QCOMPARE(w.shownPage(), int(ViewGroupTable));

        ClickRow(w, 2);
        QCOMPARE(gWorkspace.gCurMeasurement, int16_t(3));
        Command(w, "mnuPopupGroupIncExc")->trigger();
        const MeasurementGroup& g = gWorkspace.gFolders.at(folder).aGroups.at(1);
        QCOMPARE(Includes(g), (QList<QString>{"Y", "Y", "N", "Y"}));

        QApplication::clipboard()->clear();
        Command(w, "mnupopupGroupCopy")->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith("D. Grant\r\n"));

        ClickRow(w, 1);
        QCOMPARE(gWorkspace.gCurMeasurement, int16_t(2));
        Command(w, "mnuPopupGroupDelMeasure")->trigger();
        QCOMPARE(prompts.messages().last(), QString("Are you sure you wish to delete this measurement?"));
        QCOMPARE(Hours(gWorkspace.gFolders.at(folder).aGroups.at(1)), (QList<int>{7, 11, 13}));
    }

    // Undo of deleting the last snapshot or location brings its branch back; the tree
    // always shows what the folder holds, also in the file Save As writes.
    void undoRestoresDeletedBranches_data() {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("nodes"); // deleted in this order, the last one last
        QTest::addColumn<QString>("command");
        QTest::newRow("snapshots") << "O/1" << QStringList{"S/1/2", "S/1/1"} << "mnuPopupOctaveDelete";
        QTest::newRow("location") << "L/1" << QStringList{"R/1/1"} << "mnuPopupLocationDelete";
    }
    void undoRestoresDeletedBranches() {
        QFETCH(QString, branch);
        QFETCH(QStringList, nodes);
        QFETCH(QString, command);
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("branches.cd5"));
        const QStringList full = Children(w, branch);
        const QStringList rootChildren = Children(w, "I/1");
        QAction* undo = Command(w, "mnuEditUndo");
        QAction* redo = Command(w, "mnuEditRedo");
        for (const QString& node : nodes) {
            ClickNode(w, node);
            Command(w, qPrintable(command))->trigger();
        }
        const bool snapshots = branch.startsWith('O');
        auto count = [&] {
            const Folder& f = gWorkspace.gFolders.at(folder);
            return snapshots ? f.iOctaveCount() : f.iLocationCount();
        };
        QCOMPARE(count(), int16_t(full.size() - nodes.size()));
        undo->trigger();
        QCOMPARE(count(), int16_t(1));
        QCOMPARE(Children(w, branch), QStringList{full.first()});
        QCOMPARE(Children(w, "I/1"), rootChildren); // in its place among the branches
        redo->trigger();
        QCOMPARE(count(), int16_t(0));
        undo->trigger();
        QCOMPARE(Children(w, branch), QStringList{full.first()});
        // What Save As writes is what the tree shows.
        const QString path = dir.filePath(QString("restored-%1.cd5").arg(QTest::currentDataTag()).replace(' ', '-'));
        prompts.files.enqueue(path);
        ClickNode(w, "I/1");
        w.mnuFileSaveAs->trigger();
        FileManager files;
        QVERIFY(files.ReadDataFile(path));
        const Folder& reread = gWorkspace.gFolders.at(gWorkspace.gFolderCount());
        QCOMPARE(snapshots ? reread.iOctaveCount() : reread.iLocationCount(), int16_t(1));
    }

    // A pasted note with line breaks and a tab is stored, copied and saved as the box
    // showed it: one line, blanks in place of the control characters.
    void pastedNoteStaysOneLine() {
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("note.cd5"));
        ClickNode(w, "E/1/1/1");
        prompts.inputs.enqueue(QString("Left hand\r\ngrip\tworn"));
        Command(w, "mnuPopupGroupEditNote")->trigger();
        const QString stored = gWorkspace.gFolders.at(folder).aGroups.at(1).aMeasurements.at(1).sNote;
        QCOMPARE(stored, QString("Left hand  grip worn"));
        Command(w, "mnupopupGroupCopy")->trigger();
        const QStringList lines = QApplication::clipboard()->text().split("\r\n");
        QCOMPARE(lines.size(), 3 + 4 + 1); // name, header, blank, four rows, totals
        QCOMPARE(lines.at(3).count('\t'), lines.at(4).count('\t'));
        const QString path = dir.filePath("note-saved.cd5");
        prompts.files.enqueue(path);
        w.mnuFileSaveAs->trigger();
        FileManager files;
        QVERIFY(files.ReadDataFile(path));
        QCOMPARE(gWorkspace.gFolders.at(gWorkspace.gFolderCount()).aGroups.at(1).aMeasurements.at(1).sNote, stored);
    }

    // After Close the caption, its changed mark and Undo belong to the folder that is
    // current afterwards, which the tree shows selected; after Close All to none.
    void closeHandsCaptionAndUndoOn() {
        frmMain w;
        showWindow(w);
        demo::LoadDemoFolders(); // the survey (saved file) and a download
        ClickNode(w, "E/2/1/2");
        Command(w, "mnuPopupGroupIncExc")->trigger(); // an edit of the download
        ClickNode(w, "E/1/1/1");
        Command(w, "mnuPopupGroupIncExc")->trigger();
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - /home/user/Tremora/foundry.cd5*"));
        prompts.answers.enqueue(Prompter::Answer::No);
        w.mnuFileClose->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - Untitled*"));
        QCOMPARE(w.treeControl().selectedKey(), QString("I/2"));
        QAction* undo = Command(w, "mnuEditUndo");
        QVERIFY(undo->isEnabled());
        undo->trigger(); // the download's own edit
        QCOMPARE(gWorkspace.gFolders.at(1).aGroups.at(2).aMeasurements.at(1).sInclude, QString("Y"));
        prompts.answers.enqueue(Prompter::Answer::No);
        w.mnuFileCloseAll->trigger();
        QCOMPARE(ShownTitle(w), gAppTitle);
        QVERIFY(!undo->isEnabled());
    }

    // Shift+click, Shift+arrows and a mouse sweep select a range that survives the rebuild
    // of the current row; Delete and Copy Measurement take the whole range.
    void rangeSelectionInResults_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("shift+click") << "click";
        QTest::newRow("shift+down") << "keys";
        QTest::newRow("sweep") << "sweep";
    }
    void rangeSelectionInResults() {
        QFETCH(QString, how);
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("range.cd5"));
        ClickNode(w, "E/1/1/1");
        QTableView* grid = Grid(w);
        if (how == "click") {
            ClickRow(w, 1);
            ClickRow(w, 3, Qt::ShiftModifier);
        } else if (how == "keys") {
            ClickRow(w, 1);
            QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
            QCoreApplication::processEvents();
            QTest::keyClick(grid, Qt::Key_Down, Qt::ShiftModifier);
            QCoreApplication::processEvents();
        } else {
            // From a row not yet selected, so that the press selects instead of dragging.
            const auto at = [grid](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
            QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(1));
            QCoreApplication::processEvents();
            for (int row : {2, 3}) {
                QMouseEvent move(QEvent::MouseMove, at(row), grid->viewport()->mapToGlobal(at(row)), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(grid->viewport(), &move);
                QCoreApplication::processEvents();
            }
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at(3));
            QCoreApplication::processEvents();
        }
        QCOMPARE(TableSelection(), (std::pair<int, int>{2, 4}));
        QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(1, 0)));
        QVERIFY(grid->selectionModel()->isSelected(grid->model()->index(3, 0)));
        Command(w, "mnuPopupGroupDelMeasure")->trigger();
        QCOMPARE(prompts.messages().last(), QString("Are you sure you wish to delete these measurements?"));
        QCOMPARE(Hours(gWorkspace.gFolders.at(folder).aGroups.at(1)), QList<int>{7});
    }

    // Selected rows of an HAV table (whose highlight stops before "Exposure Points") drag
    // onto the tree, the whole range at once.
    void dragRowsOfHavTableOntoTree() {
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("drag.cd5"));
        ClickNode(w, "E/1/1/1");
        ClickRow(w, 0);
        ClickRow(w, 1, Qt::ShiftModifier);
        QTableView* grid = Grid(w);
        QCOMPARE(TableSelection(), (std::pair<int, int>{1, 2}));
        QVERIFY(!grid->selectionModel()->isRowSelected(0, {})); // the band column stays unhighlighted

        // A press and a move on the first row (its band cell not highlighted) start the drag
        // with the whole range; the press leaves the selection as it was.
        const auto at = [grid](int row) { return grid->visualRect(grid->model()->index(row, 1)).center(); };
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at(0));
        QCOMPARE(TableSelection(), (std::pair<int, int>{1, 2}));
        QMouseEvent move(QEvent::MouseMove, at(0) + QPoint(0, 40), grid->viewport()->mapToGlobal(at(0) + QPoint(0, 40)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &move);
        // This display has no drag and drop of its own: the drag ends at once, its object
        // still there. The drop is then made as the tree receives it.
        auto* drag = grid->findChild<QDrag*>();
        QVERIFY(drag);
        QVERIFY(drag->mimeData()->hasFormat(kMeasurementRowsMime));
        QCOMPARE(TableSelection(), (std::pair<int, int>{1, 2}));
        gApp.gGridDragging = true;
        QTreeWidget* tree = w.tvTreeView;
        const QPoint onGroup = tree->visualItemRect(w.treeControl().item("E/1/1/2")).center();
        QMimeData data;
        data.setData(kMeasurementRowsMime, QByteArray());
        QDragEnterEvent enter(onGroup, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent over(onGroup, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &over);
        QDropEvent drop(onGroup, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        QTRY_VERIFY(!gApp.gGridDragging);
        const MeasurementGroup& target = gWorkspace.gFolders.at(folder).aGroups.at(2);
        QCOMPARE(target.sName, QString("E. Hale"));
        QCOMPARE(target.iMeasurementCount(), int16_t(4));
    }

    // After a snapshot is deleted its commands leave the Edit menu. A comparison waiting for
    // its snapshot says so in the status bar and ends with Escape, Home or a second click
    // beside the snapshots.
    void snapshotMenusAndComparison() {
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("snapshots.cd5"));
        ClickNode(w, "S/1/2");
        QCOMPARE(VisibleEditMenus(w), QStringList{"mnuPopupOctave"});
        Command(w, "mnuPopupOctaveDelete")->trigger();
        QCOMPARE(gWorkspace.gFolders.at(folder).iOctaveCount(), int16_t(1));
        QVERIFY(!VisibleEditMenus(w).contains("mnuPopupOctave"));
        QCOMPARE(w.treeControl().selectedKey(), QString("O/1"));

        QAction* compare = Command(w, "mnuPopupOctaveCompare");
        ClickNode(w, "S/1/1");
        compare->trigger();
        QVERIFY(gApp.gCompareMode);
        QCOMPARE(w.statusText(), QString::fromLatin1(kCompareWaitingText));
        ClickNode(w, "E/1/1/1"); // a slip: still waiting
        QVERIFY(gApp.gCompareMode);
        ClickNode(w, "E/1/1/1"); // a second click shows the group
        QVERIFY(!gApp.gCompareMode);
        QCOMPARE(w.shownPage(), int(ViewGroupTable));
        QCOMPARE(VisibleEditMenus(w), QStringList{"mnuPopupGroup"});

        ClickNode(w, "S/1/1");
        compare->trigger();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.tvTreeView, Qt::Key_Escape);
        QVERIFY(!gApp.gCompareMode);
        QVERIFY(w.statusText().trimmed().isEmpty());

        ClickNode(w, "S/1/1");
        compare->trigger();
        Command(w, "tbHome")->trigger();
        QVERIFY(!gApp.gCompareMode);
        ClickNode(w, "E/1/1/1");
        QCOMPARE(w.shownPage(), int(ViewGroupTable));
    }

    // "Show As Chart" shows the location chart in the chart box, and the item then turns into
    // "Show as Table"; both ways, 2D (this display has no 3D).
    void locationChartShows() {
        frmMain w;
        showWindow(w);
        AddPressShop(dir.filePath("location.cd5"));
        ClickNode(w, "R/1/1");
        QCOMPARE(w.shownPage(), int(ViewLocationTable));
        QAction* showAs = Command(w, "mnuPopupLocationShowAs");
        emit w.mnuPopupLocation->aboutToShow();
        QCOMPARE(showAs->text(), QString("Show as Chart"));
        showAs->trigger();
        auto* pane = w.findChild<QStackedWidget*>("rightPane");
        QCOMPARE(pane->currentWidget()->objectName(), QString("ChartBox"));
        QCOMPARE(w.shownPage(), int(ViewLocationChart));
        const ChartData& shown = static_cast<ChartBox*>(pane->currentWidget())->chart();
        QCOMPARE(shown.title, QString("Press line"));
        QCOMPARE(shown.categoryCount(), 3);
        emit w.mnuPopupLocation->aboutToShow();
        QCOMPARE(showAs->text(), QString("Show as Table"));
        showAs->trigger();
        QCOMPARE(w.shownPage(), int(ViewLocationTable));
        emit w.mnuPopupLocation->aboutToShow();
        QCOMPARE(showAs->text(), QString("Show as Chart"));
    }

    // After another Chart Data entry or another measurement, the history table starts at
    // the first sample with its scroll bar at the top, and every sample can be reached.
    void historyTableRebuildStartsAtTheTop_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("chart data entry") << "entry";
        QTest::newRow("measurement") << "measurement";
    }
    void historyTableRebuildStartsAtTheTop() {
        QFETCH(QString, change);
        frmMain w;
        showWindow(w);
        AddPressShop(dir.filePath("history.cd5"));
        ClickNode(w, "E/1/1/2");
        ResultsView* view = Results(w);
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryTable);
        auto* table = view->findChild<HistoryTableView*>();
        QVERIFY(table);
        QCOMPARE(table->topSample(), 1);
        table->VScroll1->setValue(300);
        QCOMPARE(table->topSample(), 301);
        if (change == "entry") {
            QComboBox* combo = view->comboChartData[0];
            combo->setCurrentIndex(1);
            emit combo->activated(1);
        } else {
            view->listViewTab->setCurrentIndex(ResultsView::TabCalculator);
            ClickRow(w, 1);
            QCOMPARE(gWorkspace.gCurMeasurement, int16_t(2));
            view->listViewTab->setCurrentIndex(ResultsView::TabHistoryTable);
        }
        QCOMPARE(table->VScroll1->value(), 0);
        QCOMPARE(table->topSample(), 1);
        QCOMPARE(table->gridTimeHistory->item(table->gridTimeHistory->rowAt(0), 0)->text(),
                 table->page().rows.first().first());
        table->VScroll1->setValue(40);
        QCOMPARE(table->topSample(), 41);
    }

    // Alt+E opens the Edit menu of the selection wherever the focus is.
    void altEOpensEditMenuFromResultsTable() {
        frmMain w;
        showWindow(w);
        AddPressShop(dir.filePath("keys.cd5"));
        ClickNode(w, "E/1/1/1");
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        Grid(w)->setFocus();
        QTRY_VERIFY(Grid(w)->hasFocus());
        // Every press, not every n-th (the menu bar used to turn through the hidden ones).
        for (int press = 0; press < 3; ++press) {
            QTest::keyClick(Grid(w), Qt::Key_E, Qt::AltModifier);
            QTRY_VERIFY(w.mnuPopupGroup->isVisible());
            w.mnuPopupGroup->hide();
            Grid(w)->setFocus();
        }
    }

    // Redo answers Ctrl+Y as well as Ctrl+Shift+Z.
    void redoKeys_data() {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("key");
        QTest::newRow("Ctrl+Y") << int(Qt::ControlModifier) << int(Qt::Key_Y);
        QTest::newRow("Ctrl+Shift+Z") << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::Key_Z);
    }
    void redoKeys() {
        QFETCH(int, modifiers);
        QFETCH(int, key);
        frmMain w;
        showWindow(w);
        const int folder = AddPressShop(dir.filePath("redo.cd5"));
        ClickNode(w, "E/1/1/1");
        Command(w, "mnuPopupGroupIncExc")->trigger();
        Command(w, "mnuEditUndo")->trigger();
        const MeasurementGroup& g = gWorkspace.gFolders.at(folder).aGroups.at(1);
        QCOMPARE(g.aMeasurements.at(1).sInclude, QString("Y"));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(w.tvTreeView, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(gWorkspace.gFolders.at(folder).aGroups.at(1).aMeasurements.at(1).sInclude, QString("N"));
    }

    // Edits, undos and new groups keep the other branches open and the selection where it was.
    void treeKeepsOpenBranches() {
        frmMain w;
        showWindow(w);
        demo::LoadDemoFolders();
        TreeWidgetControl& tree = w.treeControl();
        for (const char* key : {"T/1/1", "T/1/2", "T/2/1", "T/2/3"})
            tree.item(key)->setExpanded(true);
        ClickNode(w, "E/1/2/3"); // C. Marsh, WBV
        Command(w, "mnuPopupGroupIncExc")->trigger();
        for (const char* key : {"T/1/1", "T/1/2", "T/2/1", "T/2/3"})
            QVERIFY2(tree.item(key)->isExpanded(), key);
        Command(w, "mnuEditUndo")->trigger();
        for (const char* key : {"T/1/1", "T/1/2", "T/2/1", "T/2/3"})
            QVERIFY2(tree.item(key)->isExpanded(), key);
        QCOMPARE(w.tvTreeView->currentItem(), tree.item("E/1/2/3"));
        tree.item("T/1/2")->setExpanded(false);
        ClickNode(w, "E/1/1/1");
        prompts.inputs.enqueue(QString("Z. Young"));
        Command(w, "mnuPopupGroupNewGroup")->trigger();
        QVERIFY(tree.item("T/1/1")->isExpanded());
        QVERIFY(!tree.item("T/1/2")->isExpanded()); // closed by the user, stays closed
        QVERIFY(tree.item("T/2/3")->isExpanded());
        // The new empty group sorts first: the clicked group is selected at its new place.
        QCOMPARE(w.tvTreeView->currentItem()->text(0), QString("A. Fletcher"));
        QCOMPARE(w.tvTreeView->currentItem(), tree.item(tree.selectedKey()));
    }
};

QTEST_MAIN(TestWindowSequences)
#include "tst_window_sequences.moc"
