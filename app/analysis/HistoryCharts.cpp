/*
 * Turns a measurement's samples into a table page, clipboard text or a chart, and a group into a
 * trend chart. The three history builders first clamp the parameter choice, then derive headers or
 * series, axis count and vector sum from mode and choice, so these must stay in step. The table
 * and the clipboard text label a sample with the end of its interval, the chart with its start;
 * both labels come from the same two time helpers. Nothing is kept between calls.
 */
#include "analysis/HistoryCharts.h"

#include "analysis/Calculations.h"
#include "analysis/RangeTables.h"
#include "core/Format.h"

#include <cmath>

namespace {
constexpr int64_t kDay = 86400;

QString Cell(double v, const Measurement& m, const QLocale& locale) {
    return FormatValue(v, 2, m.iIntegration, m.iUnits, m.sInstrument, locale);
}

// The number a chart point shows: the value FormatValue would write, as a number.
double ChartValue(double v, int integration, int units, const QString& instrument) {
    int decimals = 2;
    return ShownValue(v, decimals, integration, units, instrument);
}

// Any mode other than ModeSingle counts as three axes. HistoryChart also uses the result as the
// position of the vector sum series.
int Axes(int mode) { return mode == ModeSingle ? 1 : 3; }
} // namespace

// Reads parameter 0 of all three axes, so it belongs only where HistoryHasVectorSum is true.
// Values 3, 4 and 12 give 13.
double HistoryVectorSum(const TimeHistorySample& s) {
    const double x = s.at(0, 0), y = s.at(1, 0), z = s.at(2, 0);
    return std::sqrt(x * x + y * y + z * z);
}

// With a start of 08:00:00 and an interval of 60, sample 1 gives 28860 (08:01:00) and sample 0
// gives 28800, the start itself. The result may pass 86400; SampleClock wraps it.
int64_t HistoryRowSeconds(const Measurement& m, int sample) {
    return StartSeconds(m) + int64_t(sample) * m.iHistoryInterval;
}

bool HistoryHasVectorSum(int mode, int param) { return mode == ModeHAV && param == 0; }

// Expects a choice already clamped by HistoryParamChoice. The order here is the order in which the
// builders append their cells, so a new column must be added in both places.
QStringList HistoryHeaders(int mode, int param) {
    QStringList h{QStringLiteral("Time"), QStringLiteral("X")};
    if (mode != ModeSingle)
        h << QStringLiteral("Y") << QStringLiteral("Z");
    if (HistoryHasVectorSum(mode, param))
        h << QStringLiteral("Vector Sum");
    return h;
}

QString SampleClock(int64_t secondsOfDay) {
    // The remainder drops whole days: 90000 becomes 3600, shown as 01:00:00. In C++ it keeps the
    // sign of a negative input, so -60 needs a day added to become 23:59:00.
    int64_t s = secondsOfDay % kDay;
    if (s < 0)
        s += kDay;
    return FormatClock(static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60), static_cast<int>(s % 60), true);
}

int64_t StartSeconds(const Measurement& m) {
    return int64_t(m.iStartHour) * 3600 + int64_t(m.iStartMinute) * 60 + m.iStartSecond;
}

// Keeps the choice within 0 to 2, because it is used as the parameter index into each sample: -1
// gives 0 and 5 gives 2.
int HistoryParamChoice(int listIndex) { return listIndex < 0 ? 0 : std::min(listIndex, 2); }

// Integer division rounds down, so 599 gives page 0 and 725 gives page 600.
int HistoryPageStart(int sample) { return sample < 0 ? 0 : sample / kHistoryPageStep * kHistoryPageStep; }

HistoryTablePage BuildHistoryTablePage(const Measurement& m, int mode, int param, int start, const QLocale& locale) {
    HistoryTablePage page;
    param = HistoryParamChoice(param);
    page.start = start;
    page.headers = HistoryHeaders(mode, param);
    const bool vsum = HistoryHasVectorSum(mode, param);
    // Five columns of 1200 take the same 6000 twips as four columns of 1500.
    const int width = mode == ModeSingle ? 1500 : (vsum ? 1200 : 1500);
    page.widths = QVector<int>(page.headers.size(), width);
    page.headerHidden = start > 0;
    const int count = static_cast<int>(m.aHistory.size());
    // Samples count from 1, so page 0 starts at sample 1 and ends at 725 at the latest. Page 600
    // runs from 600 to 1325, so samples 600 to 725 appear on both pages. With 700 samples it stops
    // at 700.
    const int first = std::max(1, start);
    const int last = std::min(count, start + kHistoryPageRows - 1);
    const int axes = Axes(mode);
    for (int i = first; i <= last; ++i) {
        const TimeHistorySample& s = m.aHistory[static_cast<size_t>(i - 1)];
        QStringList row{SampleClock(HistoryRowSeconds(m, static_cast<int>(i)))};
        for (int a = 0; a < axes; ++a)
            row << Cell(s.at(a, param), m, locale);
        if (vsum)
            row << Cell(HistoryVectorSum(s), m, locale);
        page.rows << row;
    }
    // A start beyond the last sample leaves the loop without a pass, and 0 then marks the empty
    // page.
    page.firstSample = page.rows.isEmpty() ? 0 : first;
    return page;
}

QString TimeHistoryClipboardText(const Measurement& m, int mode, int param, const QLocale& locale) {
    param = HistoryParamChoice(param);
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    const bool vsum = HistoryHasVectorSum(mode, param);
    const int axes = Axes(mode);
    QString out = HistoryHeaders(mode, param).join(tab) + crlf;
    for (qsizetype i = 1; i <= m.aHistory.size(); ++i) {
        const TimeHistorySample& s = m.aHistory[i - 1];
        out += SampleClock(HistoryRowSeconds(m, static_cast<int>(i))) + tab;
        for (int a = 0; a < axes; ++a)
            out += Cell(s.at(a, param), m, locale) + tab;
        if (vsum)
            out += Cell(HistoryVectorSum(s), m, locale);
        out += crlf;
    }
    return out;
}

ChartData HistoryChart(const Measurement& m, int mode, int param, int lineWidth) {
    param = HistoryParamChoice(param);
    ChartData c;
    c.kind = ChartData::Lines;
    const int axes = Axes(mode);
    static const char* const kNames[3] = {"x-axis", "y-axis", "z-axis"};
    for (int a = 0; a < axes; ++a)
        c.series << ChartSeries{QString::fromLatin1(kNames[a]), {}, 0, lineWidth * 10};
    // Must be appended after the axis series, since the loop below reaches it as series[axes].
    const bool vsum = HistoryHasVectorSum(mode, param);
    if (vsum)
        c.series << ChartSeries{QStringLiteral("vector sum"), {}, kVectorSumColour, lineWidth * 10};
    const int count = static_cast<int>(m.aHistory.size());
    c.categories.reserve(count);
    for (ChartSeries& s : c.series)
        s.values.reserve(count);
    for (int i = 1; i <= count; ++i) {
        const TimeHistorySample& s = m.aHistory[static_cast<size_t>(i - 1)];
        // Passing i - 1 labels the first sample with the measurement's start time.
        c.categories << SampleClock(HistoryRowSeconds(m, i - 1));
        for (int a = 0; a < axes; ++a)
            c.series[a].values << ChartValue(s.at(a, param), m.iIntegration, m.iUnits, m.sInstrument);
        if (vsum)
            c.series[axes].values << ChartValue(HistoryVectorSum(s), m.iIntegration, m.iUnits, m.sInstrument);
    }
    c.xTitle = QStringLiteral("Time");
    c.yTitle = UnitLabel(m.iUnits, m.iIntegration);
    c.labelEvery = c.tickEvery = HistoryLabelInterval(count);
    c.gridColour = kChartGridColour;
    c.legend = true;
    return c;
}

ChartData TrendChart(const MeasurementGroup& g, int lineWidth) {
    ChartData c;
    c.kind = ChartData::Lines;
    c.series << ChartSeries{QString(), {}, 0, lineWidth * 10};
    for (const Measurement& m : g.aMeasurements) {
        if (!IsIncluded(m))
            continue;
        c.categories << FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear) + QLatin1Char(' ') +
                            FormatClock(m.iStartHour, m.iStartMinute, m.iStartSecond, true);
        // Single groups plot the first axis value alone, other groups the vector sum over the
        // axes.
        const double v = g.iMode == ModeSingle ? m.adAxisOriginal[0] : VectorSum(m);
        c.series[0].values << ChartValue(v, m.iIntegration, m.iUnits, m.sInstrument);
    }
    const int count = g.iMeasurementCount();
    c.xTitle = QStringLiteral("Time and Date");
    // aMeasurements counts from 1, and an empty group has no first element to read a unit from.
    // The axis title uses that first measurement even when it is not included.
    if (count > 0) {
        const Measurement& first = g.aMeasurements.at(1);
        c.yTitle = UnitLabel(first.iUnits, first.iIntegration);
    }
    c.labelEvery = TrendLabelInterval(count);
    c.tickEvery = count <= 10 ? 1 : TrendTickInterval(count);
    c.gridColour = kChartGridColour;
    c.legend = false;
    return c;
}
