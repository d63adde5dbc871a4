#pragma once
// A results view beside a tree of one folder, as the window shows a group: clicking a group
// node of the folder builds the view's tabs. The tests of the result tabs share it.
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"

#include <QLocale>
#include <memory>

struct ResultsViewRig {
    ScriptedPrompter prompts;
    MemoryTreeControl treeControl;
    std::unique_ptr<TreeManager> tree;
    std::unique_ptr<ResultsView> view;
    int nodeNo = 0;

    // Resets the program's state and shows a view of the given size beside a tree that holds
    // folder (with a Locations and an Octave Bands branch when withLocationsAndOctaves).
    void setUp(Folder folder, bool withLocationsAndOctaves, QSize size) {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        setPrompter(&prompts);
        gPrefs.reset();
        gWorkspace.reset();
        gApp.reset();
        tree = std::make_unique<TreeManager>(treeControl);
        gApp.gTreeManager = tree.get();
        nodeNo = tree->CreateFolderBranch(withLocationsAndOctaves, folder.sName, folder.sGroupBy);
        folder.iNodeNo = int16_t(nodeNo);
        const int index = AppendFolder(folder);
        tree->FillFolderBranch(index, false, QString());
        view = std::make_unique<ResultsView>();
        view->resize(size);
        view->show();
        gShell.showGroup = [this] { view->SetupMeasurementDisplay(0, false); };
    }

    void tearDown() {
        gShell.reset();
        view.reset();
        gApp.gTreeManager = nullptr;
        tree.reset();
        setPrompter(nullptr);
        gWorkspace.reset();
    }

    void click(int mode, int group) { tree->NodeClick(NodeKeys::Group(nodeNo, mode, group)); }
};
