// The "Alarms" tab with a small single-axis survey of a machine, a pump and a bearing:
// caption, coloured cells, a marker box over every status cell and the legend. With
// TREMORA_SCREENSHOT=<file.png> it saves a picture of the tab per measurement and the
// survey as alarms.cd5 beside it, to open in the program.
#include "ResultsViewRig.h"
#include "files/FileManager.h"
#include "model/NodeKeys.h"

#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {
Measurement SingleAxisLog(const QString& application, int integration, double value, int hour) {
    Measurement m;
    m.sInstrument = "Quivra RM5520S";
    m.sApplication = application;
    m.sTool = application;
    m.sEmployee = "R. Patel";
    m.sLocation = "Plant room";
    m.sRecord = "Survey";
    m.sNote = application + " check";
    m.iIntegration = static_cast<int16_t>(integration);
    m.iStartDay = 3;
    m.iStartMonth = 6;
    m.iStartYear = 26;
    m.iStartHour = static_cast<int16_t>(hour);
    m.iDurMinutes = 5;
    m.dX = value;
    m.adAxisOriginal = {value * 0.7, 0, 0};
    m.adSecondB = {value, 0, 0};
    m.adSecondA = {value * 1.4, 0, 0};
    m.dExtra = 3.1;
    m.sInclude = "Y";
    return m;
}

MeasurementGroup SingleGroup(const Measurement& m) {
    MeasurementGroup g;
    g.sName = m.sTool;
    g.iMode = ModeSingle;
    g.iIntegration = m.iIntegration;
    AppendMeasurement(g, m);
    return g;
}
} // namespace

class TestAlarmsTab : public QObject {
    Q_OBJECT
    ResultsViewRig rig;
    TreeManager* tree = nullptr;
    ResultsView* view = nullptr;
    int nodeNo = 0;

private slots:
    void initTestCase() {
        Folder folder;
        folder.sName = "Plant room survey";
        folder.sGroupBy = "Tool";
        AppendGroup(folder, SingleGroup(SingleAxisLog("Machine", 1, 3.0, 9)));  // velocity, mm/s
        AppendGroup(folder, SingleGroup(SingleAxisLog("Pump", 1, 5.0, 10)));    // velocity, mm/s
        AppendGroup(folder, SingleGroup(SingleAxisLog("Bearing", 2, 1.0, 11))); // acceleration, g
        rig.setUp(folder, false, QSize(1200, 900));
        tree = rig.tree.get();
        view = rig.view.get();
        nodeNo = rig.nodeNo;
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }

    void cleanupTestCase() { rig.tearDown(); }

    void markersCoverTheStatusCells_data() {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("statusCells");
        QTest::newRow("machine") << 1 << "Machine Alarm" << 3 << 4;
        QTest::newRow("pump") << 2 << "Pump Velocity Alarm" << 3 << 4;
        QTest::newRow("bearing") << 3 << "Bearings Acceleration Alarm" << 6 << 5;
    }
    void markersCoverTheStatusCells() {
        QFETCH(int, group);
        QFETCH(QString, caption);
        QFETCH(int, rows);
        QFETCH(int, statusCells);
        tree->NodeClick(NodeKeys::Group(nodeNo, ModeSingle, group));
        QVERIFY(view->tabVisible(ResultsView::TabAlarms));
        view->listViewTab->setCurrentIndex(ResultsView::TabAlarms);
        QCOMPARE(view->lblAlarms->text(), caption);
        QTableWidget* grid = view->gridAlarms;
        QCOMPARE(grid->rowCount(), rows);
        QCOMPARE(view->alarmMarkers().size(), statusCells);
        // Each marker lies inside its own cell, over most of it, and shows.
        int m = 0;
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) {
                if (!grid->item(r, c)->data(Qt::UserRole).isValid()) // a caption cell
                    continue;
                const QRect cell = grid->visualRect(grid->model()->index(r, c));
                QLabel* marker = view->alarmMarkers().at(m++);
                QVERIFY(marker->isVisible());
                QVERIFY2(cell.contains(marker->geometry()), qPrintable(QString("%1,%2").arg(r).arg(c)));
                QVERIFY(marker->width() * 2 > cell.width());
            }
        QCOMPARE(m, statusCells);
        // The whole table is in view: no cell is cut by the grid's edge.
        const QRect last = grid->visualRect(grid->model()->index(rows - 1, grid->columnCount() - 1));
        QVERIFY(grid->viewport()->rect().contains(last));
        for (const char* name : {"lblGreen", "lblYellow", "lblOrange", "lblRed"})
            QVERIFY(view->findChild<QLabel*>(name)->isVisible());

        const QString shot = qEnvironmentVariable("TREMORA_SCREENSHOT");
        if (!shot.isEmpty()) {
            QTest::qWait(100);
            QVERIFY(view->grab().save(
                QString(shot).replace(".png", QString("-%1.png").arg(QTest::currentDataTag()))));
            FileManager files;
            const QString file = QFileInfo(shot).absolutePath() + "/alarms.cd5";
            gWorkspace.gFolders.at(1).sFileName = file;
            QVERIFY(files.WriteDataFile(1));
        }
    }
};

QTEST_MAIN(TestAlarmsTab)
#include "tst_alarms_tab.moc"
