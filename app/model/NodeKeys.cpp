/*
 * Splits a key at its slashes and reads the numbers its kind carries: "E/3/1/12" gives node 3,
 * mode 1 and index 12, while "R/3/7" gives index 7 and leaves mode 0.
 */
#include "model/NodeKeys.h"

#include <QStringList>

ParsedNodeKey ParseNodeKey(const QString& key) {
    ParsedNodeKey p;
    p.kind = key.left(1);
    p.hasSlash = key.contains(QLatin1Char('/'));
    const QStringList parts = key.split(QLatin1Char('/'));
    if (parts.size() > 1)
        p.nodeNo = parts.at(1).toInt();
    if ((p.kind == QLatin1String("T") || p.kind == QLatin1String("E")) && parts.size() > 2)
        p.mode = parts.at(2).toInt();
    if ((p.kind == QLatin1String("E") || p.kind == QLatin1String("R") || p.kind == QLatin1String("S")) &&
        parts.size() > 2)
        p.index = parts.last().toInt();
    return p;
}
