#pragma once
// The tables of a survey as the results grid shows them: each group's results table
// from its set's Clipboard field list (and its VDV table where the group shows one), and
// the Summary of the groups with their totals.

#include "export/ExportTable.h"
#include "model/Records.h"

#include <vector>

// The results table of a group in a set (the group's own, or SetVDV): the Clipboard
// list's fields with units in the header, one row per measurement and the totals row,
// the exposure-points column filled with its band colours. The group must outlive it.
ExportTable GroupResultsExport(MeasurementGroup& g, int set, const QString& name);

// The name of a group's VDV table and of its time history.
QString VdvTableName(const MeasurementGroup& g);
QString HistoryTableName(const MeasurementGroup& g);

// One row per group that is not marked deleted (or only group 'onlyGroup' of the first
// folder, when given): folder, file, group, mode, measurements, units and the totals
// A(8), shift VDV and exposure points. The folders must outlive it.
ExportTable SummaryExport(std::vector<Folder>& folders, int onlyGroup);

// A group marked deleted is not shown and not exported.
bool GroupDeleted(const MeasurementGroup& g);
