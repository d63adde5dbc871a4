#pragma once
// Draws computed chart data (ChartData) into a QCustomPlot: the one drawing of every 2D
// chart, used by the result tabs, the chart box, the command-line tool and the printed
// report (which draws a plot onto its page with QCustomPlot::toPainter).

#include "analysis/ChartData.h"

#include <QImage>
#include <QSize>

class QCustomPlot;

// Replaces whatever the plot showed by the chart: series, category labels and ticks,
// axis titles, grid, legend, title and footnote. A chart with keepYTitle keeps the
// plot's vertical axis title.
void DrawChart(QCustomPlot& plot, const ChartData& data);

// Category labels stand upright when they would not fit side by side at the plot's width.
void OrientChartLabels(QCustomPlot& plot, const ChartData& data);

// The chart drawn offscreen at a size (pixels), as an image.
QImage RenderChartImage(const ChartData& data, QSize size);

// The fonts the charts use; the footnote is monospaced so its band columns line up.
QFont ChartFootnoteFont();
