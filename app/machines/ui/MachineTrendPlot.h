#pragma once
// Draws a machine's trend chart (MachineChart) on a QCustomPlot: zone bands, readings,
// baseline, alarm and trip lines, both fits with their 90 % limits, the forecast dates.

class QCustomPlot;
struct MachineChart;

void DrawMachineChart(QCustomPlot& plot, const MachineChart& chart);
