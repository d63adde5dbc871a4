#pragma once
// The user's exposure archive as the Tools page's source of logs: the sums of its included
// HAV and WBV logs when it holds any, otherwise nothing (the page then shows the open
// folders).

#include "archive/ArchiveToolSums.h"

#include <QString>
#include <functional>
#include <vector>

class SettingsStore;

struct ArchiveToolSource {
    QString description;              // the archive's file, or its address without a password
    std::vector<ArchiveToolSum> sums; // every mode (ToolStatisticsOfSums)
    QString error;                    // why the archive could not be read; empty when it was
    bool holdsLogs() const { return !sums.empty(); }
};

class Archive;
class ArchiveQueries;

// The archive of the preferences ("ArchiveUrl", else the default file) as a server address
// or a SQLite file's path; empty when it is a file that does not exist yet, which is no
// archive and is not made by reading it.
QString UserToolArchive(const SettingsStore& store);
QString UserToolArchive();
// The tool sums of an open archive into source (its description too); false with the reason.
bool ReadArchiveToolSums(Archive& archive, ArchiveToolSource& source, QString& error);
// Reads the user's archive (UserToolArchive) through queries, off the UI thread, and hands
// the result to done: at once and empty when there is no archive; without logs and with the
// reason when it could not be read. A later read supersedes one still running.
void ReadUserToolArchive(ArchiveQueries& queries, std::function<void(const ArchiveToolSource&)> done);
