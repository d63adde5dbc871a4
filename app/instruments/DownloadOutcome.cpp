/*
 * Finds where newly imported measurements landed by comparing two counts of the workspace's folder
 * table, then points the window at that place. Take must run before the import and compare on that
 * tally after it; ShowDownloadOutcome turns the result into a tree selection and a status text.
 * Both counts rely on the same keys, so a folder's node number must stay the same in between.
 */
#include "instruments/DownloadOutcome.h"

#include "core/AppState.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "model/NodeKeys.h"

namespace {
QString FolderKey(const Folder& f) {
    return QString::number(f.iNodeNo);
}

QString GroupKey(const Folder& f, const MeasurementGroup& g) {
    // Gives for example "5/2/Run A". A folder key such as "5" has no slash, so both kinds share
    // one hash without clashing.
    return FolderKey(f) + QLatin1Char('/') + QString::number(g.iMode) + QLatin1Char('/') + g.sName;
}

int MeasurementCount(const Folder& f) {
    int n = 0;
    for (const MeasurementGroup& g : f.aGroups)
        n += g.iMeasurementCount();
    return n;
}

} // namespace

DownloadTally DownloadTally::Take() {
    DownloadTally t;
    for (const Folder& f : gWorkspace.gFolders) {
        t.counts_[FolderKey(f)] = MeasurementCount(f);
        for (const MeasurementGroup& g : f.aGroups)
            t.counts_[GroupKey(f, g)] += g.iMeasurementCount();
    }
    return t;
}

DownloadOutcome DownloadTally::compare() const {
    DownloadOutcome out;
    for (int i = 1; i <= gWorkspace.gFolderCount(); ++i) {
        const Folder& f = gWorkspace.gFolders.at(i);
        const auto before = counts_.constFind(FolderKey(f));
        const int added = MeasurementCount(f) - (before == counts_.cend() ? 0 : before.value());
        // Unchanged or shrunken folders are passed over; the first one that grew, in table order,
        // decides the outcome.
        if (added <= 0)
            continue;
        out.logs = added;
        out.folderIndex = i;
        if (before == counts_.cend()) {
            out.nodeKey = NodeKeys::Folder(f.iNodeNo);
            return out;
        }
        // Groups of equal mode and name are one place for the user; the first that grew.
        QHash<QString, int> now;
        for (const MeasurementGroup& g : f.aGroups)
            now[GroupKey(f, g)] += g.iMeasurementCount();
        // With two groups of one key holding 3 and 4 before, and a third holding 2 added, the key
        // goes from 7 to 9. The loop then returns the first of the three, not the new one.
        for (int g = 1; g <= f.iGroupCount(); ++g) {
            const MeasurementGroup& group = f.aGroups.at(g);
            const QString key = GroupKey(f, group);
            if (now.value(key) > counts_.value(key, 0)) {
                out.nodeKey = NodeKeys::Group(f.iNodeNo, group.iMode, g);
                return out;
            }
        }
        out.nodeKey = NodeKeys::Folder(f.iNodeNo);
        return out;
    }
    // Nothing grew: logs is still 0, which ShowDownloadOutcome ignores.
    return out;
}

QString DownloadedLogsText(int logs, const QString& folderName) {
    // The name is inserted last, so a "%1" inside it stays as it is.
    return QStringLiteral("%1 logs downloaded into %2").arg(logs).arg(folderName);
}

void ShowDownloadOutcome(const DownloadOutcome& outcome) {
    if (outcome.logs <= 0 || !gWorkspace.gFolders.valid(outcome.folderIndex))
        return;
    const QString folderName = gWorkspace.gFolders.at(outcome.folderIndex).sName;
    const QString key = outcome.nodeKey.isEmpty()
                            ? NodeKeys::Folder(gWorkspace.gFolders.at(outcome.folderIndex).iNodeNo)
                            : outcome.nodeKey;
    CallShell(gShell.treeChanged, TreeChange::Reveal, key);
    CallShell(gShell.setStatusText, DownloadedLogsText(outcome.logs, folderName));
}
