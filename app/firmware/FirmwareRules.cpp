/*
 * Holds the decisions of the firmware update as functions without shared state: which versions
 * count as old or newer, which addresses may be fetched, how progress is rounded and how results
 * are worded. Text from a server passes through ServerText before it goes into a message. The
 * address functions return an invalid QUrl on refusal and give the reason through why, which may
 * be null.
 */
#include "firmware/FirmwareRules.h"

#include <QDir>
#include <QRegularExpression>

namespace firmware {

// At most 18 digits are taken, so the conversion cannot overflow 64 bits. " 120b" gives 120.
qint64 VersionValue(const QString& text) {
    static const QRegularExpression leading(QStringLiteral("^\\s*([+-]?\\d{1,18})"));
    const auto m = leading.match(text);
    return m.hasMatch() ? m.captured(1).toLongLong() : 0;
}

// A version text without a leading number has the value 0 and therefore counts as too old.
bool IsTooOldForUpdate(const QString& meterVersion) { return VersionValue(meterVersion) < 116; }

namespace {
bool IsWholeNumber(const QString& s) {
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    return digits.match(s).hasMatch();
}
QString WithoutLeadingZeros(const QString& s) {
    qsizetype i = 0;
    // Stops before the last character, so "000" becomes "0" and not an empty string.
    while (i + 1 < s.size() && s[i] == QLatin1Char('0'))
        ++i;
    return s.mid(i);
}
} // namespace

bool IsNewerVersion(const QString& meterVersion, const QString& serverVersion) {
    if (IsWholeNumber(meterVersion) && IsWholeNumber(serverVersion)) {
        // Compared digit strings rather than parsed values: no length overflows.
        const QString a = WithoutLeadingZeros(meterVersion);
        const QString b = WithoutLeadingZeros(serverVersion);
        // Without leading zeros the longer number is the larger one: "0999" against "1000"
        // compares 3 digits with 4, so the server's is newer. Equal lengths can then be compared
        // as text.
        if (a.size() != b.size())
            return a.size() < b.size();
        return QString::compare(a, b, Qt::CaseSensitive) < 0;
    }
    return QString::compare(meterVersion, serverVersion, Qt::CaseSensitive) < 0;
}

// An unknown or zero total counts as complete, which also keeps the division below from dividing
// by zero.
int DownloadPercent(qint64 received, qint64 total) {
    if (total <= 0 || received >= total)
        return 100;
    if (received <= 0)
        return 0;
    const qint64 num = received * 100;
    qint64 p = num / total;
    // The remainder is doubled to compare it with one half without fractions. With a total of 200,
    // 25 received gives 12 and an exact half, which stays at the even 12; 27 gives 13 and a half,
    // which goes up to 14.
    const qint64 twiceRest = 2 * (num % total);
    if (twiceRest > total || (twiceRest == total && p % 2 == 1))
        ++p;
    return int(p);
}

namespace {
bool IsWebScheme(const QUrl& url) {
    const QString s = url.scheme().toLower();
    return s == QLatin1String("http") || s == QLatin1String("https");
}
void Tell(QString* why, const QString& text) {
    if (why)
        *why = text;
}
} // namespace

QUrl VersionDocumentUrl(const QString& serverBase, QString* why) {
    QString base = serverBase.trimmed();
    // The document path starts with a slash of its own, so those at the end of the base are
    // removed first.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QUrl url(base + QLatin1String(kVersionDocumentPath), QUrl::StrictMode);
    if (!url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) {
        Tell(why, QStringLiteral("the firmware server \"%1\" is not an http:// or https:// address").arg(serverBase));
        return {};
    }
    return url;
}

QUrl FirmwareFileUrl(const QString& location, const QUrl& documentUrl, QString* why) {
    const QString text = location.trimmed();
    const QUrl given(text);
    // Resolved before the checks, so they judge the address that would really be fetched. An empty
    // text would resolve to the version document itself, which is why it is refused separately.
    const QUrl url = given.isRelative() ? documentUrl.resolved(given) : given;
    if (text.isEmpty() || !url.isValid() || !IsWebScheme(url) || url.host().isEmpty()) {
        Tell(why, QStringLiteral("the firmware location \"%1\" is not an http:// or https:// address")
                      .arg(ServerText(location)));
        return {};
    }
    // A document read over http may name either scheme.
    if (documentUrl.scheme().toLower() == QLatin1String("https") && url.scheme().toLower() != QLatin1String("https")) {
        Tell(why, QStringLiteral("the version document was read over https but names the firmware location \"%1\"; "
                                 "only an https location is used then")
                      .arg(ServerText(location)));
        return {};
    }
    return url;
}

QString ServerText(const QString& text, int maxLength) {
    QString out;
    out.reserve(qMin(text.size(), qsizetype(maxLength) + 3));
    for (const QChar c : text) {
        // Checked before a character is added, so a text of exactly maxLength is left whole; with
        // the default, 81 characters become 80 and the dots.
        if (out.size() >= maxLength) {
            out += QStringLiteral("...");
            break;
        }
        const auto cat = c.category();
        const bool control = cat == QChar::Other_Control || cat == QChar::Other_Format ||
                             cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph;
        out += control ? QLatin1Char('?') : c;
    }
    return out;
}

QString ServerText(const QByteArray& utf8, int maxLength) { return ServerText(QString::fromUtf8(utf8), maxLength); }

bool IsVersionNumber(const QString& text) {
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,9}$"));
    return digits.match(text).hasMatch();
}

// "bytes 0-999/1000" passes when bodyLength is 1000 or negative, which means unknown: the last
// position 999 plus one must equal both lengths. The limit of 18 digits keeps the addition from
// overflowing.
bool IsWholeFileRange(const QByteArray& contentRange, qint64 bodyLength) {
    static const QRegularExpression range(QStringLiteral("^bytes 0-([0-9]{1,18})/([0-9]{1,18}|\\*)$"));
    const auto m = range.match(QString::fromLatin1(contentRange.trimmed()));
    if (!m.hasMatch())
        return false;
    const qint64 last = m.captured(1).toLongLong();
    if (m.captured(2) != QLatin1String("*") && last + 1 != m.captured(2).toLongLong())
        return false;
    return bodyLength < 0 || last + 1 == bodyLength;
}

QString ProgFirmwareResultText(int32_t result) {
    struct Row {
        int32_t code;
        const char* text;
    };
    static const Row kResults[] = {
        {0, "Firmware update complete. Please restart instrument."},
        {1, "Failed to open the file"},
        {2, "Illegal file"},
        {3, "Please make sure that device is connected"},
        {4, "Please make sure that device is connected"},
        {5, "Please make sure that device is connected"},
        {6, "Corrupted file 1"},
        {7, "Corrupted file 2"},
        {8, "Corrupted file 3"},
        {9, "The file is not a valid firmware image"},
        {-1, "Unable to write to your device"},
        {-2, "Unable to read your device 1"},
        {-3, "Unable to read your device 2"},
        {-4, "Unable to read your device 3"},
        {-5, "Unable to read your device 4"},
        {-6, "Unable to read your device 5"},
    };
    for (const Row& r : kResults)
        if (r.code == result)
            return QString::fromLatin1(r.text);
    return {};
}

// Goes by the sign alone, so a negative code without a text, such as -7, counts too.
bool MayHaveErasedMeter(int32_t result) { return result < 0; }

QString ErasedMeterText(const QString& keptFile) {
    return QStringLiteral("The instrument has no working firmware now: run the update again before the instrument "
                          "is used. The downloaded file is kept for that (%1).")
        .arg(QDir::toNativeSeparators(keptFile));
}

} // namespace firmware
