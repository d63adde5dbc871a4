#pragma once
// A number that changes whenever records of the folder table may have changed in ways that
// positions and counts do not show: a folder added or removed (FolderTable), and every
// edit, undo, redo and import (FolderUndo), which all pass through the edit layer. What a
// view derives from the records and keeps (the widest note of a group) holds only while the
// stamp stays the same.

#include <cstdint>

uint64_t RecordsStamp();
void RecordsChanged();
