#pragma once
// The process-wide folder table and the current selection, with the operations that
// keep positions dense and numbers equal to positions.

#include "model/Records.h"

#include <QDate>
#include <QHash>

struct WorkspaceState {
    Collection<Folder> gFolders;
    int16_t gCurFolder = 0;      // index in gFolders; 0 = none
    int16_t gCurGroup = 0;       // group, location or snapshot index in the current folder
    int16_t gCurMeasurement = 0; // measurement index in the current group
    int16_t gNodeCounter = 0;    // last folder node number handed out
    int16_t gNewFolderCounter = 0;
    bool gMultiFolderFile = false;
    // FolderFromNodeNo's memory of node number -> index; every answer is checked against
    // the table and the memory rebuilt when wrong, so nothing has to keep it up to date.
    QHash<int, int16_t> nodeIndexCache;

    int16_t gFolderCount() const { return gFolders.count(); }
    void reset() { *this = WorkspaceState{}; }
};

extern WorkspaceState gWorkspace;

// The current folder/group/measurement, or nullptr when the selection is out of range.
Folder* CurrentFolder();
MeasurementGroup* CurrentGroup();
Measurement* CurrentMeasurement();

// Room checks for every command that adds folders, groups or measurements (open, New,
// download import, regrouping, paste, drop, New group, log-information edits): call the
// check for what the command will add before changing anything. On false the user has been
// told why (through the Prompter) and the command must leave everything as it was.
constexpr int kMaxCollectionCount = Collection<Folder>::kMaxCount;
bool CheckRoomForFolders(int adding);
bool CheckRoomForGroups(const Folder& folder, int adding);
bool CheckRoomForMeasurements(const MeasurementGroup& group, int adding);
// The messages those checks show.
QString TooManyFoldersMessage();
QString TooManyGroupsMessage();
QString TooManyMeasurementsMessage();

// The Append operations return the new position, or 0 when the collection is full (nothing
// added): commands check for room first, so 0 only stops a command that did not.
int16_t AppendFolder(Folder folder);
void RemoveFolder(int index);
void ClearFolders();
int16_t FolderFromNodeNo(int nodeNo);

int16_t AppendGroup(Folder& folder, MeasurementGroup group);
void RemoveGroup(Folder& folder, int index);
int16_t AppendMeasurement(MeasurementGroup& group, Measurement measurement);
void RemoveMeasurement(MeasurementGroup& group, int index);
void RemoveReading(SurveyLocation& location, int index);

// A file's two-digit year is read two ways, each kept where it has always held:
// - TreeYear, the tree's and the results grid's (the order of logs by start, the dates of
//   their exports): 0..29 are 2000..2029, 30..99 are 1930..1999;
// - CalendarYear, the archive's and the exposure pages' (worker days, tools, planner):
//   0..79 are 2000..2079, 80..99 are 1980..1999.
// Under both a year of 100 or more (or a negative one) stays as it is.
int TreeYear(int year);
int CalendarYear(int year);
// The start date with its CalendarYear, as the archive and the exposure figures date a log;
// invalid for a negative year or a day that does not exist.
QDate CalendarStartDate(const Measurement& m);
// Sort key of a log's start, with its year as TreeYear reads it.
int64_t StartSortKey(const Measurement& m);
// Chronological order of start, stable for equal starts; renumbers iNo.
void SortGroupByTime(MeasurementGroup& group);
void SortGroupByTime(int folderIndex, int groupIndex);
