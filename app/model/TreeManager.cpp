#include "model/TreeManager.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "model/GroupMatching.h"
#include "model/NodeKeys.h"
#include "model/Regroup.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <vector>

namespace {
// Mode nodes are added in this order; the sorted branch then shows them by text.
constexpr int kModeAddOrder[] = {4, 1, 3, 2};

const QString kNoFolderMessage = QStringLiteral("System Error. Folder not associated with tree");

// A location marked deleted stays in the table but no longer shows.
int ShownLocationCount(const Folder& folder) {
    int shown = 0;
    for (const auto& loc : folder.aLocations)
        shown += loc.sDeleted != QLatin1String("D");
    return shown;
}

// The mode nodes (1..4) a filled branch shows: those with a group, or all of them when the
// folder shows all modes.
std::array<bool, 5> ModesShown(const Folder& folder) {
    std::array<bool, 5> shown{};
    for (int m = 1; m <= 4; ++m)
        shown[size_t(m)] = folder.bViewAllModes;
    for (int g = 1; g <= folder.iGroupCount(); ++g) {
        const int mode = folder.aGroups.at(g).iMode;
        if (mode >= 1 && mode <= 4)
            shown[size_t(mode)] = true;
    }
    return shown;
}
} // namespace

QString TreeManager::ModeImage(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("HAV");
    case 2:
        return QStringLiteral("wbv");
    case 3:
        return QStringLiteral("Single");
    case 4:
        return QStringLiteral("Custom");
    default:
        return {};
    }
}

int TreeManager::nextNodeNumber() {
    // Node numbers are 16-bit like every count. Once 32767 branches were made without the
    // tree ever becoming empty, the numbers of closed folders are handed out again rather
    // than wrapping round to negative ones.
    auto& counter = gWorkspace.gNodeCounter;
    if (counter < kMaxCollectionCount)
        return ++counter;
    for (int n = 1; n <= kMaxCollectionCount; ++n)
        if (!tree_.exists(NodeKeys::Folder(n)) && FolderFromNodeNo(n) == 0)
            return n;
    return -1;
}

bool TreeManager::addModeNode(int nodeNo, int mode) {
    return tree_.add(NodeKeys::Measurements(nodeNo), NodeKeys::Mode(nodeNo, mode), ModeName(mode), ModeImage(mode));
}

int16_t TreeManager::CreateFolderBranch(bool withLocationsAndOctaves, const QString& folderName,
                                        const QString& groupBy) {
    return createBranch(withLocationsAndOctaves, true, withLocationsAndOctaves, folderName, groupBy);
}

int16_t TreeManager::CreateOpenedFolderBranch(const Folder& folder) {
    // Only the nodes the fill keeps: making the four mode nodes and the empty Locations and
    // Octave Bands nodes here, for the fill to remove them again, is most of the work of
    // opening a file of many empty folders. The nodes kept are added in the same order.
    return createBranch(ShownLocationCount(folder) > 0, false, folder.iOctaveCount() > 0, folder.sName,
                        folder.sGroupBy);
}

int TreeManager::BranchSize(const Folder& folder) {
    const int locations = ShownLocationCount(folder);
    const std::array<bool, 5> modes = ModesShown(folder);
    const int octaves = folder.iOctaveCount();
    return 2 + (locations > 0 ? 1 + locations : 0) + int(std::count(modes.begin(), modes.end(), true)) +
           folder.iGroupCount() + (octaves > 0 ? 1 + octaves : 0);
}

int16_t TreeManager::createBranch(bool withLocations, bool withModes, bool withOctaves, const QString& folderName,
                                  const QString& groupBy) {
    const int n = nextNodeNumber();
    if (n < 1) {
        ShowMessage(QStringLiteral("Failed to create tree ") + TooManyFoldersMessage());
        return -1;
    }
    const QString measurements = NodeKeys::Measurements(n);
    bool ok = tree_.add({}, NodeKeys::Folder(n), folderName, QStringLiteral("Instrument"));
    if (ok) {
        tree_.setExpanded(NodeKeys::Folder(n), true);
        if (withLocations)
            ok = tree_.add(NodeKeys::Folder(n), NodeKeys::Locations(n), QStringLiteral("Locations"),
                           QStringLiteral("Locations"));
    }
    if (ok)
        ok = tree_.add(NodeKeys::Folder(n), measurements, groupBy + QLatin1Char('s'), GroupByImage(groupBy));
    if (ok) {
        tree_.setExpanded(measurements, true);
        if (withModes)
            for (int m : kModeAddOrder)
                ok = ok && addModeNode(n, m);
        tree_.setSorted(measurements, true);
    }
    if (ok && withOctaves)
        ok = tree_.add(NodeKeys::Folder(n), NodeKeys::Octaves(n), QStringLiteral("Octave Bands"),
                       QStringLiteral("Octaves"));
    if (!ok) {
        ShowMessage(QStringLiteral("Failed to create tree ") + tree_.lastError());
        return -1;
    }
    CallShell(gShell.treeChanged, TreeChange::Nodes, QString());
    return static_cast<int16_t>(n);
}

namespace {
// The nodes of a folder's branch that can hold children, besides its root.
QStringList BranchNodes(int n) {
    return {NodeKeys::Locations(n), NodeKeys::Measurements(n), NodeKeys::Mode(n, 1), NodeKeys::Mode(n, 2),
            NodeKeys::Mode(n, 3), NodeKeys::Mode(n, 4), NodeKeys::Octaves(n)};
}
} // namespace

void TreeManager::FillFolderBranch(int folderIndex, bool measurementsOnly, const QString& groupBy) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return;
    const Folder& folder = gWorkspace.gFolders.at(folderIndex);
    const int n = folder.iNodeNo;
    const QString measurements = NodeKeys::Measurements(n);
    // A refill removes and adds nodes: what the user had opened, and the node selected,
    // are put back afterwards so that an edit does not fold up the rest of the branch.
    // A few pairs in a list, not a hash: this runs for every folder opened, and a hash's
    // first block is large enough to make the allocator tidy its whole heap each time.
    std::vector<std::pair<QString, bool>> wasExpanded;
    for (const QString& key : BranchNodes(n))
        if (tree_.exists(key))
            wasExpanded.emplace_back(key, tree_.expanded(key));
    const QString selected = tree_.selectedKey();

    if (!measurementsOnly) {
        const int shown = ShownLocationCount(folder);
        ClearBranch(tree_, NodeKeys::Locations(n));
        if (shown == 0) {
            tree_.remove(NodeKeys::Locations(n));
        } else {
            if (!tree_.exists(NodeKeys::Locations(n)))
                addLocationsBranch(folder);
            for (int i = 1; i <= folder.iLocationCount(); ++i)
                if (folder.aLocations.at(i).sDeleted != QLatin1String("D"))
                    tree_.add(NodeKeys::Locations(n), NodeKeys::Location(n, i), folder.aLocations.at(i).sName,
                              QStringLiteral("Location"));
        }
    }

    if (!groupBy.isEmpty()) {
        tree_.setText(measurements, groupBy + QLatin1Char('s'));
        tree_.setImage(measurements, GroupByImage(groupBy));
    }
    ClearBranch(tree_, measurements);
    // Empty mode nodes are not made at all (unless the folder shows all modes): adding
    // them to remove them again cost more than the rest of the fill of an empty folder.
    const std::array<bool, 5> modes = ModesShown(folder);
    for (int m : kModeAddOrder)
        if (modes[size_t(m)])
            addModeNode(n, m);
    tree_.setSorted(measurements, true);
    for (int g = 1; g <= folder.iGroupCount(); ++g) {
        const MeasurementGroup& group = folder.aGroups.at(g);
        tree_.add(NodeKeys::Mode(n, group.iMode), NodeKeys::Group(n, group.iMode, g), group.sName.trimmed(),
                  QStringLiteral("Measurement"));
    }

    if (!measurementsOnly) {
        ClearBranch(tree_, NodeKeys::Octaves(n));
        if (folder.iOctaveCount() == 0) {
            tree_.remove(NodeKeys::Octaves(n));
        } else {
            // Undo of deleting the last snapshot brings the branch back; it comes last.
            if (!tree_.exists(NodeKeys::Octaves(n)))
                tree_.add(NodeKeys::Folder(n), NodeKeys::Octaves(n), QStringLiteral("Octave Bands"),
                          QStringLiteral("Octaves"));
            for (int i = 1; i <= folder.iOctaveCount(); ++i)
                tree_.add(NodeKeys::Octaves(n), NodeKeys::Snapshot(n, i), folder.aOctaves.at(i).sName,
                          QStringLiteral("Octave"));
        }
    }
    for (const auto& [key, expanded] : wasExpanded)
        if (tree_.exists(key))
            tree_.setExpanded(key, expanded);
    if (!selected.isEmpty() && tree_.selectedKey() != selected && tree_.exists(selected))
        tree_.select(selected);
}

void TreeManager::addLocationsBranch(const Folder& folder) {
    // The Locations node is the root's first child. Nodes are only ever added last, so the
    // measurements and Octave Bands nodes are added again behind it (their children are
    // refilled by the caller).
    const int n = folder.iNodeNo;
    const QString root = NodeKeys::Folder(n);
    const QString measurements = NodeKeys::Measurements(n);
    const bool octaves = tree_.exists(NodeKeys::Octaves(n));
    const QString text = tree_.exists(measurements) ? tree_.text(measurements) : folder.sGroupBy + QLatin1Char('s');
    const QString image = tree_.exists(measurements) ? tree_.image(measurements) : GroupByImage(folder.sGroupBy);
    tree_.remove(measurements);
    tree_.remove(NodeKeys::Octaves(n));
    tree_.add(root, NodeKeys::Locations(n), QStringLiteral("Locations"), QStringLiteral("Locations"));
    tree_.add(root, measurements, text, image);
    tree_.setExpanded(measurements, true);
    if (octaves)
        tree_.add(root, NodeKeys::Octaves(n), QStringLiteral("Octave Bands"), QStringLiteral("Octaves"));
}

int16_t TreeManager::FolderFromNode(int nodeNo) const { return FolderFromNodeNo(nodeNo); }

bool TreeManager::ClearBranch(TreeControl& tree, const QString& key) {
    if (!tree.exists(key))
        return false;
    for (const QString& child : tree.childKeys(key))
        tree.remove(child);
    return true;
}

int TreeManager::GetNodeFromKey(const TreeControl& tree, const QString& key) {
    // Keys are unique, so the tree's own index gives what a search from the last node would.
    const int pos = tree.position(key);
    return pos > 0 ? pos : -1;
}

QString TreeManager::GenerateName(const QDateTime& now) {
    return now.toString(QStringLiteral("dd/MM/yy HH:mm:ss"));
}

bool TreeManager::RegroupFolder(int folderIndex, const QString& groupBy) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return false;
    Folder& folder = gWorkspace.gFolders.at(folderIndex);
    const RegroupResult result = RegroupMeasurements(folder, groupBy);
    if (result != RegroupResult::Regrouped) {
        if (result != RegroupResult::AlreadyGrouped)
            ShowMessage(RegroupRefusalMessage(result), Prompter::Icon::Exclamation);
        return false;
    }
    folder.bSaved = false;
    CallShell(gShell.treeChanged, TreeChange::Marks, QString()); // the caption's changed mark
    FillFolderBranch(folderIndex, true, groupBy);
    if (folder.iGroupCount() == 0) {
        folder.bViewAllModes = true;
        ViewAllModes(true, folderIndex);
    }
    return true;
}

void TreeManager::ViewAllModes(bool show, int folderIndex) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return;
    Folder& folder = gWorkspace.gFolders.at(folderIndex);
    folder.bViewAllModes = show;
    const int n = folder.iNodeNo;
    if (!tree_.exists(NodeKeys::Measurements(n)))
        return;
    for (int m = 1; m <= 4; ++m) {
        const QString key = NodeKeys::Mode(n, m);
        if (!tree_.exists(key)) {
            if (show)
                addModeNode(n, m);
        } else if (!show && tree_.childCount(key) == 0) {
            tree_.remove(key);
        }
    }
    tree_.setSorted(NodeKeys::Measurements(n), true);
}

void TreeManager::NodeClick(const QString& key) {
    auto& ws = gWorkspace;
    const ParsedNodeKey parsed = ParseNodeKey(key);

    if (gApp.gCompareMode && parsed.kind != QLatin1String("S") && gApp.gCompareMissed) {
        // A second click beside the snapshots abandons the comparison and counts as an
        // ordinary click: the tree never stops showing what is clicked.
        gApp.gCompareMode = false;
        CallShell(gShell.setStatusText, QStringLiteral(" "));
    }
    if (gApp.gCompareMode) {
        gApp.gCurKey = key;
        gApp.gCurNodeKind = parsed.kind;
        if (parsed.kind != QLatin1String("S")) {
            gApp.gCompareMissed = true; // one slip keeps the comparison waiting
            return;
        }
        const int folder = FolderFromNodeNo(parsed.nodeNo);
        if (folder == 0) {
            ShowMessage(kNoFolderMessage);
            return;
        }
        ws.gCurFolder = static_cast<int16_t>(folder);
        ws.gCurGroup = static_cast<int16_t>(parsed.index);
        gApp.gCompareMode = false;
        CallShell(gShell.showComparison);
        CallShell(gShell.sizeControls);
        return;
    }

    gApp.gCurKey = key;
    gApp.gCurNodeKind = parsed.kind;
    if (!parsed.hasSlash) {
        ShowMessage(kNoFolderMessage);
    } else {
        const int folder = FolderFromNodeNo(parsed.nodeNo);
        if (folder == 0) {
            ShowMessage(kNoFolderMessage);
            return;
        }
        ws.gCurFolder = static_cast<int16_t>(folder);
    }

    const QString& kind = parsed.kind;
    const bool isGroup = kind == QLatin1String("E");
    if (isGroup || kind == QLatin1String("R") || kind == QLatin1String("S"))
        ws.gCurGroup = static_cast<int16_t>(parsed.index);
    else if (kind == QLatin1String("T"))
        ws.gCurGroup = static_cast<int16_t>(tree_.childCount(key));
    else
        ws.gCurGroup = 0;
    gApp.gCurMode = static_cast<int16_t>(isGroup || kind == QLatin1String("T") ? parsed.mode : 0);
    gApp.gNonGroupNode = !isGroup;
    if (isGroup)
        gApp.gClickedGroup = ws.gCurGroup;

    if (kind == QLatin1String("S"))
        CallShell(gShell.showSnapshot);
    else if (kind == QLatin1String("R"))
        CallShell(gShell.showLocation);
    else if (isGroup)
        CallShell(gShell.showGroup);
    CallShell(gShell.treeChanged, TreeChange::Selection, key);
}

QString ContextMenuForKind(const QString& kind) {
    if (kind == QLatin1String("E"))
        return QStringLiteral("mnuPopupGroup");
    if (kind == QLatin1String("T"))
        return QStringLiteral("mnuPopupTreeGroup");
    if (kind == QLatin1String("I"))
        return QStringLiteral("mnuPopupTreeTop");
    if (kind == QLatin1String("H"))
        return QStringLiteral("mnuPopupGroupTop");
    return {};
}

QString EditMenuForKind(const QString& kind, bool hasCurrentMeasurement) {
    if (kind == QLatin1String("R"))
        return QStringLiteral("mnuPopupLocation");
    if (kind == QLatin1String("S"))
        return QStringLiteral("mnuPopupOctave");
    if (kind == QLatin1String("E") && !hasCurrentMeasurement)
        return {};
    return ContextMenuForKind(kind);
}
