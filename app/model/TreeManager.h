#pragma once
// Builds and keeps the workspace tree: one branch per folder of the folder table, keyed
// as NodeKeys describes. Also regrouping, the View All Modes switch and the node click
// that sets the current selection.

#include "model/TreeControl.h"

#include <QDateTime>
#include <cstdint>

struct Folder;

class TreeManager {
public:
    explicit TreeManager(TreeControl& tree) : tree_(tree) {}
    TreeControl& tree() { return tree_; }

    // Makes a folder's root, measurements branch and four mode nodes (and the Locations and
    // Octave Bands nodes when asked); returns the new node number, or -1 after telling the
    // user why the tree refused a node.
    int16_t CreateFolderBranch(bool withLocationsAndOctaves, const QString& folderName, const QString& groupBy);
    // The branch of a folder read from a file, for FillFolderBranch to fill: its root, the
    // measurements node and, when the folder has what they show, the Locations and Octave
    // Bands nodes. The filled branch is the one CreateFolderBranch(true, ...) and a fill
    // leave, node for node and in the same order. -1 as for CreateFolderBranch.
    int16_t CreateOpenedFolderBranch(const Folder& folder);
    // How many nodes FillFolderBranch leaves in the folder's branch (an open reserves them).
    static int BranchSize(const Folder& folder);
    // Rebuilds a folder's mode and group nodes and, unless measurementsOnly, its location
    // and snapshot nodes. A non-empty groupBy also retitles the measurements branch.
    void FillFolderBranch(int folderIndex, bool measurementsOnly, const QString& groupBy);
    int16_t FolderFromNode(int nodeNo) const;

    // Regroups a folder by one of the five keys (RegroupMeasurements) and rebuilds its branch;
    // false when it already is grouped so, or when the new groups would not fit (the user
    // is told and the folder stays as it was).
    bool RegroupFolder(int folderIndex, const QString& groupBy);
    // Adds the missing mode nodes of a folder (show) or removes its empty ones (!show), and
    // remembers the state in the folder.
    void ViewAllModes(bool show, int folderIndex);
    // The node click: selection state, element view, layout, caption.
    void NodeClick(const QString& key);

    // Removes every child of the node with that key; false when the key does not exist.
    static bool ClearBranch(TreeControl& tree, const QString& key);
    // Position of the node with that key, searching from the last node; -1 if none.
    static int GetNodeFromKey(const TreeControl& tree, const QString& key);
    // "dd/mm/yy hh:mm:ss" of the given moment (default now): names downloaded folders.
    static QString GenerateName(const QDateTime& now = QDateTime::currentDateTime());

    // Image key of a measurements branch grouped by a key ("Employee" -> "Employee").
    static QString GroupByImage(const QString& groupBy) { return groupBy; }
    // Image key of a mode node.
    static QString ModeImage(int mode);

private:
    bool addModeNode(int nodeNo, int mode);
    int nextNodeNumber();
    int16_t createBranch(bool withLocations, bool withModes, bool withOctaves, const QString& folderName,
                         const QString& groupBy);
    // Adds a missing Locations node in its place, in front of the measurements branch.
    void addLocationsBranch(const Folder& folder);

    TreeControl& tree_;
};

// The menu that pops up on the tree for a node kind ("E", "T", "I", "H"); empty for none.
QString ContextMenuForKind(const QString& kind);
// The "&Edit" menu of the menu bar for the selected node; empty for none.
QString EditMenuForKind(const QString& kind, bool hasCurrentMeasurement);
