#pragma once
// The process-wide folder table and the current selection, with the operations that
// keep positions dense and numbers equal to positions.

#include "model/Records.h"

struct WorkspaceState {
    Collection<Folder> gFolders;
    int16_t gCurFolder = 0;      // index in gFolders; 0 = none
    int16_t gCurGroup = 0;       // group, location or snapshot index in the current folder
    int16_t gCurMeasurement = 0; // measurement index in the current group
    int16_t gNodeCounter = 0;    // last folder node number handed out
    int16_t gNewFolderCounter = 0;
    bool gMultiFolderFile = false;

    int16_t gFolderCount() const { return gFolders.count(); }
    void reset() { *this = WorkspaceState{}; }
};

extern WorkspaceState gWorkspace;

// The current folder/group/measurement, or nullptr when the selection is out of range.
Folder* CurrentFolder();
MeasurementGroup* CurrentGroup();
Measurement* CurrentMeasurement();

int16_t AppendFolder(Folder folder);
void RemoveFolder(int index);
void ClearFolders();
int16_t FolderFromNodeNo(int nodeNo);

int16_t AppendGroup(Folder& folder, MeasurementGroup group);
void RemoveGroup(Folder& folder, int index);
int16_t AppendMeasurement(MeasurementGroup& group, Measurement measurement);
void RemoveMeasurement(MeasurementGroup& group, int index);
void RemoveReading(SurveyLocation& location, int index);

// Sort key of a log's start: two-digit years 0..29 are 2000..2029, 30..99 are 1930..1999.
int64_t StartSortKey(const Measurement& m);
// Chronological order of start, stable for equal starts; renumbers iNo.
void SortGroupByTime(MeasurementGroup& group);
void SortGroupByTime(int folderIndex, int groupIndex);
