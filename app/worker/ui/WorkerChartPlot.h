#pragma once
// Draws a worker's chart (WorkerChart) into a QCustomPlot: each day's A(8) as a bar, the
// weekly A(8)week as a step line, the action and limit values as lines, dates along x.

class QCustomPlot;
struct WorkerChart;

void DrawWorkerChart(QCustomPlot& plot, const WorkerChart& chart);
