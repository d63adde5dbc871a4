#pragma once
// What the trend chart of a machine draws, without any widget: the readings, the zone bands,
// the baseline, alarm and trip lines, each fit with its 90 % prediction limits from the first
// fitted reading to the end of the chart, and the forecast dates. The x axis counts days
// from the first reading.

#include "machines/MachineTrend.h"

#include <QRgb>
#include <QString>
#include <QVector>

struct ChartCurve {
    QVector<double> x, y;
};

struct ChartFitCurves {
    FitKind kind = FitKind::Linear;
    bool better = false;
    ChartCurve fit, lower, upper;
};

struct ChartMark {
    double x = 0;  // day
    QString label; // "C linear 2026-05-19"
};

struct ChartBand {
    double from = 0, to = 0; // values
    QRgb colour = 0;
    QString zone;
};

struct MachineChart {
    QDate first;     // day 0
    double xMax = 1; // last day shown
    double yMax = 1;
    ChartCurve readings;
    QVector<ChartBand> bands;
    std::optional<double> baseline, alarm;
    double trip = 0;
    QVector<ChartFitCurves> fits;
    QVector<ChartMark> marks;
    QString unit;
};

// Forecasts beyond two years after the last reading are left off the chart (still in the tables).
constexpr int kChartForecastDays = 730;

MachineChart BuildMachineChart(const MachineSeries& series, const MachineTrend& trend);
