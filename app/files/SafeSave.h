#pragma once
// Replacing a file without ever destroying the old one: the new content goes to a
// temporary file in the same folder, is flushed to disk, and only then renamed over the
// target. On any failure the old file is untouched and the temporary file removed.

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error);

// The same for content made piece by piece: write streams it into the temporary file and
// returns false (with error set) to give up, which leaves the old file as it was.
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write,
                    QString& error);

// The same for a writer that opens the file itself by name (a library with its own file
// handling): write fills tempPath, a new empty file next to path, which then replaces path.
bool SaveFileSafelyByName(const QString& path,
                          const std::function<bool(const QString& tempPath, QString& error)>& write,
                          QString& error);
