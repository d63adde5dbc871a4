#pragma once
// Tree node keys: a kind letter, the folder's node number and, depending on the kind,
// the mode and an index, joined by "/" ("E/3/1/12" is group 12 of mode 1 of folder node 3).

#include <QString>

namespace NodeKeys {
inline QString Folder(int n) { return QStringLiteral("I/%1").arg(n); }
inline QString Locations(int n) { return QStringLiteral("L/%1").arg(n); }
inline QString Location(int n, int i) { return QStringLiteral("R/%1/%2").arg(n).arg(i); }
inline QString Measurements(int n) { return QStringLiteral("H/%1").arg(n); }
inline QString Mode(int n, int m) { return QStringLiteral("T/%1/%2").arg(n).arg(m); }
inline QString Group(int n, int m, int g) { return QStringLiteral("E/%1/%2/%3").arg(n).arg(m).arg(g); }
inline QString Octaves(int n) { return QStringLiteral("O/%1").arg(n); }
inline QString Snapshot(int n, int i) { return QStringLiteral("S/%1/%2").arg(n).arg(i); }
} // namespace NodeKeys

// The parts of a key. Missing or non-numeric parts read as 0.
struct ParsedNodeKey {
    QString kind;         // first character of the key
    bool hasSlash = false;
    int nodeNo = 0;       // second part: the folder's node number
    int mode = 0;         // "T" and "E": third part
    int index = 0;        // "E", "R", "S": last part
};

ParsedNodeKey ParseNodeKey(const QString& key);
