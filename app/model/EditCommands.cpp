/*
 * Turns a menu choice or a finished label edit into changed records and matching tree nodes. A
 * command usually checks the current selection, asks the user, and then enters RunFolderEdit,
 * whose lambda looks the records up again, changes them, marks the folder changed and refreshes
 * the node or view. Node keys contain one-based positions, so after entries are removed or sorted
 * the branch is refilled before a node is selected by key. The current group number is shared:
 * depending on the lookup it indexes groups, locations or octave snapshots. A lambda returns false
 * when it refuses the edit before changing anything.
 */
#include "model/EditCommands.h"

#include "core/AppState.h"
#include "core/Format.h"
#include "core/PictureFile.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "instruments/GroupOrder.h"
#include "model/CommandState.h"
#include "model/EditForms.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/GroupMatching.h"
#include "model/NodeKeys.h"
#include "model/PictureFolder.h"
#include "model/TreeManager.h"

#include <QDate>
#include <QFileInfo>

#include <QImageReader>

namespace {
using Answer = Prompter::Answer;
using Buttons = Prompter::Buttons;
using Icon = Prompter::Icon;

// Null while no tree manager exists, so callers test the pointer and can still change the records
// without a tree.
TreeControl* Tree() { return gApp.gTreeManager ? &gApp.gTreeManager->tree() : nullptr; }

// True only for OK; any other answer counts as a refusal, and the callers then return before
// opening an undo step.
bool Ask(const QString& text, const QString& title) {
    return prompter().message(text, Buttons::OKCancel, Icon::Question, title) == Answer::OK;
}

// Names, notes and log texts are single lines: what is stored is what the box showed.
std::optional<QString> AskLine(const QString& prompt, const QString& title, const QString& defaultText = {}) {
    auto answer = prompter().input(prompt, title, defaultText);
    // Cancel stays an empty optional, distinct from an empty line that was confirmed. Callers
    // depend on the difference: some treat both as no answer, while EditMeasurementNote accepts
    // the empty line.
    if (answer)
        *answer = SingleLineText(*answer);
    return answer;
}

int CurFolder() { return gWorkspace.gCurFolder; }
int CurGroup() { return gWorkspace.gCurGroup; }

void Rebuild() { CallShell(gShell.showGroup); }

// Makes a node current the way a click does, and selects it.
void MakeCurrent(const QString& key) {
    if (TreeControl* t = Tree())
        t->select(key);
    // Selecting marks the node in the tree; NodeClick then runs the manager's own click handling
    // for the same key, so both steps use one key.
    if (gApp.gTreeManager)
        gApp.gTreeManager->NodeClick(key);
}

void RefillMeasurements(int folderIndex) {
    if (gApp.gTreeManager && gWorkspace.gFolders.valid(folderIndex))
        gApp.gTreeManager->FillFolderBranch(folderIndex, true, {});
}

// Maps a folder's grouping key to the measurement field that holds its value. The pointer leads
// into m and is valid only as long as m is. Other keys, "Date" among them, give null, so callers
// must test the result before writing through it.
QString* KeyField(Measurement& m, const QString& key) {
    if (key == QLatin1String("Employee"))
        return &m.sEmployee;
    if (key == QLatin1String("Location"))
        return &m.sLocation;
    if (key == QLatin1String("Record"))
        return &m.sRecord;
    if (key == QLatin1String("Tool"))
        return &m.sTool;
    return nullptr;
}

// Group removal: the group's node goes, the nodes of the groups behind it take their new
// keys, and the parent mode node becomes current with the home page in front.
void RemoveCurrentGroupWithNode() {
    Folder& folder = gWorkspace.gFolders.at(CurFolder());
    const int index = CurGroup();
    TreeControl* tree = Tree();
    const QString groupKey = NodeKeys::Group(folder.iNodeNo, folder.aGroups.at(index).iMode, index);
    // Both keys are taken while the group still exists: its mode is read from the record, and the
    // parent is found through the node that the refill will replace.
    const QString parent = tree ? tree->parentKey(groupKey) : QString();
    RemoveGroup(folder, index);
    MarkFolderChanged(folder);
    // Node keys carry the group index: the branch is refilled so every group keeps its key.
    RefillMeasurements(CurFolder());
    if (tree && !parent.isEmpty() && tree->exists(parent))
        MakeCurrent(parent);
    // The home page is requested after MakeCurrent, so that what the node click shows does not end
    // up in front of it.
    CallShell(gShell.showHomePage);
    gApp.gView = ViewHome;
}

// Re-selects a group's node after the branch was refilled.
void SelectGroupNode(int folderIndex, int groupIndex) {
    // Both indexes are checked because the group may have gone or moved since the caller took
    // them; an invalid pair leaves the selection as it is.
    if (!gWorkspace.gFolders.valid(folderIndex) || !gWorkspace.gFolders.at(folderIndex).aGroups.valid(groupIndex))
        return;
    const Folder& folder = gWorkspace.gFolders.at(folderIndex);
    const QString key = NodeKeys::Group(folder.iNodeNo, folder.aGroups.at(groupIndex).iMode, groupIndex);
    if (TreeControl* t = Tree(); t && t->exists(key)) {
        // The parent is expanded first so that the group's node is visible in the refilled branch
        // when it becomes current.
        t->setExpanded(t->parentKey(key), true);
        MakeCurrent(key);
    }
}

// SortGroups, following one group (1-based; 0 = none) to its new place.
int SortGroupsFollowing(Folder& folder, int tracked) {
    // Zero is not a valid index, so "follow nothing" and an out-of-range group both end here with
    // a plain sort.
    if (!folder.aGroups.valid(tracked)) {
        SortGroups(folder);
        return 0;
    }
    // Group numbers take no part in the order: one serves as a marker for the sort.
    const int16_t number = folder.aGroups.at(tracked).iGroupNo;
    constexpr int16_t kMarker = INT16_MIN;
    // The marker must be unique among the group numbers for the search below to find the right
    // group. If group 2 is tracked and sorts to place 4, the loop meets the marker at 4, puts the
    // real number back and returns 4.
    folder.aGroups.at(tracked).iGroupNo = kMarker;
    SortGroups(folder);
    for (int g = 1; g <= folder.iGroupCount(); ++g) {
        if (folder.aGroups.at(g).iGroupNo == kMarker) {
            folder.aGroups.at(g).iGroupNo = number;
            return g;
        }
    }
    return 0;
}

// The current group number is read here as an index into the locations. Null means no current
// folder or a number outside its locations, so commands test this before asking anything.
SurveyLocation* CurrentLocation() {
    Folder* f = CurrentFolder();
    return f && f->aLocations.valid(CurGroup()) ? &f->aLocations.at(CurGroup()) : nullptr;
}

// Same lookup for octave snapshots: the current group number is the snapshot's position, checked
// against the folder's own list.
OctaveSnapshot* CurrentSnapshot() {
    Folder* f = CurrentFolder();
    return f && f->aOctaves.valid(CurGroup()) ? &f->aOctaves.at(CurGroup()) : nullptr;
}

// A comparison waiting for its second snapshot keeps pointing at the snapshot it started
// from: a deleted one ends it, one behind the deleted snapshot moves down with it.
void FollowDeletedSnapshot(int folderIndex, int index) {
    // Snapshots before the deleted one keep their positions, and other folders are not affected.
    // With a comparison started from snapshot 4, deleting 5 changes nothing, deleting 4 ends it,
    // and deleting 2 makes it 3.
    if (!gApp.gCompareMode || gApp.gCompareFolder != folderIndex || gApp.gCompareSnapshot < index)
        return;
    if (gApp.gCompareSnapshot == index) {
        gApp.gCompareMode = false;
        return;
    }
    --gApp.gCompareSnapshot;
    // The stored key contains the position, so it is rebuilt along with the number; otherwise it
    // would name the node of a different snapshot.
    if (const Folder* f = CurrentFolder())
        gApp.gCompareKey = NodeKeys::Snapshot(f->iNodeNo, gApp.gCompareSnapshot);
}

// The folder range is tested before CurrentGroup is asked, and a group number below 1 is refused,
// so the commands using this can dereference CurrentGroup and CurrentFolder.
bool ValidGroup() { return CurFolder() >= 1 && CurFolder() <= gWorkspace.gFolderCount() && CurGroup() >= 1 && CurrentGroup(); }
} // namespace

// Puts the rows in ascending order and cuts the end to the group's size: a selection dragged from
// row 6 up to 2 in a group of 5 gives 2 to 5. Without a selection hook the result is 0 to 0. The
// first row is not cut, so callers must also refuse a last row below the first.
void ReadSelection() {
    auto& sel = gApp.gSelRows;
    const auto rows = gShell.measurementSelection ? gShell.measurementSelection() : std::pair<int, int>{0, 0};
    int first = std::min(rows.first, rows.second);
    int last = std::max(rows.first, rows.second);
    if (const MeasurementGroup* g = CurrentGroup(); g && last > g->iMeasurementCount())
        last = g->iMeasurementCount();
    sel.first = static_cast<int16_t>(first);
    sel.last = static_cast<int16_t>(last);
}

void ParseGroupDate(const QString& text, int16_t& day, int16_t& month, int16_t& year) {
    // All three are set before parsing, so a text that fits no form leaves no value from an
    // earlier call behind.
    day = month = year = -1;
    const QString t = text.trimmed();
    // Day before month, as the prompts ask; two- or four-digit years, / - or . between.
    static const char* const kForms[] = {"d/M/yyyy", "d/M/yy", "d-M-yyyy", "d-M-yy", "d.M.yyyy", "d.M.yy"};
    QDate date;
    // The forms are tried in order and the first valid date wins. For "22/9/98" the four-digit
    // form fails and the second one matches.
    for (const char* form : kForms) {
        date = QDate::fromString(t, QString::fromLatin1(form));
        if (date.isValid())
            break;
    }
    if (!date.isValid())
        return;
    // A two-digit year reads as 19yy here; its two stored digits are the same either way.
    const int y = date.year();
    day = static_cast<int16_t>(date.day());
    month = static_cast<int16_t>(date.month());
    // Only the years within the century are stored: 1998 becomes 98 and 2010 becomes 10. A typed
    // "10" is read as 1910 and also becomes 10.
    year = static_cast<int16_t>(y < 2000 ? y - 1900 : y - 2000);
}

void NewGroupCommand() {
    if (CurFolder() < 1 || CurFolder() > gWorkspace.gFolderCount()) {
        ShowMessage(QStringLiteral("Error. Please click on a folder in the treeview on the left"));
        return;
    }
    // The grouping key decides the wording: a folder grouped by "Date" asks for a date, any other
    // puts its key into the prompt and the title.
    const QString key = gWorkspace.gFolders.at(CurFolder()).sGroupBy;
    const bool date = key == QLatin1String("Date");
    const auto answer = date ? AskLine(QStringLiteral("Enter the new date (e.g 22/09/2010) "), QStringLiteral("Date "))
                             : AskLine(QStringLiteral("Enter a name for the new ") + key, key + QStringLiteral(" Name"));
    if (!answer || answer->isEmpty())
        return;
    // Kept in a local so the step works on the folder it was opened for, even if selecting a node
    // inside it changes the current one.
    const int folderIndex = CurFolder();
    RunFolderEdit(folderIndex, QStringLiteral("New ") + key, [&] {
        Folder& folder = gWorkspace.gFolders.at(folderIndex);
        // Room is checked before the group is built, so a full folder is refused with its records
        // untouched.
        if (!CheckRoomForGroups(folder, 1))
            return false;
        const QString& kind = gApp.gCurNodeKind;
        // The mode comes from the clicked node's key only for kinds "T" and "E"; from any other
        // node the new group gets mode 0.
        const int mode = kind == QLatin1String("T") || kind == QLatin1String("E") ? ParseNodeKey(gApp.gCurKey).mode : 0;
        MeasurementGroup g;
        g.sName = *answer;
        g.iMode = static_cast<int16_t>(mode);
        // Modes 1 and 2 always start with integration 2; the other modes take the default from the
        // preferences, with any fraction cut off.
        g.iIntegration = mode == 1 || mode == 2 ? int16_t(2) : static_cast<int16_t>(gPrefs.gDefaultIntegration.toDouble());
        const bool onGroup = kind == QLatin1String("E");
        AppendGroup(folder, std::move(g));
        // Only a click on a group node gives a group to follow. The new group is appended at the
        // end, so the current number still names the clicked group until the sort moves it.
        const int current = SortGroupsFollowing(folder, onGroup ? CurGroup() : 0);
        // A new group would otherwise be lost silently on exit.
        MarkFolderChanged(folder);
        RefillMeasurements(folderIndex);
        // The sort may have moved the clicked group: its node is found again.
        if (onGroup && current > 0)
            SelectGroupNode(folderIndex, current);
        else if (TreeControl* t = Tree(); t && t->exists(gApp.gCurKey))
            t->select(gApp.gCurKey);
        return true;
    });
}

void RenameGroupCommand() {
    MeasurementGroup* g = CurrentGroup();
    if (!g)
        return;
    // Date groups cannot be renamed: no single text field of a measurement stands behind the name,
    // and GroupMenuStateNow disables the item for the same key.
    const QString key = gWorkspace.gFolders.at(CurFolder()).sGroupBy;
    if (key == QLatin1String("Date"))
        return;
    const auto answer = AskLine(QStringLiteral("Enter the name of this ") + key, QStringLiteral("Rename ") + key, g->sName);
    if (!answer || answer->isEmpty() || *answer == g->sName)
        return;
    const int folderIndex = CurFolder();
    const int groupIndex = CurGroup();
    RunFolderEdit(folderIndex, QStringLiteral("Rename ") + key, [&] {
        Folder& folder = gWorkspace.gFolders.at(folderIndex);
        MeasurementGroup& group = folder.aGroups.at(groupIndex);
        group.sName = *answer;
        // The name and the matching field of the group's measurements change in the same step.
        // With the name alone changed, the measurements would still carry the old value. A key
        // without a field changes only the name.
        for (Measurement& m : group.aMeasurements)
            if (QString* field = KeyField(m, key))
                *field = *answer;
        // Every measurement's field changed: this must not be lost on exit.
        MarkFolderChanged(folder);
        // A rename alters neither mode nor position, and no sort is run, so the key still fits and
        // the node needs only its new text instead of a refill.
        const QString nodeKey = NodeKeys::Group(folder.iNodeNo, group.iMode, groupIndex);
        if (TreeControl* t = Tree())
            t->setText(nodeKey, *answer);
        MakeCurrent(nodeKey);
        return true;
    });
}

void DeleteGroupCommand() {
    const MeasurementGroup* g = CurrentGroup();
    if (!g)
        return;
    if (!Ask(QStringLiteral("Are you sure you wish to delete '") + g->sName + QStringLiteral("'?"), QStringLiteral("Delete Employee")))
        return;
    // The lambda finds the group again through the current numbers; the pointer used for the
    // question is not needed after it.
    RunFolderEdit(CurFolder(), QStringLiteral("Delete Group"), [] {
        RemoveCurrentGroupWithNode();
        return true;
    });
}

void DeleteMeasurementsCommand() {
    if (!ValidGroup())
        return;
    ReadSelection();
    // The rows are copied and the copy goes into the lambda, so the step deletes the rows the user
    // was asked about, whatever happens to the shared selection meanwhile.
    const auto sel = gApp.gSelRows;
    if (sel.first < 1 || sel.last < sel.first)
        return; // nothing selected in the table
    const QString text = sel.first == sel.last ? QStringLiteral("Are you sure you wish to delete this measurement?")
                                               : QStringLiteral("Are you sure you wish to delete these measurements?");
    if (!Ask(text, QStringLiteral("Delete Measurement")))
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Delete Measurement"), [sel] {
        MeasurementGroup& g = *CurrentGroup();
        // A selection covering the whole group removes the group and its node, so no empty group
        // is left behind. The function must return at once, because g no longer refers to a usable
        // group.
        if (sel.first == 1 && sel.last == g.iMeasurementCount()) {
            RemoveCurrentGroupWithNode();
            return true;
        }
        // Rows go from the last to the first because each removal moves the later ones down. For
        // rows 2 to 4 the order is 4, 3, 2; counting upwards would skip every second one.
        for (int i = sel.last; i >= sel.first; --i)
            RemoveMeasurement(g, i);
        MarkFolderChanged(*CurrentFolder());
        // The current row may now lie past the end: with row 7 of 8 current and three rows
        // deleted, it becomes 5. A smaller number is kept, although a different measurement may
        // now be in that row.
        if (gWorkspace.gCurMeasurement > g.iMeasurementCount())
            gWorkspace.gCurMeasurement = g.iMeasurementCount();
        Rebuild();
        return true;
    });
}

void IncludeExcludeMeasurement() {
    if (!ValidGroup())
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Include/Exclude Measurement"), [] {
        if (Measurement* m = CurrentMeasurement())
            m->sInclude = m->sInclude == QLatin1String("Y") ? QStringLiteral("N") : QStringLiteral("Y");
        MarkFolderChanged(*CurrentFolder());
        Rebuild();
        return true;
    });
}

void EditExposureTime() {
    Measurement* m = CurrentMeasurement();
    if (!m)
        return;
    const auto typed = editForms().exposureTime(m->lExpHours, m->lExpMinutes);
    if (!typed)
        return;
    int hours = 0, minutes = 0;
    // The text is turned into numbers before the step opens. ExposureFromText carries surplus
    // minutes into the hours, so the stored minutes stay below 60.
    ExposureFromText(*typed, hours, minutes);
    RunFolderEdit(CurFolder(), QStringLiteral("Edit Exposure Time"), [&] {
        Measurement& cur = *CurrentMeasurement();
        cur.lExpHours = hours;
        cur.lExpMinutes = minutes;
        MarkFolderChanged(*CurrentFolder());
        Rebuild();
        return true;
    });
}

// Edits the four log texts, one of which may be the field the folder is grouped by. When that
// field changes, the measurement moves to the group matching the new value, which is created if
// needed, and a source group left without measurements is removed.
void EditLogInformation() {
    Measurement* m = CurrentMeasurement();
    if (!m)
        return;
    LogDetails shown;
    shown.sRecord = m->sRecord;
    shown.sEmployee = m->sEmployee;
    shown.sTool = m->sTool;
    shown.sLocation = m->sLocation;
    auto answer = editForms().logDetails(shown);
    if (!answer)
        return;
    for (QString* text : {&answer->sRecord, &answer->sEmployee, &answer->sTool, &answer->sLocation})
        *text = SingleLineText(*text);
    const int folderIndex = CurFolder();
    RunFolderEdit(folderIndex, QStringLiteral("Edit Log Information"), [&] {
        Folder& folder = gWorkspace.gFolders.at(folderIndex);
        const QString key = folder.sGroupBy;
        Measurement& cur = *CurrentMeasurement();
        const QString* stored = KeyField(cur, key);
        LogDetails d = *answer;
        // The new values go into a copy first, so the old and new grouping fields can be compared
        // and the edit refused while the stored record is still intact.
        Measurement wanted = cur;
        wanted.sRecord = d.sRecord;
        wanted.sEmployee = d.sEmployee;
        wanted.sTool = d.sTool;
        wanted.sLocation = d.sLocation;
        const QString* typed = KeyField(wanted, key);
        // With a key that has no field, such as "Date", both pointers are null and the measurement
        // stays in its group whatever was typed.
        const bool move = stored && typed && *stored != *typed;
        // A move that needs a new group in a full folder is refused before anything changes.
        if (move && MatchingGroupIndex(folder.aGroups, key, folder.aGroups.at(CurGroup()), wanted) == -1 &&
            !CheckRoomForGroups(folder, 1))
            return false;
        cur = wanted;
        if (move) {
            // Source group and row are noted now, because the appending, removing and sorting
            // below change what the current numbers refer to.
            const int from = CurGroup();
            const int measurementIndex = gWorkspace.gCurMeasurement;
            int target = MatchingGroupIndex(folder.aGroups, key, folder.aGroups.at(from), cur);
            if (target == -1) {
                MeasurementGroup g;
                // A group created for the move copies integration, units and mode from the source,
                // so the measurement stays under the same kind of settings; its name is the newly
                // typed value.
                g.iIntegration = folder.aGroups.at(from).iIntegration;
                g.iUnits = folder.aGroups.at(from).iUnits;
                g.iMode = folder.aGroups.at(from).iMode;
                g.sName = *typed;
                target = AppendGroup(folder, std::move(g));
            }
            // This copy outlives the original, which is removed below, and later serves to
            // recognise the measurement in its new group.
            const Measurement moved = cur;
            AppendMeasurement(folder.aGroups.at(target), moved);
            SortGroupByTime(folder.aGroups.at(target));
            if (folder.aGroups.at(from).iMeasurementCount() == 1) {
                RemoveGroup(folder, from);
                // Removing the source moves every later group down by one: from 2 to target 5, the
                // target is at 4 after the removal. A target before the source keeps its place.
                if (target > from)
                    --target;
            } else {
                RemoveMeasurement(folder.aGroups.at(from), measurementIndex);
            }
            // The target is followed through the sort, since its place decides the node key and
            // the group searched below.
            const int now = SortGroupsFollowing(folder, target);
            RefillMeasurements(folderIndex);
            if (now > 0) {
                // The moved measurement stays the current row in its new group.
                const auto& ms = folder.aGroups.at(now).aMeasurements;
                for (int i = 1; i <= ms.count(); ++i) {
                    Measurement probe = ms.at(i);
                    // The number is made equal before comparing, because the measurement may have
                    // been renumbered in its new group; everything else must match. If several are
                    // equal, the last one becomes the current row.
                    probe.iNo = moved.iNo;
                    if (probe == moved)
                        gWorkspace.gCurMeasurement = static_cast<int16_t>(i);
                }
                SelectGroupNode(folderIndex, now);
            }
        }
        MarkFolderChanged(folder);
        Rebuild();
        return true;
    });
}

void EditMeasurementNote() {
    Measurement* m = CurrentMeasurement();
    if (!m)
        return;
    const auto answer = AskLine(QStringLiteral("Please enter the note text for this measurement."), QStringLiteral("Edit Note"), m->sNote);
    // A confirmed empty line is not a cancel: it goes on and clears the note.
    if (!answer)
        return; // Cancel keeps the note
    RunFolderEdit(CurFolder(), QStringLiteral("Edit Note"), [&] {
        CurrentMeasurement()->sNote = *answer;
        MarkFolderChanged(*CurrentFolder());
        Rebuild();
        return true;
    });
}

void AddOrDeletePicture() {
    Measurement* m = CurrentMeasurement();
    if (!m)
        return;
    // The stored name decides the direction. Deleting clears only this reference; the image file
    // is not touched here.
    if (!m->sPicture.isEmpty()) {
        RunFolderEdit(CurFolder(), QStringLiteral("Delete Picture"), [] {
            CurrentMeasurement()->sPicture.clear();
            // The reference is gone from the records: closing must ask to save it.
            MarkFolderChanged(*CurrentFolder());
            Rebuild();
            return true;
        });
        return;
    }
    if (!EnsurePictureFolder())
        return;
    const QString file = prompter().openFile(QStringLiteral("Add Picture"), ImageFolderPath(),
                                             QStringLiteral("Image Files (*.jpg,*.bmp,*.gif,*.png) (*.jpg *.bmp *.gif *.png)"));
    if (file.isEmpty())
        return;
    // The file is brought into the image folder before the step opens, so a failure leaves neither
    // a step nor a changed record. The record keeps the returned name, not the path that was
    // picked.
    const auto name = TakePictureIntoFolder(file);
    if (!name)
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Add Picture"), [&] {
        MarkFolderChanged(*CurrentFolder());
        CurrentMeasurement()->sPicture = *name;
        Rebuild();
        return true;
    });
    CallShell(gShell.setStatusText, PictureKeptText(*name));
}

void PictureThumbnailClicked() {
    const Measurement* m = CurrentMeasurement();
    if (!m)
        return;
    if (m->sPicture.isEmpty()) {
        AddOrDeletePicture();
        return;
    }
    const QString path = PicturePathInFolder(ImageFolderPath(), m->sPicture);
    // The file is opened and probed before the viewer gets it, so a missing or unreadable picture
    // ends in a message with the reason. For an empty path the message builds the location from
    // the folder and the stored name.
    PictureSource source(path);
    if (!source.ok() || !source.reader().canRead()) {
        ShowMessage(QStringLiteral("The picture ") + (path.isEmpty() ? ImageFolderPath() + m->sPicture : path) +
                        QStringLiteral(" cannot be shown: ") +
                        (path.isEmpty() ? QStringLiteral("the name leaves the image folder") : source.error()),
                    Icon::Exclamation);
        return;
    }
    editForms().showPicture(path);
}

// Location removal: the node goes, the locations behind it move down with their nodes,
// and the locations branch becomes current with the home page in front.
static void RemoveCurrentLocation() {
    Folder& folder = *CurrentFolder();
    const int index = CurGroup();
    const QString parent = NodeKeys::Locations(folder.iNodeNo);
    // The callback writes each given position back as the location's number, so number and
    // position agree after the gap is closed.
    folder.aLocations.removeAt(index, [](SurveyLocation& l, int16_t pos) { l.iLocationNo = pos; });
    MarkFolderChanged(folder);
    if (TreeControl* t = Tree()) {
        // Refilled in place so every location keeps the key of its position; the branch
        // itself stays even when it is now empty.
        TreeManager::ClearBranch(*t, parent);
        for (int i = 1; i <= folder.iLocationCount(); ++i)
            if (folder.aLocations.at(i).sDeleted != QLatin1String("D"))
                t->add(parent, NodeKeys::Location(folder.iNodeNo, i), folder.aLocations.at(i).sName, QStringLiteral("Location"));
        if (t->exists(parent))
            MakeCurrent(parent);
    }
    CallShell(gShell.showHomePage);
    gApp.gView = ViewHome;
}

void DeleteLocationCommand() {
    const SurveyLocation* loc = CurrentLocation();
    if (!loc)
        return;
    if (!Ask(QStringLiteral("Are you sure you wish to delete '") + loc->sName + QStringLiteral("'?"), QStringLiteral("Delete Location")))
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Delete Location"), [] {
        RemoveCurrentLocation();
        return true;
    });
}

void DeleteReadingCommand(int readingNo, int tableRows) {
    SurveyLocation* loc = CurrentLocation();
    // The reading number comes from the table, so it is checked against the location's list before
    // the user is asked.
    if (!loc || !loc->aReadings.valid(readingNo))
        return;
    if (!Ask(QStringLiteral("Are you sure you wish to delete this measurement?"), QStringLiteral("Delete Measurement")))
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Delete Measurement"), [&] {
        // The row count includes the header, so 2 means a single reading. Deleting that one
        // removes the whole location instead of leaving it without readings.
        if (tableRows < 3) {
            RemoveCurrentLocation();
            return true;
        }
        RemoveReading(*CurrentLocation(), readingNo);
        MarkFolderChanged(*CurrentFolder());
        CallShell(gShell.showLocation);
        CallShell(gShell.sizeControls);
        return true;
    });
}

void IncludeExcludeReading(int readingNo, bool shownIncluded) {
    SurveyLocation* loc = CurrentLocation();
    if (!loc || !loc->aReadings.valid(readingNo))
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Include/Exclude Measurement"), [&] {
        // The new flag is the opposite of what the table showed, not of what the record holds, so
        // the click does what the user saw.
        CurrentLocation()->aReadings.at(readingNo).sInclude = shownIncluded ? QStringLiteral("N") : QStringLiteral("Y");
        MarkFolderChanged(*CurrentFolder());
        CallShell(gShell.showLocation);
        CallShell(gShell.sizeControls);
        return true;
    });
}

void EditLocationNote() {
    SurveyLocation* loc = CurrentLocation();
    if (!loc)
        return;
    const auto answer = AskLine(QStringLiteral("Please enter the note text for '") + loc->sName + QStringLiteral("'."),
                                         QStringLiteral("Edit Note"), loc->sNote);
    RunFolderEdit(CurFolder(), QStringLiteral("Edit Note"), [&] {
        if (answer && !answer->isEmpty())
            CurrentLocation()->sNote = *answer;
        MarkFolderChanged(*CurrentFolder());
        return true;
    });
}

void DeleteSnapshotCommand() {
    const OctaveSnapshot* s = CurrentSnapshot();
    TreeControl* tree = Tree();
    if (!s)
        return;
    const Folder& f = *CurrentFolder();
    const QString key = NodeKeys::Snapshot(f.iNodeNo, CurGroup());
    // The question quotes the node's text when there is a tree, so it names what the user sees,
    // and falls back on the record's name.
    const QString text = tree ? tree->text(key) : s->sName;
    if (!Ask(QStringLiteral("Are you sure you wish to delete") + QStringLiteral(" '") + text + QStringLiteral("' ?"), QStringLiteral("Delete")))
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Delete Snapshot"), [&] {
        Folder& folder = *CurrentFolder();
        // The position is read before anything changes, because selecting another node below may
        // change the current number, and FollowDeletedSnapshot needs the old one.
        const int index = CurGroup();
        const QString branch = NodeKeys::Octaves(folder.iNodeNo);
        folder.aOctaves.removeAt(index);
        MarkFolderChanged(folder);
        FollowDeletedSnapshot(CurFolder(), index);
        if (tree) {
            // An octaves branch without snapshots is removed altogether, unlike the locations
            // branch, which stays. Otherwise the nodes are added again so that their keys match
            // the new positions.
            if (folder.iOctaveCount() == 0) {
                tree->remove(branch);
            } else {
                TreeManager::ClearBranch(*tree, branch);
                for (int i = 1; i <= folder.iOctaveCount(); ++i)
                    tree->add(branch, NodeKeys::Snapshot(folder.iNodeNo, i), folder.aOctaves.at(i).sName, QStringLiteral("Octave"));
            }
            // The menus follow the node selected afterwards, not the deleted snapshot.
            const QString parent = tree->exists(branch) ? branch : NodeKeys::Folder(folder.iNodeNo);
            if (tree->exists(parent))
                MakeCurrent(parent);
        }
        CallShell(gShell.showHomePage);
        gApp.gView = ViewHome;
        return true;
    });
}

void EditSnapshotNote() {
    OctaveSnapshot* s = CurrentSnapshot();
    if (!s)
        return;
    const auto answer = AskLine(QStringLiteral("Please enter the note text for '") + s->sName + QStringLiteral("'."),
                                         QStringLiteral("Edit Note"), s->sNote);
    RunFolderEdit(CurFolder(), QStringLiteral("Edit Note"), [&] {
        if (answer && !answer->isEmpty())
            CurrentSnapshot()->sNote = *answer;
        MarkFolderChanged(*CurrentFolder());
        CallShell(gShell.showSnapshot);
        return true;
    });
}

void RenameFolderCommand() {
    Folder* f = CurrentFolder();
    // Only a folder node, kind "I", may start this: with a node inside the folder current,
    // CurrentFolder could be valid too.
    if (!f || gApp.gCurNodeKind != QLatin1String("I"))
        return;
    const auto answer = AskLine(QStringLiteral("Enter a new name for this folder."), QStringLiteral("Rename folder name"), f->sName);
    if (!answer || answer->isEmpty())
        return;
    RunFolderEdit(CurFolder(), QStringLiteral("Rename Folder"), [&] {
        Folder& folder = *CurrentFolder();
        folder.sName = *answer;
        if (TreeControl* t = Tree())
            t->setText(NodeKeys::Folder(folder.iNodeNo), *answer);
        MarkFolderChanged(folder);
        return true;
    });
}

// The four kinds listed refuse an edit in place. Group nodes, kind "E", are among them and go
// through RenameGroupCommand, which also updates their measurements.
bool LabelEditAllowed() {
    const QString& k = gApp.gCurNodeKind;
    return !(k == QLatin1String("O") || k == QLatin1String("L") || k == QLatin1String("H") || k == QLatin1String("E"));
}

void LabelEdited(const QString& key, const QString& typed) {
    const QString text = SingleLineText(typed);
    const ParsedNodeKey p = ParseNodeKey(key);
    // The folder is found from the node number in the key, not from the current selection, so the
    // edit reaches the node it was made on. Zero means no folder has that number.
    const int folderIndex = FolderFromNodeNo(p.nodeNo);
    if (folderIndex == 0)
        return;
    RunFolderEdit(folderIndex, QStringLiteral("Rename"), [&] {
        Folder& folder = gWorkspace.gFolders.at(folderIndex);
        if (p.kind == QLatin1String("I"))
            folder.sName = text;
        else if (p.kind == QLatin1String("R") && folder.aLocations.valid(p.index))
            folder.aLocations.at(p.index).sName = text;
        else if (p.kind == QLatin1String("S") && folder.aOctaves.valid(p.index))
            folder.aOctaves.at(p.index).sName = text;
        if (TreeControl* t = Tree())
            t->setText(key, text);
        MarkFolderChanged(folder);
        return true;
    });
}

// Works the captions out from the current folder and measurement without changing either. The
// include and picture items name the action a click would perform, so an included measurement
// offers "Exclude Measurement".
GroupMenuState GroupMenuStateNow(int resultsTab) {
    GroupMenuState s;
    const Folder* f = CurrentFolder();
    const QString key = f ? f->sGroupBy : QString();
    if (const Measurement* m = CurrentMeasurement()) {
        s.includeCaption = m->sInclude == QLatin1String("Y") ? QStringLiteral("Exclude Measurement") : QStringLiteral("Include Measurement");
        s.pictureCaption = m->sPicture.isEmpty() ? QStringLiteral("Add Picture") : QStringLiteral("Delete Picture");
    } else {
        s.includeCaption = QStringLiteral("Include Measurement");
    }
    s.newCaption = QStringLiteral("New ") + key;
    s.deleteCaption = QStringLiteral("Delete ") + key;
    s.renameEnabled = key != QLatin1String("Date");
    // For date groups the item is disabled and its caption ends after "Rename ", without the key.
    s.renameCaption = s.renameEnabled ? QStringLiteral("Rename ") + key : QStringLiteral("Rename ");
    s.editsEnabled = resultsTab <= 0;
    return s;
}
