#pragma once
// Dropping rows of the measurement table on the workspace tree: the drop highlight, the
// 200 ms auto-scroll near the tree's edges (treeScrollTimer) and the drop itself. The
// decisions are the widget-free ones of MeasurementTransfer; this only feeds them the
// node under the pointer.

#include <QString>

class WindowView;

// The drag's data type: the table's rows travel through the copy state, not the data.
inline const QString kMeasurementRowsMime = QStringLiteral("application/x-tremora-measurement-rows");

void InstallTreeDrop(WindowView& window);
