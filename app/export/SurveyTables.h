#pragma once
// The other tables of a survey: the time histories of a group (one row per sample of
// every measurement, as the history table shows its first parameter), and the readings
// of the survey locations and the octave snapshots of a folder.

#include "export/ExportTable.h"
#include "model/Records.h"

// Rows: every sample of every measurement of the group, in order; columns "No", "Time"
// (the end of the sample's interval), "X"[, "Y", "Z"[, "Vector Sum"]] with the first
// parameter's values. The group must outlive it.
ExportTable GroupHistoryExport(const MeasurementGroup& g, const QString& name);
int64_t GroupHistoryRows(const MeasurementGroup& g);

// The readings of every location not marked deleted, with the location's name in front.
ExportTable LocationsExport(const Folder& f, const QString& name);
// The snapshots not marked deleted: name, date, time, type, filter, range, ten bands, note.
ExportTable SnapshotsExport(const Folder& f, const QString& name);
bool HasLocationReadings(const Folder& f);
bool HasSnapshots(const Folder& f);
