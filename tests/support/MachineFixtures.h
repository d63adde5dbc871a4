#pragma once
// Builders for machine logs (single-axis logs of the machine applications) and folders of
// them, shared by the machine tests and the demo generator.

#include "model/FolderTable.h"

#include <QDate>
#include <QList>
#include <QString>

// A dated single-axis log whose judged value (the second parameter's first value) is value.
inline Measurement MachineLog(const QString& application, int integration, const QString& tool,
                              const QString& location, const QDate& date, double value, int serial) {
    Measurement m;
    m.sInstrument = QStringLiteral("Quivra 100");
    m.sApplication = application;
    m.sSerialNo = QStringLiteral("M%1").arg(serial);
    m.sTool = tool;
    m.sLocation = location;
    m.sRecord = QStringLiteral("R%1").arg(serial);
    m.iIntegration = int16_t(integration);
    m.iStartDay = int16_t(date.day());
    m.iStartMonth = int16_t(date.month());
    m.iStartYear = int16_t(date.year() % 100);
    m.iStartHour = 9;
    m.iDurMinutes = 1;
    m.dX = value * 0.7;
    m.adSecondB[0] = value;
    m.sInclude = QStringLiteral("Y");
    m.sOverloadX = m.sOverloadY = m.sOverloadZ = QStringLiteral("N");
    return m;
}

// A folder of one single-axis group holding the logs.
inline Folder MachineFolder(const QString& name, const QList<Measurement>& logs) {
    Folder f;
    f.sName = name;
    f.sGroupBy = QStringLiteral("Tool");
    MeasurementGroup g;
    g.iMode = ModeSingle;
    g.iIntegration = 1;
    g.sName = name;
    for (const Measurement& m : logs)
        AppendMeasurement(g, m);
    AppendGroup(f, g);
    return f;
}

// Weekly logs of one machine from first, one per value.
inline QList<Measurement> WeeklyMachineLogs(const QString& application, int integration, const QString& tool,
                                            const QString& location, const QDate& first,
                                            const QList<double>& values, int firstSerial) {
    QList<Measurement> logs;
    for (int i = 0; i < values.size(); ++i)
        logs << MachineLog(application, integration, tool, location, first.addDays(7 * i), values[i],
                           firstSerial + i);
    return logs;
}
