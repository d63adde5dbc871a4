#pragma once
// The logs the tool statistics work on: one plain record per measurement log, with what
// the statistics need and nothing of where it came from. Loaded folders give them here;
// any other store of logs (an archive query) can fill the same list.

#include "model/Records.h"

#include <QDate>
#include <QString>
#include <QVector>

class Archive;

struct ToolLog {
    QString tool;
    QString location;
    int mode = ModeHAV;    // ModeHAV or ModeWBV
    double magnitude = 0;  // m/s², as the results grid computes it for the mode
    QDate date;            // start date; invalid when the log has none
    bool included = false; // counts in the group totals (Inc exactly "Y")
    int expHours = 0, expMinutes = 0;
};

// The record of one log of a group of that mode.
ToolLog ToolLogOf(const Measurement& m, int mode);

// Every log of the folder's HAV and WBV groups (deleted groups and logs left out), in
// group and log order.
void AppendToolLogs(const Folder& folder, QVector<ToolLog>& logs);

// The logs of an open folder (its index in the folder table), or of every open folder for 0.
QVector<ToolLog> OpenFolderToolLogs(int folderIndex);

// The included HAV and WBV logs of the archive (mode 0), or of one mode, in start order:
// each log's magnitude from its stored axis values by the results grid's own formula.
// False with the archive's message when the query fails.
bool ArchiveToolLogs(Archive& archive, int mode, QVector<ToolLog>& logs, QString& error);
