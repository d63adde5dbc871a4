/*
 * Copies measurements between groups, either by Copy and Paste or by dragging rows onto the tree.
 * Both ways remember the selected rows and the source's folder and group indices in gApp, and read
 * the measurements from the source only when they are inserted. The insertion runs inside
 * RunFolderEdit, so one that returns false leaves no undo step. A grouping key decides which field
 * must agree with the group's name, and that field or the name is adjusted on arrival. The last
 * functions serve the tree during a drag.
 */
#include "model/MeasurementTransfer.h"

#include "core/AppState.h"
#include "core/Format.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "model/EditCommands.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/NodeKeys.h"
#include "model/TreeControl.h"
#include "model/TreeManager.h"

#include <vector>

namespace {

// Takes the codes of CheckGrouping. Date (0) has no entry because a date is three numbers rather
// than one text, so callers must handle nullptr for it as well as for an unknown key (9).
QString* KeyField(Measurement& m, int code) {
    switch (code) {
    case 1:
        return &m.sLocation;
    case 2:
        return &m.sTool;
    case 3:
        return &m.sRecord;
    case 4:
        return &m.sEmployee;
    default:
        return nullptr;
    }
}

// The first measurement speaks for the whole group; the group's own iUnits counts only while it is
// empty.
int16_t UnitsOf(const MeasurementGroup& g) {
    return g.iMeasurementCount() > 0 ? g.aMeasurements.at(1).iUnits : g.iUnits;
}

// Only the row range is emptied. The copy indices stay, but paste and drop both refuse an empty
// range, so the copy is spent.
void ClearCopy() { gApp.gSelRows = {}; }

// Looks the source up afresh from the stored indices, since folders or groups may have been
// removed after the copy; nullptr when either index is out of range.
const MeasurementGroup* CopySource() {
    const auto& folders = gWorkspace.gFolders;
    if (!folders.valid(gApp.gCopyFolder) || !folders.at(gApp.gCopyFolder).aGroups.valid(gApp.gCopyGroup))
        return nullptr;
    return &folders.at(gApp.gCopyFolder).aGroups.at(gApp.gCopyGroup);
}
} // namespace

// The codes 1 to 4 must stay in step with KeyField; 9 stands for any text that is not a key,
// including one in another letter case.
int CheckGrouping(const QString& groupBy) {
    if (groupBy == QLatin1String("Date"))
        return 0;
    if (groupBy == QLatin1String("Location"))
        return 1;
    if (groupBy == QLatin1String("Tool"))
        return 2;
    if (groupBy == QLatin1String("Record"))
        return 3;
    if (groupBy == QLatin1String("Employee"))
        return 4;
    return 9;
}

bool CheckGroupsMatch(const Folder& source, const Folder& target) { return source.sGroupBy == target.sGroupBy; }

QString GroupValue(const Measurement& m, const QString& groupBy) {
    const int code = CheckGrouping(groupBy);
    if (code == 0)
        return FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear);
    // KeyField needs a measurement it may hand out for writing, so a copy is used; the text is
    // returned by value before the copy goes away.
    Measurement copy = m;
    const QString* field = KeyField(copy, code);
    return field ? *field : QString();
}

// Mode and integration are properties of the source group, but units are taken from the
// measurement itself.
bool CheckTarget(const MeasurementGroup& source, const Measurement& m, const MeasurementGroup& g) {
    return source.iMode == g.iMode && source.iIntegration == g.iIntegration && m.iUnits == UnitsOf(g);
}

int FullyMatchingGroup(const Folder& folder, const MeasurementGroup& source, const Measurement& m) {
    const QString value = GroupValue(m, folder.sGroupBy);
    for (int g = 1; g <= folder.iGroupCount(); ++g)
        if (CheckTarget(source, m, folder.aGroups.at(g)) && folder.aGroups.at(g).sName == value)
            return g;
    return -1;
}

// The group takes its name from the measurement; RenameGroupValue works the other way round.
void RenameGroup(MeasurementGroup& group, const Measurement& m, const QString& groupBy) {
    if (CheckGrouping(groupBy) == 9) {
        ShowMessage(QStringLiteral("Invalid folder group in RenameGroup - Continuing"));
        return;
    }
    group.sName = GroupValue(m, groupBy);
}

void RenameGroupValue(const MeasurementGroup& group, Measurement& m, const QString& groupBy) {
    const int code = CheckGrouping(groupBy);
    if (code == 9) {
        ShowMessage(QStringLiteral("Invalid GroupBy value found in RenameGroupValue routine"));
        return;
    }
    // For Date there is no field to write, so the measurement keeps its start date.
    if (QString* field = KeyField(m, code))
        *field = group.sName;
}

// Goes by text in the names alone, in any letter case: a folder called "my rm4410 logs" counts.
bool IsOlderInstrumentFolder(const Folder& folder) {
    return folder.sFileName.contains(QLatin1String("cd3"), Qt::CaseInsensitive) ||
           folder.sName.contains(QLatin1String("RM4410"), Qt::CaseInsensitive);
}

// Chooses the group for one row; group 0 tells the caller to make a new one. Since createdGroup is
// 0 until that has happened, the final return asks for a new group at the first row and gives the
// same group to the rows after it.
DropTarget DropTargetFor(const Folder& target, const QString& dropKey, const MeasurementGroup& source,
                         const Measurement& m, int createdGroup) {
    const ParsedNodeKey key = ParseNodeKey(dropKey);
    const bool date = target.sGroupBy == QLatin1String("Date");
    const QString value = GroupValue(m, target.sGroupBy);
    auto matchingOrNew = [&]() -> DropTarget {
        const int g = FullyMatchingGroup(target, source, m);
        return {g > 0 ? g : 0, false};
    };
    if (key.kind == QLatin1String("E") && target.aGroups.valid(key.index)) {
        const MeasurementGroup& g = target.aGroups.at(key.index);
        const bool empty = g.iMeasurementCount() == 0;
        // An empty group takes the row whatever its units or mode. With key Employee, an empty
        // group "Smith" and a measurement of "Jones", the answer also asks for the source's
        // integration to be taken over.
        if (!date && empty)
            return {key.index, !g.sName.isEmpty() && g.sName != value};
        // The name need not match here, because the caller then writes the group's name into the
        // row's key field. A start date is not rewritten that way, so the Date cases below compare
        // the name.
        if (!date && CheckTarget(source, m, g))
            return {key.index, false};
        if (date && CheckTarget(source, m, g) && g.sName == value)
            return {key.index, false};
        if (date && empty && (g.sName == value || g.sName.isEmpty()))
            return {key.index, false};
        return matchingOrNew();
    }
    // Such a key names a mode, and it leads to a search only if some group of the folder already
    // has that mode.
    if (key.kind == QLatin1String("T")) {
        for (const MeasurementGroup& g : target.aGroups)
            if (g.iMode == key.mode)
                return matchingOrNew();
    }
    if (key.kind == QLatin1String("H") && target.iGroupCount() > 0)
        return matchingOrNew();
    return {createdGroup, false};
}

// Remembers where the rows are, not their contents: changes made to the source before the paste
// show up in what is pasted.
void CopyMeasurementCommand() {
    ReadSelection();
    gApp.gCopyFolder = gWorkspace.gCurFolder;
    gApp.gCopyGroup = gWorkspace.gCurGroup;
}

bool PasteSelectedMeasurements() {
    // The range is saved before ClearCopy empties it; from here on the copy is used up, whether
    // the paste succeeds or not.
    const auto sel = gApp.gSelRows;
    ClearCopy();
    const MeasurementGroup* s = CopySource();
    MeasurementGroup* g = CurrentGroup();
    if (sel.last == 0 || !s || !g) {
        ShowMessage(QStringLiteral("Error. No measurements selected"));
        return false;
    }
    if (s->iUnits != g->iUnits) {
        ShowMessage(QStringLiteral("Error. Cannot paste to ") + gPrefs.gDefaultGroupBy + QStringLiteral("s with different units"));
        return false;
    }
    // Rows deleted since the copy are not there to paste.
    const int last = std::min<int>(sel.last, s->iMeasurementCount());
    // The rows are copied out first because source and target may be the same group, which the
    // loop below appends to. With rows 3 to 5 copied and 4 left, rows 3 and 4 are taken; with 2
    // left, none.
    std::vector<Measurement> rows;
    for (int i = sel.first; i <= last; ++i)
        rows.push_back(s->aMeasurements.at(i));
    if (rows.empty()) {
        ShowMessage(QStringLiteral("Error. No measurements selected"));
        return false;
    }
    // Tested for all rows together, before the first is added, so a refusal leaves the group
    // untouched.
    if (!CheckRoomForMeasurements(*g, static_cast<int>(rows.size())))
        return false;
    Folder& t = *CurrentFolder();
    const int code = CheckGrouping(t.sGroupBy);
    for (Measurement& m : rows) {
        // Pasted rows adopt the group's value: its name is parsed into the start date for Date, or
        // written into the key field otherwise.
        if (code == 0) {
            ParseGroupDate(g->sName, m.iStartDay, m.iStartMonth, m.iStartYear);
        } else if (QString* field = KeyField(m, code)) {
            *field = g->sName;
        }
        AppendMeasurement(*g, std::move(m));
    }
    // Sorting also renumbers iNo, so the pasted rows take their places by start time.
    SortGroupByTime(*g);
    MarkFolderChanged(t);
    return true;
}

void PasteMeasurementCommand() {
    MeasurementGroup* g = CurrentGroup();
    if (!g)
        return;
    const auto sel = gApp.gSelRows;
    const MeasurementGroup* s = CopySource();
    auto refuse = [](const QString& text) {
        ClearCopy();
        ShowMessage(text);
    };
    if (sel.first == 0 || !s) {
        refuse(QStringLiteral("Select row(s) and use Copy Measurement before Pasting Measurement(s)."));
        return;
    }
    if (s->iMode != g->iMode) {
        refuse(QStringLiteral("Error. Cannot copy to different measurement type"));
        return;
    }
    if (s->iIntegration != g->iIntegration) {
        refuse(QStringLiteral("Error. Cannot copy to different Integration type"));
        return;
    }
    if (IsOlderInstrumentFolder(*CurrentFolder())) {
        refuse(QStringLiteral("Cannot paste to RM4410 folders"));
        return;
    }
    // The copy folder index is in range here, because CopySource answered above.
    if (IsOlderInstrumentFolder(gWorkspace.gFolders.at(gApp.gCopyFolder))) {
        refuse(QStringLiteral("Cannot paste from RM4410 folders"));
        return;
    }
    RunFolderEdit(gWorkspace.gCurFolder, QStringLiteral("Paste Measurement"), [] { return PasteSelectedMeasurements(); });
    CallShell(gShell.showGroup);
    CallShell(gShell.sizeControls);
}

bool DragDropSelectedMeasurements(const QString& dropKey) {
    // A reference to the shared selection, so each assignment of {} below ends the drag's
    // selection for the whole program.
    auto& sel = gApp.gSelRows;
    Folder* t = CurrentFolder();
    const MeasurementGroup* s = CopySource();
    if ((sel.first == 0 && sel.last == 0) || !t || !s || !s->aMeasurements.valid(gApp.gDragMeasurement)) {
        sel = {};
        return false;
    }
    // Copies first: new groups may be appended to the folder that holds the source.
    MeasurementGroup source = *s;
    // Without its measurements the copy serves as the template for new groups, carrying the
    // source's mode, integration, units and name.
    source.aMeasurements.clear();
    const Measurement m = s->aMeasurements.at(gApp.gDragMeasurement);
    const bool sameKey = CheckGroupsMatch(gWorkspace.gFolders.at(gApp.gCopyFolder), *t);
    std::vector<Measurement> rows;
    for (int i = sel.first; i <= std::min<int>(sel.last, s->iMeasurementCount()); ++i)
        rows.push_back(s->aMeasurements.at(i));
    if (rows.empty()) {
        sel = {};
        return false;
    }
    const QString key = t->sGroupBy;
    int created = 0;
    int last = 0;
    // A drop that runs out of room part way is undone whole: the folder stays as it was.
    Folder unchanged = *t;
    auto refuse = [&] {
        *t = std::move(unchanged);
        sel = {};
        return false;
    };
    // Every row is placed by the dragged measurement m, not by its own values; the choice is
    // repeated because a group made for an earlier row may now be the target.
    for (Measurement& row : rows) {
        const DropTarget choice = DropTargetFor(*t, dropKey, source, m, created);
        int target = choice.group;
        const bool isNew = target == 0;
        if (isNew) {
            if (!CheckRoomForGroups(*t, 1))
                return refuse();
            MeasurementGroup g = source;
            target = AppendGroup(*t, std::move(g));
            created = target;
        } else if (!CheckRoomForMeasurements(t->aGroups.at(target), 1)) {
            return refuse();
        }
        MeasurementGroup& g = t->aGroups.at(target);
        if (choice.takeIntegration)
            g.iIntegration = source.iIntegration;
        if (!isNew)
            RenameGroupValue(g, row, key);
        const int at = AppendMeasurement(g, std::move(row));
        // Under the same key, other than Date, a new group keeps the name copied from the source.
        // Otherwise it is named after the row: from a Tool folder into an Employee folder, the
        // employee becomes the name. The row has been moved from, so its value is read from the
        // group.
        if (isNew && !(sameKey && CheckGrouping(key) != 0))
            RenameGroup(g, g.aMeasurements.at(at), key);
        last = target;
    }
    sel = {};
    if (last == 0)
        return false;
    SortGroupByTime(t->aGroups.at(last));
    const int folderIndex = gWorkspace.gCurFolder;
    TreeManager* tm = gApp.gTreeManager;
    if (tm)
        tm->FillFolderBranch(folderIndex, true, {});
    MarkFolderChanged(*t);
    t->bViewAllModes = false;
    // The key is built from the group's mode and position and looked up only after the branch has
    // been refilled, so that the new group has its node.
    const QString groupKey = NodeKeys::Group(t->iNodeNo, t->aGroups.at(last).iMode, last);
    if (tm && tm->tree().exists(groupKey)) {
        tm->tree().select(groupKey);
        tm->tree().setExpanded(groupKey, true);
        tm->tree().setExpanded(tm->tree().parentKey(groupKey), true);
        tm->NodeClick(groupKey);
    }
    return true;
}

void DropOnTree(const QString& highlightKey) {
    if (highlightKey.isEmpty()) {
        ShowMessage(QStringLiteral("Error. Cannot copy - Invalid measurements selected"));
        return;
    }
    const bool validGroup = gWorkspace.gCurFolder >= 1 && gWorkspace.gCurFolder <= gWorkspace.gFolderCount() &&
                            gWorkspace.gCurGroup >= 1;
    if (!validGroup)
        return;
    // The source must be recorded before the edit below clicks the target node, since that click
    // moves the current selection which these lines read.
    ReadSelection();
    gApp.gCopyFolder = gWorkspace.gCurFolder;
    gApp.gCopyGroup = gWorkspace.gCurGroup;
    gApp.gDragMeasurement = gWorkspace.gCurMeasurement;
    const int target = FolderFromNodeNo(ParseNodeKey(highlightKey).nodeNo);
    if (target == 0)
        return;
    // Recorded on the target folder's undo stack. The click makes the target current, as
    // DragDropSelectedMeasurements expects, and happens inside the edit so that undo returns to
    // the selection from before the drop.
    const bool added = RunFolderEdit(target, QStringLiteral("Drop Measurement"), [&] {
        if (TreeManager* tm = gApp.gTreeManager)
            tm->NodeClick(highlightKey);
        return DragDropSelectedMeasurements(highlightKey);
    });
    if (added) {
        CallShell(gShell.showGroup);
        CallShell(gShell.sizeControls);
    }
}

// Answers -1 near the top, 1 near the bottom and 0 elsewhere, edges excluded: at height 1000, 50
// gives -1, 850 gives 1, and 100 or 800 gives 0. Below height 300 the zones overlap and the top
// one wins.
int ScrollZone(double y, double height) {
    if (y > 0 && y < 100)
        return -1;
    if (y > height - 200 && y < height)
        return 1;
    return 0;
}

// An empty answer means no drop target; DropOnTree meets it with an error message.
QString DragOverHighlight(const QString& keyUnderPointer) {
    if (keyUnderPointer.isEmpty() || keyUnderPointer.startsWith(QLatin1Char('I')))
        return {};
    return keyUnderPointer;
}

// Opens a collapsed node under the pointer so that a drag can reach its children. Only a key
// starting with E is handed back, and that node is left as it is.
QString AutoScrollTick(TreeControl& tree, const QString& keyUnderPointer) {
    if (keyUnderPointer.startsWith(QLatin1Char('E')))
        return keyUnderPointer;
    if (!keyUnderPointer.isEmpty() && tree.exists(keyUnderPointer) && !tree.expanded(keyUnderPointer))
        tree.setExpanded(keyUnderPointer, true);
    return {};
}
