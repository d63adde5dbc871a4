/*
 * Turns the raw bytes of the instrument's replies into numbers, header texts, measurement fields
 * and history samples. A header reply goes through HeaderText and ParseHeaderText into a Header,
 * whose items HeaderRowTexts and MeasurementFromRecord then read by number. A record reply goes
 * through RecordStart, whose result is the base for the field offsets. The functions share no
 * state and take no buffer length, so the caller must pass an array that covers the offsets read.
 */
#include "instruments/OndrixReply.h"

#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace ondrix {
namespace {
int16_t I16(const uint8_t* r, int at) {
    return int16_t(uint16_t(r[at] | (r[at + 1] << 8)));
}
// Each byte is widened before its shift: a top byte of 0x80 or more, shifted by 24 as a signed
// int, would run into the sign bit.
uint32_t U32(const uint8_t* r, int at) {
    return uint32_t(r[at]) | (uint32_t(r[at + 1]) << 8) | (uint32_t(r[at + 2]) << 16) |
           (uint32_t(r[at + 3]) << 24);
}
float F32(const uint8_t* r, int at) {
    const uint32_t v = U32(r, at);
    float f;
    std::memcpy(&f, &v, sizeof f);
    return f;
}
// Clamps before the cast, since converting a double outside the int16_t range is undefined. Halves
// round away from zero: 2.5 gives 3, and 40000 gives 32767.
int16_t NearestInt16(float f) {
    if (!std::isfinite(f))
        return 0;
    const double v = std::round(double(f));
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// d/m/yyyy or d/m/yy (years 0..29 are 2000..2029, 30..99 are 1930..1999).
QDate ReadDate(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char('/'));
    if (parts.size() != 3)
        return {};
    bool okD, okM, okY;
    const int d = parts[0].toInt(&okD), m = parts[1].toInt(&okM);
    int y = parts[2].toInt(&okY);
    // A three-character year such as "124" is refused; one or two characters get a century below,
    // four are taken as written.
    if (!okD || !okM || !okY || parts[2].size() > 4 || parts[2].size() == 3)
        return {};
    if (parts[2].size() <= 2)
        y += y < 30 ? 2000 : 1900;
    return QDate(y, m, d);
}

bool IsTime(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Seconds stay 0 when the text has only two parts, so "12:30" passes as 12:30:00 while "24:00"
    // fails.
    int v[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok;
        v[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty())
            return false;
    }
    return QTime(v[0], v[1], v[2]).isValid();
}

// Reads one BCD byte at every second position and skips at + 6. The year has no century: 0x24
// gives 24.
void ReadClock(const uint8_t* r, int at, int16_t& second, int16_t& minute, int16_t& hour, int16_t& day,
               int16_t& month, int16_t& year) {
    second = int16_t(BcdToNumber(r[at]));
    minute = int16_t(BcdToNumber(r[at + 2]));
    hour = int16_t(BcdToNumber(r[at + 4]));
    day = int16_t(BcdToNumber(r[at + 8]));
    month = int16_t(BcdToNumber(r[at + 10]));
    year = int16_t(BcdToNumber(r[at + 12]));
}
} // namespace

int LeadOffset(const uint8_t* r) {
    return (r[0] == 0xAA || r[0] == 0x02) ? 1 : 0;
}

QString ByteTextAt(const uint8_t* r, int start, int count) {
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QChar(ushort(r[start + i])));
    return s;
}

// 0x47 gives 4 x 10 + 7 = 47. Nibbles above 9 are not refused: 0x1F gives 25.
int BcdToNumber(uint8_t b) {
    return (b >> 4) * 10 + (b & 0x0F);
}

// On failure *number keeps its old value, but *digits is set either way, so the caller can still
// use the text received.
bool ReplyNumber(const uint8_t* r, int offset, int* number, QString* digits) {
    *digits = ByteTextAt(r, offset + 2, 4);
    bool ok = false;
    const int n = digits->trimmed().toInt(&ok);
    if (ok)
        *number = n;
    return ok;
}

QString HeaderText(const uint8_t* r, int offset, int headerLength) {
    // With headerLength 500 and offset 1 this is 497 characters, bytes 3 to 499, which ends
    // exactly at the last byte read. A length of 3 or less gives an empty text.
    int count = std::min(headerLength - 3, kMaxHeaderText);
    // Never past the bytes that were read.
    count = std::min(count, headerLength - offset - 2);
    return count > 0 ? ByteTextAt(r, offset + 2, count) : QString();
}

// The blanks in front make a plain text comparison put record "9" before "10". Texts longer than
// 16 characters stay whole.
QString RecordKey(const QString& record) {
    return QStringLiteral("%1").arg(record, 16);
}

QString ModeText(int mode) {
    switch (mode) {
    case 1:
        return QStringLiteral("HARM");
    case 2:
        return QStringLiteral("WBV");
    case 3:
        return QStringLiteral("Single");
    case 4:
        return QStringLiteral("Custom");
    default:
        return {};
    }
}

QString ParseHeaderText(const QString& text, const QString& groupBy, Header* out) {
    Header h;
    h.items = text.split(QLatin1Char(','));
    bool modeOk = false;
    // value() gives an empty string when item 10 is missing, so a short header fails the test
    // below instead of being indexed out of range.
    const int code = h.items.value(10).trimmed().toInt(&modeOk);
    // A mode outside 0..3 would make a group of no known kind.
    if (h.items.size() < kHeaderItems || !modeOk || code < 0 || code > 3)
        return QStringLiteral("Error. Unrecognised response from instrument");
    h.iMode = int16_t(code + 1);
    h.sDate = h.items[9];
    // Only these two positions are changed: "05.03.24" becomes "05/03/24", while "5.3.24" keeps
    // its dots and is then refused as a date.
    for (int i : {2, 5})
        if (i < h.sDate.size() && (h.sDate[i] == QLatin1Char('.') || h.sDate[i] == QLatin1Char(':')))
            h.sDate[i] = QLatin1Char('/');
    h.date = ReadDate(h.sDate);
    if (!h.date.isValid())
        return QStringLiteral("Error. Invalid Date found on header record");
    if (!IsTime(h.items[8]))
        return QStringLiteral("Error. Invalid Time found on header record");
    // Any other groupBy leaves the key empty and the header is still accepted. *out is written
    // only after all checks have passed.
    if (groupBy == QLatin1String("Employee"))
        h.sGroupKey = h.items[5];
    else if (groupBy == QLatin1String("Record"))
        h.sGroupKey = RecordKey(h.items[4]);
    else if (groupBy == QLatin1String("Tool"))
        h.sGroupKey = h.items[6];
    else if (groupBy == QLatin1String("Location"))
        h.sGroupKey = h.items[7];
    else if (groupBy == QLatin1String("Date"))
        h.sGroupKey = h.sDate;
    *out = h;
    return {};
}

QStringList HeaderRowTexts(const Header& h, const QStringList& columnTitles) {
    QStringList row;
    row << h.sGroupKey;
    for (int c = 1; c < columnTitles.size(); ++c) {
        const QString& t = columnTitles[c];
        // The first matching word wins, so the order of the tests counts: a title with both "Date"
        // and "Record" shows the date. An unmatched title still adds an empty cell, which keeps
        // later columns in place.
        auto has = [&](const char* word) { return t.contains(QLatin1String(word), Qt::CaseInsensitive); };
        if (has("Employee"))
            row << h.items[5];
        else if (has("Date"))
            row << QStringLiteral("%1/%2/%3").arg(h.date.day()).arg(h.date.month()).arg(h.date.year());
        else if (has("Time"))
            row << h.items[8];
        else if (has("Record"))
            row << RecordKey(h.items[4]);
        else if (has("Tool"))
            row << h.items[6];
        else if (has("Location"))
            row << h.items[7];
        else if (has("Mode"))
            row << ModeText(h.iMode);
        else
            row << QString();
    }
    return row;
}

// The result is 2 to 12, or -1, which must be ruled out before it is used as a base. From 12, the
// last field MeasurementFromRecord reads ends at byte 341, within the 473 of a record read.
int RecordStart(const uint8_t* r) {
    for (int i = 0; i <= 10; ++i)
        if (r[i] == 0x13)
            return i + 2;
    return -1;
}

// Hands out the full 32 bits for checking, because MeasurementFromRecord narrows the interval:
// 70000 would be stored as 4464.
RecordExtent ReadRecordExtent(const uint8_t* r, int d) {
    return {U32(r, d + 0), U32(r, d + 198)};
}

int16_t MapIntegration(int16_t code) {
    switch (code) {
    case 0:
        return 2;
    case 2:
        return 1;
    case 4:
        return 0;
    default:
        return 0;
    }
}

Measurement MeasurementFromRecord(const uint8_t* r, int d, const Header& h) {
    Measurement m;
    m.sSerialNo = h.items[0];
    m.sCalDue = h.items[1];
    m.sVersion = h.items[2];
    m.sLogLabel = h.items[3];
    m.sRecord = h.items[4];
    m.sEmployee = h.items[5];
    m.sTool = h.items[6];
    m.sLocation = h.items[7];
    m.sInstrument = QStringLiteral("Ondrix");
    m.sNote.clear();
    m.sInclude = QStringLiteral("Y");

    m.lHistoryBytes = int32_t(U32(r, d + 0));
    m.iRange = I16(r, d + 88);
    m.iIntegration = MapIntegration(I16(r, d + 90));
    m.iUnits = I16(r, d + 92);
    const QString overload = I16(r, d + 94) == 1 ? QStringLiteral("Y") : QStringLiteral("N");
    m.sOverloadX = m.sOverloadY = m.sOverloadZ = overload;
    for (int a = 0; a < 3; ++a) {
        m.aiWeighting[size_t(a)] = I16(r, d + 96 + 2 * a);
        m.aiFilter[size_t(a)] = NearestInt16(F32(r, d + 102 + 4 * a));
    }
    // A sensitivity of 1000 overrides the range read above, so this must come after it. Other
    // values keep that range.
    const int16_t sensitivity = I16(r, d + 114);
    if (sensitivity == 1000) {
        m.iSensitivity = 2;
        m.iRange = 0;
    } else {
        m.iSensitivity = sensitivity == 100 ? 1 : 0;
    }
    ReadClock(r, d + 116, m.iStartSecond, m.iStartMinute, m.iStartHour, m.iStartDay, m.iStartMonth,
              m.iStartYear);
    ReadClock(r, d + 152, m.iStopSecond, m.iStopMinute, m.iStopHour, m.iStopDay, m.iStopMonth, m.iStopYear);
    m.iDurHours = I16(r, d + 188);
    m.iDurMinutes = I16(r, d + 190);
    m.iDurSeconds = I16(r, d + 192);
    m.iSpare3 = I16(r, d + 196);
    m.iHistoryInterval = int16_t(U32(r, d + 198));
    m.iSpare4 = I16(r, d + 202);
    m.iHistoryKind = I16(r, d + 208);
    m.dX = F32(r, d + 226);
    m.dY = F32(r, d + 230);
    m.dZ = F32(r, d + 234);
    // Must follow the three reads above, as it copies their values.
    m.adAxisOriginal = {m.dX, m.dY, m.dZ};
    for (int a = 0; a < 3; ++a) {
        m.adSecondA[size_t(a)] = F32(r, d + 238 + 4 * a);
        m.adSecondB[size_t(a)] = F32(r, d + 262 + 4 * a);
    }
    m.lExpHours = I16(r, d + 310);
    m.lExpMinutes = I16(r, d + 312);
    m.dVdvX = F32(r, d + 318);
    m.dVdvY = F32(r, d + 322);
    m.dVdvZ = F32(r, d + 326);
    return m;
}

int SampleSize(int mode) {
    return mode == ModeSingle ? 12 : 36;
}

// 100 bytes of 36 give 2.78, so 3 samples; 40 bytes give 1.11, so 1.
int SampleCount(uint32_t historyBytes, int sampleSize) {
    return int(std::lround(double(historyBytes) / double(sampleSize)));
}

void CopyBlock(const uint8_t* block, uint32_t blockOffset, uint32_t historyBytes, int sampleSize,
               std::vector<TimeHistorySample>& history) {
    const uint32_t s = uint32_t(sampleSize);
    // blockOffset must be a multiple of 128, because b % kBlockBytes is also the position inside
    // the block. Steps of 4 never straddle two samples, as 12 and 36 are both multiples of 4.
    for (uint32_t b = blockOffset; b < historyBytes && b < blockOffset + kBlockBytes; b += 4) {
        // A sample may span two blocks: with 36 bytes each, the block at 128 starts at sample 3,
        // byte 20.
        const size_t sample = b / s;
        const uint32_t at = b % s;
        if (sample >= history.size() || at + 4 > sizeof(TimeHistorySample::sng))
            continue;
        std::memcpy(reinterpret_cast<uint8_t*>(history[sample].sng.data()) + at,
                    block + 2 + (b % kBlockBytes), 4);
    }
}

} // namespace ondrix
