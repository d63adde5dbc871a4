// Results tables of a group: totals row, exposure-points band, and clipboard text.
#include "Builders.h"

#include "analysis/Judgement.h"
#include "analysis/MachineAlarms.h"
#include "analysis/ResultsTable.h"

#include <QTest>

#include <limits>

namespace {
// A log with vibration on the x axis alone. Its run time is fixed at 1 h while the exposure time
// is the argument, so tests that need an unscaled VDV set iDurHours to match.
Measurement Log(double x, int expHours, const char* include = "Y") {
    Measurement m;
    m.dX = x;
    m.lExpHours = expHours;
    m.iIntegration = 2;
    m.sInclude = include;
    m.iStartHour = 9;
    m.iStartDay = 1;
    m.iStartMonth = 2;
    m.iStartYear = 26;
    m.iDurHours = 1;
    return m;
}

// The builder numbers the logs from 1, which the "No" cells rely on. The measurement list of the
// group is read from index 1 too: at(1) is the first log.
MeasurementGroup Group(int mode, const QList<Measurement>& logs) {
    return build::Group({.name = "Drill", .mode = mode}, logs);
}

// Copies the ids in order into the fixed-size list. Slots left at 0 add no column, so a short list
// gives a narrow table; the ids must fit the array.
FieldIdList List(std::initializer_list<int> ids) {
    FieldIdList l{};
    size_t i = 0;
    for (int id : ids)
        l[i++] = int16_t(id);
    return l;
}

// A fixed locale keeps the decimal point in the expected texts whatever the machine is set to.
const QLocale kUk(QLocale::English, QLocale::UnitedKingdom);
} // namespace

// Lets QTest carry a whole Measurement as a table column; noCellShowsNanOrInf_data needs it.
Q_DECLARE_METATYPE(Measurement)

class TestResultsTable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and each data row. Preferences are global, so a
    // criterion changed by one test would otherwise carry over to the next.
    void init() { gPrefs.reset(); }

    // 2.5 m/s² for 8 h is an A(8) of exactly 2.5, which gives 100 points, the lowest figure in the
    // orange band.
    void havAtActionValue() {
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8)});
        const ResultsTable t = BuildResultsTable(g, SetHARM, DefaultFieldList(SetHARM), {}, true, kUk);
        QCOMPARE(t.columnCount(), 16);
        QCOMPARE(t.headers.first(), QString("No"));
        QCOMPARE(t.headers.last(), QString("Exposure Points"));
        QCOMPARE(t.widths.first(), 500);
        // The totals row counts as a row: row 0 is the log and row 1 the totals.
        QCOMPARE(t.rowCount(), 2);
        QVERIFY(t.hasTotalsRow);
        QCOMPARE(t.pointsColumn, 15);
        QCOMPARE(ResultsCellText(t, g, 0, 15).text, QString("100"));
        QCOMPARE(ResultsCellText(t, g, 1, 15).text, QString("100"));
        QCOMPARE(ResultsCellText(t, g, 1, t.columnOf("Ai(8)")).text, QString("2.50"));
        QCOMPARE(ResultsCellText(t, g, 1, 0).text, QString()); // other totals cells are empty
        // The band is judged from the shown text, so the log's cell and the total must both read
        // back as 100.
        for (int row = 0; row < 2; ++row)
            QCOMPARE(ExposurePointsBandOfText(ResultsCellText(t, g, row, 15).text, t.limitThreshold), kColourOrange);
        QCOMPARE(TotalPoints(gGroupTotals), qint64(100)); // the build leaves the totals readable
    }

    // Green ends below 100 and red starts at the threshold itself, so each boundary is tried on
    // both sides: 99 and 100, 399 and 400, 528 and 529.
    void bandColours_data() {
        QTest::addColumn<double>("points");
        QTest::addColumn<int>("threshold");
        QTest::addColumn<uint>("colour");
        QTest::newRow("HAV 99") << 99.0 << 400 << uint(kColourGreen);
        QTest::newRow("HAV 100") << 100.0 << 400 << uint(kColourOrange);
        QTest::newRow("HAV 399") << 399.0 << 400 << uint(kColourOrange);
        QTest::newRow("HAV 400") << 400.0 << 400 << uint(kColourRed);
        QTest::newRow("WBV 528") << 528.0 << 529 << uint(kColourOrange);
        QTest::newRow("WBV 529") << 529.0 << 529 << uint(kColourRed);
        QTest::newRow("zero") << 0.0 << 529 << uint(kColourGreen);
    }
    void bandColours() {
        QFETCH(double, points);
        QFETCH(int, threshold);
        QFETCH(uint, colour);
        QCOMPARE(uint(ExposurePointsBand(points, threshold)), colour);
    }

    void thresholdFollowsModeNotCriteria() {
        // The thresholds come from fixed ratios: (5.0 / 2.5)² × 100 = 400 for HAV and (1.15 /
        // 0.5)² × 100 = 529 for WBV.
        gPrefs.gActionValue[1] = 1.0; // criteria do not move the band thresholds
        MeasurementGroup wbv = Group(ModeWBV, {Log(1.0, 8)});
        const ResultsTable t = BuildResultsTable(wbv, SetWBV, DefaultFieldList(SetWBV), {}, true, kUk);
        QCOMPARE(t.limitThreshold, 529);
        // The points themselves do follow the criterion: 1.0 m/s² for 8 h against the changed
        // action value of 1.0 is 100 points.
        QCOMPARE(ResultsCellText(t, wbv, 0, t.pointsColumn).text, QString("100"));
        // The change above touched the WBV entry, so HAV still counts against 2.5: (5.0 / 2.5)² ×
        // 100 = 400, right at the red threshold.
        MeasurementGroup hav = Group(ModeHAV, {Log(5.0, 8)});
        const ResultsTable h = BuildResultsTable(hav, SetHARM, DefaultFieldList(SetHARM), {}, true, kUk);
        QCOMPARE(h.limitThreshold, 400);
        QCOMPARE(uint(ExposurePointsBandOfText(ResultsCellText(h, hav, 0, h.pointsColumn).text, 400)),
                 uint(kColourRed));
    }

    void excludedRowsShowButAddNothing() {
        // A blank include flag is treated like "N". Had the two logs of 5 counted, the totals
        // would be 900 points and an A(8) of 7.50.
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8), Log(5, 8, "N"), Log(5, 8, " ")});
        const ResultsTable t = BuildResultsTable(g, SetHARM, DefaultFieldList(SetHARM), {}, true, kUk);
        QCOMPARE(t.rowCount(), 4);
        QCOMPARE(ResultsCellText(t, g, 1, t.columnOf("Inc")).text, QString("No"));
        // An excluded log still shows the points it would have, here 400; it is left out of the
        // sum alone.
        QCOMPARE(ResultsCellText(t, g, 1, t.pointsColumn).text, QString("400"));
        QCOMPARE(t.totalsRow.value(t.pointsColumn), QString("100"));
        QCOMPARE(t.totalsRow.value(t.columnOf("Ai(8)")), QString("2.50"));
    }

    // The totals row depends on there being an included log, so the single row here is the log
    // itself.
    void allExcludedHasNoTotalsRow() {
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8, "N")});
        const ResultsTable t = BuildResultsTable(g, SetHARM, DefaultFieldList(SetHARM), {}, true, kUk);
        QVERIFY(!t.hasTotalsRow);
        QCOMPARE(t.rowCount(), 1);
    }

    void totalsOnlyFromListedFields() {
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8)});
        // No Ai(8) and no Exposure Points listed: nothing to total, no totals row.
        const ResultsTable t = BuildResultsTable(g, SetHARM, List({1, 6, 16, 17}), {}, true, kUk);
        QVERIFY(!t.hasTotalsRow);
        // -1 marks a table without an exposure-points column; code that uses pointsColumn as an
        // index has to check for it.
        QCOMPARE(t.pointsColumn, -1);
        // Points [15m]/[1h] get values but never totals.
        const ResultsTable u = BuildResultsTable(g, SetHARM, List({16, 17, 14}), {}, true, kUk);
        QVERIFY(u.hasTotalsRow);
        QCOMPARE(u.totalsRow, (QStringList{"", "", "2.50"}));
        // Points for a fixed time are rounded up: 2.5 m/s² makes 12.5 points an hour, so 15
        // minutes give 3.125, shown as 4, and one hour shows 13.
        QCOMPARE(ResultsCellText(u, g, 0, 0).text, QString("4"));
        QCOMPARE(ResultsCellText(u, g, 0, 1).text, QString("13"));
    }

    void displayUnitIsTheFirstMeasurements() {
        Measurement a = Log(9.807, 8), b = Log(19.614, 8);
        // The two logs ask for different units, and the first one's setting rules the whole table.
        // 19.614 m/s² therefore shows as 2.00 (2 × 9.807), not in its own unit.
        a.iUnits = 2;
        b.iUnits = 0;
        MeasurementGroup g = Group(ModeHAV, {a, b});
        const ResultsTable t = BuildResultsTable(g, SetHARM, List({6, 14}), {}, true, kUk);
        QCOMPARE(ResultsRowTexts(t, g, 1), (QStringList{"2.00", "2.00"}));
        QCOMPARE(t.totalsRow.value(1), QString("2.24")); // √(1² + 2²) in g
    }

    void singleRowTables() {
        MeasurementGroup g = Group(ModeHAV, {Log(1, 8), Log(2.5, 8)});
        // The list {2} picks logs by number. The row keeps its number 2, and the totals cover the
        // picked log alone: with the log of 1 m/s² the points would be 116.
        const ResultsTable t = BuildResultsTable(g, SetHARM, List({1, 19}), {2}, true, kUk);
        QCOMPARE(t.measurementRowCount(), 1);
        QCOMPARE(ResultsRowTexts(t, g, 0), (QStringList{"2", "100"}));
        QCOMPARE(t.totalsRow, (QStringList{"", "100"}));
    }

    // The copied text is the group name, the headers, an empty line, the rows and the totals.
    // Headers and totals end in a tab, log rows do not, and no line break follows the totals.
    void clipboardText() {
        // 5 m/s² for 2 h is 5 × √(2/8) = 2.50, so the excluded row shows the same figures as the
        // first while the totals stay at one log's worth.
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8), Log(5, 2, "N")});
        g.aMeasurements.at(1).sNote = "a";
        // The id -2 in the list leaves no trace in the copied headers or rows.
        const QString text = GroupTableClipboardText(g, SetHARM, List({1, 5, 14, 19, -2}), kUk);
        QCOMPARE(text, QString("Drill\r\nNo\tNote\tAi(8)\tExposure Points\t\r\n\r\n"
                               "1\ta\t2.50\t100\r\n"
                               "2\t\t2.50\t100\r\n"
                               "\t\t2.50\t100\t"));
    }

    void clipboardOfOnlyExcludedMeasurement() {
        MeasurementGroup g = Group(ModeHAV, {Log(2.5, 8, "N")});
        const QString text = GroupTableClipboardText(g, SetHARM, List({1, 19}), kUk);
        // Without an included log there is no totals line, so the text ends with the line break of
        // the last row.
        QCOMPARE(text, QString("Drill\r\nNo\tExposure Points\t\r\n\r\n1\t100\r\n"));
    }

    // Shift VDVs combine by fourth powers: 8⁴ + 6⁴ + 4⁴ = 5648, whose fourth root is 8.67.
    void clipboardVdvTotals() {
        MeasurementGroup g = Group(ModeWBV, {});
        for (double v : {8.0, 6.0, 4.0}) {
            Measurement m = Log(0, 8);
            m.dVdvX = v;
            // The run time is set equal to the 8 h exposure, so the shift VDV is the measured VDV
            // without scaling.
            m.iDurHours = 8;
            // Logs appended by hand bypass the builder, so the number is set here. It must be read
            // from the count before the append.
            m.iNo = int16_t(g.iMeasurementCount() + 1);
            g.aMeasurements.append(m);
        }
        const QString text = GroupTableClipboardText(g, SetVDV, List({1, 13}), kUk);
        QCOMPARE(text, QString("Drill\r\nNo\tShift VDV\t\r\n\r\n1\t8.00\r\n2\t6.00\r\n3\t4.00\r\n\t8.67\t"));
    }

    // A log whose exposure time is negative has no shift VDV: that one cell is a field error,
    // and the valid log keeps its value and the group its total.
    void negativeExposureIsAFieldErrorOnly() {
        // VDV scales with the fourth root of exposure time over run time. The -2 h log makes that
        // ratio negative, and the root of it is NaN.
        MeasurementGroup g = Group(ModeWBV, {Log(0.5, 8), Log(0.5, -2)});
        g.aMeasurements.at(1).dVdvX = 10.09;
        g.aMeasurements.at(1).iDurHours = 8;
        g.aMeasurements.at(2).dVdvX = 12;
        const ResultsTable t = BuildResultsTable(g, SetVDV, List({1, 13, 4}), {}, true, kUk);
        QStringList errors;
        QCOMPARE(ResultsRowTexts(t, g, 0, &errors), (QStringList{"1", "10.09", "08:00:00"}));
        QCOMPARE(errors, QStringList());
        // The time cell is the run time, which Log sets to 1 h, so it stays valid next to the
        // empty VDV cell.
        QCOMPARE(ResultsRowTexts(t, g, 1, &errors), (QStringList{"2", "", "01:00:00"}));
        // The failing field is reported by its header text, and the other cells of the row add no
        // error.
        QCOMPARE(errors, QStringList{"Shift VDV"});
        QVERIFY(t.hasTotalsRow);
        // The total is the valid log's 10.09 alone; a NaN let into the sum would have spoiled it.
        QCOMPARE(t.totalsRow, (QStringList{"", "10.09", ""}));
    }

    // Whatever a file or an instrument put into a log, no cell of any table and no total
    // shows "nan" or "inf"; a field that has no value is reported and left empty.
    void noCellShowsNanOrInf_data() {
        QTest::addColumn<Measurement>("bad");
        const double huge = std::numeric_limits<double>::max();
        Measurement m = Log(1, -3);
        m.dVdvX = 4;
        QTest::newRow("negative exposure hours") << m;
        // Assigning a new Log drops the VDV and times of the previous row, so each row has just
        // the damage its name says.
        m = Log(1, 0);
        m.lExpMinutes = -30;
        m.dVdvZ = 4;
        QTest::newRow("negative exposure minutes") << m;
        // Squaring the largest double overflows to infinity, so even finite input can break a cell
        // that is calculated from it.
        m = Log(huge, 8);
        m.dY = huge;
        m.dVdvX = huge;
        QTest::newRow("largest values") << m;
        m = Log(-huge, 8);
        m.iUnits = 1; // feet overflow
        m.dVdvY = -huge;
        QTest::newRow("lowest values, imperial") << m;
        m = Log(std::numeric_limits<double>::quiet_NaN(), 8);
        m.dVdvX = std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << m;
    }
    void noCellShowsNanOrInf() {
        QFETCH(Measurement, bad);
        // One mode per field set, in the order of the set numbers. A set added without an entry
        // here would run with mode 0.
        const int modes[kFieldSetCount] = {ModeHAV, ModeWBV, ModeSingle, ModeCustom, ModeWBV};
        for (int set = 0; set < kFieldSetCount; ++set) {
            Measurement good = Log(2.5, 8);
            good.dVdvX = 10.09;
            // The first log decides the display unit, so the good log has to take over the bad
            // one's. Otherwise the imperial conversion would not be applied to the bad values.
            good.iUnits = bad.iUnits;
            MeasurementGroup g = Group(modes[set], {good, bad});
            // Field ids start at 1 while slots start at 0. Listing each id of the set makes the
            // loops below visit every column.
            FieldIdList all{};
            for (int slot = 0; slot < FieldCount(set); ++slot)
                all[size_t(slot)] = int16_t(slot + 1);
            const ResultsTable t = BuildResultsTable(g, set, all, {}, true, kUk);
            // rowCount includes the totals row, so totals are searched as well. QFAIL leaves the
            // function at the first bad cell, and its message names the set and row.
            for (int row = 0; row < t.rowCount(); ++row)
                for (const QString& cell : ResultsRowTexts(t, g, row))
                    if (cell.contains("nan", Qt::CaseInsensitive) || cell.contains("inf", Qt::CaseInsensitive))
                        QFAIL(qPrintable(QString("set %1 row %2: %3").arg(set).arg(row).arg(cell)));
            // The valid log's totals survive the damaged one.
            if (t.columnOf("Ai(8)") >= 0)
                QVERIFY(!t.totalsRow.value(t.columnOf("Ai(8)")).isEmpty());
        }
    }

    // The tab needs three things together: mode 2 or 4, history kind 1 and integration 2. Each
    // hidden row breaks one of them.
    void vdvTabVisibility_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("integration");
        QTest::addColumn<bool>("visible");
        QTest::newRow("WBV kind 1 accel") << 2 << 1 << 2 << true;
        QTest::newRow("Custom kind 1 accel") << 4 << 1 << 2 << true;
        QTest::newRow("WBV kind 0") << 2 << 0 << 2 << false;
        QTest::newRow("WBV velocity") << 2 << 1 << 1 << false;
        QTest::newRow("HAV") << 1 << 1 << 2 << false;
    }
    void vdvTabVisibility() {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(int, integration);
        QFETCH(bool, visible);
        // The plain log comes first and does not qualify, as the hidden rows show, so a visible
        // tab proves that one matching log anywhere in the group is enough.
        Measurement plain = Log(1, 1);
        Measurement m = Log(1, 1);
        m.iHistoryKind = int16_t(kind);
        m.iIntegration = int16_t(integration);
        QCOMPARE(VdvTabVisible(Group(mode, {plain, m})), visible);
    }
};

// The tables are built as plain text and numbers, so a run without a GUI is enough.
QTEST_GUILESS_MAIN(TestResultsTable)
#include "tst_results_table.moc"
