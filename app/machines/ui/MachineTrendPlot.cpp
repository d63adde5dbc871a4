/*
 * Rebuilds the whole plot from one MachineChart on every call: old graphs and items are dropped,
 * then zone bands, fit curves, level lines, readings and forecast marks are added, and last the
 * date axis and ranges are set before one replot. Curves and horizontal levels all go through
 * Line, which also decides what the legend lists. Nothing is kept between calls, so the chart
 * passed in must carry everything to be shown.
 */
#include "machines/ui/MachineTrendPlot.h"

#include "machines/MachineChart.h"
#include "tools/ui/ToolChartPlot.h"

#include <algorithm>
#include <qcustomplot.h>

namespace {
const QColor kReadings(0x1d, 0x3d, 0x6e);
const QColor kLinear(0x6a, 0x3d, 0x9a);
const QColor kExponential(0x00, 0x7a, 0x78);

// An empty name keeps the curve out of the legend; otherwise QCustomPlot would list it under a
// default name.
QCPGraph* Line(QCustomPlot& plot, const ChartCurve& c, const QPen& pen, const QString& name) {
    QCPGraph* g = plot.addGraph();
    g->setPen(pen);
    // The true tells QCustomPlot that x is already ascending, so it does not sort; curves must
    // arrive in that order.
    g->setData(c.x, c.y, true);
    if (name.isEmpty())
        g->removeFromLegend();
    else
        g->setName(name);
    return g;
}

void Level(QCustomPlot& plot, double xMax, double y, const QPen& pen, const QString& name) {
    Line(plot, {{0, xMax}, {y, y}}, pen, name);
}
} // namespace

void DrawMachineChart(QCustomPlot& plot, const MachineChart& c) {
    // The plot owns its graphs and items and deletes them here; without this each redraw would
    // pile onto the last.
    plot.clearPlottables();
    plot.clearItems();
    LegendBelowPlot(plot); // shared with the Tools and Exposure charts
    plot.legend->setFont(QFont(plot.font().family(), 8));

    for (const ChartBand& b : c.bands) {
        auto* r = new QCPItemRect(&plot);
        r->topLeft->setCoords(0, b.to);
        r->bottomRight->setCoords(c.xMax, b.from);
        QColor fill = QColor::fromRgb(b.colour);
        fill.setAlpha(60);
        r->setBrush(fill);
        r->setPen(Qt::NoPen);
        // On the background layer the bands stay beneath the grid and the curves.
        r->setLayer(QStringLiteral("background"));
        auto* label = new QCPItemText(&plot);
        label->position->setCoords(c.xMax, (b.from + b.to) / 2);
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setText(QStringLiteral("Zone ") + b.zone);
        label->setColor(QColor(90, 90, 90));
    }
    for (const ChartFitCurves& f : c.fits) {
        const QColor colour = f.kind == FitKind::Linear ? kLinear : kExponential;
        const QString name =
            FitName(f.kind) + (f.better ? QStringLiteral(" fit (better)") : QStringLiteral(" fit"));
        Line(plot, f.fit, QPen(colour, f.better ? 2.0 : 1.2), name);
        // Only the better fit's upper limit gets a name, so up to four dotted curves share one
        // legend entry.
        Line(plot, f.lower, QPen(colour, 1, Qt::DotLine), QString());
        Line(plot, f.upper, QPen(colour, 1, Qt::DotLine),
             f.better ? QStringLiteral("90 % prediction limits") : QString());
    }
    if (c.baseline)
        Level(plot, c.xMax, *c.baseline, QPen(QColor(40, 120, 40), 1.2, Qt::DashLine),
              QStringLiteral("Baseline"));
    if (c.alarm)
        Level(plot, c.xMax, *c.alarm, QPen(QColor(220, 110, 0), 1.5, Qt::DashLine), QStringLiteral("Alarm"));
    Level(plot, c.xMax, c.trip, QPen(QColor(200, 0, 0), 1.5), QStringLiteral("Trip"));
    // Added last, because later graphs are painted over earlier ones in the same layer.
    QCPGraph* readings = Line(plot, c.readings, QPen(kReadings, 1.5), QStringLiteral("Readings"));
    readings->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, kReadings, kReadings, 5));

    for (int i = 0; i < c.marks.size(); ++i) {
        const ChartMark& m = c.marks[i];
        auto* line = new QCPItemStraightLine(&plot);
        // The item runs endlessly through both points, so equal x values make it vertical and the
        // y values 0 and 1 set no length.
        line->point1->setCoords(m.x, 0);
        line->point2->setCoords(m.x, 1);
        line->setPen(QPen(QColor(80, 80, 80), 1, Qt::DashDotLine));
        auto* label = new QCPItemText(&plot);
        // Heights cycle through 97, 91, 85 and 79 % of yMax so that labels of close dates do not
        // overlap; the fifth mark starts again at 97 %.
        label->position->setCoords(m.x, c.yMax * (0.97 - 0.06 * (i % 4)));
        label->setPositionAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setText(m.label + QStringLiteral(" "));
        label->setFont(QFont(plot.font().family(), 8));
    }

    // Dates on the x axis: days from the first reading, ticks on the first of a month, at
    // most about one label per 90 pixels.
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    if (c.first.isValid()) {
        const int months = int(c.xMax / 30.4) + 1;
        const int room = std::max(2, plot.axisRect()->width() / 90);
        // Rounds up: 730 days give 25 months, and a plot 450 pixels wide has room for 5 labels, so
        // a tick comes every 5 months.
        const int step = std::max(1, (months + room - 1) / room);
        QDate tick(c.first.year(), c.first.month(), 1);
        // Starts at the following month, since the first of the starting month can lie left of
        // zero: from 15 March the first tick is 1 April, at x = 17.
        for (tick = tick.addMonths(1); c.first.daysTo(tick) <= c.xMax; tick = tick.addMonths(step))
            ticker->addTick(double(c.first.daysTo(tick)), tick.toString(QStringLiteral("MMM yyyy")));
    }
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setRange(0, c.xMax);
    plot.yAxis->setRange(0, c.yMax);
    plot.yAxis->setLabel(c.unit);
    FitLegend(plot);
    plot.replot();
}
