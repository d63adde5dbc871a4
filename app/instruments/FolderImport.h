#pragma once
// Files downloaded logs (serial meter and USB instrument) as measurement groups of a new
// folder or of the current one, then orders, combines and shows them. The working folder is
// a copy until the end, so a run that fails half-way leaves the folder table untouched.

#include "instruments/MeterLog.h"

#include <QList>

// The working folder of an import: a copy of the current folder when merging, else a new one.
Folder StartImportFolder(bool merge);
// Sorts and (Combine Logs) combines the working folder, then stores it: over the current
// folder when merging, else as a new folder named family + " " + GenerateName(), with its
// tree branch. False when the new folder's tree branch could not be made, or when the
// folder table is full or a combined group would pass 32767 logs (the user is told):
// nothing is stored then. Builders of the working folder check room for its groups first
// (CheckRoomForGroups), as ImportLogs does.
bool FinishImport(Folder folder, bool merge, const QString& family);
// True when this import adds to the current folder (Merge Folders on and a folder open).
bool ImportMerges();

// Builds the working folder with one group per serial-meter log, in the given order.
Folder BuildImportFolder(const QList<const LogListEntry*>& logs, bool merge);

// The whole serial-meter import: build, finish as a "Talix" folder.
bool ImportLogs(const QList<const LogListEntry*>& logs);
