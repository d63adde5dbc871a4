// The planner's table model without a window: its rows and looks from the plan's table
// description, and every task edit undone and redone through its undo stack.
#include "PlanFixtures.h"

#include "analysis/MachineAlarms.h"
#include "core/Preferences.h"
#include "planner/PlanTableModel.h"
#include "planner/PlanText.h"

#include <QBrush>
#include <QFont>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

namespace {
Criteria Defaults() {
    return Criteria::FromPreferences(Preferences{});
}

QStringList Names(const PlanTableModel& m) {
    QStringList out;
    for (const PlanTask& t : m.plan().tasks)
        out << t.name;
    return out;
}
} // namespace

class TestPlanModel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // 10 m/s² for 0:30 is 100 points: the action value, orange; the totals row is bold.
    void rowsFollowTheDescription() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setPlan(fixture::Plan("10@0:30,2@0:15"));
        QCOMPARE(m.rowCount(), 3);
        QCOMPARE(m.columnCount(), int(PlanColumns().size()));
        const int points = m.table().column(QStringLiteral("points"));
        QCOMPARE(m.headerData(points, Qt::Horizontal, Qt::DisplayRole).toString(),
                 QString("Exposure Points"));
        QCOMPARE(m.index(0, points).data().toString(), QString("100"));
        QCOMPARE(m.index(0, points).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourOrange);
        QCOMPARE(m.index(1, points).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourGreen);
        QVERIFY(!m.index(0, m.table().column(QStringLiteral("a8"))).data(Qt::BackgroundRole).isValid());
        QCOMPARE(m.index(2, 0).data().toString(), QString("Total"));
        QVERIFY(m.index(2, 0).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!m.index(0, 0).data(Qt::FontRole).isValid());
        QCOMPARE(m.index(0, PlanTableModel::ColName).data(Qt::TextAlignmentRole).toInt(), int(kAlignName));
        QCOMPARE(m.index(0, points).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
        // Only the tasks' name, magnitude and time are edited.
        QVERIFY(m.flags(m.index(0, PlanTableModel::ColTime)) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(0, points)) & Qt::ItemIsEditable));
        QVERIFY(!(m.flags(m.index(2, PlanTableModel::ColName)) & Qt::ItemIsEditable));
    }

    // A tool's energy average stays as computed when its cell's editor closes on the text shown
    // (8.96) or the time is typed: the times to the values follow the full magnitude.
    void pickedMagnitudeKeepsItsPrecision() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setKnownTools({{QStringLiteral("Breaker"), 8.9623}});
        m.setPlan(fixture::Plan("1@1:00"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), QStringLiteral("Breaker"), Qt::EditRole));
        QCOMPARE(m.plan().tasks[0].magnitude, 8.9623);
        const QString shown = m.index(0, PlanTableModel::ColMagnitude).data().toString();
        QCOMPARE(shown, QString("8.96"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColMagnitude), shown, Qt::EditRole));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColTime), QStringLiteral("2:00"), Qt::EditRole));
        QCOMPARE(m.plan().tasks[0].magnitude, 8.9623);
        QCOMPARE(m.plan().tasks[0].minutes, 120);
        // A magnitude typed is taken as typed.
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColMagnitude), QStringLiteral("8.95"), Qt::EditRole));
        QCOMPARE(m.plan().tasks[0].magnitude, 8.95);
    }

    // The workbook carries in words what the screen shows in colour and beside the table.
    void exportNamesBandsReachedAndCrew() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setPlan(fixture::Plan("10@0:30,2@0:15"));
        const TypedTable t = PlanTable(m.plan(), m.figures(), QLocale::c());
        QCOMPARE(t.headers.last(), QString("Band"));
        QCOMPARE(t.rows[0].last(), QString("orange"));
        QCOMPARE(t.rows[1].last(), QString("green"));
        QCOMPARE(t.rows[2].first(), QString("Total"));
        QCOMPARE(t.about[0], std::make_pair(QString("Mode"), QString("Hand-Arm Vibration")));
        QCOMPARE(t.about[2], std::make_pair(QString("Reached"), QString("action")));
        QCOMPARE(t.about[3].first, QString("Crew below the action value"));
        QCOMPARE(t.about[3].second, CrewCell(m.figures().crewAction));
    }

    void everyTaskEditUndoes() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setPlan(fixture::Plan("2@1:00"));
        QUndoStack& undo = m.undoStack();
        QCOMPARE(undo.count(), 0);
        m.addTask({"Breaker", 12, 30});
        QVERIFY(m.setData(m.index(1, PlanTableModel::ColTime), "1:30"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "Drill"));
        m.removeTask(0);
        QCOMPARE(undo.count(), 4);
        QCOMPARE(Names(m), QStringList({"Breaker"}));
        const ExposurePlan edited = m.plan();

        QSignalSpy changed(&m, &PlanTableModel::planChanged);
        undo.undo(); // the removal
        QCOMPARE(Names(m), QStringList({"Drill", "Breaker"}));
        QCOMPARE(m.rowCount(), 3);
        undo.undo(); // the name
        QCOMPARE(Names(m), QStringList({"T1", "Breaker"}));
        undo.undo(); // the time
        QCOMPARE(m.plan().tasks[1].minutes, 30);
        QCOMPARE(m.index(1, PlanTableModel::ColTime).data().toString(), QString("00:30"));
        undo.undo(); // the added task
        QCOMPARE(m.plan(), fixture::Plan("2@1:00"));
        QCOMPARE(m.rowCount(), 2);
        QCOMPARE(changed.count(), 4);
        // The totals follow each state.
        QCOMPARE(m.figures().points, EvaluatePlan(fixture::Plan("2@1:00"), Defaults()).points);

        while (undo.canRedo())
            undo.redo();
        QCOMPARE(m.plan(), edited);
        QCOMPARE(m.figures().points, EvaluatePlan(edited, Defaults()).points);
        QCOMPARE(m.index(1, m.table().column(QStringLiteral("points"))).data().toString(),
                 QString::number(EvaluatePlan(edited, Defaults()).points));
    }

    // A refused edit, a name typed again and a removal of no row leave nothing to undo; a new
    // plan starts a new history.
    void onlyChangesAreRecorded() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setPlan(fixture::Plan("2@1:00"));
        QVERIFY(!m.setData(m.index(0, PlanTableModel::ColMagnitude), "-3"));
        QVERIFY(!m.setData(m.index(0, PlanTableModel::ColTime), "25:00"));
        QVERIFY(m.setData(m.index(0, PlanTableModel::ColName), "T1"));
        m.removeTask(5);
        QCOMPARE(m.undoStack().count(), 0);
        m.addTask({"Saw", 3, 60});
        QCOMPARE(m.undoStack().count(), 1);
        m.setPlan(fixture::Plan("4@2:00"));
        QCOMPARE(m.undoStack().count(), 0);
    }

    // The mode is the plan's, not an edit of a task: undoing a task edit keeps it.
    void undoKeepsTheMode() {
        PlanTableModel m;
        m.setCriteria(Defaults());
        m.setPlan(fixture::Plan("2@1:00"));
        m.addTask({"Dumper", 1, 120});
        m.setMode(ModeWBV);
        m.undoStack().undo();
        QCOMPARE(m.plan().mode, int(ModeWBV));
        QCOMPARE(m.plan().tasks.size(), 1);
    }
};

QTEST_MAIN(TestPlanModel)
#include "tst_plan_model.moc"
