#pragma once
// Replacing a file without ever destroying the old one: the new content goes to a
// temporary file in the same folder, is flushed to disk, and only then renamed over the
// target. On any failure the old file is untouched and the temporary file removed.

#include <QByteArray>
#include <QString>

bool SaveFileSafely(const QString& path, const QByteArray& bytes, QString& error);
