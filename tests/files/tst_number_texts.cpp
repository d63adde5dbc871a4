// The number texts of data files, formatted straight into the writer's buffer, against the
// formatting the files were written with before (kept here as the reference): every
// stored file must come out byte for byte as it did.
#include "files/DataNumbers.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace earlier {

// The earlier writer's code, unchanged apart from names.
std::string_view TruncatedExponentForm(char* buf, size_t size, double v, int digits) {
    // A double has at most 767 significant digits, so 800 decimals give its exact value and the
    // cut below truncates instead of rounding. Sign, digits, point and exponent stay under 1100
    // characters.
    char exact[1100];
    auto res = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::scientific, 800);
    const std::string_view text(exact, static_cast<size_t>(res.ptr - exact));
    const size_t e = text.find('e');
    const size_t lead = text[0] == '-' ? 1 : 0;
    // Keeps the sign, the first digit, the point and digits - 1 decimals. For the largest double
    // and 15 digits this gives 1.79769313486231e+308; rounding would give 1.79769313486232e+308,
    // which no double can hold.
    std::string_view mantissa = text.substr(0, lead + 2 + static_cast<size_t>(digits - 1));
    // Trailing zeros go, and then the point if no decimal is left. The loop stops at the point at
    // the latest.
    while (mantissa.back() == '0')
        mantissa.remove_suffix(1);
    if (mantissa.back() == '.')
        mantissa.remove_suffix(1);
    std::string_view exponent = text.substr(e);
    size_t n = 0;
    for (char c : mantissa)
        buf[n++] = c;
    for (char c : exponent)
        if (n < size)
            buf[n++] = c;
    return {buf, n};
}

// Reads the text back as T, so a text that is fine for a double can still be out of range for a
// float.
template <typename T> bool LeavesRange(std::string_view text) {
    T back{};
    return std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general).ec ==
           std::errc::result_out_of_range;
}

template <typename T> QByteArray Short(T value, int digits) {
    QByteArray out;
    const double v = static_cast<double>(value);
    // Negative zero compares equal to 0 as well, so it is written without a sign.
    if (v == 0)
        return "0";
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    std::string_view text(buf, static_cast<size_t>(res.ptr - buf));
    // Only a value close to the maximum can round past it, so the text is read back just for
    // those. Infinity skips the test and keeps the text to_chars gave it. The replacement text is
    // built in the same buf, which text then views again.
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()) / 10 &&
        LeavesRange<T>(text))
        text = TruncatedExponentForm(buf, sizeof buf, v, digits);
    size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        out.append('-');
        i = 1;
    }
    // Drops the zero before the point: 0.25 becomes .25, and -0.5 becomes -.5 because the sign has
    // already been appended.
    if (text.size() > i + 1 && text[i] == '0' && text[i + 1] == '.')
        ++i;
    for (; i < text.size(); ++i)
        out.append(text[i] == 'e' ? 'E' : text[i]);
    return out;
}

QByteArray FourDecimals(float v) {
    // The product is exact: the 24 significant bits of a float and the 14 bits of 10000 fit into
    // the 53 of a double. So nearbyint sees true halves.
    const double scaled = std::fabs(static_cast<double>(v)) * 10000.0;
    // Below this limit a double still holds every whole number. Larger values, infinity and NaN
    // fail the comparison and go to to_chars.
    if (scaled < 9.0e15) {
        auto n = static_cast<uint64_t>(std::nearbyint(scaled));
        char buf[32];
        char* p = buf + sizeof buf;
        // Digits are written from the right: 123456 gives 6, 5, 4, 3, then the point, then 2 and
        // 1, which reads 12.3456. The do loop below writes at least one digit before the point, so
        // 0 becomes 0.0000.
        for (int k = 0; k < 4; ++k) {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        }
        *--p = '.';
        do {
            *--p = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        // The sign comes from the original value, not the rounded one, so -0.00004 is written as
        // -0.0000.
        if (std::signbit(v))
            *--p = '-';
        return QByteArray(p, buf + sizeof buf - p);
    }
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 4);
    return QByteArray(buf, res.ptr - buf);
}

QByteArray TwoDigits(int v) {
    QByteArray out;
    // The sign comes before the padding, so -9 gives -09; 5 gives 05 and 125 stays as it is.
    if (v < 0) {
        out.append('-');
        v = -v;
    }
    if (v < 10)
        out.append('0');
    return out + QByteArray::number(v);
}

} // namespace earlier

namespace {
// Runs a writer on a buffer of kMaxNumberText characters and takes the length from the end pointer
// it returns, so no terminating zero is needed.
template <typename Write, typename V> QByteArray Written(Write write, V v) {
    char buf[datanum::kMaxNumberText];
    return QByteArray(buf, write(buf, v) - buf);
}

constexpr double kDoubleMax = std::numeric_limits<double>::max();
constexpr float kFloatMax = std::numeric_limits<float>::max();
} // namespace

class TestNumberTexts : public QObject {
    Q_OBJECT
private slots:
    void sameTextsAsBefore_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("one") << 1.0;
        QTest::newRow("negative") << -3.0;
        QTest::newRow("below one") << 0.25;
        QTest::newRow("negative below one") << -0.5;
        QTest::newRow("last plain small") << 0.0001;
        // The general format leaves plain notation below 0.0001, so this row gives 1E-05 where the
        // one before gives .0001.
        QTest::newRow("small exponent") << 1e-05;
        QTest::newRow("negative small exponent") << -1.5e-7;
        QTest::newRow("large exponent") << 1.5e20;
        QTest::newRow("last plain large") << 9999999.0;
        // Eight digits are too many for a single's seven, so it is written 1.234568E+07, while the
        // double stays 12345678.
        QTest::newRow("seven digits rounded up") << 12345678.0;
        QTest::newRow("fifteen digits") << 123456789012345.0;
        QTest::newRow("sixteen digits") << 1234567890123456.0;
        QTest::newRow("half at the 7th digit") << 1.2345675;
        QTest::newRow("half at the 15th digit") << 0.1234567890123455;
        QTest::newRow("half of four decimals") << 0.00005;
        QTest::newRow("four decimals half up") << 1.00015;
        QTest::newRow("four decimals half below") << 2.00025;
        QTest::newRow("negative rounds to zero") << -0.00004;
        QTest::newRow("four decimals nines") << 0.99995;
        QTest::newRow("history value") << 12.3456;
        QTest::newRow("large history value") << 123456789.0;
        // Scaled by 10000 this passes 9.0e15, so the reference takes its to_chars branch.
        QTest::newRow("beyond the integer path") << 1.0e12;
        QTest::newRow("largest single") << double(kFloatMax);
        QTest::newRow("lowest single") << -double(kFloatMax);
        QTest::newRow("smallest normal double") << std::numeric_limits<double>::min();
        QTest::newRow("subnormal double") << std::numeric_limits<double>::denorm_min();
        QTest::newRow("largest double (rounds toward zero)") << kDoubleMax;
        QTest::newRow("lowest double") << -kDoubleMax;
        QTest::newRow("exponent three digits") << 1e-300;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void sameTextsAsBefore() {
        QFETCH(double, value);
        const float single = static_cast<float>(value);
        QCOMPARE(Written(datanum::WriteDouble, value), earlier::Short<double>(value, 15));
        QCOMPARE(Written(datanum::WriteSingle, single), earlier::Short<float>(single, 7));
        QCOMPARE(Written(datanum::WriteFourDecimals, single), earlier::FourDecimals(single));
        // The leading x shows that AppendDouble adds to the array and does not replace its
        // content.
        QByteArray appended = "x";
        datanum::AppendDouble(appended, value);
        QCOMPARE(appended, "x" + earlier::Short<double>(value, 15));
    }

    void sameIntegerTextsAsBefore_data() {
        QTest::addColumn<int>("value");
        for (int v : {0, 5, 9, 10, 125, 32767, -1, -9, -10, -32768})
            QTest::newRow(qPrintable(QString::number(v))) << v;
    }
    void sameIntegerTextsAsBefore() {
        QFETCH(int, value);
        QCOMPARE(Written(datanum::WriteTwoDigits, value), earlier::TwoDigits(value));
        QCOMPARE(Written(datanum::WriteInteger, int64_t(value)), QByteArray::number(value));
        // WriteBare puts a space where a minus sign would be and another after the number: 5 gives
        // " 5 " and -9 gives "-9 ".
        QCOMPARE(Written(datanum::WriteBare, int64_t(value)),
                 (value >= 0 ? QByteArray(" ") : QByteArray()) + QByteArray::number(value) + ' ');
    }

    // Any bit pattern: the same text as before.
    void sameTextsForAnyValue() {
        // A fixed start value makes every run test the same sequence, so a failure can be
        // repeated. The multiplication below wraps modulo 2^64, which is defined for unsigned
        // types.
        uint64_t bits = 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < 200000; ++i) {
            bits = bits * 6364136223846793005ull + 1442695040888963407ull;
            double d;
            std::memcpy(&d, &bits, sizeof d);
            float f;
            const auto low = uint32_t(bits >> 16);
            std::memcpy(&f, &low, sizeof f);
            // Values around the history range as well as anywhere.
            const float history = float(double(bits >> 40) / double(1 << 20)) - 4096.0f;
            // Seventeen significant digits identify a double exactly, and nine a single, so the
            // message names the very value that failed. QFAIL ends the test at the first
            // difference.
            if (std::isfinite(d) && Written(datanum::WriteDouble, d) != earlier::Short<double>(d, 15))
                QFAIL(qPrintable(QStringLiteral("double %1").arg(d, 0, 'g', 17)));
            for (float v : {f, history}) {
                if (!std::isfinite(v))
                    continue;
                if (Written(datanum::WriteSingle, v) != earlier::Short<float>(v, 7))
                    QFAIL(qPrintable(QStringLiteral("single %1").arg(double(v), 0, 'g', 9)));
                if (Written(datanum::WriteFourDecimals, v) != earlier::FourDecimals(v))
                    QFAIL(qPrintable(QStringLiteral("four decimals %1").arg(double(v), 0, 'g', 9)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestNumberTexts)
#include "tst_number_texts.moc"
