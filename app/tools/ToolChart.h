#pragma once
// What the Tools page's chart shows, without widgets: each tool's energy average with a
// whisker from its lowest to its highest log, and the magnitudes that reach the action
// value in 8 h, 4 h and 1 h as lines across.

#include "tools/ToolStatistics.h"

#include <QStringList>
#include <QVector>

struct ToolChartLine {
    QString label; // "Action value in 8 h", ...
    double magnitude = 0;
};

struct ToolChart {
    QStringList categories; // tool names (and locations)
    QVector<double> averages, mins, maxes;
    QVector<bool> few;
    QVector<ToolChartLine> lines;
    QString yTitle; // "m/s²"
    double top = 0; // the highest value drawn
};

// The chart of the rows, in their order, under the criteria of their mode.
ToolChart BuildToolChart(const QVector<ToolStats>& rows, int mode, const Criteria& criteria);

// How the tools' names stand under the axis so that none lies over another: level while the
// widest fits its slot (the axis' width per tool), else turned by 60 degrees; and when even
// turned names are closer than a line's height, only every step-th tool is named (the
// others keep their name as the point's tooltip).
struct AxisLabelPlan {
    double rotation = 0;
    int step = 1;
};
AxisLabelPlan PlanAxisLabels(int count, double slot, double widest, double lineHeight);
