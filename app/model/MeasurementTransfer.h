#pragma once
// Copying measurements between groups: Copy/Paste Measurement and dropping rows of the
// measurement table on the tree. Widget-free: the window supplies the selection
// (gShell.measurementSelection), the node under the pointer and the timer; where a drop
// lands and how the tree scrolls while dragging are plain functions.

#include "model/Records.h"

#include <QString>

class TreeControl;

// The folder key as a code: 0 "Date", 1 "Location", 2 "Tool", 3 "Record", 4 "Employee",
// 9 any other text.
int CheckGrouping(const QString& groupBy);
// True when both folders are grouped by the same key.
bool CheckGroupsMatch(const Folder& source, const Folder& target);
// The value of m for the key: its text field, or for "Date" its start date.
QString GroupValue(const Measurement& m, const QString& groupBy);
// Same mode and integration as the source group, and m's units equal the group's (its
// measurements' units, or its own for an empty group).
bool CheckTarget(const MeasurementGroup& source, const Measurement& m, const MeasurementGroup& g);
// The first group of the folder that passes CheckTarget and is named by m's value; -1 if none.
int FullyMatchingGroup(const Folder& folder, const MeasurementGroup& source, const Measurement& m);
// Names a group by the value of one of its measurements (a message for an unknown key).
void RenameGroup(MeasurementGroup& group, const Measurement& m, const QString& groupBy);
// Writes the group's name into the measurement's field for the key (nothing for "Date").
void RenameGroupValue(const MeasurementGroup& group, Measurement& m, const QString& groupBy);
// Folders of the older instruments: file name with "cd3" or folder name with "RM4410".
bool IsOlderInstrumentFolder(const Folder& folder);

// Where one dropped row goes.
struct DropTarget {
    int group = 0;                 // existing group of the target folder; 0 = a new group
    bool takeIntegration = false;  // the empty group first takes the source's integration
};
// The decision for one row: dropKey is the drop node, createdGroup the group an earlier
// row of the same drop created (0 before that).
DropTarget DropTargetFor(const Folder& target, const QString& dropKey, const MeasurementGroup& source,
                         const Measurement& m, int createdGroup);

void CopyMeasurementCommand();
void PasteMeasurementCommand();
// Steps a..d of a paste; false when refused. Clears gSelRows whatever the outcome.
bool PasteSelectedMeasurements();
// Adds the dragged rows to the current folder (the drop node made current); true when
// measurements were added.
bool DragDropSelectedMeasurements(const QString& dropKey);
// The drop on the tree: highlightKey is the drop highlight (empty = none).
void DropOnTree(const QString& highlightKey);

// Auto-scroll while dragging over the tree: -1 up (0 < y < 100 twips from the top),
// +1 down (within 200 twips of the bottom), 0 elsewhere (timer off).
int ScrollZone(double yTwips, double treeHeightTwips);
// The drop highlight for the node under the pointer on a drag move: any node but a folder.
QString DragOverHighlight(const QString& keyUnderPointer);
// One timer tick over the node under the pointer: returns the new highlight (a group node,
// else empty) and expands a collapsed node.
QString AutoScrollTick(TreeControl& tree, const QString& keyUnderPointer);
