#pragma once
// One downloaded serial-meter log between reading and import: its header (with the three
// codes rewritten to the program's own), its data record, the catalogue texts and the
// texts of its row in the download dialog. Pure functions, no port.

#include "instruments/MeterProtocol.h"
#include "instruments/ModelCatalogue.h"
#include "model/Records.h"

#include <QString>

struct LogListEntry {
    meter::LogHeaderRecord header; // units, range and integration already rewritten
    meter::LogDataRecord data;
    CatalogueRow model;
    QString sApplication; // single-axis logs only
    QString sGroupKey;
    QString sDate;        // dd/mm/20yy
    QString sTime;        // hh:mm:ss
    QString sName;        // log name, trimmed
    QString sTimeOrder;   // 20yymmddhhmmss
};

// Units 1 -> 2, range non-zero -> 3, integration 0 <-> 2; other values stay.
void RewriteHeaderCodes(meter::LogHeaderRecord& h);

// Builds a log's entry. previousKind is the kind of the log before it in this download
// (hand-arm before the first); it takes this log's kind on return.
LogListEntry MakeLogListEntry(const meter::LogHeaderRecord& rawHeader, const meter::LogDataRecord& data,
                              const QString& groupBy, ModelKind& previousKind);

// The row texts of the serial layout: Date, Time, File Name, Mode, four empty, TimeOrder.
QStringList LogRowTexts(const LogListEntry& e);

// The measurement group mode of a log: 1 for "HARM", 3 for "Single", 0 otherwise.
int16_t LogGroupMode(const LogListEntry& e);
// The one measurement of a log's group, every field filled.
Measurement MeasurementFromLog(const LogListEntry& e);
// Firmware version x 100 as the shortest decimal text: 123 -> "1.23", 150 -> "1.5".
QString VersionText(int32_t versionTimes100);
