/*
 * Turns chart data into the contents of a QCustomPlot, whether the plot is on screen or made for
 * one image. DrawChart first strips the plot back to its bare axis rect, then adds the series,
 * sets up both axes and the grid, and last stacks title, legend and footnote as layout rows around
 * the axis rect. Category i sits at x = i throughout, which is what ties the bars and lines to
 * their labels. The same plot can be drawn into again and again, as long as the clearing comes
 * first.
 */
#include "analysis/ui/ChartPlot.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <qcustomplot.h>

namespace {
// Default series colours by position (the vector sum brings its own).
const QColor kSeriesColours[] = {QColor(0, 90, 200), QColor(200, 30, 40), QColor(40, 150, 60),
                                 QColor(120, 60, 170), QColor(90, 90, 90)};

// Lines of at most this many points also mark each point.
constexpr int kMarkedPoints = 60;

// A series colour of 0 means none was given. The defaults then go by position and start over after
// the fifth, so index 5 gets the first colour again.
QColor SeriesColour(const ChartSeries& s, int index) {
    if (s.colour != 0)
        return QColor::fromRgb(s.colour);
    return kSeriesColours[index % int(std::size(kSeriesColours))];
}

// Leaves only the axis rect in the plot's layout, the legend back in its inset.
void ResetLayout(QCustomPlot& plot) {
    QCPLayoutGrid* grid = plot.plotLayout();
    // The grid's remove deletes what it removes. A legend that the last chart put in a row of its
    // own has to move back to the inset first, or the plot would lose it.
    if (plot.legend->layout() && plot.legend->layout() != plot.axisRect()->insetLayout()) {
        plot.legend->layout()->take(plot.legend);
        plot.axisRect()->insetLayout()->addElement(plot.legend, Qt::AlignRight | Qt::AlignTop);
    }
    for (int i = grid->elementCount() - 1; i >= 0; --i) {
        QCPLayoutElement* el = grid->elementAt(i);
        if (el && el != plot.axisRect())
            grid->remove(el);
    }
    // Removing an element leaves its cell empty; this drops the empty rows, so that the next
    // chart's rows start from the axis rect alone.
    grid->simplify();
}

int AddRow(QCustomPlot& plot, QCPLayoutElement* el) {
    QCPLayoutGrid* grid = plot.plotLayout();
    const int row = grid->rowCount();
    grid->addElement(row, 0, el);
    // The tiny stretch factor keeps the row near its smallest height and leaves the rest to the
    // axis rect.
    grid->setRowStretchFactor(row, 0.001);
    return row;
}

} // namespace

void OrientChartLabels(QCustomPlot& plot, const ChartData& c) {
    // Counts the labels at the labelEvery step, each as wide as the widest plus 12 pixels. On a
    // plot 600 wide there is room for 480: ten labels of 30 pixels need 420 and lie flat, twelve
    // need 504 and are turned. The room never counts as less than 100.
    const QFontMetrics fm(plot.xAxis->tickLabelFont());
    int widest = 0, labels = 0;
    for (int i = 0; i < c.categoryCount(); i += std::max(1, c.labelEvery)) {
        widest = std::max(widest, fm.horizontalAdvance(c.categories[i]));
        ++labels;
    }
    const int room = std::max(100, plot.width() - 120);
    plot.xAxis->setTickLabelRotation(labels * (widest + 12) > room ? -90 : 0);
}

namespace {

void SetupCategoryAxis(QCustomPlot& plot, const ChartData& c) {
    auto ticker = QSharedPointer<QCPAxisTickerText>::create();
    // A category that is ticked but not labelled gets an empty text, which draws the mark alone;
    // the others get no tick.
    for (int i = 0; i < c.categoryCount(); ++i) {
        if (LabelledCategory(c, i))
            ticker->addTick(i, c.categories[i]);
        else if (TickedCategory(c, i))
            ticker->addTick(i, QString());
    }
    ticker->setSubTickCount(0);
    plot.xAxis->setTicker(ticker);
    plot.xAxis->setSubTicks(false);
    // Half a category either side, so that the first and last labels are not cut off.
    plot.xAxis->setRange(-0.5, std::max(0, c.categoryCount() - 1) + 0.5);
    OrientChartLabels(plot, c);
}

// The range covers the finite values plus 5 % at each end. Lines from 40 to 60 give 39 to 61; bars
// must include zero, so bars from 20 to 80 give 0 to 84, with no space below the base line.
void SetupValueAxis(QCustomPlot& plot, const ChartData& c) {
    double lo = 0, hi = 0;
    bool any = false;
    for (const ChartSeries& s : c.series)
        for (double v : s.values) {
            if (!std::isfinite(v))
                continue;
            if (!any)
                lo = hi = v;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            any = true;
        }
    if (c.kind == ChartData::Bars || !any) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
    }
    // A flat chart would have a range of no height. Lines all at 50 are widened to 50 to 51 before
    // padding, lines all at -3 to -4 to -2.
    if (hi - lo <= 0) {
        hi += 1;
        lo = lo < 0 ? lo - 1 : lo;
    }
    const double pad = (hi - lo) * 0.05;
    plot.yAxis->setRange(c.kind == ChartData::Bars && lo >= 0 ? 0 : lo - pad, hi + pad);
    plot.yAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
}

void SetupGrid(QCustomPlot& plot, const ChartData& c) {
    for (QCPAxis* axis : {plot.xAxis, plot.yAxis}) {
        QPen pen = axis->grid()->pen();
        if (c.gridColour != 0)
            pen = QPen(QColor::fromRgb(c.gridColour), 0, Qt::SolidLine);
        axis->grid()->setPen(pen);
        axis->grid()->setZeroLinePen(Qt::NoPen);
    }
    plot.xAxis->grid()->setVisible(c.xGrid);
    plot.yAxis->grid()->setVisible(c.yGrid);
}

void AddSeries(QCustomPlot& plot, const ChartData& c) {
    const int count = static_cast<int>(c.series.size());
    QCPBarsGroup* group = nullptr;
    if (c.kind == ChartData::Bars && count > 1)
        group = new QCPBarsGroup(&plot);
    for (int s = 0; s < count; ++s) {
        const ChartSeries& series = c.series[s];
        // Values beyond the last category have no place on the axis and are left out.
        const int n = static_cast<int>(std::min<qsizetype>(series.values.size(), c.categoryCount()));
        QVector<double> keys(n), values(n);
        for (int i = 0; i < n; ++i) {
            keys[i] = i;
            values[i] = series.values[i];
        }
        const QColor colour = SeriesColour(series, s);
        QCPAbstractPlottable* p = nullptr;
        if (c.kind == ChartData::Bars) {
            auto* bars = new QCPBars(plot.xAxis, plot.yAxis);
            // The bars of a category share 0.8 of its unit width, so four series get 0.2 each; the
            // group sets them side by side instead of on top of each other.
            bars->setWidth(0.8 / std::max(1, count));
            bars->setPen(QPen(colour.darker(130), 1));
            bars->setBrush(colour);
            // The last argument says the keys are already sorted, which holds because they count
            // up from 0.
            bars->setData(keys, values, true);
            if (group)
                bars->setBarsGroup(group);
            p = bars;
        } else {
            QCPGraph* graph = plot.addGraph(plot.xAxis, plot.yAxis);
            graph->setPen(QPen(colour, PenPixels(series.penUnits)));
            graph->setData(keys, values, true);
            graph->setAdaptiveSampling(true);
            // A lone reading would not show as a line at all.
            if (n <= kMarkedPoints)
                graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 5));
            p = graph;
        }
        p->setName(series.name);
        // A series without a name gets no legend entry. If none has a name the legend stays empty,
        // and DrawChart hides it.
        if (series.name.isEmpty())
            p->removeFromLegend();
    }
}
} // namespace

QFont ChartFootnoteFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPointSize(9);
    return f;
}

void DrawChart(QCustomPlot& plot, const ChartData& c) {
    plot.clearPlottables();
    plot.clearItems();
    // The groups are children of the plot and are not plottables, so clearing the plottables
    // leaves them behind and they would pile up with each drawing.
    for (QCPBarsGroup* g : plot.findChildren<QCPBarsGroup*>(Qt::FindDirectChildrenOnly))
        delete g;
    ResetLayout(plot);

    AddSeries(plot, c);
    SetupCategoryAxis(plot, c);
    SetupValueAxis(plot, c);
    SetupGrid(plot, c);
    plot.xAxis->setLabel(c.xTitle);
    if (!c.keepYTitle)
        plot.yAxis->setLabel(c.yTitle);
    plot.xAxis2->setVisible(false);
    plot.yAxis2->setVisible(false);

    QCPLayoutGrid* grid = plot.plotLayout();
    if (!c.title.isEmpty()) {
        // The new row 0 pushes the axis rect down, which puts the title above it.
        grid->insertRow(0);
        QFont f = plot.font();
        f.setPointSize(12);
        f.setBold(true);
        grid->addElement(0, 0, new QCPTextElement(&plot, c.title, f));
        grid->setRowStretchFactor(0, 0.001);
    }
    // Tested after AddSeries, which is what fills the legend.
    const bool legend = c.legend && plot.legend->itemCount() > 0;
    plot.legend->setVisible(legend);
    if (legend) {
        plot.axisRect()->insetLayout()->take(plot.legend);
        plot.legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        plot.legend->setBorderPen(Qt::NoPen);
        AddRow(plot, plot.legend);
        grid->setRowSpacing(0);
    }
    if (!c.footnote.isEmpty()) {
        auto* foot = new QCPTextElement(&plot, c.footnote, ChartFootnoteFont());
        foot->setTextFlags(Qt::AlignLeft | Qt::AlignTop);
        foot->setMargins(QMargins(10, 4, 10, 6));
        foot->setLayer(plot.legend->layer());
        AddRow(plot, foot);
    }
    plot.replot(QCustomPlot::rpQueuedReplot);
}

QImage RenderChartImage(const ChartData& data, QSize size) {
    QCustomPlot plot;
    plot.resize(size);
    // The size is set beforehand because the label direction depends on the plot's width. The
    // replot queued by DrawChart is not waited for: toPixmap lays out and draws the plot itself.
    DrawChart(plot, data);
    return plot.toPixmap(size.width(), size.height()).toImage();
}
