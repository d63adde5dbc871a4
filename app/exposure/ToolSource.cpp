/*
 * Works out which archive the preferences name and reads its tool logs for the Tools page; an
 * empty location means there is no archive to open.
 */
#include "exposure/ToolSource.h"

#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "core/SettingsStore.h"

#include <QFileInfo>

QString UserToolArchive(const SettingsStore& store) {
    const QString where = ArchiveLocationFromPreferences(store);
    const QString file = Archive::SqliteFileOf(where);
    if (file.isEmpty())
        return where; // a server
    return QFileInfo::exists(file) ? file : QString();
}

QString UserToolArchive() {
    return UserToolArchive(IniSettingsStore());
}

bool ReadArchiveToolLogs(Archive& archive, ArchiveToolSource& source, QString& error) {
    source.description = archive.description();
    if (ArchiveToolLogs(archive, 0, source.logs, error))
        return true;
    // Callers see either the whole set of logs or none.
    source.logs.clear();
    return false;
}
