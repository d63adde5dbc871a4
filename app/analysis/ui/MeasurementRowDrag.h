#pragma once
// The measurement table's side of the editing commands: its selection and shown tab for
// the commands (gShell hooks), dragging its selected rows towards the tree, and the
// picture thumbnail's clicks.

class ResultsView;
class QMenu;

void InstallMeasurementTableCommands(ResultsView& view, QMenu* groupMenu);
