// Machine alarm kinds, tables and colours.
#include "analysis/MachineAlarms.h"

#include <QTest>

namespace {
// The table as text: captions as they are, status cells as their words, "|" between cells.
QString Render(const AlarmTable& t) {
    // A table without rows leaves this list empty and renders as an empty string, which is what
    // the rows for unknown kinds expect.
    QStringList rows;
    // Table rows and columns are numbered from 1.
    for (int r = 1; r <= t.rows; ++r) {
        QStringList cells;
        for (int c = 1; c <= t.cols; ++c) {
            const AlarmCell& cell = t.at(r, c);
            cells << (cell.isStatus() ? AlarmStatusWord(cell.status) : cell.caption);
        }
        rows << cells.join('|');
    }
    return rows.join(" / ");
}
} // namespace

// Whole tables are compared as one line of text, so a failure shows captions and status words side
// by side.
class TestMachineAlarms : public QObject {
    Q_OBJECT
private slots:
    // Each row gives an alarm kind, a measured value and the full expected table. The empty first
    // cell of the two-way tables is the corner above the row captions. A value is tried against
    // every column and row at once, since the limits differ by mounting, power or speed.
    void tables_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("table");
        QTest::newRow("machine 2.3") << 1 << 2.3
                                     << "|Mounting = Rigid|Mounting = Flexible / Group 1|Alert|OK / Group 2|Alert|Alert";
        QTest::newRow("machine 11") << 1 << 11.0
                                    << "|Mounting = Rigid|Mounting = Flexible / Group 1|Danger|Danger / "
                                       "Group 2|Danger|Danger";
        // The four cells cover three different statuses for one value, so mixed-up rows or columns
        // would be noticed.
        QTest::newRow("machine 4.5 boundaries") << 1 << 4.5
                                                << "|Mounting = Rigid|Mounting = Flexible / Group 1|Warning|Alert / "
                                                   "Group 2|Danger|Warning";
        QTest::newRow("machine 0") << 1 << 0.0
                                   << "|Mounting = Rigid|Mounting = Flexible / Group 1|OK|OK / Group 2|OK|OK";
        // Category 1 has lower limits than category 2, and the smaller power class lower ones than
        // the larger: 4.0 ranges from Warning down to OK across the table.
        QTest::newRow("pump velocity 4.0") << 2 << 4.0
                                           << "|Power < 200kW|Power > 200kW / Category 1|Warning|Alert / "
                                              "Category 2|Alert|OK";
        QTest::newRow("pump velocity 8.5") << 2 << 8.5
                                           << "|Power < 200kW|Power > 200kW / Category 1|Danger|Danger / "
                                              "Category 2|Danger|Warning";
        QTest::newRow("pump velocity 3.1") << 2 << 3.1
                                           << "|Power < 200kW|Power > 200kW / Category 1|Alert|OK / Category 2|OK|OK";
        QTest::newRow("pump displacement 49") << 3 << 49.0 << "Alarm Status|OK";
        // A limit belongs to the higher status: 49 is still OK, while exactly 50 is Alert.
        QTest::newRow("pump displacement 50") << 3 << 50.0 << "Alarm Status|Alert";
        QTest::newRow("pump displacement 80") << 3 << 80.0 << "Alarm Status|Warning";
        QTest::newRow("pump displacement 130") << 3 << 130.0 << "Alarm Status|Danger";
        QTest::newRow("bearing velocity 0.99") << 4 << 0.99 << "Alarm Status|OK";
        // 0.99 is OK and 1.0 is already Warning, so this table passes straight over Alert. Exactly
        // 2 is Danger.
        QTest::newRow("bearing velocity 1.0") << 4 << 1.0 << "Alarm Status|Warning";
        QTest::newRow("bearing velocity 1.5") << 4 << 1.5 << "Alarm Status|Warning";
        QTest::newRow("bearing velocity 2") << 4 << 2.0 << "Alarm Status|Danger";
        // Limits rise with speed, so the same value gets milder down the table: Warning below 1000
        // rpm, Alert up to 2000 and OK above.
        QTest::newRow("bearing acceleration 1.0") << 5 << 1.0
                                                  << "rpm|Alarm Status / <500|Warning / 500-1000|Warning / "
                                                     "1000-2000|Alert / 2000-5000|OK / 5000-10000|OK";
        QTest::newRow("bearing acceleration 30") << 5 << 30.0
                                                 << "rpm|Alarm Status / <500|Danger / 500-1000|Danger / "
                                                    "1000-2000|Danger / 2000-5000|Danger / 5000-10000|Danger";
        // Kinds outside 1 to 5 give an empty table rather than an error. Kind 0 is what
        // AlarmKindOf returns when no alarm applies.
        QTest::newRow("no kind") << 0 << 5.0 << "";
        QTest::newRow("kind 6") << 6 << 5.0 << "";
    }
    void tables() {
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(QString, table);
        QCOMPARE(Render(MachineAlarmTable(kind, value)), table);
    }

    // Sizes include the caption row and column. Kind 5 has one heading row and five speed ranges,
    // hence 6 rows. The one-line tables of kinds 3 and 4 have no heading row, so hasFixedRow() is
    // false for them.
    void shapes() {
        QCOMPARE(MachineAlarmTable(1, 0).rows, 3);
        QCOMPARE(MachineAlarmTable(1, 0).cols, 3);
        QCOMPARE(MachineAlarmTable(5, 0).rows, 6);
        QCOMPARE(MachineAlarmTable(5, 0).cols, 2);
        QVERIFY(MachineAlarmTable(5, 0).hasFixedRow());
        QVERIFY(!MachineAlarmTable(3, 0).hasFixedRow());
        QVERIFY(!MachineAlarmTable(4, 0).hasFixedRow());
    }

    // Integration is 0 for displacement, 1 for velocity and 2 for acceleration. Pump has no
    // acceleration table and Bearing no displacement table, so these pairs give kind 0 with an
    // empty caption. Application names must match exactly, including case.
    void kinds_data() {
        QTest::addColumn<QString>("application");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("machine any") << "Machine" << 0 << 1 << "Machine Alarm";
        QTest::newRow("pump velocity") << "Pump" << 1 << 2 << "Pump Velocity Alarm";
        QTest::newRow("pump displacement") << "Pump" << 0 << 3 << "Pump Displacement Alarm";
        QTest::newRow("pump acceleration") << "Pump" << 2 << 0 << "";
        QTest::newRow("bearing velocity") << "Bearing" << 1 << 4 << "Bearings Velocity Alarm";
        QTest::newRow("bearing acceleration") << "Bearing" << 2 << 5 << "Bearings Acceleration Alarm";
        QTest::newRow("bearing displacement") << "Bearing" << 0 << 0 << "";
        QTest::newRow("user") << "User" << 1 << 0 << "";
        QTest::newRow("case matters") << "machine" << 1 << 0 << "";
    }
    void kinds() {
        QFETCH(QString, application);
        QFETCH(int, integration);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        // The enum is converted to int so that it can be compared with the plain number in the
        // data column.
        QCOMPARE(int(AlarmKindOf(application, integration)), kind);
        QCOMPARE(AlarmCaption(AlarmKindOf(application, integration)), caption);
    }

    // The colours must stay distinct, because AlarmWordOfColour finds the status word from the
    // colour alone. Two statuses with the same colour would break the round trip below.
    void coloursAndWords() {
        QCOMPARE(AlarmStatusColour(StatusNormal), qRgb(150, 255, 150));
        QCOMPARE(AlarmStatusColour(StatusAlert), qRgb(255, 255, 0));
        QCOMPARE(AlarmStatusColour(StatusWarning), qRgb(255, 128, 0));
        QCOMPARE(AlarmStatusColour(StatusDanger), qRgb(255, 0, 0));
        for (int s = 0; s <= 3; ++s)
            QCOMPARE(AlarmWordOfColour(AlarmStatusColour(s)), AlarmStatusWord(s));
        // A colour that belongs to no status gives an empty word.
        QCOMPARE(AlarmWordOfColour(qRgb(1, 2, 3)), QString());
    }
};

QTEST_GUILESS_MAIN(TestMachineAlarms)
#include "tst_machine_alarms.moc"
