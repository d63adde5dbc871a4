/*
 * Turns an archived log back into a Measurement, field by field, for the analysis code.
 */
#include "archive/ArchiveLog.h"

// The mode, the time source and the file and folder details are not carried over; callers that
// need them must take them from the ArchiveLog.
Measurement ArchiveLog::toMeasurement() const {
    Measurement m;
    m.sInstrument = instrument;
    m.sSerialNo = serialNo;
    m.sRecord = record;
    m.sLogLabel = logLabel;
    m.sEmployee = employee;
    m.sTool = tool;
    m.sLocation = location;
    m.sNote = note;
    m.sVersion = version;
    m.iUnits = int16_t(units);
    m.iIntegration = int16_t(integration);
    // The measurement holds its overload marks as text, so each flag becomes "Y" or "N".
    const QString yes = QStringLiteral("Y"), no = QStringLiteral("N");
    m.sOverloadX = overload[0] ? yes : no;
    m.sOverloadY = overload[1] ? yes : no;
    m.sOverloadZ = overload[2] ? yes : no;
    // An undated log leaves the start fields at the defaults of a new Measurement.
    if (startDate.isValid()) {
        m.iStartDay = int16_t(startDate.day());
        m.iStartMonth = int16_t(startDate.month());
        m.iStartYear = int16_t(startDate.year()); // the full year: CalendarYear keeps it
        m.iStartHour = int16_t(startTime.hour());
        m.iStartMinute = int16_t(startTime.minute());
        m.iStartSecond = int16_t(startTime.second());
    }
    m.iDurHours = int16_t(durHours);
    m.iDurMinutes = int16_t(durMinutes);
    m.iDurSeconds = int16_t(durSeconds);
    m.dX = rms[0], m.dY = rms[1], m.dZ = rms[2];
    m.dVdvX = vdv[0], m.dVdvY = vdv[1], m.dVdvZ = vdv[2];
    m.lExpHours = expHours;
    m.lExpMinutes = expMinutes;
    m.sInclude = include;
    m.iNo = int16_t(logNo);
    return m;
}
