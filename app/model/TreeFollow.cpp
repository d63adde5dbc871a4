#include "model/TreeFollow.h"

#include "core/AppState.h"
#include "model/CommandState.h"
#include "model/FolderUndo.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"

namespace {
void ExpandAll(TreeControl& tree, const QString& key) {
    tree.setExpanded(key, true);
    for (const QString& child : tree.childKeys(key))
        if (tree.childCount(child) > 0)
            ExpandAll(tree, child);
}

// Brings a node into view (a folder with every branch open), selects and clicks it.
void Reveal(const QString& wanted) {
    TreeManager* tm = gApp.gTreeManager;
    if (!tm)
        return;
    TreeControl& tree = tm->tree();
    // A group hidden by View All Modes is not in the tree: its folder is shown instead.
    const QString key = tree.exists(wanted) ? wanted : NodeKeys::Folder(ParseNodeKey(wanted).nodeNo);
    if (!tree.exists(key))
        return;
    if (key.startsWith(QLatin1Char('I')))
        ExpandAll(tree, key);
    for (QString up = tree.parentKey(key); !up.isEmpty(); up = tree.parentKey(up))
        tree.setExpanded(up, true);
    tree.select(key);
    tm->NodeClick(key);
}
} // namespace

void FollowTreeChange(TreeChange change, const QString& key) {
    switch (change) {
    case TreeChange::Nodes:
        FollowCurrentFolderUndo();
        UpdateCommandState();
        break;
    case TreeChange::Selection:
        FollowCurrentFolderUndo();
        CallShell(gShell.sizeControls);
        ShowFolderCaption();
        break;
    case TreeChange::Marks:
        ShowFolderCaption();
        break;
    case TreeChange::Reveal:
        Reveal(key);
        break;
    }
}

void InstallTreeFollow() { gShell.treeChanged = FollowTreeChange; }
