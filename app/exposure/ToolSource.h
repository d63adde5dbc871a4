#pragma once
// The user's exposure archive as the Tools page's source of logs: its included HAV and WBV
// logs when it holds any, otherwise nothing (the page then shows the open folders).

#include "exposure/ToolLogs.h"

#include <QString>
#include <QVector>

class SettingsStore;

struct ArchiveToolSource {
    QString description;   // the archive's file, or its address without a password
    QVector<ToolLog> logs; // every mode
    QString error;         // why the archive could not be read; empty when it was
    bool holdsLogs() const { return !logs.isEmpty(); }
};

// The archive of the preferences ("ArchiveUrl", else the default file). A default or
// named SQLite file that does not exist yet is no archive, and is not made here.
ArchiveToolSource UserArchiveToolLogs(const SettingsStore& store);
ArchiveToolSource UserArchiveToolLogs();
