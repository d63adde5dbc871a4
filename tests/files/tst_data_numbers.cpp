// Reading and writing numbers in data files: lenient prefixes, halves to even, range
// errors, and the short written forms.
#include "files/DataNumbers.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

using datanum::Status;

namespace {
// Writes v in its short form, reads the text back and allows a difference of one unit in the last
// written digit. For 12345678 as a float the text is 1.234568E+07: exponent 7 less 6 decimals
// gives a unit of 10, and the value read back, 12345680, is 2 away. QFAIL leaves just this
// function, so callers in a loop must check currentTestFailed.
template <typename T> void checkWrittenReadsBack(T v) {
    QByteArray text;
    T back{};
    Status status;
    if constexpr (std::is_same_v<T, float>) {
        datanum::AppendSingle(text, v);
        status = datanum::ParseSingle(std::string_view(text.constData(), size_t(text.size())), back);
    } else {
        datanum::AppendDouble(text, v);
        status = datanum::ParseDouble(std::string_view(text.constData(), size_t(text.size())), back);
    }
    if (status != Status::Ok)
        QFAIL(qPrintable(QStringLiteral("%1 does not read back").arg(QString::fromLatin1(text))));
    // The unit of the last written digit: 10^(exponent - digits after the point).
    const qsizetype e = text.indexOf('E');
    // The text after E has a sign and leading zeros, such as +07. toInt works in base 10 by
    // default and reads this as 7.
    const int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const QByteArray mantissa = e < 0 ? text : text.left(e);
    const qsizetype point = mantissa.indexOf('.');
    // A text such as .25 has its point at 0, and 3 - 0 - 1 gives 2 decimals.
    const int decimals = point < 0 ? 0 : int(mantissa.size() - point - 1);
    // The unit can lie far below the Double range: the smallest subnormal, about 4.94E-324, ends
    // in a digit worth 1E-338 when 15 digits are written. A long double with a wider exponent
    // range can still hold that.
    const long double unit = std::pow(10.0L, exponent - decimals);
    const long double error = std::fabs(static_cast<long double>(back) - static_cast<long double>(v));
    if (error > unit)
        QFAIL(qPrintable(QStringLiteral("%1 read back %2 away").arg(QString::fromLatin1(text)).arg(double(error))));
}
// The bit patterns come from a fixed start value and a linear congruential step, so each run tests
// the same numbers. Bits must be an unsigned type as wide as T, because memcpy takes sizeof v
// bytes out of it and the step relies on wrapping around.
template <typename T, typename Bits> void writtenValuesReadBack() {
    Bits bits = Bits(0x9E3779B97F4A7C15ull);
    for (int i = 0; i < 100000; ++i) {
        bits = bits * Bits(6364136223846793005ull) + Bits(1442695040888963407ull);
        T v;
        std::memcpy(&v, &bits, sizeof v);
        // Random patterns include infinities and NaNs, for which there is no number to read back.
        if (std::isfinite(v))
            checkWrittenReadsBack(v);
        // Stops at the first bad value; otherwise the loop would go on and report many failures
        // for one fault.
        if (QTest::currentTestFailed())
            return;
    }
    for (T v : {std::numeric_limits<T>::max(), std::numeric_limits<T>::lowest(), std::numeric_limits<T>::min(),
                std::numeric_limits<T>::denorm_min(), -std::numeric_limits<T>::denorm_min()}) {
        T x = v;
        // Each start value is followed by up to 2000 neighbours in the direction of zero. From the
        // smallest normal value this walks into the subnormals. From the smallest subnormal one
        // step reaches zero, where nextafter stays.
        for (int k = 0; k < 2000 && !QTest::currentTestFailed(); ++k, x = std::nextafter(x, T(0)))
            checkWrittenReadsBack(x);
    }
}
} // namespace

class TestDataNumbers : public QObject {
    Q_OBJECT
private slots:
    void readsInteger_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("value");
        QTest::newRow("plain") << QByteArray("12") << true << 12;
        QTest::newRow("leading blanks and tab") << QByteArray("  \t7") << true << 7;
        QTest::newRow("numeric prefix") << QByteArray("12abc") << true << 12;
        // Text without a number is not an error: it gives Ok and 0. Among these rows, the failures
        // are values that don't fit in 16 bits.
        QTest::newRow("no prefix") << QByteArray("abc") << true << 0;
        QTest::newRow("empty") << QByteArray("") << true << 0;
        QTest::newRow("plus sign") << QByteArray("+5") << true << 5;
        QTest::newRow("hex") << QByteArray("&H1F") << true << 31;
        QTest::newRow("hex lower case") << QByteArray("&hff") << true << 255;
        // A half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Adding 0.5 and
        // cutting off would give 3 for the first.
        QTest::newRow("half to even down") << QByteArray("2.5") << true << 2;
        QTest::newRow("half to even up") << QByteArray("3.5") << true << 4;
        QTest::newRow("negative half") << QByteArray("-2.5") << true << -2;
        QTest::newRow("above half") << QByteArray("2.51") << true << 3;
        QTest::newRow("exponent") << QByteArray("1.5e2") << true << 150;
        QTest::newRow("largest") << QByteArray("32767") << true << 32767;
        QTest::newRow("smallest") << QByteArray("-32768") << true << -32768;
        // Rounding comes before the range check. 32767.4 becomes 32767 and fits, while 32767.5
        // lies between 32767 and 32768, goes to the even 32768 and is refused.
        QTest::newRow("rounds into range") << QByteArray("32767.4") << true << 32767;
        QTest::newRow("too large") << QByteArray("32768") << false << 0;
        QTest::newRow("rounds out of range") << QByteArray("32767.5") << false << 0;
        QTest::newRow("too small") << QByteArray("-32769") << false << 0;
        QTest::newRow("hex too large") << QByteArray("&H10000") << false << 0;
        QTest::newRow("huge exponent") << QByteArray("1e999") << false << 0;
        // The words are treated like any other text without digits. A parser built on
        // std::from_chars has to exclude them itself, since that function accepts inf and nan.
        QTest::newRow("inf is no number") << QByteArray("inf") << true << 0;
        QTest::newRow("nan is no number") << QByteArray("nan") << true << 0;
    }
    void readsInteger() {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(int, value);
        // The start value differs from every expected result, so the rows that expect 0 show that
        // the parser really stored it.
        int16_t v = -99;
        const Status s = datanum::ParseInt16(std::string_view(text.constData(), size_t(text.size())), v);
        QCOMPARE(s == Status::Ok, ok);
        if (ok)
            QCOMPARE(int(v), value);
    }

    void readsLongRange() {
        int32_t v = 0;
        QVERIFY(datanum::ParseInt32("2147483647", v) == Status::Ok);
        QCOMPARE(v, 2147483647);
        QVERIFY(datanum::ParseInt32("2147483648", v) == Status::Overflow);
        QVERIFY(datanum::ParseInt32("40000", v) == Status::Ok);
        QCOMPARE(v, 40000);
    }

    void readsFloating() {
        float f = 0;
        // The same f is used for all the checks below, so each value has to be compared before the
        // next parse.
        QVERIFY(datanum::ParseSingle(".25", f) == Status::Ok);
        QCOMPARE(f, 0.25f);
        QVERIFY(datanum::ParseSingle("-.5x", f) == Status::Ok);
        QCOMPARE(f, -0.5f);
        QVERIFY(datanum::ParseSingle("1E-05", f) == Status::Ok);
        QCOMPARE(f, 1e-5f);
        // Beyond the Single range is an error even though a Double would hold it.
        QVERIFY(datanum::ParseSingle("1E+39", f) == Status::Overflow);
        // Underflow is not an error: the nearest value is 0.
        QVERIFY(datanum::ParseSingle("1E-60", f) == Status::Ok);
        // An approximate comparison leaves no room around 0, so the result must be zero itself and
        // not some tiny value.
        QCOMPARE(f, 0.0f);
        double d = 0;
        QVERIFY(datanum::ParseDouble("1.5E+20", d) == Status::Ok);
        QCOMPARE(d, 1.5e20);
        QVERIFY(datanum::ParseDouble("1E+39", d) == Status::Ok);
        QVERIFY(datanum::ParseDouble("-1E+400", d) == Status::Overflow);
        // An exponent mark without digits is not part of the number, so the prefix is 1. IsNumeric
        // is stricter and refuses 1E, as tellsNumericText shows.
        QVERIFY(datanum::ParseDouble("1e", d) == Status::Ok);
        QCOMPARE(d, 1.0);
    }

    void tellsNumericText_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("integer") << QByteArray("12") << true;
        QTest::newRow("blanks around") << QByteArray(" 1.5 ") << true;
        QTest::newRow("point first") << QByteArray(".5") << true;
        QTest::newRow("exponent") << QByteArray("1E-05") << true;
        QTest::newRow("hex") << QByteArray("&H1F") << true;
        QTest::newRow("word") << QByteArray("abc") << false;
        // IsNumeric asks whether the whole text is a number, apart from blanks around it. The
        // parsers would read 12 from this text, so a good parse does not mean that the text is
        // numeric.
        QTest::newRow("trailing letters") << QByteArray("12a") << false;
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("sign only") << QByteArray("-") << false;
        QTest::newRow("exponent without digits") << QByteArray("1E") << false;
    }
    void tellsNumericText() {
        QFETCH(QByteArray, text);
        QFETCH(bool, numeric);
        QCOMPARE(datanum::IsNumeric(std::string_view(text.constData(), size_t(text.size()))), numeric);
    }

    void writesSingle_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("zero") << 0.0f << QByteArray("0");
        QTest::newRow("negative zero") << -0.0f << QByteArray("0");
        QTest::newRow("integer") << 12.0f << QByteArray("12");
        QTest::newRow("fraction") << 0.25f << QByteArray(".25");
        QTest::newRow("negative fraction") << -0.5f << QByteArray("-.5");
        QTest::newRow("tenth") << 0.1f << QByteArray(".1");
        QTest::newRow("seven digits") << 1234567.0f << QByteArray("1234567");
        // Seven digits are the limit for a Single. 12345678 has eight, so it is rounded to
        // 1.234568 and written with an exponent that has a sign and at least two digits.
        QTest::newRow("eight digits") << 12345678.0f << QByteArray("1.234568E+07");
        QTest::newRow("small fixed") << 0.0001f << QByteArray(".0001");
        QTest::newRow("small exponent") << 0.00001f << QByteArray("1E-05");
        QTest::newRow("large exponent") << 1.5e20f << QByteArray("1.5E+20");
    }
    void writesSingle() {
        QFETCH(float, value);
        QFETCH(QByteArray, text);
        QByteArray out;
        datanum::AppendSingle(out, value);
        QCOMPARE(out, text);
    }

    void writesDouble_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("third") << 1.0 / 3 << QByteArray(".333333333333333");
        QTest::newRow("fifteen digits") << 123456789012345.0 << QByteArray("123456789012345");
        // A Double gets up to 15 digits without an exponent. 1e15 has 16, so it changes to the
        // exponent form although a single digit describes it.
        QTest::newRow("sixteen digits") << 1e15 << QByteArray("1E+15");
        QTest::newRow("tenth") << 0.1 << QByteArray(".1");
        QTest::newRow("negative") << -2.75 << QByteArray("-2.75");
        QTest::newRow("tiny") << 1e-100 << QByteArray("1E-100");
        // Rounded to nearest these would be 1.79769313486232E+308, beyond the largest Double.
        QTest::newRow("largest") << std::numeric_limits<double>::max() << QByteArray("1.79769313486231E+308");
        QTest::newRow("lowest") << std::numeric_limits<double>::lowest() << QByteArray("-1.79769313486231E+308");
        // Fifteen digits would end in 0 here, and trailing zeros are dropped. The value stays
        // inside the Double range, so normal rounding is enough.
        QTest::newRow("largest rounding up inside") << 1.7976931348623e308 << QByteArray("1.7976931348623E+308");
    }
    void writesDouble() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QByteArray out;
        datanum::AppendDouble(out, value);
        QCOMPARE(out, text);
    }

    void writesOtherForms() {
        QByteArray out;
        datanum::AppendBare(out, 0);
        datanum::AppendBare(out, 4096);
        datanum::AppendBare(out, -5);
        // A number that is not negative gets a blank where the minus sign would be, and each
        // number is followed by a blank. That explains the two blanks between 0 and 4096 and the
        // single one before -5.
        QCOMPARE(out, QByteArray(" 0  4096 -5 "));
        out.clear();
        datanum::AppendFourDecimals(out, 1.5f);
        out.append('|');
        // The sign stays even when all written digits are 0. AppendSingle differs here and writes
        // negative zero as 0.
        datanum::AppendFourDecimals(out, -0.00004f);
        out.append('|');
        datanum::AppendFourDecimals(out, 123456.0f);
        QCOMPARE(out, QByteArray("1.5000|-0.0000|123456.0000"));
        out.clear();
        datanum::AppendTwoDigits(out, 1);
        datanum::AppendTwoDigits(out, 30);
        // Two digits are the least that is written, so 125 keeps all three and the text becomes
        // 01, 30, 125.
        datanum::AppendTwoDigits(out, 125);
        QCOMPARE(out, QByteArray("0130125"));
    }

    // The fast four-decimal writer gives the digits of a correctly rounded fixed format
    // for floats of every magnitude, ties and signs included.
    void fourDecimalsMatchFixedFormat() {
        uint32_t bits = 0x9E3779B9u;
        int checked = 0;
        for (int i = 0; i < 200000; ++i) {
            bits = bits * 1664525u + 1013904223u;
            float v;
            std::memcpy(&v, &bits, sizeof v);
            if (!std::isfinite(v))
                continue;
            // The first seven rounds use special[i] in place of the random value. 0.03125 lies
            // exactly between 0.0312 and 0.0313, so it tests the rule for ties. 3.4e38 needs 39
            // digits before the point, which still fits well inside the 80 characters of ref.
            const float special[] = {v, 0.03125f, -0.03125f, 0.00005f, -0.0f, 1e15f, 3.4e38f};
            for (float x : i < 7 ? std::vector<float>{special[i]} : std::vector<float>{v}) {
                char ref[80];
                // Widening a float to double is exact, so the reference is formatted from the same
                // value.
                auto res = std::to_chars(ref, ref + sizeof ref, double(x), std::chars_format::fixed, 4);
                QByteArray out;
                datanum::AppendFourDecimals(out, x);
                QCOMPARE(out, QByteArray(ref, res.ptr - ref));
                ++checked;
            }
        }
        // Makes sure that the loop has not skipped its work. About one random pattern in 256 is
        // not finite, so some 199000 checks are expected.
        QVERIFY(checked > 100000);
    }

    // Every finite value the writer is given reads back, within one unit of the last digit
    // it wrote: random bit patterns (every magnitude, subnormals included) and the values
    // next to the largest of each type.
    void writtenDoublesReadBack() { writtenValuesReadBack<double, uint64_t>(); }
    // The 64-bit constants are cut to their low 32 bits here, which gives floats a sequence of
    // their own.
    void writtenSinglesReadBack() { writtenValuesReadBack<float, uint32_t>(); }

    // What the writer gives, the reader gives back exactly, so a second save is identical.
    void singleTextRoundTrips() {
        // The third value is 2^33 + 1024. Floats there are 1024 apart, more than the last written
        // digit's unit of 1000, so 8.589936E+09 reads back as its nearest float, 8589935616, and
        // is written the same way again.
        const float values[] = {0.1f, 1.0f / 3, 8589934592.0f * 1.0000001f, 9.999999e-5f, 3.4e38f, -7.25e-20f};
        for (float v : values) {
            QByteArray first;
            datanum::AppendSingle(first, v);
            float back = 0;
            QVERIFY(datanum::ParseSingle(std::string_view(first.constData(), size_t(first.size())), back) ==
                    Status::Ok);
            QByteArray second;
            datanum::AppendSingle(second, back);
            QCOMPARE(second, first);
        }
    }
};

QTEST_GUILESS_MAIN(TestDataNumbers)
#include "tst_data_numbers.moc"
