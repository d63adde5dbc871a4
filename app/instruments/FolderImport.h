#pragma once
// Turns the chosen serial-meter logs into measurement groups of a new folder or of the
// current one, then orders, combines and shows them.

#include "instruments/MeterLog.h"

#include <QList>

// Builds the working folder (new, or a copy of the current one when Merge Folders is on
// and a folder is open) with one group per log, in the given order.
Folder BuildImportFolder(const QList<const LogListEntry*>& logs, bool merge);

// The whole import: builds, sorts, combines, stores into the folder table and refreshes
// the tree. False when the new folder's tree branch could not be made (nothing stored).
bool ImportLogs(const QList<const LogListEntry*>& logs);
