#pragma once
// Replacing a file without ever destroying the old one: the new content goes to a
// temporary file in the same folder, is flushed to disk, and only then renamed over the
// target. On any failure the old file is untouched and the temporary file removed.

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

// Refuses (false, with the reason) a path that names anything but a regular file or a new
// name: renaming over a device or a pipe would replace it with a plain file.
bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error);
// The same for content made piece by piece: write streams it into the temporary file and
// returns false (with error set) to give up, which leaves the old file as it was; a large
// content then never has to stand whole in memory.
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& out, QString& error)>& write,
                    QString& error);
// The same for a writer with nothing to say on failure but the file's own error.
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& error);

// The same for a writer that opens the file itself by name (a library with its own file
// handling): write fills tempPath, a new empty file next to path, which then replaces path.
bool SaveFileSafelyByName(const QString& path,
                          const std::function<bool(const QString& tempPath, QString& error)>& write,
                          QString& error);

// Why path cannot be saved over safely (it exists, links followed, and is no regular file);
// empty when it can.
QString UnsafeSaveTarget(const QString& path);
