#pragma once
// Replacing a file without ever destroying the old one: the new content goes to a
// temporary file in the same folder, is flushed to disk, and only then renamed over the
// target. On any failure the old file is untouched and the temporary file removed.

#include <QByteArray>
#include <QString>
#include <functional>

class QIODevice;

bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error);
// The same with the content written by write(), which returns false when it fails; a
// large content then never has to stand whole in memory.
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice& file)>& write, QString& error);
