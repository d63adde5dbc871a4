/*
 * Turns serial-meter logs into measurement groups and commits a finished working folder to the
 * folder table, the tree and the window. ImportLogs decides on merging, checks room, builds the
 * folder and hands it to FinishImport, which other importers can call with a folder of their own.
 * Steps that can refuse the import come before the current folder is overwritten, and a new folder
 * is taken out again if its tree branch fails.
 */
#include "instruments/FolderImport.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "instruments/GroupOrder.h"
#include "model/FolderUndo.h"
#include "model/CommandState.h"
#include "model/TreeFollow.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

#include <algorithm>

Folder StartImportFolder(bool merge) {
    Folder folder;
    if (merge && CurrentFolder())
        folder = *CurrentFolder();
    else
        folder.sGroupBy = gPrefs.gDefaultGroupBy;
    return folder;
}

bool ImportMerges() { return gApp.MergeFoldersChoice && CurrentFolder(); }

Folder BuildImportFolder(const QList<const LogListEntry*>& logs, bool merge) {
    Folder folder = StartImportFolder(merge);
    for (const LogListEntry* e : logs) {
        MeasurementGroup g;
        g.iMode = LogGroupMode(*e);
        g.sName = e->sGroupKey;
        g.iUnits = static_cast<int16_t>(e->header.lUnits);
        g.iIntegration = static_cast<int16_t>(e->header.lIntegration);
        AppendMeasurement(g, MeasurementFromLog(*e));
        AppendGroup(folder, std::move(g));
    }
    return folder;
}

bool FinishImport(Folder folder, bool merge, const QString& family) {
    // Without a current folder there is nothing to overwrite, so the import becomes a new folder.
    merge = merge && CurrentFolder();
    // Room first: a refused import leaves the folder table as it was.
    if (!merge && !CheckRoomForFolders(1))
        return false;
    // CombineGroups compares neighbours only, so groups with equal keys must first be brought
    // together by the sort.
    SortGroups(folder);
    if (gApp.CombineLogsChoice && !CombineGroups(folder)) {
        ShowMessage(TooManyMeasurementsMessage(), Prompter::Icon::Exclamation);
        return false;
    }

    TreeManager* tree = gApp.gTreeManager;
    if (!merge) {
        folder.sGroupBy = gPrefs.gDefaultGroupBy;
        folder.sName = family + QLatin1Char(' ') + TreeManager::GenerateName();
        const int16_t index = AppendFolder(std::move(folder));
        const int node =
            tree ? tree->CreateFolderBranch(false, gWorkspace.gFolders.at(index).sName, gPrefs.gDefaultGroupBy) : 0;
        // A negative node means the branch failed, so the folder just appended is removed. Without
        // a tree the node is 0, which passes.
        if (node < 0) {
            RemoveFolder(index);
            return false;
        }
        gWorkspace.gFolders.at(index).iNodeNo = static_cast<int16_t>(node);
        gWorkspace.gCurFolder = index;
    } else {
        *CurrentFolder() = std::move(folder);
    }

    // The working folder has been moved from, so the remaining steps go through the stored one.
    const int16_t cur = gWorkspace.gCurFolder;
    Folder& target = gWorkspace.gFolders.at(cur);
    for (auto& g : target.aGroups)
        SortGroupByTime(g);
    if (tree) {
        tree->FillFolderBranch(cur, true, QString());
        tree->ViewAllModes(false, cur);
    }
    target.bViewAllModes = false;
    SetFolderSaved(target, false);
    // Undo steps recorded before the import would put back records without its logs.
    ForgetFolderUndo(cur);
    FollowTreeChange(TreeChange::Nodes);
    CallShell(gShell.folderDownloaded, int(cur));
    return true;
}

bool ImportLogs(const QList<const LogListEntry*>& logs) {
    // Decided once, so that the room check, the build and the finish agree on the target.
    const bool merge = ImportMerges();
    // One group per log: they must fit beside the groups of the folder they join.
    const int adding = static_cast<int>(std::min<qsizetype>(logs.size(), kMaxCollectionCount + 1));
    if (!CheckRoomForGroups(merge ? *CurrentFolder() : Folder(), adding))
        return false;
    return FinishImport(BuildImportFolder(logs, merge), merge, QStringLiteral("Talix"));
}
