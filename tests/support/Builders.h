/*
 * Turns small option structs into the model's measurements, groups and folders. Data is built from
 * the inside out: logs go into a group and groups into a folder, each through the folder table's
 * own append functions, so list order decides the order of appending. Fields without an option
 * keep the model's defaults.
 */
#pragma once
// Test builders with named options, so a test says only what matters to it:
//   build::Group({.name = "Drill", .mode = ModeWBV}, {build::Log({.tool = "Drill", .x = 2})})
// Logs are numbered as the folder table numbers them (AppendMeasurement).

#include "model/FolderTable.h"

#include <QList>
#include <QString>

namespace build {

// Designated initialisers must follow the declaration order. The numbers are plain int because
// braces reject narrowing a variable to int16_t; Group casts them instead.
struct GroupOptions {
    QString name;
    int mode = ModeHAV;
    int integration = 2; // acceleration
    int units = 0;       // metric
};

// The integration applies to the group alone: logs made by Log keep 2 whatever is chosen here.
inline MeasurementGroup Group(const GroupOptions& o, const QList<Measurement>& logs) {
    MeasurementGroup g;
    g.sName = o.name;
    g.iMode = static_cast<int16_t>(o.mode);
    g.iIntegration = static_cast<int16_t>(o.integration);
    g.iUnits = static_cast<int16_t>(o.units);
    for (const Measurement& m : logs)
        AppendMeasurement(g, m);
    return g;
}

inline MeasurementGroup Group(const QString& name, int mode, const QList<Measurement>& logs,
                              int integration = 2, int units = 0) {
    return Group(GroupOptions{name, mode, integration, units}, logs);
}

struct LogOptions {
    QString employee, tool, location, record;
    double x = 0, y = 0, z = 0;                              // m/s²
    int day = 0, month = 3, year = 26, hour = 0, minute = 0; // start; day 0: no date
    int expHours = 0, expMinutes = 0;
    QString include = QStringLiteral("Y");
};

// With day 0 the month and year are still filled in, so only the day marks the missing date.
inline Measurement Log(const LogOptions& o) {
    Measurement m;
    m.sEmployee = o.employee;
    m.sTool = o.tool;
    m.sLocation = o.location;
    m.sRecord = o.record;
    m.dX = o.x, m.dY = o.y, m.dZ = o.z;
    m.iIntegration = 2;
    m.iStartDay = static_cast<int16_t>(o.day), m.iStartMonth = static_cast<int16_t>(o.month);
    m.iStartYear = static_cast<int16_t>(o.year);
    m.iStartHour = static_cast<int16_t>(o.hour), m.iStartMinute = static_cast<int16_t>(o.minute);
    m.lExpHours = o.expHours, m.lExpMinutes = o.expMinutes;
    m.sInclude = o.include;
    return m;
}

struct FolderOptions {
    QString name;
    QString groupBy = QStringLiteral("Employee");
};

// Groups are copied in, so changing the originals later does not alter the folder.
inline Folder FolderOf(const FolderOptions& o, const QList<MeasurementGroup>& groups) {
    Folder f;
    f.sName = o.name;
    f.sGroupBy = o.groupBy;
    for (const MeasurementGroup& g : groups)
        AppendGroup(f, g);
    return f;
}

} // namespace build
