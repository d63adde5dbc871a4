#include "instruments/FolderImport.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "instruments/GroupOrder.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

Folder BuildImportFolder(const QList<const LogListEntry*>& logs, bool merge) {
    Folder folder;
    if (merge && CurrentFolder())
        folder = *CurrentFolder();
    else
        folder.sGroupBy = gPrefs.gDefaultGroupBy;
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

bool ImportLogs(const QList<const LogListEntry*>& logs) {
    const bool merge = gApp.MergeFoldersChoice && CurrentFolder();
    Folder folder = BuildImportFolder(logs, merge);
    SortGroups(folder);
    if (gApp.CombineLogsChoice)
        CombineGroups(folder);

    TreeManager* tree = gApp.gTreeManager;
    if (!merge) {
        folder.sGroupBy = gPrefs.gDefaultGroupBy;
        folder.sName = QStringLiteral("Talix ") + TreeManager::GenerateName();
        const int16_t index = AppendFolder(std::move(folder));
        const int node =
            tree ? tree->CreateFolderBranch(false, gWorkspace.gFolders.at(index).sName, gPrefs.gDefaultGroupBy) : 0;
        if (node < 0) {
            RemoveFolder(index);
            return false;
        }
        gWorkspace.gFolders.at(index).iNodeNo = static_cast<int16_t>(node);
        gWorkspace.gCurFolder = index;
    } else {
        *CurrentFolder() = std::move(folder);
    }

    const int16_t cur = gWorkspace.gCurFolder;
    Folder& target = gWorkspace.gFolders.at(cur);
    for (auto& g : target.aGroups)
        SortGroupByTime(g);
    if (tree) {
        tree->FillFolderBranch(cur, true, QString());
        tree->ViewAllModes(false, cur);
    }
    target.bViewAllModes = false;
    target.bSaved = false;
    UpdateCommandState();
    return true;
}
