#pragma once
// Where the exposure time of archived logs comes from: set by the user in the archive (the
// data files have no such field), and read back with every log (ArchiveLog::timeSource).

#include <QList>
#include <QString>

class Archive;

// A log's place in a file, 1-based: folder, group, and measurement in the group.
struct ArchiveLogPlace {
    int folderNo = 0, groupNo = 0, logNo = 0;
};

// Sets the source (one of TimeSourceTexts(), or empty to let the program tell again) of the
// logs of a file the archive holds: every log of it when places is empty, else those at
// the places. *changed counts the logs whose source changed. In one transaction; false
// with a message (and nothing changed) when the archive does not know the file or a place,
// or cannot be written.
bool SetArchiveTimeSource(Archive& archive, const QString& file, const QList<ArchiveLogPlace>& places,
                          const QString& source, int& changed, QString& error);
// The same for one log by its row (the Exposure page's log list).
bool SetArchiveLogTimeSource(Archive& archive, qint64 logId, const QString& source, QString& error);
