#include "model/CommandState.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "model/TreeManager.h"

void UpdateCommandState() {
    TreeControl* tree = gApp.gTreeManager ? &gApp.gTreeManager->tree() : nullptr;
    const int nodes = tree ? tree->count() : 0;
    if (nodes == 0) {
        gWorkspace.gNodeCounter = 0;
        if (tree)
            tree->clear();
        CallShell(gShell.setCaption, gAppTitle);
    }
    CallShell(gShell.setTreeCommandsEnabled, nodes > 0);
    // The home page rule is for when nothing is shown: a group table, location or snapshot
    // that stays on screen keeps its view code, which row selection and the commands read.
    const QString& kind = gApp.gCurNodeKind;
    const bool elementShown = kind == QLatin1String("R") || kind == QLatin1String("S") ||
                              (kind == QLatin1String("E") && CurrentMeasurement());
    if (IsTablePageView(gApp.gView))
        CallShell(gShell.tablePageFollowsFolders);
    else if (!elementShown) {
        gApp.gView = ViewHome;
        CallShell(gShell.showHomePage);
    }
    CallShell(gShell.sizeControls);
}

void GoHome() {
    gWorkspace.gCurFolder = 0;
    gWorkspace.gCurGroup = 0;
    gApp.gCurNodeKind.clear();
    gApp.gView = ViewHome;
    if (gApp.gCompareMode) { // Home also abandons a comparison waiting for its snapshot
        gApp.gCompareMode = false;
        CallShell(gShell.setStatusText, QStringLiteral(" "));
    }
    CallShell(gShell.showHomePage);
    CallShell(gShell.sizeControls);
    if (gApp.gTreeManager)
        gApp.gTreeManager->tree().select(QString());
}

QString FolderCaption() {
    const Folder* folder = CurrentFolder();
    if (folder && !folder->sFileName.isEmpty())
        return gAppTitle + QStringLiteral(" - ") + folder->sFileName;
    return gAppTitle + QStringLiteral(" - Untitled");
}

void ShowFolderCaption() {
    const Folder* folder = CurrentFolder();
    CallShell(gShell.setCaption, FolderCaption());
    CallShell(gShell.setModified, folder && !folder->bSaved);
}

void SetFolderSaved(Folder& folder, bool saved) {
    folder.bSaved = saved;
    // The caption names the current folder only; another folder's change shows when it is
    // clicked.
    if (CurrentFolder() == &folder)
        ShowFolderCaption();
}
