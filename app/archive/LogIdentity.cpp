/*
 * Builds a log's key by joining its identifying parts into one text and hashing it to 40 hex
 * digits. Changing the parts, their order or their number format gives the same log a different
 * key.
 */
#include "archive/LogIdentity.h"

#include "archive/ArchiveLog.h"
#include "model/FolderTable.h"

#include <QCryptographicHash>

namespace {
// Twelve significant digits: a value re-read from a re-saved file keys the same.
QString KeyNumber(double v) {
    return QString::number(v, 'g', 12);
}
} // namespace

bool HasInstrumentIdentity(const Measurement& m) {
    return !m.sSerialNo.trimmed().isEmpty() && CalendarStartDate(m).isValid();
}

QString LogIdentityKey(const Measurement& m, int mode, const LogPlace& place) {
    QStringList parts;
    if (HasInstrumentIdentity(m)) {
        parts << QStringLiteral("instrument") << m.sSerialNo.trimmed()
              << CalendarStartDate(m).toString(Qt::ISODate)
              << QStringLiteral("%1:%2:%3").arg(m.iStartHour).arg(m.iStartMinute).arg(m.iStartSecond)
              << m.sRecord.trimmed() << QString::number(mode) << KeyNumber(m.dX) << KeyNumber(m.dY)
              << KeyNumber(m.dZ);
    } else {
        parts << QStringLiteral("place") << place.source << QString::number(place.folderNo)
              << QString::number(place.groupNo) << QString::number(place.logNo);
    }
    // The separator keeps neighbouring parts from running together: without it folder 1, group 12
    // and folder 11, group 2 would both contribute "112".
    const QByteArray text = parts.join(QChar(0x1f)).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex());
}
