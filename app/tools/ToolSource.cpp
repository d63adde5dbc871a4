/*
 * Finds the user's archive and reads its tool sums through the query runner, handing the caller
 * one ArchiveToolSource. Without an archive the caller is answered at once and no query is run.
 */
#include "tools/ToolSource.h"

#include "archive/Archive.h"
#include "archive/ArchiveQueryJob.h"
#include "archive/ArchiveSettings.h"
#include "core/SettingsStore.h"
#include "tools/ToolStatistics.h"

#include <QFileInfo>
#include <memory>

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

bool ReadArchiveToolSums(Archive& archive, ArchiveToolSource& source, QString& error) {
    source.description = archive.description();
    if (ArchiveToolSumsOf(archive, source.sums, error))
        return true;
    // A failed read leaves no partial sums behind, so holdsLogs() is false.
    source.sums.clear();
    return false;
}

void ReadUserToolArchive(ArchiveQueries& queries, std::function<void(const ArchiveToolSource&)> done) {
    const QString where = UserToolArchive();
    if (where.isEmpty()) {
        done({});
        return;
    }
    // Shared by both callbacks: the first fills it, the second hands it on after this function may
    // have returned.
    auto result = std::make_shared<ArchiveToolSource>();
    queries.run(
        where,
        [result](Archive& archive, QString& error) { return ReadArchiveToolSums(archive, *result, error); },
        [result, done](bool ok, const QString& error) {
            if (!ok) {
                // Only the sums go; a description already read stays beside the error.
                result->sums.clear();
                result->error = error;
            }
            done(*result);
        });
}
