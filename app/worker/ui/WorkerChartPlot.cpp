/*
 * Rebuilds the whole chart on each call: the old content goes first, then come the daily bars, the
 * weekly line and the two level lines, and at last the axes are fitted to the period and the top
 * value. Times along x are in seconds, read as UTC.
 */
#include "worker/ui/WorkerChartPlot.h"

#include "worker/WorkerChart.h"
#include "tools/ui/ToolChartPlot.h"

#include <QTimeZone>
#include <qcustomplot.h>

namespace {
// A day in the axis unit; bars of 0.7 day leave a gap of 0.3 day between neighbours.
constexpr double kDay = 24 * 3600;

// Two points of equal value make the level line; the final true tells the plot that the keys are
// already in order, so from must not lie after to.
void Line(QCustomPlot& plot, const QString& name, double value, const QColor& colour, Qt::PenStyle style,
          double from, double to) {
    QCPGraph* g = plot.addGraph();
    g->setName(name);
    g->setPen(QPen(colour, 1.5, style));
    g->setData({from, to}, {value, value}, true);
}
} // namespace

void DrawWorkerChart(QCustomPlot& plot, const WorkerChart& c) {
    plot.clearPlottables();
    plot.clearItems();
    LegendBelowPlot(plot);

    auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
    bars->setName(QStringLiteral("Daily A(8)"));
    bars->setWidth(0.7 * kDay);
    bars->setPen(QPen(QColor(0x3d, 0x6f, 0xb6)));
    bars->setBrush(QColor(0x3d, 0x6f, 0xb6, 170));
    bars->setData(c.dayKeys, c.dayValues, true);

    QCPGraph* weeks = plot.addGraph();
    weeks->setName(QStringLiteral("A(8)week"));
    weeks->setPen(QPen(QColor(0x1d, 0x3d, 0x6e), 2));
    weeks->setData(c.weekKeys, c.weekValues, true);

    Line(plot, QStringLiteral("Action value"), c.action, QColor(255, 128, 0), Qt::DashLine, c.from, c.to);
    Line(plot, QStringLiteral("Limit value"), c.limit, QColor(190, 0, 0), Qt::SolidLine, c.from, c.to);

    auto ticker = QSharedPointer<QCPAxisTickerDateTime>::create();
    ticker->setTimeZone(QTimeZone::utc());
    // Long periods by month, short ones by day.
    ticker->setDateTimeFormat(c.to - c.from > 62 * kDay ? QStringLiteral("MMM\nyyyy")
                                                        : QStringLiteral("d MMM"));
    // As many labels as the width holds side by side.
    ticker->setTickCount(std::clamp(plot.width() / 60, 3, 12));
    plot.xAxis->setTicker(ticker);
    // A period that starts and ends at the same moment still gets an axis one day wide.
    plot.xAxis->setRange(c.from, std::max(c.to, c.from + kDay));
    plot.yAxis->setLabel(c.yTitle);
    // Leaves a tenth of headroom: a top of 5 gives an axis up to 5.5.
    plot.yAxis->setRange(0, c.top * 1.1);
    FitLegend(plot);
    plot.replot();
}
