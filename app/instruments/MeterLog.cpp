/*
 * Converts a decoded meter log into the form the program keeps. MakeLogListEntry rewrites the
 * header codes, looks up the model and prepares the date, time, name and grouping texts; the
 * dialog shows these through LogRowTexts, and the import later takes the group mode and the
 * measurement from the same entry. Entries must be made in download order, because the model kind
 * is carried from one log to the next.
 */
#include "instruments/MeterLog.h"

#include "core/Format.h"
#include "files/TextCodec1252.h"

#include <QLocale>

// Call this once per header: a second call would swap the integration code back, 0 to 2 and then 2
// to 0.
void RewriteHeaderCodes(meter::LogHeaderRecord& h) {
    if (h.lUnits == 1)
        h.lUnits = 2;
    if (h.lRange != 0)
        h.lRange = 3;
    // The else matters: as two separate tests, a 0 just changed to 2 would be changed straight
    // back.
    if (h.lIntegration == 0)
        h.lIntegration = 2;
    else if (h.lIntegration == 2)
        h.lIntegration = 0;
}

static QString ApplicationText(int32_t code) {
    switch (code) {
    case 0:
        return QStringLiteral("User");
    case 1:
        return QStringLiteral("Bearing");
    case 2:
        return QStringLiteral("Machine");
    case 3:
        return QStringLiteral("Pump");
    default:
        return {};
    }
}

LogListEntry MakeLogListEntry(const meter::LogHeaderRecord& rawHeader, const meter::LogDataRecord& data,
                              const QString& groupBy, ModelKind& previousKind) {
    LogListEntry e;
    e.header = rawHeader;
    e.data = data;
    // An unknown model code inherits previousKind, which is then updated for the next log even
    // when this one was unknown.
    e.model = CatalogueEntry(rawHeader.lModel, previousKind);
    previousKind = e.model.kind;
    RewriteHeaderCodes(e.header);
    if (e.model.sMode == QLatin1String("Single"))
        e.sApplication = ApplicationText(e.header.lApplication);

    const auto& h = e.header;
    e.sDate = TwoDigits(h.day) + QStringLiteral("/") + TwoDigits(h.month) + QStringLiteral("/20") + TwoDigits(h.year);
    e.sTime = TwoDigits(h.hour) + QLatin1Char(':') + TwoDigits(h.minute) + QLatin1Char(':') + TwoDigits(h.second);
    // The largest unit comes first so that comparing texts orders logs by time: 05/11/2023 at
    // 09:07:03 gives 20231105090703, whereas sDate would order by day.
    e.sTimeOrder = QStringLiteral("20") + TwoDigits(h.year) + TwoDigits(h.month) + TwoDigits(h.day) + TwoDigits(h.hour) +
                   TwoDigits(h.minute) + TwoDigits(h.second);
    // The meter's texts are Windows-1252, as the data files that keep them.
    e.sName = DecodeCp1252(std::string_view(data.name.constData(), size_t(data.name.size()))).trimmed();

    // With a different groupBy the key stays empty, so Combine Logs then separates logs by mode,
    // integration and units alone.
    if (groupBy == QLatin1String("Date"))
        e.sGroupKey = e.sDate;
    else if (groupBy == QLatin1String("Tool"))
        e.sGroupKey = e.sName;
    return e;
}

QStringList LogRowTexts(const LogListEntry& e) {
    return {e.sDate, e.sTime, e.sName, e.sApplication, {}, {}, {}, {}, e.sTimeOrder};
}

int16_t LogGroupMode(const LogListEntry& e) {
    if (e.model.sMode == QLatin1String("HARM"))
        return ModeHAV;
    if (e.model.sMode == QLatin1String("Single"))
        return ModeSingle;
    return 0;
}

QString VersionText(int32_t versionTimes100) {
    QString s = QString::number(versionTimes100 / 100.0, 'g', QLocale::FloatingPointShortest);
    // 'g' switches to an exponent for large magnitudes; a version is always plain.
    if (s.contains(QLatin1Char('e')))
        s = QString::number(versionTimes100 / 100.0, 'f', 2);
    return s;
}

// Translates the meter's weighting code to the index a measurement stores; a code outside 0 to 3
// gives 0.
static int16_t WeightingIndex(int32_t code) {
    switch (code) {
    case 0:
        return 14;
    case 1:
        return 15;
    case 2:
        return 16;
    case 3:
        return 4;
    default:
        return 0;
    }
}

static QString OverloadFlag(int32_t v) { return v != 0 ? QStringLiteral("Y") : QStringLiteral("N"); }

// Range, integration and units are copied as they stand, so the entry's header must already hold
// the rewritten codes.
Measurement MeasurementFromLog(const LogListEntry& e) {
    const auto& h = e.header;
    const auto& d = e.data;
    Measurement m;
    m.sInstrument = e.model.InstrumentText();
    m.sApplication = e.sApplication;
    m.sSerialNo = QString::number(h.lSerialNumber);
    m.sCalDue = TwoDigits(h.calDueDay()) + QStringLiteral("/") + TwoDigits(h.calDueMonth()) + QStringLiteral("/20") +
                TwoDigits(h.calDueYear());
    m.sVersion = VersionText(h.lFirmwareVersion);
    m.sTool = e.sName;
    m.iRange = static_cast<int16_t>(h.lRange);
    m.iIntegration = static_cast<int16_t>(h.lIntegration);
    m.iUnits = static_cast<int16_t>(h.lUnits);
    m.sOverloadX = OverloadFlag(d.alOverload[0]);
    m.sOverloadY = OverloadFlag(d.alOverload[1]);
    m.sOverloadZ = OverloadFlag(d.alOverload[2]);
    // The meter sends one weighting for the whole log, so all three axes, and their filters, get
    // the same index.
    const int16_t w = WeightingIndex(h.lWeighting);
    m.aiWeighting = {w, w, w};
    m.aiFilter = {w, w, w};
    m.dX = d.adResult[0];
    m.dY = d.adResult[1];
    m.dZ = d.adResult[2];
    m.adAxisOriginal = d.adResult;
    m.adSecondB = d.adSetB;
    m.adSecondA = d.adSetA;
    m.dExtra = d.dExtra;
    m.iSensitivity = e.model.iSensitivity;
    m.iStartSecond = h.second;
    m.iStartMinute = h.minute;
    m.iStartHour = h.hour;
    m.iStartDay = h.day;
    m.iStartMonth = h.month;
    m.iStartYear = h.year;
    m.iStopSecond = d.endSecond;
    m.iStopMinute = d.endMinute;
    m.iStopHour = d.endHour;
    m.iStopDay = d.endDay;
    m.iStopMonth = d.endMonth;
    m.iStopYear = d.endYear;
    // Durations beyond the 16-bit hour field are not meaningful for a hand-held meter;
    // clamp rather than wrap into a negative number.
    const uint32_t hours = d.lDuration / 3600;
    m.iDurHours = static_cast<int16_t>(hours > 32767 ? 32767 : hours);
    // A duration of 7384 s gives 2 hours, 184 / 60 = 3 minutes and 4 seconds. When the hours are
    // clamped, minutes and seconds still come from the full duration.
    m.iDurMinutes = static_cast<int16_t>((d.lDuration % 3600) / 60);
    m.iDurSeconds = static_cast<int16_t>(d.lDuration % 60);
    m.lExpHours = 2;
    m.lExpMinutes = 0;
    // Right for a group of one; CombineGroups renumbers the measurements it appends to another
    // group.
    m.iNo = 1;
    m.sInclude = QStringLiteral("Y");
    return m;
}
