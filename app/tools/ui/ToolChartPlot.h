#pragma once
// Draws the tool statistics chart (ToolChart) into a QCustomPlot: each tool's energy
// average as a dot with a whisker from its lowest to its highest log, tools with few logs
// in grey, and the magnitudes that reach the action value in 8 h, 4 h and 1 h as lines.

#include "print/ReportPrinter.h"

class QCustomPlot;
struct ToolChart;

// The chart as a picture for a printed report, drawn at a print-friendly size.
ReportPicture ChartPicture(QCustomPlot& plot, const QString& name);

void DrawToolChart(QCustomPlot& plot, const ToolChart& chart);
// Moves the plot's legend (once) into a row under the chart, where it hides no data, its
// items in as many columns as the plot's width holds (FitLegend, again on each resize).
void LegendBelowPlot(QCustomPlot& plot);
void FitLegend(QCustomPlot& plot);
