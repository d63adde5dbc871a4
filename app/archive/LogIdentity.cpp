/*
 * Builds the key by which a log is recognised: text fields joined in a fixed order and hashed with
 * SHA-1. A log with a serial number and a valid start date is keyed by what the instrument
 * recorded, any other by its content. Changing a field, its order or its format changes the keys,
 * so logs keyed before would no longer match.
 */
#include "archive/LogIdentity.h"

#include "archive/ArchiveLog.h"
#include "model/FolderTable.h"

#include <QCryptographicHash>

namespace {
// Twelve significant digits: a value re-read from a re-saved file keys the same.
QString KeyNumber(double v) {
    // For example 0.1 + 0.2 and 0.3 differ in their last bits but both become "0.3".
    return QString::number(v, 'g', 12);
}
} // namespace

// The SQL counterpart of !HasInstrumentIdentity; the two have to change together.
const char* const kContentKeyedLogs = "(TRIM(l.serial_no) = '' OR l.start_date IS NULL)";

bool HasInstrumentIdentity(const Measurement& m) {
    return !m.sSerialNo.trimmed().isEmpty() && CalendarStartDate(m).isValid();
}

QString LogIdentityKey(const Measurement& m, int mode, const LogPlace& place) {
    QStringList parts;
    if (HasInstrumentIdentity(m)) {
        // The leading word keeps the two kinds of key apart. Mode and axis values separate logs
        // that share serial number, start and record.
        parts << QStringLiteral("instrument") << m.sSerialNo.trimmed()
              << CalendarStartDate(m).toString(Qt::ISODate)
              << QStringLiteral("%1:%2:%3").arg(m.iStartHour).arg(m.iStartMinute).arg(m.iStartSecond)
              << m.sRecord.trimmed() << QString::number(mode) << KeyNumber(m.dX) << KeyNumber(m.dY)
              << KeyNumber(m.dZ);
    } else {
        Q_UNUSED(place);
        const QDate start = CalendarStartDate(m);
        // Without a valid date the start time is not kept either.
        parts << QStringLiteral("content") << (start.isValid() ? start.toString(Qt::ISODate) : QString())
              << (start.isValid()
                      ? QStringLiteral("%1:%2:%3").arg(m.iStartHour).arg(m.iStartMinute).arg(m.iStartSecond)
                      : QString())
              << QString::number(mode) << KeyNumber(m.dX) << KeyNumber(m.dY) << KeyNumber(m.dZ)
              << KeyNumber(m.dVdvX) << KeyNumber(m.dVdvY) << KeyNumber(m.dVdvZ)
              << QStringLiteral("%1:%2:%3").arg(m.iDurHours).arg(m.iDurMinutes).arg(m.iDurSeconds)
              << QStringLiteral("%1:%2").arg(m.lExpHours).arg(m.lExpMinutes) << m.sEmployee.trimmed()
              << m.sTool.trimmed() << m.sLocation.trimmed();
    }
    // The separator keeps field borders in the hash: "ab", "c" and "a", "bc" would otherwise give
    // the same text. Empty fields keep their place too.
    const QByteArray text = parts.join(QChar(0x1f)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
