/*
 * Flattens measurement logs into plain ToolLog records, from loaded folders or from the archive.
 * Both sources pass through ToolLogOf, so a magnitude is worked out the same way wherever the log
 * came from. AppendToolLogs and ArchiveToolLogs add to the caller's list without emptying it.
 */
#include "tools/ToolLogs.h"

#include "analysis/Calculations.h"
#include "archive/Archive.h"
#include "model/FolderTable.h"

namespace {
bool Deleted(const QString& flag) {
    return flag == QLatin1String("D");
}
} // namespace

ToolLog ToolLogOf(const Measurement& m, int mode) {
    ToolLog log;
    log.tool = m.sTool.trimmed();
    log.location = m.sLocation.trimmed();
    log.mode = mode;
    log.magnitude = ExposureMagnitude(m, mode);
    log.date = CalendarStartDate(m);
    log.included = IsIncluded(m);
    log.expHours = m.lExpHours;
    log.expMinutes = m.lExpMinutes;
    return log;
}

void AppendToolLogs(const Folder& folder, QVector<ToolLog>& logs) {
    // Groups and their measurements count from 1, hence the bounds of both loops.
    for (int g = 1; g <= folder.aGroups.count(); ++g) {
        const MeasurementGroup& group = folder.aGroups.at(g);
        if (Deleted(group.sDeleted) || (group.iMode != ModeHAV && group.iMode != ModeWBV))
            continue;
        for (int i = 1; i <= group.aMeasurements.count(); ++i) {
            const Measurement& m = group.aMeasurements.at(i);
            if (!Deleted(m.sDeleted))
                logs.append(ToolLogOf(m, group.iMode));
        }
    }
}

QVector<ToolLog> OpenFolderToolLogs(int folderIndex) {
    QVector<ToolLog> logs;
    // Folder indexes start at 1, which leaves 0 free to mean every folder; an index past the count
    // gives an empty list.
    for (int f = 1; f <= gWorkspace.gFolders.count(); ++f)
        if (folderIndex == 0 || folderIndex == f)
            AppendToolLogs(gWorkspace.gFolders.at(f), logs);
    return logs;
}

bool ArchiveToolLogs(Archive& archive, int mode, QVector<ToolLog>& logs, QString& error) {
    ArchiveFilter f;
    f.mode = mode;
    f.includedOnly = true;
    return archive.forEachLog(
        f,
        [&logs](const ArchiveLog& l) {
            // Keeps the list to these two modes whatever the filter lets through.
            if (l.mode != ModeHAV && l.mode != ModeWBV)
                return;
            ToolLog log = ToolLogOf(l.toMeasurement(), l.mode);
            log.date = l.startDate; // the archive keeps the four-digit year
            logs.append(log);
        },
        error);
}
