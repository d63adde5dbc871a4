#pragma once
// Folder-level steps after an import (serial meter and USB instrument) and after log
// details change: ordering the groups and merging neighbours with equal keys.

#include "model/Records.h"

// Descending on (sName by character codes, iMode, iIntegration, iUnits); equal keys keep
// their order.
void SortGroups(Folder& folder);
// Merges each pair of neighbouring groups with equal sName, iMode, iIntegration and
// iUnits into the first one (measurements appended and renumbered); iGroupNo stays.
// False, with the folder part-merged, when a merged group would pass 32767 measurements:
// the caller works on a copy and drops it.
bool CombineGroups(Folder& folder);
