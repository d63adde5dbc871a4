/*
 * Draws the tool chart on a QCustomPlot: a dot and whiskers per tool, level lines across, tool
 * names along the axis and the legend in a row below. Tool i stands at x = i + 1 throughout, for
 * dots, ticks and tooltips alike. DrawToolChart may be called again on the same plot: it clears
 * the old contents, while the legend's move and the signal connections are made once. The names
 * are kept in the plot's "toolNames" property, where the handlers find the latest ones without
 * holding on to the chart.
 */
#include "tools/ui/ToolChartPlot.h"

#include "tools/ToolChart.h"

#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <qcustomplot.h>

namespace {
const QColor kEnough(0x1d, 0x3d, 0x6e);
const QColor kFew(0x9a, 0x9a, 0x9a);
const QColor kLineColours[] = {QColor(255, 128, 0), QColor(220, 60, 0), QColor(190, 0, 0)};

// Dots and whiskers of the tools of one kind (enough logs or few).
void AddTools(QCustomPlot& plot, const ToolChart& c, bool few, const QString& name) {
    QVector<double> keys, values, below, above;
    for (int i = 0; i < c.categories.size(); ++i) {
        if (c.few[i] != few)
            continue;
        keys << i + 1;
        values << c.averages[i];
        // Error bars take distances from the dot, not values: an average of 4 with logs from 3 to
        // 6 gives 1 below and 2 above.
        below << c.averages[i] - c.mins[i];
        above << c.maxes[i] - c.averages[i];
    }
    // Without tools of this kind no graph is added, and so no legend entry either.
    if (keys.isEmpty())
        return;
    const QColor colour = few ? kFew : kEnough;
    QCPGraph* g = plot.addGraph();
    g->setName(name);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, colour, colour, 8));
    // The keys were gathered in rising order, so the plot is told not to sort them.
    g->setData(keys, values, true);
    auto* whiskers = new QCPErrorBars(plot.xAxis, plot.yAxis);
    // The dots already have an entry; the whiskers would add a second for the same tools.
    whiskers->removeFromLegend();
    whiskers->setDataPlottable(g);
    whiskers->setData(below, above);
    whiskers->setPen(QPen(colour, 1.5));
    whiskers->setWhiskerWidth(10);
}
} // namespace

void FitLegend(QCustomPlot& plot) {
    QCPLegend* legend = plot.legend;
    // At least 1 even for an empty legend, as the loop counts down and ends at exactly 1.
    int columns = std::max(1, legend->itemCount());
    for (;; --columns) {
        legend->setWrap(columns);
        // Rearranges the entries for the new wrap at once, so the width measured next is that of
        // this arrangement.
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
        if (columns == 1 || legend->minimumOuterSizeHint().width() <= plot.width())
            break;
    }
}

namespace {
// Fits the legend again whenever the plot's width changes.
class LegendFitter : public QObject {
public:
    // The plot is the parent and deletes the fitter with itself, so the reference does not outlive
    // it.
    explicit LegendFitter(QCustomPlot& plot) : QObject(&plot), plot_(plot) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            FitLegend(plot_);
            // Queued, so the redraw waits until the resize has been handled.
            plot_.replot(QCustomPlot::rpQueuedReplot);
        }
        // Lets the plot handle the event as well.
        return false;
    }

private:
    QCustomPlot& plot_;
};
} // namespace

void LegendBelowPlot(QCustomPlot& plot) {
    // The legend is inside the axis rect only until its first move, so later calls neither move it
    // again nor install a second filter.
    if (plot.axisRect()->insetLayout()->elements(false).contains(plot.legend)) {
        plot.plotLayout()->addElement(1, 0, plot.legend);
        // A minimal stretch leaves nearly all spare height to the plot.
        plot.plotLayout()->setRowStretchFactor(1, 0.001);
        plot.legend->setBorderPen(Qt::NoPen);
        plot.installEventFilter(new LegendFitter(plot));
    }
    plot.legend->setVisible(true);
}

namespace {
void PlaceToolNames(QCustomPlot& plot) {
    const QStringList names = plot.property("toolNames").toStringList();
    const int count = int(names.size());
    const QFontMetrics metrics(plot.xAxis->tickLabelFont());
    int widest = 0;
    for (const QString& name : names)
        widest = std::max(widest, metrics.horizontalAdvance(name));
    // The floor of 100 keeps the room per name positive on a very narrow plot.
    const double axis = std::max(100, plot.viewport().width() - 90); // the y axis and its title take the rest
    const AxisLabelPlan labels = PlanAxisLabels(count, axis / std::max(1, count), widest, metrics.height());
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    // Skipped names keep an empty tick: a step of 3 labels tools 1, 4 and 7.
    for (int i = 0; i < count; ++i)
        ticker->addTick(i + 1, i % labels.step == 0 ? names[i] : QString());
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setTickLabelRotation(labels.rotation);
}
} // namespace

void DrawToolChart(QCustomPlot& plot, const ToolChart& c) {
    plot.clearPlottables();
    plot.clearItems();
    LegendBelowPlot(plot);

    const int count = static_cast<int>(c.categories.size());
    AddTools(plot, c, false, QStringLiteral("Energy average, lowest to highest log"));
    AddTools(plot, c, true, QStringLiteral("Fewer than 4 logs"));
    for (int i = 0; i < c.lines.size(); ++i) {
        QCPGraph* g = plot.addGraph();
        g->setName(c.lines[i].label);
        g->setPen(QPen(kLineColours[i % 3], 1.5,
                       i == 0   ? Qt::SolidLine
                       : i == 1 ? Qt::DashLine
                                : Qt::DotLine));
        // Runs half a unit past the outer tools: with 4 of them, from 0.5 to 4.5, the full width
        // of the axis.
        g->setData({0.5, count + 0.5}, {c.lines[i].magnitude, c.lines[i].magnitude}, true);
    }

    // Names that would lie over each other are turned, then thinned, for the width the plot is
    // drawn at (the screen's, or a printed picture's); each point names its tool in its tooltip.
    plot.setProperty("toolNames", c.categories);
    PlaceToolNames(plot);
    // The property marks a plot that is already connected; a redraw would otherwise add the
    // handlers again.
    if (!plot.property("toolTips").toBool()) {
        plot.setProperty("toolTips", true);
        // The width can differ at each drawing, so the names are planned anew just before it.
        QObject::connect(&plot, &QCustomPlot::beforeReplot, &plot, [&plot] { PlaceToolNames(plot); });
        QObject::connect(&plot, &QCustomPlot::mouseMove, &plot, [&plot](QMouseEvent* e) {
            const QStringList names = plot.property("toolNames").toStringList();
            // Rounds to the nearest tool: x = 2.4 gives position 2, index 1. The range check below
            // covers the margins.
            const int i = int(std::lround(plot.xAxis->pixelToCoord(e->position().x()))) - 1;
            if (i >= 0 && i < names.size() && plot.axisRect()->rect().contains(e->position().toPoint()))
                QToolTip::showText(e->globalPosition().toPoint(), names[i], &plot);
            else
                QToolTip::hideText();
        });
    }
    plot.xAxis->setSubTicks(false);
    plot.xAxis->grid()->setVisible(false);
    // An empty chart still gets an axis from 0.5 to 1.5 instead of one without width.
    plot.xAxis->setRange(0.5, std::max(1, count) + 0.5);
    plot.yAxis->setLabel(c.yTitle);
    // Leaves a tenth of free space above the top value.
    plot.yAxis->setRange(0, c.top * 1.1);
    FitLegend(plot);
    plot.replot();
}

ReportPicture ChartPicture(QCustomPlot& plot, const QString& name) {
    // Wide and not too tall, as it prints across a landscape page above the tables; at the
    // width shown, for which its names and legend were laid out.
    const int width = plot.isVisible() && plot.width() >= 600 ? plot.width() : 1200;
    // The height is three tenths of the width: 1200 gives 360.
    return ReportPicture::FromImage(plot.toPixmap(width, width * 3 / 10).toImage(), name);
}
