// A machine's trend without any archive: zones from the alarm tables, baseline, alarm and
// trip levels, significant changes, and both fits with their forecast dates and intervals.
#include "machines/MachineTables.h"
#include "machines/MachineTrend.h"

#include <QTest>

namespace {
// The weekly readings count from this day: the sixth, 35 days later, falls on 9 February 2026.
const QDate kFirst(2026, 1, 5);

// A cell of a table by its row and its column's id.
QString Cell(const TextTable& t, int row, const char* id) {
    // A missing column gives a text such as "<no c>", so the comparison fails with the id in its
    // message and no cell is read at index -1.
    const int c = t.column(QString::fromLatin1(id));
    return c < 0 ? QStringLiteral("<no %1>").arg(QLatin1String(id)) : t.cells[row][c];
}

// A cell of the forecasts table: row 0 the linear fit, 1 the exponential one.
QString ForecastCell(const MachineTrend& t, const TrendForecast& f, const char* id) {
    // The fit is told by its address, so f has to be t.linear or t.exponential itself. A copy of
    // the linear fit would pick row 1.
    return Cell(ForecastsTable(t, QLocale::c()), &f == &t.linear ? 0 : 1, id);
}

// Group 2 on a rigid foundation: 1.4 / 2.8 / 4.5 mm/s.
constexpr ZoneClass kGroup2Rigid{2, 2};

// Builds a series in memory with one reading a week, each at 9:00 given as seconds of the day and
// numbered from 1. No zone class is set, so tests pass the class to ComputeMachineTrend or set it
// on the series.
MachineSeries Weekly(const QList<double>& values, int kind = AlarmMachine, QDate first = kFirst) {
    MachineSeries s;
    s.name = QStringLiteral("Fan 2 / Hall A");
    s.kind = kind;
    s.integration = 1;
    for (int i = 0; i < values.size(); ++i)
        s.readings.append({first.addDays(7 * i), 9 * 3600, values[i], i + 1});
    return s;
}

// Each value is about 5 to 7 % above the one before it, which suits the exponential fit better
// than a straight line.
const QList<double> kRising{1.20, 1.26, 1.35, 1.43, 1.52, 1.62};
} // namespace

// The tests need no archive, because a trend depends only on the series, the zone class and an
// optional baseline date handed to ComputeMachineTrend.
class TestMachineTrend : public QObject {
    Q_OBJECT
private slots:
    void levelsFromBaseline_data() {
        QTest::addColumn<double>("baseline");
        QTest::addColumn<QString>("alarm");
        // A quarter of 2.8 is 0.7, and 1.2 + 0.7 = 1.90.
        QTest::newRow("baseline + a quarter of B/C") << 1.2 << "1.90";
        // 3.0 + 0.7 would be 3.70, but the cap of 1.25 x 2.8 holds the alarm at 3.50.
        QTest::newRow("capped at 1.25 x B/C") << 3.0 << "3.50";
    }
    void levelsFromBaseline() {
        QFETCH(double, baseline);
        QFETCH(QString, alarm);
        const AlarmZoneBoundaries z = ZoneBoundariesOf(AlarmMachine, kGroup2Rigid);
        // b2 is the boundary between zones B and C, b3 the one between C and D.
        QCOMPARE(z.b2, 2.8);
        QCOMPARE(z.b3, 4.5);
        QCOMPARE(MachineValueText(AlarmLevel(baseline, z), QLocale::c()), alarm);
        // 1.25 x 4.5 = 5.625. The trip level depends on the boundary alone, not on the baseline,
        // and the text rounds the half up to 5.63.
        QCOMPARE(TripLevel(z), 5.625);
        QCOMPARE(MachineValueText(TripLevel(z), QLocale::c()), QStringLiteral("5.63"));
    }

    void knownWeeklyReadingsForecastTheirDates() {
        const MachineTrend t = ComputeMachineTrend(Weekly(kRising), kGroup2Rigid);
        QCOMPARE(*t.baseline, 1.26); // median of 1.20, 1.26, 1.35
        QCOMPARE(t.fitted, 6);
        QVERIFY(t.noForecast.isEmpty());
        // A least-squares line through the six readings starts near 1.185 and rises about 0.0846 a
        // week. It reaches 2.8 after some 19.1 weeks and 4.5 after some 39.2, which gives these
        // two dates.
        QCOMPARE(t.dateOf(t.linear.bc.day), QDate(2026, 5, 19));
        QCOMPARE(t.dateOf(t.linear.cd.day), QDate(2026, 10, 7));
        // The exponential fit starts near 1.194 and grows 0.87 % a day, so it reaches 2.8 after
        // about 98.5 days, five weeks before the line does. The gap widens to four months at 4.5.
        QCOMPARE(t.dateOf(t.exponential.bc.day), QDate(2026, 4, 14));
        QCOMPARE(t.dateOf(t.exponential.cd.day), QDate(2026, 6, 8));
        QCOMPARE(ForecastCell(t, t.exponential, "per_day"), QStringLiteral("0.87 %"));
        QCOMPARE(ForecastCell(t, t.exponential, "better"), QStringLiteral("Y"));
        QCOMPARE(ForecastCell(t, t.linear, "c"), QStringLiteral("2026-05-19"));
        QCOMPARE(ForecastCell(t, t.linear, "d_latest"), QStringLiteral("2026-10-27"));
        // The 90 % prediction intervals of the dates.
        QCOMPARE(t.dateOf(*t.linear.bc.earliest), QDate(2026, 5, 11));
        // The intervals are not symmetric. This one runs 8 days before and 9 days after 19 May,
        // and the farther C/D date has 17 before and 20 after.
        QCOMPARE(t.dateOf(*t.linear.bc.latest), QDate(2026, 5, 28));
        QCOMPARE(t.dateOf(*t.linear.cd.earliest), QDate(2026, 9, 20));
        QCOMPARE(t.dateOf(*t.linear.cd.latest), QDate(2026, 10, 27));
        QCOMPARE(t.dateOf(*t.exponential.bc.earliest), QDate(2026, 4, 11));
        QCOMPARE(t.dateOf(*t.exponential.bc.latest), QDate(2026, 4, 17));
        QCOMPARE(t.dateOf(*t.exponential.cd.earliest), QDate(2026, 6, 3));
        QCOMPARE(t.dateOf(*t.exponential.cd.latest), QDate(2026, 6, 13));
        // The readings grow by a steady share: the exponential fit describes them better.
        QVERIFY(t.exponential.rse < t.linear.rse);
        QCOMPARE(t.better(), &t.exponential);
        // In zone A (below 1.4)? 1.43 and on are in B; the next zone is C, first reached by the
        // exponential fit.
        QCOMPARE(t.readings.last().status, int(StatusAlert));
        // The last reading, 1.62, lies in zone B between 1.4 and 2.8, so the next zone is C and
        // its boundary is the one that counts for the earliest forecast.
        QCOMPARE(t.nextZone(), int(StatusWarning));
        // Starts as the other fit, so the check below can pass only if earliestForecast writes to
        // it.
        FitKind by = FitKind::Linear;
        QCOMPARE(t.earliestForecast(&by), QDate(2026, 4, 14));
        QCOMPARE(by, FitKind::Exponential);
    }

    // A two-sided 90 % interval leaves 5 % on each side and so needs the 0.95 quantile. Four
    // degrees of freedom belong to six readings less the two parameters of a fit, as in the test
    // above.
    void studentQuantiles_data() {
        QTest::addColumn<int>("dof");
        QTest::addColumn<double>("q95");
        QTest::newRow("1") << 1 << 6.313752;
        QTest::newRow("4") << 4 << 2.131847;
        QTest::newRow("30") << 30 << 1.697261;
    }
    void studentQuantiles() {
        QFETCH(int, dof);
        QFETCH(double, q95);
        QVERIFY(std::fabs(StudentTQuantile(0.95, dof) - q95) < 1e-6);
        // The distribution is symmetric, so the 0.05 quantile is the negative of the 0.95 one and
        // their sum must vanish.
        QVERIFY(std::fabs(StudentTQuantile(0.05, dof) + q95) < 1e-6);
    }

    void fewerThanFourReadingsForecastNothing() {
        const MachineTrend t = ComputeMachineTrend(Weekly({1.2, 1.3, 1.5}), kGroup2Rigid);
        // Three readings are enough for the baseline, the median of 1.2, 1.3 and 1.5, though not
        // for a fit.
        QCOMPARE(*t.baseline, 1.3);
        QCOMPARE(t.noForecast, QStringLiteral("fewer than 4 readings since the baseline"));
        QVERIFY(!t.linear.valid() && !t.exponential.valid());
        // Callers get an empty result, with the reason to show in noForecast.
        QVERIFY(!t.earliestForecast());
        MachineSeries s = Weekly({1.2, 1.3, 1.5});
        // The text must end with the reason in place of dates, so a reader of the plain text also
        // learns why there are none.
        QVERIFY(
            TrendText(s, t, QStringLiteral("\n"), QLocale::c())
                .endsWith(QStringLiteral("\nForecast\tnone: fewer than 4 readings since the baseline\n")));
    }

    // A falling series has enough readings, so both fits are valid. They simply don't reach a
    // higher boundary, which is another case than having no fit.
    void fallingTrendHasNoForecastDate() {
        const MachineTrend t = ComputeMachineTrend(Weekly({2.0, 1.9, 1.85, 1.7, 1.6}), kGroup2Rigid);
        for (const TrendForecast* f : {&t.linear, &t.exponential}) {
            QVERIFY(f->valid());
            QVERIFY(!f->bc.reached && !f->cd.reached);
            // The date cell stays empty and the note column gives the reason.
            QCOMPARE(ForecastCell(t, *f, "c"), QString());
            QCOMPARE(ForecastCell(t, *f, "note"), QStringLiteral("does not rise"));
        }
        QVERIFY(!t.earliestForecast());
    }

    void flatScatterGivesNoInterval() {
        // Rising a little amid much scatter: a date, but no bounded interval.
        const MachineTrend t = ComputeMachineTrend(Weekly({1.2, 2.0, 1.1, 2.1, 1.3, 2.0}), kGroup2Rigid);
        // The slope, about 0.083 a week, is close to that of the steady series, so the line does
        // reach 2.8. The scatter is so large that a slope of zero can't be ruled out, and then the
        // date has no bounds.
        QVERIFY(t.linear.bc.reached);
        QVERIFY(!t.linear.bc.earliest && !t.linear.bc.latest);
        QCOMPARE(ForecastCell(t, t.linear, "note"), QStringLiteral("interval unbounded"));
    }

    void newBaselineAfterARepair() {
        // Worn to 3.1, repaired on 2026-03-02 (week 8): the baseline starts again there.
        MachineSeries s = Weekly({1.2, 1.5, 1.9, 2.3, 2.6, 2.9, 3.0, 3.1, 1.0, 1.1, 0.9, 1.05, 1.1});
        s.baselineFrom = QDate(2026, 3, 2);
        const MachineTrend t = ComputeMachineTrend(s, kGroup2Rigid);
        QCOMPARE(*t.baseline, 1.0); // median of 1.0, 1.1, 0.9
        // The new baseline plus a quarter of 2.8. With the worn readings it would be 1.5 + 0.7.
        QCOMPARE(t.alarm, 1.0 + 0.7);
        QCOMPARE(t.origin, QDate(2026, 3, 2));
        // Of the 13 readings, only the five from 2 March on enter the fits. The earlier ones stay
        // in the list, marked as not fitted.
        QCOMPARE(t.fitted, 5);
        QVERIFY(!t.readings[7].fitted && t.readings[8].fitted);
        // The fall of 2.1 is well over 0.7. Changes are measured between neighbouring readings,
        // even where the later one starts a new baseline.
        QCOMPARE(t.readings[8].change, -1); // 3.1 -> 1.0 is a significant fall
        // Without it the worn readings would forecast zone C soon.
        const MachineTrend before = ComputeMachineTrend(s, kGroup2Rigid, QDate(2026, 1, 1));
        QCOMPARE(*before.baseline, 1.5);
        QVERIFY(before.fitted == 13);
        // The date given on the command line wins over the stored one.
        QCOMPARE(ComputeMachineTrend(s, kGroup2Rigid, QDate(2026, 1, 12)).origin, QDate(2026, 1, 12));
    }

    void significantChangesBothWays_data() {
        QTest::addColumn<double>("previous");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("change");
        // With B/C at 2.8 a change has to exceed 0.7 to count. 1.71 - 1.0 = 0.71 does, while the
        // 0.7 from 1.2 to 1.9 does not. The sign gives the direction.
        QTest::newRow("rise over a quarter of B/C") << 1.0 << 1.71 << 1;
        QTest::newRow("fall over a quarter") << 2.0 << 1.29 << -1;
        QTest::newRow("exactly a quarter is not") << 1.2 << 1.9 << 0;
        QTest::newRow("small rise") << 1.2 << 1.5 << 0;
    }
    void significantChangesBothWays() {
        QFETCH(double, previous);
        QFETCH(double, value);
        QFETCH(int, change);
        const MachineTrend t = ComputeMachineTrend(Weekly({previous, value}), kGroup2Rigid);
        QCOMPARE(t.readings[1].change, change);
        // The first reading has none before it to be compared with, so its change is 0.
        QCOMPARE(t.readings[0].change, 0);
    }

    // Row and col pick a cell of the kind's alarm table. The expected trip is 1.25 times the
    // cell's C/D boundary, so a trip of 13.75 means a boundary of 11.0.
    void zonesOfEachKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("trip");
        QTest::newRow("machine, group 1 flexible")
            << int(AlarmMachine) << 1 << 3 << "Group 1, Mounting = Flexible" << 7.1 << "C"
            << "13.75";
        QTest::newRow("pump velocity")
            << int(AlarmPumpVelocity) << 1 << 2 << "Category 1, Power < 200kW" << 4.0 << "C"
            << "8.25";
        // Here the value sits on the boundary itself: 1.25 x 9.5 = 11.875, shown as 11.88. A
        // reading equal to a boundary already belongs to the higher zone.
        QTest::newRow("pump velocity, category 2 above")
            << int(AlarmPumpVelocity) << 2 << 3 << "Category 2, Power > 200kW" << 9.5 << "D"
            << "11.88";
        QTest::newRow("pump displacement")
            << int(AlarmPumpDisplacement) << 1 << 2 << "Alarm Status" << 60.0 << "B"
            << "162.50";
        QTest::newRow("bearing velocity has no zone B")
            << int(AlarmBearingVelocity) << 1 << 2 << "Alarm Status" << 1.0 << "C"
            << "2.50";
        QTest::newRow("bearing acceleration, 1000-2000 rpm")
            << int(AlarmBearingAcceleration) << 3 << 2 << "1000-2000 rpm" << 0.8 << "B"
            << "7.50";
        // Row 2, column 3 doesn't exist for this kind, so the first cell is used. Caption and trip
        // match the bearing velocity case above.
        QTest::newRow("no such cell: the first")
            << int(AlarmBearingVelocity) << 2 << 3 << "Alarm Status" << 0.5 << "A"
            << "2.50";
    }
    void zonesOfEachKind() {
        QFETCH(int, kind);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, caption);
        QFETCH(double, value);
        QFETCH(QString, zone);
        QFETCH(QString, trip);
        const ZoneClass c{row, col};
        QCOMPARE(ZoneClassText(kind, c), caption);
        // One reading is enough here, since its zone and the trip level need no fit.
        const MachineTrend t = ComputeMachineTrend(Weekly({value}, kind), c);
        QCOMPARE(ZoneLetter(t.readings[0].status), zone);
        QCOMPARE(MachineValueText(t.trip, QLocale::c()), trip);
        // The same status as the Alarms tab's table for that cell.
        const AlarmTable table = MachineAlarmTable(kind, value);
        // The class after falling back to the first cell if need be. The raw class could point
        // outside the table.
        const ZoneClass e = EffectiveZoneClass(kind, c);
        // Where the table begins with a fixed row, the cells lie one row further down, hence the +
        // 1.
        QCOMPARE(table.at(table.hasFixedRow() ? e.row + 1 : e.row, e.col).status, t.readings[0].status);
    }

    void classesOfAKind() {
        // Two groups times two mountings.
        QCOMPARE(ZoneClassesOf(AlarmMachine).size(), 4);
        QCOMPARE(ZoneClassesOf(AlarmBearingAcceleration).size(), 5);
        QCOMPARE(ZoneClassesOf(AlarmBearingVelocity).size(), 1);
        QCOMPARE(ZoneClassesOf(AlarmNone).size(), 0);
    }

    void machineListRow() {
        MachineSeries s = Weekly(kRising);
        // The list takes the class from the series itself, where the other tests pass it as an
        // argument.
        s.zone = kGroup2Rigid;
        const QVector<MachineRow> rows = MachineRows({s});
        // One week after the last reading of 9 February, which gives the 7 in the days column.
        const QDate today(2026, 2, 16);
        const TextTable table = MachinesTable(rows, today, QLocale::c());
        QCOMPARE(table.cells.size(), 1);
        // Bound to row 0, the only row, so the checks below name just a column.
        const auto cell = [&](const char* id) { return Cell(table, 0, id); };
        QCOMPARE(cell("last_reading"), QStringLiteral("1.62"));
        QCOMPARE(cell("zone"), QStringLiteral("B"));
        QCOMPARE(cell("baseline"), QStringLiteral("1.26"));
        // The baseline 1.26 plus 0.7, a quarter of the B/C boundary.
        QCOMPARE(cell("alarm"), QStringLiteral("1.96"));
        QCOMPARE(cell("trip"), QStringLiteral("5.63"));
        QCOMPARE(cell("days"), QStringLiteral("7"));
        QCOMPARE(cell("next_zone"), QStringLiteral("C"));
        QCOMPARE(cell("forecast"), QStringLiteral("2026-04-14"));
        QCOMPARE(cell("fit"), QStringLiteral("Exponential"));
        QCOMPARE(table.look(0).band, std::optional<QRgb>(kColourYellow)); // zone B
        // Sorting by the forecast puts machines without one last.
        QCOMPARE(table.sortKeys[0][table.column(QStringLiteral("forecast"))].toDate(), QDate(2026, 4, 14));
    }
};

QTEST_GUILESS_MAIN(TestMachineTrend)
#include "tst_machine_trend.moc"
