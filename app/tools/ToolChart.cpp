/*
 * Turns tool statistics into plain chart data and works out how the names under the axis are
 * turned and thinned.
 */
#include "tools/ToolChart.h"

#include <cmath>

#include "analysis/ExposureFigures.h"

#include <algorithm>

ToolChart BuildToolChart(const QVector<ToolStats>& rows, int mode, const Criteria& criteria) {
    ToolChart c;
    c.yTitle = QStringLiteral("m/s\u00B2");
    for (const ToolStats& s : rows) {
        c.categories << (s.location.isEmpty() ? s.tool : s.tool + QStringLiteral(" / ") + s.location);
        c.averages << s.energyAverage;
        c.mins << s.min;
        c.maxes << s.max;
        c.few << s.few();
        c.top = std::max(c.top, s.max);
    }
    for (int hours : {8, 4, 1}) {
        const double a = MagnitudeReachingIn(ActionValue(mode, criteria), hours);
        c.lines.append({QStringLiteral("Action value in %1 h").arg(hours), a});
        // The lines count towards the top too, so one above every whisker still fits the scale.
        c.top = std::max(c.top, a);
    }
    return c;
}

AxisLabelPlan PlanAxisLabels(int count, double slot, double widest, double lineHeight) {
    constexpr double kGap = 6; // pixels between two names
    if (count <= 1 || widest + kGap <= slot)
        return {};
    // A name turned by 60 degrees takes its line's height / sin 60 along the axis.
    const double along = lineHeight / std::sin(60.0 * M_PI / 180.0) + kGap / 2;
    // A line height of 15 gives along = 20.3; with a slot of 8 that is 2.54, so every third name
    // is shown. Slots below 1 count as 1.
    return {60, std::max(1, int(std::ceil(along / std::max(1.0, slot))))};
}
