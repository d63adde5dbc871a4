#include "archive/OpenArchivedLog.h"

#include "archive/Archive.h"
#include "archive/LogIdentity.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "files/FileCommands.h"
#include "model/FolderTable.h"
#include "model/NodeKeys.h"

#include <QFileInfo>
#include <algorithm>

namespace {
const QString kUnsaved = Archive::DownloadSource(QString());

struct Place {
    int folder = 0, group = 0, measurement = 0; // indices in gWorkspace, 1-based; 0: not found
};

// The same log as the archive keys it: by the instrument's identity, or by its place.
bool SameLog(const Measurement& m, int mode, const ArchiveLog& log, const LogPlace& place) {
    return mode == log.mode &&
           LogIdentityKey(m, mode, place) == LogIdentityKey(log.toMeasurement(), log.mode, place);
}

// Looks in the folders read from the log's file: at its place first, then anywhere (the
// folder may have been regrouped or edited since it was added).
Place Find(const QList<int>& folders, const ArchiveLog& log) {
    const LogPlace there{log.file, log.folderNo, log.groupNo, log.logNo};
    if (log.folderNo >= 1 && log.folderNo <= folders.size()) {
        const Folder& f = gWorkspace.gFolders.at(folders[log.folderNo - 1]);
        if (f.aGroups.valid(log.groupNo)) {
            const MeasurementGroup& g = f.aGroups.at(log.groupNo);
            if (g.aMeasurements.valid(log.logNo) &&
                SameLog(g.aMeasurements.at(log.logNo), g.iMode, log, there))
                return {folders[log.folderNo - 1], log.groupNo, log.logNo};
        }
    }
    for (int fi = 0; fi < folders.size(); ++fi) {
        const Folder& f = gWorkspace.gFolders.at(folders[fi]);
        for (int gi = 1; gi <= f.aGroups.count(); ++gi) {
            const MeasurementGroup& g = f.aGroups.at(gi);
            for (int mi = 1; mi <= g.aMeasurements.count(); ++mi)
                if (SameLog(g.aMeasurements.at(mi), g.iMode, log, {log.file, fi + 1, gi, mi}))
                    return {folders[fi], gi, mi};
        }
    }
    return {};
}

// The open folders that came from the log's file (or unsaved download), in order.
QList<int> FoldersOf(const ArchiveLog& log) {
    QList<int> out;
    const bool unsaved = log.file.startsWith(kUnsaved);
    for (int i = 1; i <= gWorkspace.gFolders.count(); ++i) {
        const Folder& f = gWorkspace.gFolders.at(i);
        if (unsaved ? f.sFileName.isEmpty() && kUnsaved + f.sName == log.file
                    : !f.sFileName.isEmpty() && Archive::SourcePath(f.sFileName) == log.file)
            out << i;
    }
    return out;
}
} // namespace

bool OpenArchivedLog(const ArchiveLog& log, const QList<ArchiveLog>& alongWith) {
    QList<int> folders = FoldersOf(log);
    if (folders.isEmpty()) {
        if (log.file.startsWith(kUnsaved)) {
            ShowMessage(
                QStringLiteral("The log comes from the download \"%1\", which was not saved to a data file "
                               "and is no longer open.")
                    .arg(log.file.mid(kUnsaved.size())),
                Prompter::Icon::Exclamation);
            return false;
        }
        if (!QFileInfo(log.file).isFile()) {
            ShowMessage(
                QStringLiteral("The data file %1 that holds this log is no longer there.").arg(log.file),
                Prompter::Icon::Exclamation);
            return false;
        }
        if (!OpenDataFiles({log.file})) // the reader has said why
            return false;
        folders = FoldersOf(log);
    }
    const Place at = Find(folders, log);
    if (at.folder == 0) {
        ShowMessage(
            QStringLiteral("The data file %1 no longer holds this log: it was changed after it was added "
                           "to the archive.")
                .arg(log.file),
            Prompter::Icon::Exclamation);
        return false;
    }
    const Folder& f = gWorkspace.gFolders.at(at.folder);
    // The results show the group with this log as their current row.
    gWorkspace.gCurMeasurement = static_cast<int16_t>(at.measurement);
    CallShell(gShell.treeChanged, TreeChange::Reveal,
              NodeKeys::Group(f.iNodeNo, f.aGroups.at(at.group).iMode, at.group));
    int first = at.measurement, last = at.measurement;
    for (const ArchiveLog& other : alongWith) {
        const Place p = Find(folders, other);
        if (p.folder == at.folder && p.group == at.group)
            first = std::min(first, p.measurement), last = std::max(last, p.measurement);
    }
    if (first != last)
        CallShell(gShell.selectMeasurements, first, last);
    return true;
}
