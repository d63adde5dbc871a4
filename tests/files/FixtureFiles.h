#pragma once
// Helpers shared by the data file tests: fixture paths and building small files line
// by line (CR LF endings, Windows-1252 bytes).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <string_view>

inline QString FixturePath(const QString& name) {
    return qEnvironmentVariable("TREMORA_TEST_DATA") + QStringLiteral("/files/") + name;
}

inline QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

inline std::string_view View(const QByteArray& b) { return std::string_view(b.constData(), size_t(b.size())); }

inline QByteArray Lines(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLatin1() + "\r\n";
    return out;
}

// File lines of the 37-line older-form example, split so tests can change single lines.
inline QStringList Example37Lines() {
    const QByteArray b = ReadAll(FixturePath(QStringLiteral("example37.cd3")));
    QStringList lines = QString::fromLatin1(b).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
