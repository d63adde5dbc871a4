#pragma once
// A survey folder for the export tests, and the readers of what was exported: workbooks
// through openpyxl and CSV files through Python's csv module (tests/export/read_workbook.py).

#include "model/FolderTable.h"
#include "model/Records.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <limits>

inline Measurement ExportLog(double x, double y, double z, int expHours, int expMinutes) {
    Measurement m;
    m.dX = x;
    m.dY = y;
    m.dZ = z;
    m.lExpHours = expHours;
    m.lExpMinutes = expMinutes;
    m.iIntegration = 2;
    m.sInclude = "Y";
    m.iStartHour = 8;
    m.iStartMinute = 5;
    m.iStartDay = 7;
    m.iStartMonth = 3;
    m.iStartYear = 26;
    m.iDurHours = 1;
    m.iDurMinutes = 2;
    m.iDurSeconds = 3;
    m.sOverloadX = m.sOverloadY = m.sOverloadZ = "N";
    m.sCalDue = "01/06/2027";
    m.sInstrument = "Quivra 4410";
    return m;
}

inline void AddHistory(Measurement& m, int samples, int interval) {
    m.iHistoryInterval = int16_t(interval);
    m.lHistoryBytes = samples * 36;
    for (int i = 0; i < samples; ++i) {
        TimeHistorySample s;
        for (int k = 0; k < 9; ++k)
            s.sng[size_t(k)] = float(0.5 + i * 0.25 + k * 0.125);
        m.aHistory.append(s);
    }
}

// Site A: an HAV group whose name a sheet cannot hold (a note to quote, a log with no
// vibration: ">24 hrs", an excluded log whose value is not a number), a WBV group that
// shows the VDV table, two groups whose long names agree in their first 31 characters,
// a location and a snapshot.
inline Folder ExportSurveyFolder() {
    Folder f;
    f.sName = "Site A";
    f.sFileName = "/data/site-a.cd5";
    f.sGroupBy = "Tool";
    MeasurementGroup drill;
    drill.sName = "Drill/Bit: [7]?";
    drill.iMode = ModeHAV;
    Measurement a = ExportLog(2.5, 1.25, 0.8, 8, 0);
    a.sNote = "first, \"quoted\"\nline";
    AddHistory(a, 3, 10);
    Measurement b = ExportLog(0.5, 0.3, 0.2, 2, 30);
    b.iStartHour = 23;
    b.iStartMinute = 59;
    AddHistory(b, 4, 30);
    Measurement c = ExportLog(std::numeric_limits<double>::quiet_NaN(), 1, 1, 1, 0);
    c.sInclude = "N";
    c.sNote = "Müller ✓";
    for (Measurement m : {a, b, c})
        AppendMeasurement(drill, m);
    AppendGroup(f, drill);

    MeasurementGroup seat;
    seat.sName = "Seat";
    seat.iMode = ModeWBV;
    Measurement s = ExportLog(0.6, 0.4, 0.9, 4, 0);
    s.iHistoryKind = 1;
    s.dVdvX = 8.5;
    s.dVdvY = 6.25;
    s.dVdvZ = 12.125;
    AppendMeasurement(seat, s);
    AppendGroup(f, seat);

    for (const char* name :
         {"Grinder with a very long name, left hand", "Grinder with a very long name, right hand"}) {
        MeasurementGroup g;
        g.sName = name;
        g.iMode = ModeHAV;
        AppendMeasurement(g, ExportLog(3.1, 2.2, 1.05, 1, 15));
        AppendGroup(f, g);
    }

    SurveyLocation loc;
    loc.sName = "Pump room";
    for (int i = 1; i <= 3; ++i) {
        LocationReading r;
        r.lHour = 10;
        r.lMinute = 10 + i;
        r.iDay = 2;
        r.iMonth = 4;
        r.iYear = 25;
        r.sngValue = float(1.125 * i);
        r.sDetector = "RMS";
        r.sFilter = "Linear";
        r.sQuantity = "ACC";
        r.sInclude = i == 2 ? "N" : "Y";
        r.sDeleted = i == 3 ? "D" : " ";
        r.iNo = int16_t(i);
        loc.aReadings.append(r);
    }
    f.aLocations.append(loc);

    OctaveSnapshot o;
    o.sName = "Fan";
    o.lHour = 14;
    o.lMinute = 30;
    o.iDay = 5;
    o.iMonth = 5;
    o.iYear = 25;
    o.sQuantity = "VEL";
    o.sFilter = "Linear";
    o.sRange = "HI";
    o.sNote = "bearing";
    for (int i = 0; i < 10; ++i)
        o.asngBand[size_t(i)] = float(0.25 + i * 1.05);
    f.aOctaves.append(o);
    return f;
}

#ifdef TREMORA_PYTHON
// The workbook or CSV files as read_workbook.py prints them; an empty object when it failed.
inline QJsonObject ReadExported(const QStringList& paths, QString* error = nullptr) {
    QProcess p;
    p.start(QStringLiteral(TREMORA_PYTHON), QStringList{QStringLiteral(TREMORA_READ_WORKBOOK)} + paths);
    if (!p.waitForFinished(240000) || p.exitCode() != 0) {
        if (error)
            *error = QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}
#endif
