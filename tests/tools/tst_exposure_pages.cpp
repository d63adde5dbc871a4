// The Tools and Planner pages in the main window: reached from the View menu and the home
// tiles, their tables from the open folders, copy, edits refused at the field, plan files.
#include "DemoFolders.h"
#include "ReportPdfText.h"
#include "Widgets.h"

#include "archive/Archive.h"
#include "archive/UnsavedFolders.h"
#include "core/ScriptedPrompter.h"
#include "planner/PlanFile.h"
#include "planner/PlanTableModel.h"
#include "planner/PlanText.h"
#include "planner/ui/PlannerPage.h"
#include "print/PdfReport.h"
#include "print/TableReport.h"
#include "shell/ui/HomePage.h"
#include "shell/ui/frmMain.h"
#include "tools/ToolChart.h"
#include "tools/ui/ToolChartPlot.h"
#include "tools/ui/ToolsPage.h"
#include "model/NodeKeys.h"
#include "model/ui/TreeWidgetControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <qcustomplot.h>

namespace {
QAction* Action(frmMain& w, const char* name) {
    return w.findChild<QAction*>(QString::fromLatin1(name));
}

QStringList Column(QTableView* view, int column) {
    QStringList out;
    for (int r = 0; r < view->model()->rowCount(); ++r)
        out << view->model()->index(r, column).data().toString();
    return out;
}
} // namespace

class TestExposurePages : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
    QTemporaryDir dir;

    // The user's archive holding the first open folder.
    static void archiveFirstFolder() {
        Archive archive;
        QString error;
        QVERIFY2(archive.open(QString(), error), qPrintable(error));
        ArchiveAddCounts n;
        QVERIFY2(archive.addFolders("foundry", {gWorkspace.gFolders.at(1)}, n, error), qPrintable(error));
    }
    static void removeArchive() {
        for (const char* end : {"", "-wal", "-shm"})
            QFile::remove(DefaultArchivePath() + QLatin1String(end));
    }

private slots:
    // The user's archive and settings in the scratch folder: the Tools page reads the archive.
    void initTestCase() {
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
    }
    void init() {
        gWorkspace.reset();
        gApp.reset();
        prompts.clear();
        setPrompter(&prompts);
    }
    void cleanup() {
        setPrompter(nullptr);
        removeArchive();
    }

    void reachedFromViewMenuAndHomeTiles() {
        frmMain w;
        QMenu* view = w.findChild<QMenu*>("mnuView");
        QVERIFY(view->actions().contains(Action(w, "mnuViewTools")));
        QCOMPARE(Action(w, "mnuViewTools")->text(), QString("T&ools"));
        QCOMPARE(Action(w, "mnuViewPlanner")->text(), QString("&Planner"));
        auto* toolsTile = w.LogoBox->findChild<HomeTileWidget*>("imgTools");
        auto* plannerTile = w.LogoBox->findChild<HomeTileWidget*>("imgPlanner");
        QVERIFY(toolsTile && plannerTile);
        toolsTile->setHighlighted(true);
        QTest::mouseClick(toolsTile, Qt::LeftButton);
        QCOMPARE(w.shownPage(), int(ViewTools));
        QCOMPARE(gApp.gView, int16_t(ViewTools));
        Action(w, "mnuViewPlanner")->trigger();
        QCOMPARE(w.shownPage(), int(ViewPlanner));
        Action(w, "tbHome")->trigger();
        QCOMPARE(w.shownPage(), int(ViewHome));
    }

    // Each page prints its own table, so File > Print and the toolbar's Print are there
    // while it shows, with no folder open too; the tree's other commands and the home page
    // keep the tree's rule.
    void printFollowsThePageShown_data() {
        QTest::addColumn<QString>("show");
        QTest::newRow("tools") << "mnuViewTools";
        QTest::newRow("planner") << "mnuViewPlanner";
        QTest::newRow("exposure") << "mnuViewExposure";
    }
    void printFollowsThePageShown() {
        QFETCH(QString, show);
        frmMain w;
        UpdateCommandState();
        QAction* print = Action(w, "tbPrint");
        QVERIFY(!print->isEnabled());
        Action(w, qPrintable(show))->trigger();
        QVERIFY(print->isEnabled());
        QVERIFY(w.mnuFilePrint->isEnabled());
        QVERIFY(!w.mnuFileSave->isEnabled());
        QVERIFY(!w.mnuFileClose->isEnabled());
        Action(w, "tbHome")->trigger();
        QVERIFY(!print->isEnabled());
        QVERIFY(!w.mnuFilePrint->isEnabled());
    }

    // The three added tiles fill a row under the five, in line with the first row's
    // columns, the fourth (Machines) goes on a row of its own, and no tile lies on top of
    // another.
    void tilesDoNotOverlap() {
        frmMain w;
        w.resize(1400, 900);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto tiles = w.LogoBox->findChildren<HomeTileWidget*>();
        QCOMPARE(tiles.size(), 9);
        for (auto* a : tiles)
            for (auto* b : tiles)
                QVERIFY(a == b || !a->geometry().intersects(b->geometry()));
        auto* download = w.LogoBox->findChild<HomeTileWidget*>("imgDownload");
        auto* settings = w.LogoBox->findChild<HomeTileWidget*>("imgSettings");
        auto* manual = w.LogoBox->findChild<HomeTileWidget*>("imgManual");
        auto* tools = w.LogoBox->findChild<HomeTileWidget*>("imgTools");
        auto* exposure = w.LogoBox->findChild<HomeTileWidget*>("imgExposure");
        QCOMPARE(tools->x(), download->x());
        QCOMPARE(exposure->x(), settings->x());
        QVERIFY(tools->y() > manual->geometry().bottom());
        auto* machines = w.LogoBox->findChild<HomeTileWidget*>("imgMachines");
        QVERIFY(machines);
        QVERIFY(machines->y() > tools->geometry().bottom());
    }

    void toolsFromTheOpenFolders() {
        frmMain w;
        demo::LoadDemoFolders();
        Action(w, "mnuViewTools")->trigger();
        auto* page = static_cast<ToolsPage*>(w.page(ViewTools));
        QCOMPARE(Child<QComboBox>(page, "cbSource")->count(), 3); // all, and each of the two folders
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1),
                 QStringList({"Breaker", "Chipping hammer", "Grinder"}));
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 2), QStringList({"1", "1", "2"}));

        // Paper shows no grey rows: the printed note names the Few column, under the source.
        const QStringList notes = page->report().notes;
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes[0], Child<QLabel>(page, "lblSource")->text());
        QVERIFY2(notes[1].endsWith("Few: \"Yes\" for a tool of fewer than 4 logs."), qPrintable(notes[1]));
        QVERIFY(Child<QLabel>(page, "lblNote")->text().endsWith("Grey rows have fewer than 4 logs."));

        Child<QLineEdit>(page, "txtFilter")->setText("GRIND");
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1), QStringList({"Grinder"}));
        Action(w, "tbCopy")->trigger();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.startsWith("Mode\tTool\tLogs\tEnergy Average\t"));
        QCOMPARE(copied.count("\r\n"), 2);
        QVERIFY(copied.contains("\r\nHAV\tGrinder\t2\t"));
        Child<QLineEdit>(page, "txtFilter")->clear();

        Child<QCheckBox>(page, "chkByLocation")->setChecked(true);
        QCOMPARE(Child<QTableView>(page, "gridTools")->model()->headerData(2, Qt::Horizontal).toString(),
                 QString("Location"));
        Child<QComboBox>(page, "cbMode")->setCurrentIndex(1);
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1), QStringList({"Forklift"}));

        Child<QComboBox>(page, "cbSource")->setCurrentIndex(2); // the download: no WBV logs
        QCOMPARE(Child<QTableView>(page, "gridTools")->model()->rowCount(), 0);
        QVERIFY(Child<QLabel>(page, "lblNote")->text().startsWith("No included log"));
    }

    // A page of its own stays in front while folders are closed or come in (a download ends
    // as a new folder branch), and takes the folders as they are; a click on the tree leaves it.
    void pagesStayShownWhileFoldersChange_data() {
        QTest::addColumn<QString>("show");
        QTest::addColumn<int>("view");
        QTest::newRow("tools") << "mnuViewTools" << int(ViewTools);
        QTest::newRow("planner") << "mnuViewPlanner" << int(ViewPlanner);
        QTest::newRow("exposure") << "mnuViewExposure" << int(ViewExposure);
        QTest::newRow("machines") << "mnuViewMachines" << int(ViewMachines);
    }
    void pagesStayShownWhileFoldersChange() {
        QFETCH(QString, show);
        QFETCH(int, view);
        frmMain w;
        demo::LoadDemoFolders();
        TreeWidgetControl& tree = TreeWidgetControl::of(w);
        emit tree.nodeClicked(NodeKeys::Folder(gWorkspace.gFolders.at(2).iNodeNo)); // the download
        Action(w, qPrintable(show))->trigger();
        auto* tools = static_cast<ToolsPage*>(w.page(ViewTools));
        if (view == ViewTools)
            QCOMPARE(Child<QComboBox>(tools, "cbSource")->count(), 3);

        prompts.answers.enqueue(Prompter::Answer::No); // the download is not saved
        w.mnuFileClose->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), 1);
        QCOMPARE(w.shownPage(), view);
        QCOMPARE(int(gApp.gView), view);
        if (view == ViewTools)
            QCOMPARE(Child<QComboBox>(tools, "cbSource")->count(), 2); // the closed folder is no source any more

        Folder download;
        download.sName = "Talix 01/03/11";
        download.sGroupBy = "Tool";
        AppendGroup(download, demo::Group("Saw", ModeHAV, {demo::Log("B. Okafor", "Saw", 2, 9, 3.0)}));
        demo::AddFolder(download, false);
        QCOMPARE(w.shownPage(), view);
        if (view == ViewTools)
            QCOMPARE(Child<QComboBox>(tools, "cbSource")->count(), 3);

        prompts.answers.enqueue(Prompter::Answer::No);
        w.mnuFileCloseAll->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), 0);
        QCOMPARE(w.shownPage(), view);

        // The user turns to the tree: its node's view (here the home page) replaces the page.
        demo::LoadDemoFolders();
        QCOMPARE(w.shownPage(), view);
        emit tree.nodeClicked(NodeKeys::Folder(gWorkspace.gFolders.at(1).iNodeNo));
        QCOMPARE(w.shownPage(), int(ViewHome));
        QCOMPARE(gApp.gView, int16_t(ViewHome));
    }

    // With logs in the archive the page starts over the archive and says so; without, over
    // the open folders.
    void toolsFromTheArchiveWhenItHoldsLogs() {
        frmMain w;
        demo::LoadDemoFolders();
        archiveFirstFolder();
        if (QTest::currentTestFailed())
            return;
        Action(w, "mnuViewTools")->trigger();
        auto* page = static_cast<ToolsPage*>(w.page(ViewTools));
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000);
        QCOMPARE(Child<QComboBox>(page, "cbSource")->count(), 4);
        QCOMPARE(Child<QComboBox>(page, "cbSource")->currentText(), QString("Exposure archive"));
        const QStringList fromArchive = Column(Child<QTableView>(page, "gridTools"), 1);
        // The open folders not saved are named: the archive shows their logs as last saved.
        QCOMPARE(Child<QLabel>(page, "lblSource")->text(),
                 "Source: the exposure archive (3 logs). " + UnsavedFoldersNote());
        Child<QComboBox>(page, "cbSource")
            ->setCurrentIndex(Child<QComboBox>(page, "cbSource")->findText("Foundry survey"));
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1), fromArchive);
        QCOMPARE(Child<QLabel>(page, "lblSource")->text(), QString("Source: Foundry survey (3 logs)"));

        removeArchive();
        Action(w, "mnuViewTools")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000);
        QCOMPARE(Child<QComboBox>(page, "cbSource")->count(), 3);
        QCOMPARE(Child<QComboBox>(page, "cbSource")->currentText(), QString("All open folders"));
        QVERIFY2(Child<QLabel>(page, "lblSource")->text().startsWith("Source: the open folders ("),
                 qPrintable(Child<QLabel>(page, "lblSource")->text()));
    }

    // Export... on either page writes its table where the user chose, in the format the
    // name asks for; a place that cannot be written gives a message.
    void exportButtonsWriteThePagesTable_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("starts");
        QTest::newRow("tools as csv") << int(ViewTools) << "tools.csv"
                                      << "tools.csv" << QByteArray("Mode,Tool,Logs,Energy Average,");
        QTest::newRow("tools as workbook") << int(ViewTools) << "tools"
                                           << "tools.xlsx" << QByteArray("PK");
        // The plan names its mode, band, value reached and crew before the tasks.
        QTest::newRow("plan as csv") << int(ViewPlanner) << "plan.CSV"
                                     << "plan.CSV"
                                     << QByteArray("Mode,Hand-Arm Vibration\r\nBand,green\r\nReached,\r\n"
                                                   "Crew below the action value,none\r\n"
                                                   "Crew below the limit value,none\r\n\r\n"
                                                   "Task,Magnitude,Time,Ai(8),");
        QTest::newRow("into a folder") << int(ViewTools) << "folder.csv"
                                       << "" << QByteArray();
    }
    void exportButtonsWriteThePagesTable() {
        QFETCH(int, view);
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QFETCH(QByteArray, starts);
        frmMain w;
        demo::LoadDemoFolders();
        Action(w, view == ViewTools ? "mnuViewTools" : "mnuViewPlanner")->trigger();
        QTemporaryDir out;
        QDir(out.path()).mkdir("folder.csv");
        prompts.files.enqueue(out.filePath(chosen));
        auto* button = w.page(view)->findChild<QPushButton*>("cmdExport");
        QVERIFY(button);
        button->click();
        if (written.isEmpty()) {
            QVERIFY(
                prompts.messages().last().startsWith("The export to " + out.filePath(chosen) + " failed."));
            return;
        }
        QFile f(out.filePath(written));
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
        QVERIFY2(f.readAll().startsWith(starts), qPrintable(f.fileName()));
        QVERIFY(prompts.messages().isEmpty());
    }

    // In a 1024x768 window the choices and buttons above the Planner's and the Tools page's
    // tables show whole, the filter has room to type in, and the chart's legend wraps rather
    // than running past the plot's edge.
    void pagesFitASmallWindow() {
        frmMain w;
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        demo::LoadDemoFolders();
        Action(w, "mnuViewTools")->trigger();
        auto* page = static_cast<ToolsPage*>(w.page(ViewTools));
        Action(w, "mnuViewPlanner")->trigger();
        auto* planner = static_cast<PlannerPage*>(w.page(ViewPlanner));
        QApplication::processEvents();
        for (QWidget* shown : {static_cast<QWidget*>(Child<QComboBox>(planner, "cbMode")),
                               static_cast<QWidget*>(Child<QPushButton>(planner, "cmdAdd")),
                               static_cast<QWidget*>(Child<QPushButton>(planner, "cmdRemove"))})
            QVERIFY2(shown->width() >= shown->sizeHint().width(), qPrintable(shown->objectName()));
        Action(w, "mnuViewTools")->trigger();
        QApplication::processEvents();
        for (QWidget* shown : {static_cast<QWidget*>(Child<QComboBox>(page, "cbSource")),
                               static_cast<QWidget*>(Child<QComboBox>(page, "cbMode")),
                               static_cast<QWidget*>(Child<QLineEdit>(page, "txtFilter"))})
            QVERIFY2(shown->width() >= shown->sizeHint().width(), qPrintable(shown->objectName()));
        QCustomPlot* chart = Child<QCustomPlot>(page, "chartTools");
        QVERIFY(chart->legend->minimumOuterSizeHint().width() <= chart->width());
        // A narrow plot takes the legend in more rows; widened, it goes back to one.
        QCustomPlot narrow;
        narrow.resize(400, 300);
        narrow.show();
        DrawToolChart(narrow,
                      BuildToolChart(page->shownRows(), page->mode(), Criteria::FromPreferences(gPrefs)));
        QVERIFY(narrow.legend->minimumOuterSizeHint().width() <= narrow.width());
        QVERIFY(narrow.legend->columnCount() < narrow.legend->itemCount());
        narrow.resize(2000, 300);
        QCOMPARE(narrow.legend->columnCount(), narrow.legend->itemCount());
    }

    void toolsSortByNumbers() {
        frmMain w;
        demo::LoadDemoFolders();
        Action(w, "mnuViewTools")->trigger();
        auto* page = static_cast<ToolsPage*>(w.page(ViewTools));
        Child<QTableView>(page, "gridTools")->sortByColumn(3, Qt::DescendingOrder); // energy average
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1),
                 QStringList({"Breaker", "Chipping hammer", "Grinder"}));
        Child<QTableView>(page, "gridTools")->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(Column(Child<QTableView>(page, "gridTools"), 1),
                 QStringList({"Grinder", "Chipping hammer", "Breaker"}));
        QCOMPARE(page->shownRows().first().tool, QString("Grinder"));
    }

    void plannerEditsRecomputeAndRefuseBadInput() {
        frmMain w;
        demo::LoadDemoFolders();
        Action(w, "mnuViewPlanner")->trigger();
        auto* page = static_cast<PlannerPage*>(w.page(ViewPlanner));
        PlanTableModel& m = page->model();
        Child<QPushButton>(page, "cmdAdd")->click();
        QCOMPARE(m.plan().tasks.size(), 1);
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColMagnitude), "10"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColTime), "0:30"));
        QCOMPARE(Child<QLabel>(page, "lblReached")->text(), QString("Reaches the action value."));
        QCOMPARE(m.index(1, 4).data().toString(), QString("100")); // the totals row

        const ExposurePlan before = m.plan();
        QVERIFY(!m.setData(m.index(0, PlanTableModel::ColMagnitude), "-3"));
        QCOMPARE(Child<QLabel>(page, "lblMessage")->text(), MagnitudeError("-3"));
        QVERIFY(!m.setData(m.index(0, PlanTableModel::ColTime), "24:30"));
        QCOMPARE(Child<QLabel>(page, "lblMessage")->text(), PlannedTimeError("24:30"));
        QCOMPARE(m.plan(), before);

        // A tool of the tool statistics brings its energy average; another name keeps the
        // typed magnitude.
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Grinder"));
        // The demo grinder logs: vector sums 4.2 and 3.7 times √3.08, energy average
        // √(3.08 × (4.2² + 3.7²) / 2) = 6.946.
        QCOMPARE(MagnitudeText(m.plan().tasks[0].magnitude), QString("6.95"));
        QVERIFY(Child<QLabel>(page, "lblMessage")->text().isEmpty());
        const double grinder = m.plan().tasks[0].magnitude;
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Old breaker"));
        QCOMPARE(m.plan().tasks[0].magnitude, grinder);

        Child<QPushButton>(page, "cmdRemove")->click();
        QCOMPARE(m.plan().tasks.size(), 0);
        QCOMPARE(Child<QLabel>(page, "lblReached")->text(), QString("Reaches neither value."));
    }

    // Edit > Undo and Redo take back the plan's task edits while the Planner shows, and the
    // folders' edits again once another view shows.
    void plannerEditsUndoFromTheEditMenu() {
        frmMain w;
        w.show();
        demo::LoadDemoFolders();
        Action(w, "mnuViewPlanner")->trigger();
        auto* page = static_cast<PlannerPage*>(w.page(ViewPlanner));
        QTRY_VERIFY(page->isVisible());
        QAction* undo = Action(w, "mnuEditUndo");
        QAction* redo = Action(w, "mnuEditRedo");
        QVERIFY(!undo->isEnabled());
        Child<QPushButton>(page, "cmdAdd")->click();
        PlanTableModel& m = page->model();
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColTime), "2:00"));
        QVERIFY(undo->isEnabled());
        QVERIFY(w.findChild<QMenu*>("mnuEdit")->actions().contains(undo));
        undo->trigger();
        QCOMPARE(m.plan().tasks.at(0).minutes, 60);
        undo->trigger();
        QVERIFY(m.plan().tasks.isEmpty());
        QVERIFY(!Child<QPushButton>(page, "cmdRemove")->isEnabled());
        redo->trigger();
        QCOMPARE(m.plan().tasks.size(), 1);

        Action(w, "mnuViewTools")->trigger();
        QTRY_VERIFY(!page->isVisible());
        QVERIFY(!undo->isEnabled()); // no folder was edited
        undo->trigger();
        QCOMPARE(m.plan().tasks.size(), 1);
    }

    // With an archive that holds logs, a picked tool brings the archive's energy average, not
    // that of the open folders.
    void plannerPicksToolsOfTheArchive() {
        frmMain w;
        demo::LoadDemoFolders();
        archiveFirstFolder();
        if (QTest::currentTestFailed())
            return;
        // The open folder's grinder now vibrates twice as hard as the archived one.
        Folder& open = gWorkspace.gFolders[1];
        for (int g = 1; g <= open.aGroups.count(); ++g)
            for (int i = 1; i <= open.aGroups[g].aMeasurements.count(); ++i) {
                Measurement& m = open.aGroups[g].aMeasurements[i];
                if (m.sTool == "Grinder")
                    m.dX *= 2, m.dY *= 2, m.dZ *= 2;
            }
        Action(w, "mnuViewPlanner")->trigger();
        auto* page = static_cast<PlannerPage*>(w.page(ViewPlanner));
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000);
        PlanTableModel& m = page->model();
        Child<QPushButton>(page, "cmdAdd")->click();
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Grinder"));
        QCOMPARE(MagnitudeText(m.plan().tasks[0].magnitude), QString("6.95")); // as archived

        // The picker is as wide as the longest tool name, and so is its list, even over a
        // Task column narrowed to nothing.
        w.resize(1024, 768);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = Child<QTableView>(page, "gridPlan");
        grid->horizontalHeader()->setSectionResizeMode(PlanTableModel::ColName, QHeaderView::Interactive);
        grid->setColumnWidth(PlanTableModel::ColName, 30);
        grid->edit(m.index(0, PlanTableModel::ColName));
        auto* picker = grid->findChild<QComboBox*>();
        QVERIFY(picker && picker->isVisible());
        const int longest = picker->fontMetrics().horizontalAdvance(QStringLiteral("Chipping hammer"));
        QVERIFY2(picker->width() > longest, qPrintable(QString::number(picker->width())));
        QVERIFY(picker->view()->minimumWidth() > longest);
        grid->closePersistentEditor(m.index(0, PlanTableModel::ColName));
        QTest::keyClick(picker, Qt::Key_Escape);

        removeArchive();
        Action(w, "mnuViewPlanner")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000);
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Breaker"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Grinder"));
        QCOMPARE(MagnitudeText(m.plan().tasks[0].magnitude), QString("13.89")); // the open folder's
    }

    void plannerOpenSaveAndCopy() {
        frmMain w;
        Action(w, "mnuViewPlanner")->trigger();
        auto* page = static_cast<PlannerPage*>(w.page(ViewPlanner));
        ExposurePlan plan;
        plan.tasks = {{"Breaker", 12, 180}};
        const QString good = dir.filePath("breaker" + kPlanSuffix);
        QString message;
        QVERIFY(WritePlanFile(good, plan, message));
        QVERIFY(page->openPlan(good));
        QCOMPARE(page->model().plan(), plan);
        QCOMPARE(Child<QLabel>(page, "lblCrew")->text(),
                 CrewSentence(EvaluatePlan(plan, Criteria::FromPreferences(gPrefs))));

        const QString bad = dir.filePath("bad" + kPlanSuffix);
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(
            R"({"format":"tremora-plan","version":1,"mode":"HAV","tasks":[{"name":"x","magnitude":-1,"time":"1:00"}]})");
        f.close();
        QVERIFY(!page->openPlan(bad));
        QCOMPARE(prompts.messages().last(),
                 "Cannot open " + bad +
                     ": the plan is damaged (task 1 has no positive magnitude up to 1000).");
        QCOMPARE(page->model().plan(), plan);

        Action(w, "tbCopy")->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 PlanText(plan, EvaluatePlan(plan, Criteria::FromPreferences(gPrefs)), "\r\n"));

        const QString saved = dir.filePath("again");
        prompts.files.enqueue(saved);
        page->findChild<QPushButton*>("cmdSave")->click();
        ExposurePlan back;
        QVERIFY(ReadPlanFile(saved + kPlanSuffix, back, message));
        QCOMPARE(back, plan);
    }

    // The plan prints through the report printer: frame, table and the day's lines.
    void plannerPrintsAsPdf() {
        frmMain w;
        auto* page = static_cast<PlannerPage*>(w.page(ViewPlanner));
        ExposurePlan plan;
        plan.tasks = {{"Breaker", 12, 180}, {"Drill", 2, 15}};
        page->model().setPlan(plan);
        bool written = false;
        const std::optional<QString> text = ReportPdfText(page->report(), dir.filePath("plan.pdf"), prompts, &written);
        QVERIFY(written);
        if (!text)
            QSKIP("pdftotext is not available");
        const QString& out = *text;
        QVERIFY(out.contains("Exposure Plan"));
        QVERIFY(out.contains("Hand-Arm Vibration"));
        QVERIFY(out.contains("Breaker"));
        QVERIFY(out.contains("Reaches the limit value."));
        QVERIFY(out.contains("Crew, sharing every task equally"));
        QVERIFY(out.contains("Page 1"));
    }
};

QTEST_MAIN(TestExposurePages)
#include "tst_exposure_pages.moc"
