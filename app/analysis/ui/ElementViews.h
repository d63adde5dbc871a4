#pragma once
// Puts the chart box and the location table into the main window and wires the views of
// snapshot and location nodes, the comparison, the chart and log-information copies and
// the pop-up menus of the charts.

class WindowView;

void InstallElementViews(WindowView& window);
