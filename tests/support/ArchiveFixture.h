#pragma once
// Small data files for the archive tests: logs with an instrument's identity (serial
// number and start), written to .cd5 files with the program's own writer.
#include "Builders.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QString>
#include <QtTest>

inline Measurement ArchLog(const QString& serial, int day, int hour, double x, const QString& employee,
                           const QString& tool = QStringLiteral("Drill"),
                           const QString& location = QStringLiteral("Bay 1")) {
    Measurement m;
    m.sInstrument = QStringLiteral("Quivra 300");
    m.sSerialNo = serial;
    m.sRecord = QStringLiteral("R%1").arg(hour);
    m.sEmployee = employee;
    m.sTool = tool;
    m.sLocation = location;
    m.iIntegration = 2;
    m.iStartDay = int16_t(day), m.iStartMonth = 3, m.iStartYear = 26;
    m.iStartHour = int16_t(hour), m.iStartMinute = 5;
    m.iDurMinutes = 15;
    m.dX = x, m.dY = x / 2, m.dZ = x / 4;
    m.lExpHours = 1;
    m.sInclude = QStringLiteral("Y");
    m.sOverloadX = m.sOverloadY = m.sOverloadZ = QStringLiteral("N");
    return m;
}

// One HAV log with its whole magnitude a m/s² on the x axis, exposed for h:m, on day d of
// March 2026 (the 2nd is a Monday).
inline Measurement ArchHav(const QString& who, int day, double a, int hours, int minutes, int hour = 8) {
    Measurement m = ArchLog(QStringLiteral("W%1").arg(day), day, hour, a, who);
    m.dY = m.dZ = 0;
    m.lExpHours = hours, m.lExpMinutes = minutes;
    return m;
}

inline Folder ArchFolder(const QString& name, const QList<Measurement>& logs, int mode = ModeHAV) {
    return build::FolderOf({name}, {build::Group({.name = name, .mode = mode}, logs)});
}

inline QString WriteArchFile(const QString& path, const Folder& f) {
    QString error;
    if (!SaveFolderToFile(f, path, error))
        qWarning("cannot write %s: %s", qPrintable(path), qPrintable(error));
    return path;
}
