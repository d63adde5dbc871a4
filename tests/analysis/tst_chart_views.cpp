// Charts as drawn (series, axis titles, label interval, title and footnote, not pixels)
// and the element views of the main window: snapshot, comparison, location table and
// chart, their copies and the history and summary parts of the result tabs.
#include "analysis/HistoryCharts.h"
#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "analysis/ui/Chart3DView.h"
#include "analysis/ui/ChartBox.h"
#include "analysis/ui/ChartPlot.h"
#include "analysis/ui/ChartWidget.h"
#include "analysis/ui/HistoryTableView.h"
#include "analysis/ui/ResultsCharts.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Twips.h"
#include "core/Shell.h"
#include "shell/ui/frmMain.h"
#include "model/FolderTable.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"
#include "model/ui/TreeWidgetControl.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <cmath>
#include <qcustomplot.h>

namespace {
// Builds a vibration log whose numbers can be worked out by hand. Sample i stores k + i % 7 in
// slot k, so sample 0 holds 0 to 8, sample 6 holds 6 to 14 and sample 7 starts over. The start at
// 8 o'clock and the interval of 1 fix the time labels that the tests expect.
Measurement HistoryLog(int samples) {
    Measurement m;
    m.sInstrument = QStringLiteral("Quivra 4410");
    m.iIntegration = 2;
    m.iStartHour = 8;
    m.iHistoryInterval = 1;
    // The byte count has to match the samples: nine floats of four bytes make 36 bytes each, so
    // 250 samples give 9000.
    m.lHistoryBytes = samples * 36;
    m.sInclude = QStringLiteral("Y");
    m.dX = 1;
    for (int i = 0; i < samples; ++i) {
        TimeHistorySample s;
        for (int k = 0; k < 9; ++k)
            s.sng[size_t(k)] = float(k + i % 7);
        m.aHistory.push_back(s);
    }
    return m;
}

// The bands rise from 1 to 10 and are the same for each snapshot, so two of them differ by name
// and quantity alone. In copied text the value therefore tells the band: 16Hz reads 1 and 8kHz
// reads 10.
OctaveSnapshot Snap(const QString& name, const QString& quantity) {
    OctaveSnapshot s;
    s.sName = name;
    s.sQuantity = quantity;
    s.sFilter = QStringLiteral("Lin");
    s.sRange = QStringLiteral("HI");
    s.asngBand = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    return s;
}

LocationReading Reading(int no, float value) {
    LocationReading r;
    r.iNo = int16_t(no);
    r.sngValue = value;
    r.sQuantity = QStringLiteral("ACC");
    r.sInclude = QStringLiteral("Y");
    return r;
}

// Gives the labels in axis order, since the ticker keeps its ticks in a map sorted by position. An
// axis with another kind of ticker gives an empty list, so a test fails on the size instead of
// using a null pointer.
QStringList TickLabels(QCustomPlot& plot) {
    auto ticker = plot.xAxis->ticker().dynamicCast<QCPAxisTickerText>();
    return ticker ? QStringList(ticker->ticks().values()) : QStringList();
}

// Text of the layout row, or an empty string when the row holds something else, as the axes row
// does. A moved title or footnote thus shows up as a text mismatch.
QString TextElement(QCustomPlot& plot, int row) {
    auto* el = qobject_cast<QCPTextElement*>(plot.plotLayout()->element(row, 0));
    return el ? el->text() : QString();
}
} // namespace

// Drives one main window through the handlers and actions a user would reach, then reads back what
// the charts, tables and clipboard hold. The window and its folder are built once and shared, and
// the slots run in the order they are declared, so edits carry over: reading 2 of the first
// location stays excluded and the second location stays deleted. A new test should select its own
// node first and not assume an untouched folder. Workspace lists are addressed from 1, table rows
// from 0.
class TestChartViews : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
    frmMain* w = nullptr;
    int node = 0;

    ChartBox* box() { return w->findChild<ChartBox*>(); }
    // Hands the key straight to the tree manager, without a mouse event or a change of the tree's
    // current item made here.
    void click(const QString& key) { w->treeManager().NodeClick(key); }
    // Finds an action by its object name. A name that does not match gives null, which the callers
    // dereference at once.
    QAction* action(const char* name) { return w->findChild<QAction*>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // The scripted prompter goes in before the window exists, so that a question is recorded
        // and answered from the queue instead of opening a dialog that would block the run.
        setPrompter(&prompts);
        gWorkspace.reset();
        gApp.reset();
        gPrefs.reset();
        w = new frmMain;
        w->resize(1200, 800);
        w->show();
        Folder f;
        f.sName = QStringLiteral("Survey");
        f.sGroupBy = QStringLiteral("Tool");
        MeasurementGroup g;
        g.sName = QStringLiteral("Drill");
        g.iMode = ModeHAV;
        g.iIntegration = 2;
        // The long log feeds the history tests. The second one, with three samples, gives the
        // trend chart its second category.
        AppendMeasurement(g, HistoryLog(250));
        AppendMeasurement(g, HistoryLog(3));
        f.aGroups.append(g);
        // Fan and Gear share ACC and can be compared, while Motor is VEL and serves as the refused
        // partner. The order matters, as tests address them as snapshots 1, 2 and 3.
        f.aOctaves.append(Snap("Fan", "ACC"));
        f.aOctaves.append(Snap("Motor", "VEL"));
        f.aOctaves.append(Snap("Gear", "ACC"));
        SurveyLocation loc;
        loc.sName = QStringLiteral("Pump room");
        for (int i = 1; i <= 4; ++i)
            loc.aReadings.append(Reading(i, float(i)));
        f.aLocations.append(loc);
        SurveyLocation empty;
        empty.sName = QStringLiteral("Empty");
        f.aLocations.append(empty);
        // The branch comes first because it yields the node number, which must be in the folder
        // before AppendFolder takes it. The index returned there is then needed to fill the
        // branch. The node keys in the tests are built from the same number.
        node = w->treeManager().CreateFolderBranch(true, f.sName, f.sGroupBy);
        f.iNodeNo = int16_t(node);
        const int index = AppendFolder(f);
        w->treeManager().FillFolderBranch(index, false, QString());
    }
    void cleanupTestCase() {
        // The window goes first, while the prompter it may call is still installed. The pointer is
        // then cleared because prompts dies with this object.
        delete w;
        setPrompter(nullptr);
    }
    // Several tests compare the whole message list, so messages of an earlier test must not
    // remain.
    void init() { prompts.clear(); }

    void historyChartAsDrawn_data() {
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("series");
        QTest::newRow("Aeq adds the vector sum") << 0 << 4;
        QTest::newRow("Amax has three axes") << 1 << 3;
    }
    void historyChartAsDrawn() {
        QFETCH(int, param);
        QFETCH(int, series);
        QCustomPlot plot;
        plot.resize(1600, 900);
        // The third argument is the quantity under test, 0 for Aeq and 1 for Amax, the same
        // numbers as the positions in the selectors of the result tabs.
        DrawChart(plot, HistoryChart(HistoryLog(250), ModeHAV, param, 1));
        QCOMPARE(plot.graphCount(), series);
        QCOMPARE(plot.xAxis->label(), QStringLiteral("Time"));
        QCOMPARE(plot.yAxis->label(), QStringLiteral("ms-2"));
        const QStringList labels = TickLabels(plot);
        QCOMPARE(labels.size(), 21); // every 12th of 250 samples
        // Labels sit at samples 0, 12, 24 and so on up to 240, which makes 21. At one second a
        // sample, the second label is twelve seconds after eight.
        QCOMPARE(labels.at(1), QStringLiteral("08:00:12"));
        QCOMPARE(plot.graph(0)->dataCount(), 250);
        QCOMPARE(plot.legend->visible(), true);
        QCOMPARE(plot.xAxis->grid()->pen().color(), QColor(190, 190, 190));
        // The fourth graph exists in the Aeq row alone; in the Amax row graph(3) would be null.
        if (series == 4)
            QCOMPARE(plot.graph(3)->pen().color(), QColor(234, 117, 0));
    }

    // Draws two charts into one plot, the first with two series and ACC, the second with one
    // series and VEL. A leftover series, title, footnote or axis text from the first would break
    // one of the checks.
    void redrawingReplacesTheChart() {
        QCustomPlot plot;
        DrawChart(plot, ComparisonChart(Snap("A", "ACC"), Snap("B", "ACC"), false));
        DrawChart(plot, SnapshotChart(Snap("C", "VEL"), false));
        QCOMPARE(plot.plottableCount(), 1);
        QCOMPARE(TextElement(plot, 0), QStringLiteral("C"));
        QCOMPARE(plot.plotLayout()->rowCount(), 3); // title, axes, footnote
        QVERIFY(TextElement(plot, 2).startsWith(QStringLiteral("Type: VEL")));
        QCOMPARE(plot.yAxis->label(), QStringLiteral("Velocity (mms-1)"));
    }

    void threeDimensionalChartsFallBackWithoutOpenGl() {
        ChartBox standalone;
        const ChartData chart = SnapshotChart(Snap("Fan", "ACC"), true);
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("3D availability depends on the display; offscreen has no OpenGL windows");
        QVERIFY(!ThreeDChartsAvailable());
        // The chart asks for 3D, and false reports that it was not shown that way. The series
        // count after it proves that a flat chart was drawn all the same.
        QVERIFY(!standalone.showChart(chart)); // drawn, in 2D
        QCOMPARE(standalone.Chart1->plottableCount(), 1);
        // The same fallback through the window, where the status bar has to tell the user. The
        // preference is set before the click because the click draws the chart.
        gPrefs.gUse3D = true;
        click(NodeKeys::Snapshot(node, 1));
        // Reset before the check, since a failing QCOMPARE leaves the function at once and would
        // leave 3D switched on for the tests that follow.
        gPrefs.gUse3D = false;
        QCOMPARE(w->statusText(), ThreeDFallbackNote());
    }

    void snapshotThenRefusedComparisonKeepsTheChart() {
        click(NodeKeys::Snapshot(node, 1));
        QCOMPARE(gApp.gView, int16_t(ViewOctaveChart));
        QCOMPARE(box()->chart().title, QStringLiteral("Fan"));
        // A plain 2D chart sets the status to a single space, which also replaces a fallback note
        // left by the test before.
        QCOMPARE(w->statusText(), QStringLiteral(" "));
        // Arms the comparison: the shown snapshot becomes the reference and the next snapshot
        // clicked is its partner. Clicking another kind of node leaves it armed.
        action("mnuPopupOctaveCompare")->trigger();
        QCOMPARE(prompts.messages(), QStringList{QString::fromLatin1(kCompareArmText)});
        QVERIFY(gApp.gCompareMode);
        click(NodeKeys::Group(node, ModeHAV, 1)); // not a snapshot: nothing happens
        QVERIFY(gApp.gCompareMode);
        QCOMPARE(box()->chart().title, QStringLiteral("Fan"));
        click(NodeKeys::Snapshot(node, 2)); // VEL against ACC
        // A refusal also ends compare mode, so the next snapshot click is an ordinary one. The
        // chart of the reference stays, with its one series.
        QVERIFY(!gApp.gCompareMode);
        QCOMPARE(prompts.messages().last(), QString::fromLatin1(kCompareTypeWarning));
        QCOMPARE(box()->chart().title, QStringLiteral("Fan"));
        QCOMPARE(box()->Chart1->plottableCount(), 1);
    }

    void comparisonDrawsTwoSeriesAndCopiesPictureAndText() {
        click(NodeKeys::Snapshot(node, 1));
        action("mnuPopupOctaveCompare")->trigger();
        click(NodeKeys::Snapshot(node, 3));
        QCOMPARE(gApp.gView, int16_t(ViewOctaveCompare));
        // The snapshot picked second is named first and the reference follows in brackets. The
        // copied columns keep that order, which the heading alone can show because both snapshots
        // have equal bands.
        QCOMPARE(box()->chart().title, QStringLiteral("Comparison  Gear / (Fan)"));
        QCOMPARE(box()->Chart1->plottableCount(), 2);
        action("mnuPopupOctaveCopy")->trigger();
        // One copy puts a picture and tab-separated text on the clipboard together, so the target
        // program can take either.
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasImage());
        QVERIFY(mime->text().startsWith(QStringLiteral("\tGear\tFan\r\n16Hz\t1\t1\r\n")));
        QVERIFY(mime->text().contains(QStringLiteral("8kHz\t10\t10\r\n\r\n\r\nType: ACC   Filter: Lin")));
    }

    void locationTableChartAndCopy() {
        click(NodeKeys::Location(node, 1));
        QCOMPARE(gApp.gView, int16_t(ViewLocationTable));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("gridCalculator0"));
        QCOMPARE(grid->rowCount(), 4);
        // Column 3 is the one headed Unit in the copied text below, and it shows the value
        // together with its unit. Column 7, used in the next test, is Inc.
        QCOMPARE(grid->item(0, 3)->text(), QStringLiteral("1.00um"));
        action("mnuPopupLocationCopy")->trigger();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("Pump room\r\nNo\tDate\tTime\tUnit\tDetector\tFilter\tType\tInc\r\n\r\n1\t")));
        // The same action switches both ways, from table to chart and back, with one chart
        // category for each of the four readings.
        action("mnuPopupLocationShowAs")->trigger();
        QCOMPARE(gApp.gView, int16_t(ViewLocationChart));
        QCOMPARE(box()->chart().categoryCount(), 4);
        QCOMPARE(box()->Chart1->yAxis->label(), QStringLiteral("Acceleration / ms-2"));
        action("mnuPopupLocationShowAs")->trigger();
        QCOMPARE(gApp.gView, int16_t(ViewLocationTable));
    }

    // The location menu acts on the reading of the table's selected row.
    void locationRowCommands() {
        click(NodeKeys::Location(node, 1));
        auto* grid = w->findChild<QTableWidget*>(QStringLiteral("gridCalculator0"));
        // Row 1 is the second row, so the commands must hit reading 2, which is at(2) in the
        // record. An offset error would change reading 1 or 3 instead.
        grid->selectRow(1);
        QMenu* menu = w->mnuPopupLocation;
        // The menu is never opened here, so its signal is sent by hand; the state and text of its
        // entries are checked after that.
        emit menu->aboutToShow();
        QVERIFY(action("mnuPopupLocationIncExc")->isEnabled());
        QCOMPARE(action("mnuPopupLocationIncExc")->text(), QStringLiteral("Exclude Measurement"));
        action("mnuPopupLocationIncExc")->trigger();
        // Every edit replaces the folder record (an undo step), so the location is read anew.
        auto location = [] { return gWorkspace.gFolders.at(1).aLocations.at(1); };
        QCOMPARE(location().aReadings.at(2).sInclude, QStringLiteral("N"));
        QCOMPARE(location().aReadings.at(1).sInclude, QStringLiteral("Y"));
        QCOMPARE(grid->item(1, 7)->text(), QStringLiteral("No"));

        grid->selectRow(1);
        // Prepared again because the entry names the opposite of the current mark: once the
        // reading is excluded it offers to include it.
        emit menu->aboutToShow();
        QCOMPARE(action("mnuPopupLocationIncExc")->text(), QStringLiteral("Include Measurement"));
        // The answer has to be queued before the trigger, as the question is asked and answered
        // inside that call.
        prompts.answers.enqueue(Prompter::Answer::OK);
        action("mnuPopupLocationDelMeasure")->trigger();
        // A list of exactly one message also proves that excluding the reading asked nothing.
        QCOMPARE(prompts.messages(), QStringList{QStringLiteral("Are you sure you wish to delete this measurement?")});
        QCOMPARE(location().iReadingCount(), int16_t(3));
        QCOMPARE(grid->rowCount(), 3);
        // With reading 2 gone, reading 3 moves up into row 1 and brings its value 3.00 along.
        QCOMPARE(grid->item(1, 3)->text(), QStringLiteral("3.00um"));
        // Undo puts the reading back with its mark.
        action("mnuEditUndo")->trigger();
        QCOMPARE(location().iReadingCount(), int16_t(4));
        // One undo takes back the deletion and no more. Excluding was an earlier step of its own,
        // so the mark is still N.
        QCOMPARE(location().aReadings.at(2).sInclude, QStringLiteral("N"));
    }

    // Selecting a location without readings asks whether to delete it, and Yes returns to the home
    // view. The tree node disappears, but the record stays in its place with the mark D, so the
    // numbers of other locations do not shift.
    void emptyLocationIsOfferedForDeletion() {
        prompts.answers.enqueue(Prompter::Answer::Yes);
        click(NodeKeys::Location(node, 2));
        QCOMPARE(prompts.messages(), QStringList{QString::fromLatin1(kEmptyLocationQuestion)});
        QCOMPARE(gApp.gView, int16_t(ViewHome));
        QVERIFY(!w->treeControl().exists(NodeKeys::Location(node, 2)));
        QCOMPARE(gWorkspace.gFolders.at(1).aLocations.at(2).sDeleted, QStringLiteral("D"));
    }

    void historyTabsAndSummary() {
        click(NodeKeys::Group(node, ModeHAV, 1));
        auto* view = w->findChild<ResultsView*>();
        auto* charts = view->findChild<ResultsCharts*>();
        QVERIFY(charts);
        QVERIFY(!charts->rtfSummary->toPlainText().isEmpty());
        QVERIFY(charts->rtfSummary->toPlainText().startsWith(QStringLiteral("  Log Information: ")));
        // The labels line up in columns at the tab stops, whatever the width of the text
        // before them.
        {
            QTextEdit* box = charts->rtfSummary;
            // Made wide so that the three columns fit on one line; a wrapped label would be
            // measured from the left edge.
            box->resize(1200, 300);
            const auto xOf = [box](const QString& label) {
                QTextCursor c = box->document()->find(label);
                // The found cursor stands at the end of the label, so it is moved to the start
                // before measuring. Subtracting the left edge of the document's first character
                // removes the margin.
                c.setPosition(c.selectionStart());
                return box->cursorRect(c).left() - box->cursorRect(QTextCursor(box->document())).left();
            };
            // Tab stops in twips, one for each label of a row. Two pixels of tolerance allow for
            // rounding.
            const int stops[] = {500, 3500, 6500};
            const char* rows[][3] = {{"Mode: ", "Record: ", "Start Time: "},
                                     {"Range: ", "Employee: ", "Start Date: "},
                                     {"Integration: ", "Location: ", "Units: "}};
            for (const auto& row : rows)
                for (int i = 0; i < 3; ++i)
                    QVERIFY2(qAbs(xOf(QString::fromLatin1(row[i])) - TwipsToPixels(stops[i])) <= 2,
                             row[i]);
        }
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryTable);
        QCOMPARE(charts->historyTable->gridTimeHistory->rowCount(), 250);
        // Time, the three axes and the vector sum. Amax has no sum, so the count drops to 4
        // further down.
        QCOMPARE(charts->historyTable->gridTimeHistory->columnCount(), 5);
        // Choosing "Amax" in one selector sets the other and both views follow.
        view->comboChartData[0]->setCurrentIndex(1);
        // Qt sends activated for a user's choice but not for setCurrentIndex, so the test has to
        // send it.
        emit view->comboChartData[0]->activated(1);
        QCOMPARE(view->comboChartData[1]->currentIndex(), 1);
        QCOMPARE(charts->historyTable->gridTimeHistory->columnCount(), 4);
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryGraph);
        QCOMPARE(charts->chartHistory->graphCount(), 3);
        gApp.gView = ViewGroupTable;
        view->CopyViewToClipboard();
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        QVERIFY(mime->hasImage());
        QVERIFY(mime->text().startsWith(QStringLiteral("\tx-axis\ty-axis\tz-axis\r\n08:00:00\t")));
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryTable);
        // The copy follows the current tab: the graph gave a picture and text, the table gives
        // rows of text. Their times differ by one interval, as the graph starts at 08:00:00 and
        // the table at 08:00:01.
        view->CopyViewToClipboard();
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Time\tX\tY\tZ\r\n08:00:01\t")));
        view->listViewTab->setCurrentIndex(ResultsView::TabTrend);
        QCOMPARE(charts->chartLocation->chart().categoryCount(), 2);
    }

    // With TREMORA_SCREENSHOT_DIR set, pictures of the views to look at (run it on a display
    // to see the 3D chart too).
    void screenshots() {
        const QString dir = QString::fromLocal8Bit(qgetenv("TREMORA_SCREENSHOT_DIR"));
        if (dir.isEmpty())
            QSKIP("TREMORA_SCREENSHOT_DIR not set");
        // Waits so that pending layout and painting are done before the grab. A failed QVERIFY
        // returns from the lambda only, so the remaining pictures are still taken.
        const auto shot = [&](const QString& name) {
            QTest::qWait(200);
            QVERIFY(w->grab().save(dir + "/" + name + ".png"));
        };
        // Changes the records directly, without an undo step or a refresh, so the views show the
        // new data once a node is clicked. The references are not used after the first click. As
        // this reshapes the shared folder, the slot belongs at the end.
        Folder& f = gWorkspace.gFolders.at(1);
        MeasurementGroup& g = f.aGroups.at(1);
        Measurement& m = g.aMeasurements.at(1);
        m.aHistory.clear();
        for (int i = 0; i < 1500; ++i) {
            TimeHistorySample s;
            for (int a = 0; a < 3; ++a)
                for (int p = 0; p < 3; ++p)
                    s.at(a, p) = float((a + 1) * (1.5 + std::sin(i / (40.0 + a * 9)) + (p ? 0.6 : 0)));
            m.aHistory.push_back(s);
        }
        for (int i = 0; i < 14; ++i) {
            Measurement extra = HistoryLog(3);
            // Hours run from 8 to 17 and then repeat, while the day goes on from 1 to 14, so no
            // two starts coincide.
            extra.iStartHour = int16_t(8 + i % 10);
            extra.iStartDay = int16_t(1 + i);
            extra.dX = 1 + i % 5;
            extra.dY = 2;
            AppendMeasurement(g, extra);
        }
        f.aOctaves.at(1).asngBand = {0.8f, 1.9f, 3.5f, 6.2f, 12.5f, 9.1f, 4.4f, 2.2f, 1.1f, 0.5f};
        f.aOctaves.at(1).sNote = QStringLiteral("Pump bearing, drive end");
        f.aOctaves.at(3).asngBand = {0.6f, 1.2f, 2.9f, 7.7f, 10.1f, 11.3f, 5.0f, 2.0f, 0.9f, 0.3f};
        SurveyLocation& loc = f.aLocations.at(1);
        // Adds 36 readings to the four already there, for a table and chart of forty. Reading 5 is
        // at 9:35 and reading 40 at 15:40.
        for (int i = 5; i <= 40; ++i) {
            LocationReading r = Reading(i, float(2 + std::sin(i / 4.0)));
            r.lHour = 9 + i / 6;
            r.lMinute = (i * 7) % 60;
            r.iDay = 15;
            r.iMonth = 3;
            r.iYear = 11;
            r.sDetector = QStringLiteral("RMS");
            r.sFilter = QStringLiteral("Linear");
            loc.aReadings.append(r);
        }
        click(NodeKeys::Group(node, ModeHAV, 1));
        auto* view = w->findChild<ResultsView*>();
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryTable);
        shot("history-table");
        view->listViewTab->setCurrentIndex(ResultsView::TabHistoryGraph);
        shot("history-chart");
        view->listViewTab->setCurrentIndex(ResultsView::TabTrend);
        shot("trend");
        click(NodeKeys::Snapshot(node, 1));
        shot("snapshot");
        action("mnuPopupOctaveCompare")->trigger();
        click(NodeKeys::Snapshot(node, 3));
        shot("comparison");
        click(NodeKeys::Location(node, 1));
        shot("location-table");
        action("mnuPopupLocationShowAs")->trigger();
        shot("location-chart");
        gPrefs.gUse3D = true;
        click(NodeKeys::Snapshot(node, 1));
        shot("snapshot-3d");
        // The 3D scene is a native window that a widget grab does not see.
        if (auto* v = w->findChild<Chart3DView*>())
            QVERIFY(v->picture().save(dir + "/snapshot-3d-scene.png"));
        gPrefs.gUse3D = false;
    }
};

// Widgets need a QApplication, which this macro creates before the slots run.
QTEST_MAIN(TestChartViews)
#include "tst_chart_views.moc"
