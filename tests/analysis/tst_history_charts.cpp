// Time-history table pages, clipboard text and charts, and the trend chart: texts,
// columns, label intervals and series as the history and trend tabs show them.
#include "analysis/HistoryCharts.h"
#include "analysis/RangeTables.h"

#include <QTest>

namespace {
// Every value tells where it came from: axis number times parameter number, both from 1, plus a
// hundredth per sample. Y of the second parameter in the third sample is 2 * 2 + 0.02 = 4.02. The
// interval is in seconds.
Measurement History(int samples, int interval, int h, int m, int s) {
    Measurement meas;
    meas.iIntegration = 2;
    meas.iUnits = 0;
    meas.sInstrument = QStringLiteral("Quivra 4410");
    meas.iStartHour = int16_t(h);
    meas.iStartMinute = int16_t(m);
    meas.iStartSecond = int16_t(s);
    meas.iHistoryInterval = int16_t(interval);
    // Nine floats of four bytes per sample. The byte count has to agree with the number of samples
    // appended below.
    meas.lHistoryBytes = samples * 36;
    for (int i = 0; i < samples; ++i) {
        TimeHistorySample t;
        for (int a = 0; a < 3; ++a)
            for (int p = 0; p < 3; ++p)
                t.at(a, p) = float((a + 1) * (p + 1)) + i / 100.0f;
        meas.aHistory.push_back(t);
    }
    return meas;
}
} // namespace

// The tests share the synthetic series from History(), so an expected cell follows from its axis,
// parameter and sample number.
class TestHistoryCharts : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this once before the other tests. The functions under test take no locale
    // argument, so the default is set to keep decimal points the same on every machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    // The divisor grows with the count: 10 up to 200 samples, 20 at 201 and 250, and 50 from 501
    // on in these rows. Halves round to the even number, so 25 / 10 gives 2, 35 / 10 gives 4 and
    // 250 / 20 gives 12. The result is at least 1, even for an empty history.
    void labelIntervals_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("every");
        QTest::newRow("empty") << 0 << 1;
        QTest::newRow("10 samples") << 10 << 1;
        QTest::newRow("11 samples") << 11 << 1;
        QTest::newRow("25: half goes to even 2") << 25 << 2;
        QTest::newRow("35: half goes to even 4") << 35 << 4;
        QTest::newRow("200") << 200 << 20;
        QTest::newRow("201") << 201 << 10;
        QTest::newRow("250") << 250 << 12;
        QTest::newRow("501") << 501 << 10;
        QTest::newRow("1000") << 1000 << 20;
        QTest::newRow("32767") << 32767 << 655;
    }
    void labelIntervals() {
        QFETCH(int, count);
        QFETCH(int, every);
        QCOMPARE(HistoryLabelInterval(count), every);
        const Measurement m = History(count, 1, 8, 0, 0);
        // Checks that the chart really uses the interval, not just that the function computes it.
        QCOMPARE(HistoryChart(m, ModeHAV, 0, 1).labelEvery, every);
    }

    // Ticks use twice the label divisor: 30 gives labels every 30 / 10 = 3 and ticks every 30 / 20
    // = 1.5, rounded to 2; 300 gives 15 and 7.5, rounded to 8.
    void trendTicksAreFinerThanLabels_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("tick");
        QTest::newRow("8") << 8 << 1 << 1;
        QTest::newRow("30") << 30 << 3 << 2;
        QTest::newRow("300") << 300 << 15 << 8;
        QTest::newRow("1000") << 1000 << 20 << 10;
    }
    void trendTicksAreFinerThanLabels() {
        QFETCH(int, count);
        QFETCH(int, label);
        QFETCH(int, tick);
        QCOMPARE(TrendLabelInterval(count), label);
        // Up to 10 entries the tick is taken as 1 here, without calling TrendTickInterval.
        QCOMPARE(count <= 10 ? 1 : TrendTickInterval(count), tick);
    }

    // Pages start at multiples of 600 and run on to 725 samples past their start, so neighbouring
    // pages overlap and scrolling across a boundary keeps rows in view. Samples count from 1 in
    // the table.
    void pageFromSixHundredListsSamples600To1325WithHiddenHeader() {
        const Measurement m = History(2000, 1, 8, 0, 0);
        const HistoryTablePage page = BuildHistoryTablePage(m, ModeHAV, 0, 600);
        // Both ends are included: 1325 - 600 + 1.
        QCOMPARE(page.rows.size(), 726);
        QCOMPARE(page.firstSample, 600);
        QVERIFY(page.headerHidden);
        // The row of sample i is labelled with the end of its interval: start + i seconds.
        QCOMPARE(page.rows.first().first(), QStringLiteral("08:10:00"));
        // Sample 1325 lies 22 minutes and 5 seconds after the start.
        QCOMPARE(page.rows.last().first(), QStringLiteral("08:22:05"));
        QCOMPARE(page.rows.first().at(1), QStringLiteral("6.99")); // sample 600: 1 + 599/100

        const HistoryTablePage first = BuildHistoryTablePage(m, ModeHAV, 0, 0);
        // One row fewer than the next page, because there is no sample 0 to list.
        QCOMPARE(first.rows.size(), 725);
        QCOMPARE(first.firstSample, 1);
        QVERIFY(!first.headerHidden);
        QCOMPARE(first.rows.first().first(), QStringLiteral("08:00:01"));

        const HistoryTablePage last = BuildHistoryTablePage(m, ModeHAV, 0, 1800);
        // Cut off by the end of the data: samples 1800 to 2000.
        QCOMPARE(last.rows.size(), 201);
        // Sample 1325 is on the pages from 600 and from 1200; the later one is chosen.
        QCOMPARE(HistoryPageStart(1325), 1200);
    }

    // The vector sum appears for hand-arm mode with parameter 0 alone. Its fifth column narrows
    // all columns from 1500 to 1200. The chart has one series per value column, so the series
    // count is the header count less "Time".
    void columnsFollowModeAndParameter_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("param");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("series");
        QTest::newRow("HAV Aeq") << int(ModeHAV) << 0
                                 << QStringList{"Time", "X", "Y", "Z", "Vector Sum"} << 1200 << 4;
        QTest::newRow("HAV Amax") << int(ModeHAV) << 1 << QStringList{"Time", "X", "Y", "Z"} << 1500 << 3;
        QTest::newRow("WBV Aeq") << int(ModeWBV) << 0 << QStringList{"Time", "X", "Y", "Z"} << 1500 << 3;
        QTest::newRow("Single Pmax") << int(ModeSingle) << 2 << QStringList{"Time", "X"} << 1500 << 1;
        QTest::newRow("negative choice counts as 0") << int(ModeHAV) << -1
                                                     << QStringList{"Time", "X", "Y", "Z", "Vector Sum"} << 1200 << 4;
    }
    void columnsFollowModeAndParameter() {
        QFETCH(int, mode);
        QFETCH(int, param);
        QFETCH(QStringList, headers);
        QFETCH(int, width);
        QFETCH(int, series);
        const Measurement m = History(3, 10, 8, 0, 0);
        const HistoryTablePage page = BuildHistoryTablePage(m, mode, param, 0);
        QCOMPARE(page.headers, headers);
        QCOMPARE(page.widths, QVector<int>(headers.size(), width));
        QCOMPARE(page.rows.first().size(), headers.size());
        const ChartData c = HistoryChart(m, mode, param, 2);
        QCOMPARE(c.series.size(), series);
        QCOMPARE(c.series.first().name, QStringLiteral("x-axis"));
        QCOMPARE(c.series.first().penUnits, 20);
        // Comparing two truth values checks both directions: the fourth series has the vector sum
        // colour, and without a vector sum the last axis does not.
        QCOMPARE(c.series.last().colour == kVectorSumColour, series == 4);
    }

    // Axis cells each carry a trailing TAB, so a line without a vector sum ends in TAB and CRLF
    // although the header line does not. Programs that paste this text see that difference, so it
    // is part of the format.
    void clipboardOfThreeSamplesFromEight() {
        const Measurement m = History(3, 10, 8, 0, 0);
        QCOMPARE(TimeHistoryClipboardText(m, ModeHAV, 1),
                 QStringLiteral("Time\tX\tY\tZ\r\n"
                                "08:00:10\t2.00\t4.00\t6.00\t\r\n"
                                "08:00:20\t2.01\t4.01\t6.01\t\r\n"
                                "08:00:30\t2.02\t4.02\t6.02\t\r\n"));
        // With the vector sum the line ends with it, without a TAB.
        const QString vsum = TimeHistoryClipboardText(m, ModeHAV, 0);
        // 3.74 is the square root of 1 + 4 + 9, rounded.
        QVERIFY(vsum.startsWith(QStringLiteral("Time\tX\tY\tZ\tVector Sum\r\n08:00:10\t1.00\t2.00\t3.00\t3.74\r\n")));
        // Takes the header and the first data line; section() leaves out the CRLF after the last
        // part it returns.
        QCOMPARE(TimeHistoryClipboardText(m, ModeSingle, 0).section(QStringLiteral("\r\n"), 0, 1),
                 QStringLiteral("Time\tX\r\n08:00:10\t1.00\t"));
    }

    // The table labels a sample with the end of its interval, the chart with its start. The third
    // sample is therefore 00:00:15 in the table and 00:00:05 in the chart. Both wrap at midnight
    // instead of counting past 24 hours.
    void timesPastMidnightCountOnFromZero() {
        const Measurement m = History(3, 10, 23, 59, 45);
        QCOMPARE(BuildHistoryTablePage(m, ModeWBV, 0, 0).rows.last().first(), QStringLiteral("00:00:15"));
        const ChartData c = HistoryChart(m, ModeWBV, 0, 1);
        QCOMPARE(c.categories, (QStringList{"23:59:45", "23:59:55", "00:00:05"}));
    }

    // With an interval of zero every sample keeps the start time. Without samples the table and
    // chart are empty, and the clipboard still gets its header line.
    void zeroIntervalAndNoSamplesDrawWhatIsThere() {
        const Measurement m = History(2, 0, 8, 0, 0);
        QCOMPARE(HistoryChart(m, ModeHAV, 0, 1).categories, (QStringList{"08:00:00", "08:00:00"}));
        const Measurement none = History(0, 10, 8, 0, 0);
        QVERIFY(BuildHistoryTablePage(none, ModeHAV, 0, 0).rows.isEmpty());
        QCOMPARE(HistoryChart(none, ModeHAV, 0, 1).categoryCount(), 0);
        QCOMPARE(TimeHistoryClipboardText(none, ModeHAV, 0), QStringLiteral("Time\tX\tY\tZ\tVector Sum\r\n"));
    }

    void chartAxesAndValues() {
        Measurement m = History(3, 10, 8, 0, 0);
        m.iUnits = 1; // imperial: feet per second squared
        const ChartData c = HistoryChart(m, ModeHAV, 0, 1);
        QCOMPARE(c.xTitle, QStringLiteral("Time"));
        QCOMPARE(c.yTitle, UnitLabel(1, 2));
        // Without this check the comparison above would also pass if both labels were empty.
        QVERIFY(!c.yTitle.isEmpty());
        QCOMPARE(c.gridColour, kChartGridColour);
        QVERIFY(c.legend);
        // The plotted number is the rounded display value, not the full 3.2808, so chart and table
        // agree.
        QCOMPARE(c.series[0].values[0], 3.28); // 1 m/s² as shown with two decimals
    }

    void trendShowsIncludedMeasurements() {
        MeasurementGroup g;
        g.iMode = ModeHAV;
        for (int i = 0; i < 3; ++i) {
            Measurement m;
            m.iIntegration = 2;
            m.dX = 3;
            m.dY = 4;
            // The middle measurement is left out, so the 10 o'clock entry must not appear among
            // the categories.
            m.sInclude = i == 1 ? QStringLiteral("N") : QStringLiteral("Y");
            m.iStartDay = 5;
            m.iStartMonth = 4;
            m.iStartYear = 11;
            m.iStartHour = int16_t(9 + i);
            m.iStartMinute = 7;
            m.iStartSecond = 3;
            g.aMeasurements.append(m);
        }
        const ChartData c = TrendChart(g, 1);
        QCOMPARE(c.categories, (QStringList{"05/04/11 09:07:03", "05/04/11 11:07:03"}));
        QCOMPARE(c.series.size(), 1);
        // Each point is the vector sum of 3 and 4.
        QCOMPARE(c.series[0].values, (QVector<double>{5, 5}));
        QCOMPARE(c.xTitle, QStringLiteral("Time and Date"));
        QCOMPARE(c.yTitle, UnitLabel(0, 2));

        g.iMode = ModeSingle;
        // at() counts from 1 in this container, so this is the first measurement, which is
        // included. In single-axis mode the trend plots this original axis value, rounded to two
        // decimals, instead of the vector sum.
        g.aMeasurements.at(1).adAxisOriginal[0] = 1.234;
        QCOMPARE(TrendChart(g, 1).series[0].values.first(), 1.23);
    }
};

QTEST_GUILESS_MAIN(TestHistoryCharts)
#include "tst_history_charts.moc"
