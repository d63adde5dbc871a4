#pragma once
// The time history of a measurement as a table page, as clipboard text and as a chart,
// and the trend chart of a group. Without widgets: the history tab, the trend tab, the
// command-line tool and the printed report share these.

#include "analysis/ChartData.h"
#include "model/Records.h"

#include <QLocale>
#include <QStringList>
#include <QVector>

// Rows of one table page: samples s to s + 725 (pages start at multiples of 600).
constexpr int kHistoryPageRows = 726;
constexpr int kHistoryPageStep = 600;

struct HistoryTablePage {
    QStringList headers;  // "Time", "X"[, "Y", "Z"[, "Vector Sum"]]
    QVector<int> widths;  // twips
    QVector<QStringList> rows;
    int start = 0;        // the page start s
    int firstSample = 0;  // sample number (from 1) of the first row; 0 when there are no rows
    bool headerHidden = false; // pages after the first hide the header row
};

// Columns of the history table and texts: Single groups show X; HAV groups with
// parameter choice 0 add the vector sum of the p1 values.
bool HistoryHasVectorSum(int mode, int param);
QStringList HistoryHeaders(int mode, int param);

// The clock time of a number of seconds after the start of the day, counted on from
// 00:00:00 past midnight: "hh:mm:ss".
QString SampleClock(int64_t secondsOfDay);
// Seconds of the measurement's start time after midnight.
int64_t StartSeconds(const Measurement& m);

// The vector sum of a sample's p1 values.
double HistoryVectorSum(const TimeHistorySample& s);
// Seconds after the start of the day that label table row i (from 1): the end of its interval.
int64_t HistoryRowSeconds(const Measurement& m, int sample);

// The parameter choice a selector's list index stands for (below 0 counts as 0).
int HistoryParamChoice(int listIndex);

// One page of the history table from start s: the row of sample i (1-based) is labelled
// with the time at the end of its interval. Builds only the page's rows.
HistoryTablePage BuildHistoryTablePage(const Measurement& m, int mode, int param, int start,
                                       const QLocale& locale = QLocale());
// The page start that holds sample i: the lower multiple of 600.
int HistoryPageStart(int sample);

// DisplayTimeHistoryClipboard: header line, then one line per sample.
QString TimeHistoryClipboardText(const Measurement& m, int mode, int param, const QLocale& locale = QLocale());

// The history chart: one series per axis ("x-axis", ...), the vector sum for HAV with
// choice 0; categories labelled with the start of each sample's interval.
ChartData HistoryChart(const Measurement& m, int mode, int param, int lineWidth);

// The trend chart of a group: one value per included measurement.
ChartData TrendChart(const MeasurementGroup& g, int lineWidth);
