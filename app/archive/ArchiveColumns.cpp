/*
 * Turns a measurement into an archive log, and a log into the column values of a row and back.
 * Binding and reading go by position, so both follow the order of kArchiveLogColumns. Texts are
 * rid of NUL characters when the log is made and again when they are bound.
 */
#include "archive/ArchiveColumns.h"

#include "model/FolderTable.h"

#include <QVariant>

// A column added or moved here needs the same change in BindArchiveLogValues and
// ReadArchiveLogValues, and a new number in kArchiveLogColumnCount; otherwise values land in the
// wrong fields.
const char* const kArchiveLogColumns =
    "instrument, serial_no, record, log_label, start_date, start_time, dur_hours, dur_minutes, dur_seconds,"
    " mode, units, integration, x, y, z, vdv_x, vdv_y, vdv_z, overload, version,"
    " employee, tool, location, note, inc, exp_hours, exp_minutes";

namespace {
// One letter per axis in the order x, y, z: an overload on x and z alone gives "YNY".
QString OverloadText(const std::array<bool, 3>& o) {
    QString s;
    for (bool b : o)
        s += b ? QLatin1Char('Y') : QLatin1Char('N');
    return s;
}
} // namespace

QString ArchiveTextOf(const QString& s) {
    if (!s.contains(QChar(0)))
        return s;
    QString out = s;
    out.replace(QChar(0), QLatin1Char(' '));
    return out;
}

QVariant ArchiveText(const QString& s) {
    // The replacement is empty but not null, which is what makes it bind as ''.
    return s.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(ArchiveTextOf(s));
}

void BindArchiveLogValues(QSqlQuery& q, const ArchiveLog& l) {
    // An undated log stores NULL for both date and time, whatever its startTime holds. The nulls
    // are typed as strings, like the values they replace.
    const bool dated = l.startDate.isValid();
    for (const QVariant& v :
         {ArchiveText(l.instrument),
          ArchiveText(l.serialNo),
          ArchiveText(l.record),
          ArchiveText(l.logLabel),
          dated ? QVariant(l.startDate.toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>()),
          dated ? QVariant(l.startTime.toString(QStringLiteral("HH:mm:ss")))
                : QVariant(QMetaType::fromType<QString>()),
          QVariant(l.durHours),
          QVariant(l.durMinutes),
          QVariant(l.durSeconds),
          QVariant(l.mode),
          QVariant(l.units),
          QVariant(l.integration),
          QVariant(l.rms[0]),
          QVariant(l.rms[1]),
          QVariant(l.rms[2]),
          QVariant(l.vdv[0]),
          QVariant(l.vdv[1]),
          QVariant(l.vdv[2]),
          QVariant(OverloadText(l.overload)),
          ArchiveText(l.version),
          ArchiveText(l.employee),
          ArchiveText(l.tool),
          ArchiveText(l.location),
          ArchiveText(l.note),
          ArchiveText(l.include),
          QVariant(l.expHours),
          QVariant(l.expMinutes)})
        q.addBindValue(v);
}

// The caller's query may put columns of its own before c. Each value moves c on by one, so the
// order of these lines matters; fields of the log that have no column here are left alone.
void ReadArchiveLogValues(const QSqlQuery& q, int c, ArchiveLog& l) {
    l.instrument = q.value(c++).toString();
    l.serialNo = q.value(c++).toString();
    l.record = q.value(c++).toString();
    l.logLabel = q.value(c++).toString();
    l.startDate = QDate::fromString(q.value(c++).toString(), Qt::ISODate);
    l.startTime = QTime::fromString(q.value(c++).toString(), QStringLiteral("HH:mm:ss"));
    l.durHours = q.value(c++).toInt();
    l.durMinutes = q.value(c++).toInt();
    l.durSeconds = q.value(c++).toInt();
    l.mode = q.value(c++).toInt();
    l.units = q.value(c++).toInt();
    l.integration = q.value(c++).toInt();
    for (double& v : l.rms)
        v = q.value(c++).toDouble();
    for (double& v : l.vdv)
        v = q.value(c++).toDouble();
    const QString overload = q.value(c++).toString();
    // Beyond the end of a short text mid() gives an empty string, so a missing letter reads as no
    // overload.
    for (int i = 0; i < 3; ++i)
        l.overload[size_t(i)] = overload.mid(i, 1) == QLatin1String("Y");
    l.version = q.value(c++).toString();
    l.employee = q.value(c++).toString();
    l.tool = q.value(c++).toString();
    l.location = q.value(c++).toString();
    l.note = q.value(c++).toString();
    l.include = q.value(c++).toString();
    l.expHours = q.value(c++).toInt();
    l.expMinutes = q.value(c++).toInt();
}

ArchiveLog ArchiveLogOf(const Measurement& m, int mode) {
    ArchiveLog l;
    l.instrument = ArchiveTextOf(m.sInstrument);
    l.serialNo = ArchiveTextOf(m.sSerialNo);
    l.record = ArchiveTextOf(m.sRecord);
    l.logLabel = ArchiveTextOf(m.sLogLabel);
    l.startDate = CalendarStartDate(m);
    // The clock time counts only together with a valid date. Without one, or with parts that make
    // no time, such as hour 24, the log gets midnight.
    if (l.startDate.isValid())
        l.startTime = QTime(m.iStartHour, m.iStartMinute, m.iStartSecond);
    if (!l.startTime.isValid())
        l.startTime = QTime(0, 0);
    l.durHours = m.iDurHours, l.durMinutes = m.iDurMinutes, l.durSeconds = m.iDurSeconds;
    l.mode = mode;
    l.units = m.iUnits;
    l.integration = m.iIntegration;
    l.rms = {m.dX, m.dY, m.dZ};
    l.vdv = {m.dVdvX, m.dVdvY, m.dVdvZ};
    // Only a capital "Y" sets the flag; an empty text or any other leaves it false.
    l.overload = {m.sOverloadX == QLatin1String("Y"), m.sOverloadY == QLatin1String("Y"),
                  m.sOverloadZ == QLatin1String("Y")};
    l.version = ArchiveTextOf(m.sVersion);
    l.employee = ArchiveTextOf(m.sEmployee);
    l.tool = ArchiveTextOf(m.sTool);
    l.location = ArchiveTextOf(m.sLocation);
    l.note = ArchiveTextOf(m.sNote);
    l.include = ArchiveTextOf(m.sInclude);
    l.expHours = m.lExpHours;
    l.expMinutes = m.lExpMinutes;
    return l;
}
