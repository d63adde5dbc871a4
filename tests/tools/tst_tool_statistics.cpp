// Tool statistics: which logs count, the figures of a hand-computed fixture, the grid's
// magnitudes per mode, and the table's texts.
#include "Builders.h"

#include "core/Preferences.h"
#include "core/TextTableModel.h"
#include "print/TableReport.h"
#include "tools/ToolStatistics.h"

#include <QBrush>
#include "tools/ToolChart.h"

#include <QTest>
#include <cmath>

namespace {
// Criteria built from default-constructed Preferences, so the expected texts and times below rest
// on the program's default values and not on settings stored on the machine.
Criteria Defaults() {
    return Criteria::FromPreferences(Preferences{});
}

// Builds a ToolLog without going through a Measurement, so a test states just the fields it is
// about. The defaults give an included hand-arm log with an invalid date and no location; to
// exclude a log, mode and location must be spelt out first.
ToolLog Log(const QString& tool, double magnitude, const QDate& date = {}, int mode = ModeHAV,
            const QString& location = {}, bool included = true) {
    ToolLog l;
    l.tool = tool;
    l.location = location;
    l.mode = mode;
    l.magnitude = magnitude;
    l.date = date;
    l.included = included;
    return l;
}

// A measurement as a data file would hold it, with a fixed start of day 7, month 3, year 11. The
// folder test expects this to come out as 2011-03-07, so changing the date here breaks it there.
Measurement Meas(double x, double y, double z, const QString& tool, const QString& include = "Y") {
    Measurement m;
    m.dX = x;
    m.dY = y;
    m.dZ = z;
    m.sTool = tool;
    m.sInclude = include;
    m.iStartDay = 7;
    m.iStartMonth = 3;
    m.iStartYear = 11;
    return m;
}

} // namespace

// Qt Test pairs each test slot with the slot of the same name ending in _data and runs it once per
// row added there. The tests build their own logs and share nothing but the default locale, so
// they can be run singly or reordered.
class TestToolStatistics : public QObject {
    Q_OBJECT
private slots:
    // The tools' names under the chart: level while they fit, turned when they do not, and
    // thinned when even turned ones would touch.
    void axisLabelsNeverOverlap_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("widest");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<int>("step");
        // A widest name of 100 fits a slot of 150, so the names stay level and each one is shown.
        QTest::newRow("five short names") << 5 << 150.0 << 100.0 << 0.0 << 1;
        // A single name has no neighbour to run into, so it stays level although 300 is far wider
        // than its slot of 40.
        QTest::newRow("one long name") << 1 << 40.0 << 300.0 << 0.0 << 1;
        // 140 does not fit a slot of 90, so the names turn by 60 degrees. A turned line takes 16 /
        // sin 60° = 18.5 along the axis, well under 90, so none is left out.
        QTest::newRow("eight long names") << 8 << 90.0 << 140.0 << 60.0 << 1;
        // Slots of 7 are narrower than the 18.5 a turned line takes, so names must be skipped. A
        // step of 3 gives 21 and would already pass the distance check in the test; the row pins
        // the step of 4, which is 28.
        QTest::newRow("a hundred tools") << 100 << 7.0 << 60.0 << 60.0 << 4;
    }
    void axisLabelsNeverOverlap() {
        QFETCH(int, count);
        QFETCH(double, slot);
        QFETCH(double, widest);
        QFETCH(double, rotation);
        QFETCH(int, step);
        // The 16 is the line height, and the distance check below uses the same number; change
        // both together.
        const AxisLabelPlan plan = PlanAxisLabels(count, slot, widest, 16);
        QCOMPARE(plan.rotation, rotation);
        QCOMPARE(plan.step, step);
        // Named ticks are at least a turned line's height apart.
        if (plan.rotation > 0)
            QVERIFY(plan.step * slot >= 16 / std::sin(60.0 * M_PI / 180.0));
    }

    // Qt Test calls this before the first test, wherever it is declared. It fixes the default
    // locale so that numbers formatted through it read the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // Breaker: 4, 6 and 8 m/s² counted; an excluded log, a zero and a non-finite one not.
    // n 3, mean 6, energy average √((16 + 36 + 64) / 3) = 6.2183, SD √((4 + 0 + 4) / 2) = 2.
    void handComputedFixture() {
        // The counted logs are out of date order, so first and last must come from comparing dates
        // and not from position. The three uncounted ones are dated earlier than the rest, so
        // counting one of them would move the first date, besides changing n.
        const QVector<ToolLog> logs = {
            Log("Breaker", 6, QDate(2024, 5, 2)), Log("Breaker", 4, QDate(2024, 1, 9)),
            Log("Breaker", 8, QDate(2024, 3, 1)), Log("Breaker", 20, QDate(2023, 1, 1), ModeHAV, {}, false),
            Log("Breaker", 0, QDate(2022, 1, 1)), Log("Breaker", qInf(), QDate(2022, 1, 1)),
        };
        // Mode 0 asks for both modes, and false leaves locations merged.
        const QVector<ToolStats> rows = ComputeToolStatistics(logs, 0, false);
        QCOMPARE(rows.size(), 1);
        const ToolStats& s = rows[0];
        QCOMPARE(s.n, 3);
        QCOMPARE(s.mean, 6.0);
        // 116 / 3 has no exact binary value, hence the tolerance.
        QVERIFY(qAbs(s.energyAverage - std::sqrt(116.0 / 3)) < 1e-12);
        QCOMPARE(s.sd, 2.0);
        QCOMPARE(s.min, 4.0);
        QCOMPARE(s.max, 8.0);
        QCOMPARE(s.first, QDate(2024, 1, 9));
        QCOMPARE(s.last, QDate(2024, 5, 2));
        // Three logs are one short of the four that the table's tooltip names as enough.
        QVERIFY(s.few());
        const Criteria c = Defaults();
        QCOMPARE(ToolCellText(s, ToolColumn::EnergyAverage, c), QString("6.22"));
        QCOMPARE(ToolCellText(s, ToolColumn::Sd, c), QString("2.00"));
        QCOMPARE(ToolCellText(s, ToolColumn::First, c), QString("2024-01-09"));
        QCOMPARE(ToolCellText(s, ToolColumn::Few, c), QString("Yes"));
    }

    void rowsApartByModeToolAndLocation_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("byLocation");
        QTest::addColumn<QStringList>("rows"); // mode/tool/location/n
        // Rows are ordered by mode, then by tool name regardless of case: drill stands before
        // Grinder, which a plain character comparison would reverse. The nameless tool comes first
        // because its label opens with a bracket.
        QTest::newRow("both modes") << 0 << false
                                    << QStringList{"1/(no tool)//1", "1/drill//2", "1/Grinder//1",
                                                   "2/drill//1"};
        QTest::newRow("hav only") << int(ModeHAV) << false
                                  << QStringList{"1/(no tool)//1", "1/drill//2", "1/Grinder//1"};
        QTest::newRow("wbv only") << int(ModeWBV) << false << QStringList{"2/drill//1"};
        // The two hand-arm drill logs, one row with n 2 in the other cases, split here into Bay 1
        // and Yard with one log each.
        QTest::newRow("by location") << int(ModeHAV) << true
                                     << QStringList{"1/(no tool)/(no location)/1", "1/drill/Bay 1/1",
                                                    "1/drill/Yard/1", "1/Grinder/Yard/1"};
    }
    void rowsApartByModeToolAndLocation() {
        QFETCH(int, mode);
        QFETCH(bool, byLocation);
        QFETCH(QStringList, rows);
        // The blanks around " drill " must be trimmed for it to join "drill". The last log has an
        // empty tool and a blank location, which must turn into the two bracketed labels.
        const QVector<ToolLog> logs = {Log("Grinder", 3, {}, ModeHAV, "Yard"),
                                       Log(" drill ", 2, {}, ModeHAV, "Yard"),
                                       Log("drill", 5, {}, ModeHAV, "Bay 1"),
                                       Log("drill", 0.7, {}, ModeWBV, "Yard"), Log("", 1, {}, ModeHAV, " ")};
        QStringList got;
        // Without byLocation the row's location is empty, which gives the two adjacent slashes in
        // the expected strings.
        for (const ToolStats& s : ComputeToolStatistics(logs, mode, byLocation))
            got << QStringLiteral("%1/%2/%3/%4").arg(s.mode).arg(s.tool, s.location).arg(s.n);
        QCOMPARE(got, rows);
    }

    // A tool spelt several ways is one tool, shown with the spelling of the most logs; the
    // planner's picker finds it by any of them. An absurd magnitude is no log of it.
    void spellingsAreOneTool() {
        // Saw has two usable logs in that spelling against one each for "saw " and "SAW", so it
        // gives the row its name. The double space in "Chain  saw" has to collapse to one for the
        // two chain saws to meet.
        const QVector<ToolLog> logs = {Log("Saw", 3),      Log("saw ", 4),   Log("SAW", 5),
                                       Log("Saw", 6),      Log("Saw", 5000), Log("Chain  saw", 2),
                                       Log("chain saw", 2)};
        const QVector<ToolStats> rows = ComputeToolStatistics(logs, 0, false);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].tool, QString("Chain saw")); // a tie: the first in name order
        QCOMPARE(rows[0].n, 2);
        QCOMPARE(rows[1].tool, QString("Saw"));
        QCOMPARE(rows[1].n, 4);
        // The 5000 is left out of the maximum as well as of n, and the next check finds it counted
        // as the one unusable log.
        QCOMPARE(rows[1].max, 6.0);
        QCOMPARE(UnusableToolLogs(logs, 0), 1);
        // Each note lists the spellings after their blanks are tidied, capitals before small
        // letters, so "Chain  saw" appears with one space.
        QCOMPARE(MergedToolNotes(rows),
                 QStringList({"Chain saw: Chain saw, chain saw", "Saw: SAW, Saw, saw"}));
        // The picker is keyed by the shown spelling, yet must be found by another one. value_or(0)
        // turns a failed lookup into a failed comparison, since the expected average is not 0.
        // "Saws" checks that a longer name is not taken for the tool.
        QMap<QString, double> picker{{rows[1].tool, rows[1].energyAverage}};
        QCOMPARE(KnownToolMagnitude(picker, " sAw").value_or(0), rows[1].energyAverage);
        QVERIFY(!KnownToolMagnitude(picker, "Saws"));
    }

    // The grid's magnitude: the vector sum of an HAV log, the dominant axis of a WBV log;
    // Single and Custom groups and deleted logs stay out.
    void folderLogsTakeTheGridsMagnitude() {
        Folder f;
        // Components 3, 4 and 0 give a vector sum of exactly 5.
        f.aGroups.append(build::Group({.mode = ModeHAV}, {Meas(3, 4, 0, "Saw"), Meas(0, 0, 0, "Saw")}));
        f.aGroups.append(build::Group({.mode = ModeWBV},
                                      {Meas(0.3, 0.4, 0.2, "Dumper"), Meas(0.1, 0.1, 0.1, "Dumper", "N")}));
        f.aGroups.append(build::Group({.mode = ModeCustom}, {Meas(1, 1, 1, "Other")}));
        // at() counts from 1 here: this is the second Saw log of the first group. With it and the
        // Custom group gone, one Saw and two Dumper logs remain.
        f.aGroups.at(1).aMeasurements.at(2).sDeleted = "D";
        QVector<ToolLog> logs;
        AppendToolLogs(f, logs);
        QCOMPARE(logs.size(), 3);
        QCOMPARE(logs[0].magnitude, 5.0);
        QCOMPARE(logs[0].date, QDate(2011, 3, 7));
        // The largest of 0.3, 0.4 and 0.2; a vector sum would give about 0.54.
        QCOMPARE(logs[1].magnitude, 0.4);
        QVERIFY(logs[1].included);
        // A log marked "N" is still collected, with included false. ComputeToolStatistics drops it
        // later, which is why Dumper ends with n 1.
        QVERIFY(!logs[2].included);
        const QVector<ToolStats> rows = ComputeToolStatistics(logs, 0, false);
        QCOMPARE(rows.size(), 2);
        // Saw comes before Dumper because the hand-arm rows precede the whole-body ones; names
        // order rows within a mode.
        QCOMPARE(rows[0].tool, QString("Saw"));
        QCOMPARE(rows[1].tool, QString("Dumper"));
        QCOMPARE(rows[1].n, 1);
        // The SD divides by n - 1, so one log has none, and its cell must be empty and not show 0.
        QVERIFY(!rows[1].hasSd());
        QCOMPARE(ToolCellText(rows[1], ToolColumn::Sd, Defaults()), QString());
    }

    // Two-digit years turn at 80: up to 79 they belong to the 2000s, from 80 to the 1900s. A year
    // of four digits is taken as it stands.
    void twoDigitYears_data() {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("year");
        QTest::newRow("79") << 79 << 2079;
        QTest::newRow("80") << 80 << 1980;
        QTest::newRow("0") << 0 << 2000;
        QTest::newRow("four digits") << 2024 << 2024;
    }
    void twoDigitYears() {
        QFETCH(int, stored);
        QFETCH(int, year);
        Measurement m;
        m.iStartDay = 1;
        m.iStartMonth = 2;
        m.iStartYear = static_cast<int16_t>(stored);
        QCOMPARE(ToolLogOf(m, ModeHAV).date, QDate(year, 2, 1));
        // Month 13 must give an invalid date, not one rolled over into the next year.
        m.iStartMonth = 13;
        QVERIFY(!ToolLogOf(m, ModeHAV).date.isValid());
    }

    // Points per hour and times to the values come from the grid's formulas and format:
    // 10 m/s² gives 200 points an hour, the action value after 00:30, the limit after 02:00.
    void planningFigures_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("limit");
        QTest::newRow("HAV 10") << int(ModeHAV) << 10.0 << "200"
                                << "00:30"
                                << "02:00";
        // The time to a value is 8 h × (value / magnitude)². At 2.5 the action value of 2.5 takes
        // the full 8 hours and the limit of 5 takes 32, shown as over 24. The 12.5 points an hour
        // round up to 13.
        QTest::newRow("HAV 2.5") << int(ModeHAV) << 2.5 << "13"
                                 << "08:00"
                                 << ">24 hrs";
        // Against 0.5 and 1.15 the same formula gives 8 × 0.25 = 2 h and 8 × 1.3225 = 10.58 h,
        // which rounds to 10:35.
        QTest::newRow("WBV 1.0") << int(ModeWBV) << 1.0 << "50"
                                 << "02:00"
                                 << "10:35";
    }
    void planningFigures() {
        QFETCH(int, mode);
        QFETCH(double, magnitude);
        QFETCH(QString, points);
        QFETCH(QString, action);
        QFETCH(QString, limit);
        const QVector<ToolStats> rows = ComputeToolStatistics({Log("T", magnitude, {}, mode)}, 0, false);
        QCOMPARE(rows.size(), 1);
        const Criteria c = Defaults();
        QCOMPARE(ToolCellText(rows[0], ToolColumn::PointsHour, c), points);
        QCOMPARE(ToolCellText(rows[0], ToolColumn::ActionTime, c), action);
        QCOMPARE(ToolCellText(rows[0], ToolColumn::LimitTime, c), limit);
        // With a single log the highest magnitude equals the energy average, so both columns must
        // show the same time.
        QCOMPARE(ToolCellText(rows[0], ToolColumn::HighestActionTime, c), action);
    }

    void tableText() {
        // 8 and 12 have an energy average of √104 = 10.20, which gives 208 points an hour, while
        // the highest, 12, gives 288. The two sets of planning columns therefore differ, and
        // swapping them would show.
        const QVector<ToolStats> rows = ComputeToolStatistics(
            {Log("Breaker", 8, QDate(2024, 3, 1)), Log("Breaker", 12, QDate(2024, 3, 2))}, 0, false);
        const QString text = ToolStatisticsText(rows, false, Defaults(), "\n");
        QCOMPARE(text,
                 QString("Mode\tTool\tLogs\tEnergy Average\tMean\tSD\tMin\tMax\tFirst\tLast\tPoints [1h]\t"
                         "Max Dur(AV)\tMax Dur(LV)\tHighest Points [1h]\tHighest Max Dur(AV)\t"
                         "Highest Max Dur(LV)\tFew\n"
                         "HAV\tBreaker\t2\t10.20\t10.00\t2.83\t8.00\t12.00\t2024-03-01\t2024-03-02\t208\t"
                         "00:29\t01:55\t288\t00:21\t01:23\tYes\n"));
        QVERIFY(ToolStatisticsText(rows, true, Defaults(), "\n").startsWith("Mode\tTool\tLocation\tLogs\t"));
    }

    // The table model, the export and the printed report all take the columns of one
    // description: a tool of few logs is grey with its reason, names stand left.
    void oneDescriptionForEveryOutput() {
        // Saw has one log and Breaker exactly kEnoughLogs, the smallest number that is not few. In
        // name order Breaker is row 0 and Saw row 1.
        QVector<ToolLog> logs{Log("Saw", 3, QDate(2024, 3, 1))};
        for (int i = 0; i < ToolStats::kEnoughLogs; ++i)
            logs << Log("Breaker", 8 + i, QDate(2024, 3, 1 + i));
        const QVector<ToolStats> rows = ComputeToolStatistics(logs, 0, false);
        const TextTable table = ToolStatisticsTextTable(rows, false, Defaults(), QLocale::c());
        TextTableModel model;
        model.setTable(table);
        QCOMPARE(model.index(0, 1).data().toString(), QString("Breaker"));
        QVERIFY(!model.index(0, 1).data(Qt::ForegroundRole).isValid());
        QVERIFY(!model.index(0, 1).data(Qt::ToolTipRole).isValid());
        QCOMPARE(model.index(1, 1).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0x80, 0x80, 0x80));
        // Column 5 is the SD, so the reason hangs on the figures of the row too and not just on
        // the tool's name.
        QVERIFY(model.index(1, 5).data(Qt::ToolTipRole).toString().startsWith("Fewer than 4 logs"));
        // Columns are looked up by key from here on, so these checks survive a change in column
        // order.
        const int tool = table.column("tool"), logsColumn = table.column("logs");
        QCOMPARE(model.index(0, tool).data(Qt::TextAlignmentRole).toInt(), int(kAlignName));
        QCOMPARE(model.index(0, logsColumn).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));

        // The typed export is built separately from the text table, so its headers are compared
        // with the table's, and its kinds are read at the table's column positions.
        const TypedTable typed = ToolStatisticsTable(rows, false, Defaults(), ExportLocale());
        QCOMPARE(typed.headers, table.headers());
        QCOMPARE(typed.kinds.value(table.column("first")), FieldKind::Date);
        QCOMPARE(typed.kinds.value(table.column("actionTime")), FieldKind::Duration);
        QCOMPARE(typed.kinds.value(table.column("pointsHour")), FieldKind::Number);
        QCOMPARE(typed.kinds.value(table.column("few")), FieldKind::Text);
        const TableReport report = TableReportOf("Tools", "HAV", table);
        QCOMPARE(report.rows, table.cells);
        // Names and dates are not figures in the report, whereas counts and durations are.
        QVERIFY(!report.figures.value(tool) && !report.figures.value(table.column("first")));
        QVERIFY(report.figures.value(logsColumn) && report.figures.value(table.column("actionTime")));
    }

    void sortKeysAreNumbers() {
        const QVector<ToolStats> rows = ComputeToolStatistics({Log("A", 10), Log("B", 3)}, 0, false);
        const Criteria c = Defaults();
        // 10 m/s² reaches the action value in 30 minutes and 3 m/s² in about 333.
        QVERIFY(ToolCellSortKey(rows[0], ToolColumn::ActionTime, c).toDouble() <
                ToolCellSortKey(rows[1], ToolColumn::ActionTime, c).toDouble());
        // Sorted as text, "10.00" would come before "3.00"; the keys must compare as numbers.
        QVERIFY(ToolCellSortKey(rows[0], ToolColumn::EnergyAverage, c).toDouble() >
                ToolCellSortKey(rows[1], ToolColumn::EnergyAverage, c).toDouble());
    }
};

QTEST_GUILESS_MAIN(TestToolStatistics)
#include "tst_tool_statistics.moc"
