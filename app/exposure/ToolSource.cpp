#include "exposure/ToolSource.h"

#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "core/SettingsStore.h"

#include <QFileInfo>

ArchiveToolSource UserArchiveToolLogs(const SettingsStore& store) {
    ArchiveToolSource source;
    const QString where = ArchiveLocationFromPreferences(store);
    const QString file = Archive::SqliteFileOf(where);
    if (!file.isEmpty() && !QFileInfo::exists(file))
        return source;
    Archive archive;
    if (!archive.open(where, source.error))
        return source;
    source.description = archive.description();
    if (!ArchiveToolLogs(archive, 0, source.logs, source.error))
        source.logs.clear();
    return source;
}

ArchiveToolSource UserArchiveToolLogs() {
    return UserArchiveToolLogs(IniSettingsStore());
}
