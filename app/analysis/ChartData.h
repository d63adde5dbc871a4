#pragma once
// What a chart shows, computed without widgets: series over categories, titles, label
// and tick intervals, grid and legend, footnote. The chart widgets (and the printed
// report) only draw what is here; the clipboard copy of a chart is made from it too.

#include <QLocale>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVector>

struct ChartSeries {
    QString name;
    QVector<double> values; // one per category
    QRgb colour = 0;        // 0: the chart's default colour for its position
    int penUnits = 10;      // pen width in the chart's own units (tenths of a pixel)
};

struct ChartData {
    enum Kind { Lines, Bars };
    Kind kind = Lines;
    bool use3D = false; // asked for; drawn in 3D only where the display can
    QString title;      // empty: no title
    QStringList categories;
    QVector<ChartSeries> series;
    QString xTitle;
    QString yTitle;
    bool keepYTitle = false; // the vertical title stays as the chart had it
    int labelEvery = 1;      // a category label every n-th category, from the first
    int tickEvery = 1;       // a tick mark every n-th category
    bool xGrid = true;       // major grid lines of the horizontal axis
    bool yGrid = true;
    QRgb gridColour = 0;     // 0: the chart's default
    bool legend = true;
    QString footnote;        // lines separated by "\n"; empty: none

    int categoryCount() const { return static_cast<int>(categories.size()); }
    bool isEmpty() const { return series.isEmpty(); }
};

// The grid colour of the history and trend charts: RGB(190, 190, 190).
constexpr QRgb kChartGridColour = 0xFFBEBEBE;
// The vector-sum series: RGB(234, 117, 0).
constexpr QRgb kVectorSumColour = 0xFFEA7500;

// A pen of u chart units in pixels: a tenth of a pixel each, never thinner than one pixel.
double PenPixels(int units);

// Half-to-even rounding of a quotient (1.5 -> 2, 2.5 -> 2, 12.5 -> 12).
int RoundHalfEven(double v);

// Label interval of the history chart for its sample count: every sample up to 10, then
// count/10 (11..200), count/20 (201..500), count/50 (above), rounded half to even.
int HistoryLabelInterval(int count);
// Label and tick intervals of the trend chart for the group's measurement count.
int TrendLabelInterval(int count);
int TrendTickInterval(int count);
// Label interval of the location chart: the whole part of count/10, every category
// when that is 0.
int LocationLabelInterval(int count);

// True when category i (0-based) carries a label / a tick.
inline bool LabelledCategory(const ChartData& c, int i) { return c.labelEvery > 0 && i % c.labelEvery == 0; }
inline bool TickedCategory(const ChartData& c, int i) { return c.tickEvery > 0 && i % c.tickEvery == 0; }

// A value of the chart's data text: the shortest text that reads back to the value as
// stored (a single when the value is one), in the locale's notation without grouping.
QString ChartNumberText(double v, const QLocale& locale);
// The chart's data as text for the clipboard: a header line with an empty first cell and
// the series names, then one line per category (label, then each series' value), cells
// joined by TAB, lines ended by CR LF.
QString ChartDataText(const ChartData& c);
// The text of the chart copy of Chart1: the data text, two CR LF and the footnote (its
// line breaks as CR LF).
QString ChartCopyText(const ChartData& c);
