/*
 * Holds the single table of open folders with the selection into it, and does the appending,
 * removing, numbering and time sorting of records. The selection is kept as 1-based indexes and
 * resolved down the chain from folder to group to measurement, so a stale or zero index gives
 * nullptr. Adding or removing a folder advances the records stamp here. The functions for groups,
 * measurements and readings do not, and leave that to their caller, as RunFolderEdit does around
 * an edit.
 */
#include "model/FolderTable.h"

#include "model/RecordsStamp.h"

#include "core/Prompter.h"

WorkspaceState gWorkspace;

// The result has exactly n characters: with n = 5, "abc" gains two trailing blanks and "abcdefg"
// becomes "abcde".
QString FixedText(const QString& s, int n) {
    if (s.size() >= n)
        return s.left(n);
    return s + QString(n - s.size(), QLatin1Char(' '));
}

Folder* CurrentFolder() {
    auto& w = gWorkspace;
    return w.gFolders.valid(w.gCurFolder) ? &w.gFolders.at(w.gCurFolder) : nullptr;
}

// gCurGroup can also hold a location or snapshot index, so a non-null answer proves only that the
// number is in range for aGroups.
MeasurementGroup* CurrentGroup() {
    Folder* f = CurrentFolder();
    if (!f || !f->aGroups.valid(gWorkspace.gCurGroup))
        return nullptr;
    return &f->aGroups.at(gWorkspace.gCurGroup);
}

Measurement* CurrentMeasurement() {
    MeasurementGroup* g = CurrentGroup();
    if (!g || !g->aMeasurements.valid(gWorkspace.gCurMeasurement))
        return nullptr;
    return &g->aMeasurements.at(gWorkspace.gCurMeasurement);
}

QString TooManyFoldersMessage() {
    return QStringLiteral("Error. No more than 32767 folders can be open at once. Nothing was changed.");
}

QString TooManyGroupsMessage() {
    return QStringLiteral("Error. A folder cannot hold more than 32767 measurement groups. Nothing was changed.");
}

QString TooManyMeasurementsMessage() {
    return QStringLiteral("Error. A measurement group cannot hold more than 32767 measurements. Nothing was changed.");
}

namespace {
bool CheckRoom(bool room, const QString& message) {
    if (!room)
        ShowMessage(message, Prompter::Icon::Exclamation);
    return room;
}
} // namespace

bool CheckRoomForFolders(int adding) {
    return CheckRoom(gWorkspace.gFolders.hasRoomFor(adding), TooManyFoldersMessage());
}

bool CheckRoomForGroups(const Folder& folder, int adding) {
    return CheckRoom(folder.aGroups.hasRoomFor(adding), TooManyGroupsMessage());
}

bool CheckRoomForMeasurements(const MeasurementGroup& group, int adding) {
    return CheckRoom(group.aMeasurements.hasRoomFor(adding), TooManyMeasurementsMessage());
}

namespace {
uint64_t gRecordsStamp = 0; // outside WorkspaceState: a reset must never bring back an old value
} // namespace

uint64_t RecordsStamp() { return gRecordsStamp; }
void RecordsChanged() { ++gRecordsStamp; }

int16_t AppendFolder(Folder folder) {
    RecordsChanged();
    return gWorkspace.gFolders.append(std::move(folder));
}

// An invalid index changes nothing, not even the stamp.
void RemoveFolder(int index) {
    if (!gWorkspace.gFolders.valid(index))
        return;
    RecordsChanged();
    gWorkspace.gFolders.removeAt(index);
    // The first folder becomes current whichever one was removed. When the table is now empty, 1
    // is out of range and CurrentFolder gives nullptr.
    gWorkspace.gCurFolder = 1;
    gWorkspace.gCurGroup = 0;
}

void ClearFolders() {
    RecordsChanged();
    gWorkspace.gFolders.clear();
    gWorkspace.gCurFolder = 0;
    gWorkspace.gCurGroup = 0;
}

int16_t FolderFromNodeNo(int nodeNo) {
    auto& w = gWorkspace;
    // A remembered index counts only if it is still in range and the folder there still bears this
    // number, since removals shift positions without touching the cache.
    const auto answer = [&w, nodeNo]() -> int16_t {
        const auto it = w.nodeIndexCache.constFind(nodeNo);
        if (it == w.nodeIndexCache.cend() || !w.gFolders.valid(*it) || w.gFolders.at(*it).iNodeNo != nodeNo)
            return 0;
        return *it;
    };
    // Every node key names its folder by number: a linear search here made opening,
    // filling and closing many folders quadratic.
    if (const int16_t index = answer())
        return index;
    w.nodeIndexCache.clear();
    // Counting down lets a lower index overwrite a higher one: if folders 2 and 5 share a number,
    // 5 is stored first and 2 replaces it.
    for (int i = w.gFolders.count(); i >= 1; --i) // the first folder with the number wins
        w.nodeIndexCache.insert(w.gFolders.at(i).iNodeNo, static_cast<int16_t>(i));
    // An unknown number gives 0, after a rebuild of the whole cache.
    return answer();
}

int16_t AppendGroup(Folder& folder, MeasurementGroup group) {
    group.iGroupNo = static_cast<int16_t>(folder.iGroupCount() + 1);
    return folder.aGroups.append(std::move(group));
}

void RemoveGroup(Folder& folder, int index) {
    if (folder.aGroups.valid(index))
        folder.aGroups.removeAt(index);
}

int16_t AppendMeasurement(MeasurementGroup& group, Measurement measurement) {
    measurement.iNo = static_cast<int16_t>(group.iMeasurementCount() + 1);
    return group.aMeasurements.append(std::move(measurement));
}

// The entries that remain take their new position as iNo, so deleting number 2 of 4 leaves 1, 2,
// 3.
void RemoveMeasurement(MeasurementGroup& group, int index) {
    if (group.aMeasurements.valid(index))
        group.aMeasurements.removeAt(index, [](Measurement& m, int16_t pos) { m.iNo = pos; });
}

void RemoveReading(SurveyLocation& location, int index) {
    if (location.aReadings.valid(index))
        location.aReadings.removeAt(index, [](LocationReading& r, int16_t pos) { r.iNo = pos; });
}

int TreeYear(int year) {
    if (year >= 0 && year < 30)
        return 2000 + year;
    return year >= 30 && year < 100 ? 1900 + year : year;
}

int CalendarYear(int year) {
    if (year >= 0 && year < 80)
        return 2000 + year;
    return year >= 80 && year < 100 ? 1900 + year : year;
}

// Negative years are turned away first because QDate accepts them as years BCE.
QDate CalendarStartDate(const Measurement& m) {
    if (m.iStartYear < 0)
        return {};
    return QDate(CalendarYear(m.iStartYear), m.iStartMonth, m.iStartDay);
}

// Packs the start into decimal digits, two per field after the year: year 24, month 3, day 5,
// 14:07:09 gives 20240305140709. That needs 64 bits, and the order is chronological only while the
// fields after the year stay within 0 to 99.
int64_t StartSortKey(const Measurement& m) {
    int64_t key = TreeYear(m.iStartYear);
    key = key * 100 + m.iStartMonth;
    key = key * 100 + m.iStartDay;
    key = key * 100 + m.iStartHour;
    key = key * 100 + m.iStartMinute;
    key = key * 100 + m.iStartSecond;
    return key;
}

void SortGroupByTime(MeasurementGroup& group) {
    auto& ms = group.aMeasurements;
    // A stable sort gives exactly the order of exchange passes that swap only strictly
    // greater keys, without their quadratic cost on large groups.
    ms.stableSort([](const Measurement& a, const Measurement& b) { return StartSortKey(a) < StartSortKey(b); });
    // The sort moves whole records with their old numbers, so iNo is rewritten to match the new
    // positions.
    for (int i = 1; i <= ms.count(); ++i)
        ms.at(i).iNo = static_cast<int16_t>(i);
}

void SortGroupByTime(int folderIndex, int groupIndex) {
    auto& folders = gWorkspace.gFolders;
    // The folder index must be tested first, as the group test already reads that folder.
    if (!folders.valid(folderIndex) || !folders.at(folderIndex).aGroups.valid(groupIndex))
        return;
    SortGroupByTime(folders.at(folderIndex).aGroups.at(groupIndex));
}
