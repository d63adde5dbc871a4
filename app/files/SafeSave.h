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
// The same with the content written by write(), which returns false when it fails; a
// large content then never has to stand whole in memory.
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& error);

// Why path cannot be saved over safely (it exists, links followed, and is no regular file);
// empty when it can.
QString UnsafeSaveTarget(const QString& path);
