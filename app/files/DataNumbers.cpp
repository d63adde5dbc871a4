#include "files/DataNumbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace datanum {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

size_t SkipBlanks(std::string_view s, size_t i = 0) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return i;
}

int HexValue(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "&H" and its hex digits at s[i..]; i points at '&'. Too many digits saturate, which the
// range check then reports.
double ParseHex(std::string_view s, size_t i) {
    double v = 0;
    for (i += 2; i < s.size() && HexValue(s[i]) >= 0; ++i)
        v = v * 16 + HexValue(s[i]);
    return v;
}

bool StartsHex(std::string_view s, size_t i) {
    return i + 1 < s.size() && s[i] == '&' && (s[i + 1] == 'H' || s[i + 1] == 'h');
}

// Parses the numeric prefix into T with correct rounding. Underflow gives the nearest
// representable value (0 or a subnormal); only overflow is an error.
template <typename T> Status ParseFloating(std::string_view s, T& out) {
    size_t i = SkipBlanks(s);
    if (StartsHex(s, i)) {
        const double v = ParseHex(s, i);
        if (v > static_cast<double>(std::numeric_limits<T>::max()))
            return Status::Overflow;
        out = static_cast<T>(v);
        return Status::Ok;
    }
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    // from_chars would also take "inf" and "nan"; only digits or a point start a number.
    if (i >= s.size() || !(IsDigit(s[i]) || (s[i] == '.' && i + 1 < s.size() && IsDigit(s[i + 1])))) {
        out = 0;
        return Status::Ok;
    }
    T v{};
    const char* first = s.data() + i;
    const char* last = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(first, last, v, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // Tell overflow from underflow with the C library, which returns HUGE_VAL on overflow.
        const std::string prefix(first, ptr);
        const long double ld = std::strtold(prefix.c_str(), nullptr);
        if (std::isinf(ld) || ld > static_cast<long double>(std::numeric_limits<T>::max()))
            return Status::Overflow;
        v = static_cast<T>(ld);
    } else if (ec != std::errc()) {
        v = 0;
    }
    out = negative ? -v : v;
    return Status::Ok;
}

template <typename I> Status ParseIntegral(std::string_view s, I& out) {
    double v = 0;
    if (ParseFloating<double>(s, v) != Status::Ok)
        return Status::Overflow;
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
        r > static_cast<double>(std::numeric_limits<I>::max()))
        return Status::Overflow;
    out = static_cast<I>(r);
    return Status::Ok;
}

// The first `digits` significant digits of v cut off (rounded toward zero), in the
// exponent form: "1.79769313486231e+308". Only used where rounding to nearest would
// leave the type's range, which happens at magnitudes far into the exponent form.
std::string_view TruncatedExponentForm(char* buf, size_t size, double v, int digits) {
    // 800 digits after the point hold every double exactly, so cutting this text is
    // rounding toward zero.
    char exact[1100];
    auto res = std::to_chars(exact, exact + sizeof exact, v, std::chars_format::scientific, 800);
    const std::string_view text(exact, static_cast<size_t>(res.ptr - exact));
    const size_t e = text.find('e');
    const size_t lead = text[0] == '-' ? 1 : 0;
    // Sign, first digit, point and digits - 1 more; then drop the zeros that end the cut mantissa.
    std::string_view mantissa = text.substr(0, lead + 2 + static_cast<size_t>(digits - 1));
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

// True when the text would be read back as a value beyond the largest of the type.
template <typename T> bool LeavesRange(std::string_view text) {
    T back{};
    return std::from_chars(text.data(), text.data() + text.size(), back, std::chars_format::general).ec ==
           std::errc::result_out_of_range;
}

// Writes v with at most `digits` significant digits in the short form. T is the type
// the value is read back into: a rounding that would leave its range (the largest Double
// to 15 digits is 1.79769313486232E+308, above the largest Double) rounds toward zero.
template <typename T> char* WriteShort(char* dst, T value, int digits) {
    const double v = static_cast<double>(value);
    if (v == 0) { // also -0: the earlier program wrote plain 0
        *dst = '0';
        return dst + 1;
    }
    char* end = std::to_chars(dst, dst + kMaxNumberText, v, std::chars_format::general, digits).ptr;
    if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()) / 10 &&
        LeavesRange<T>(std::string_view(dst, static_cast<size_t>(end - dst)))) {
        char buf[kMaxNumberText];
        const std::string_view cut = TruncatedExponentForm(buf, sizeof buf, v, digits);
        end = std::copy(cut.begin(), cut.end(), dst);
    }
    char* p = *dst == '-' ? dst + 1 : dst;
    // No 0 before the point: "0.25" becomes ".25".
    if (end - p > 1 && p[0] == '0' && p[1] == '.') {
        std::memmove(p, p + 1, static_cast<size_t>(end - p - 1));
        --end;
    }
    for (; p != end; ++p)
        if (*p == 'e')
            *p = 'E';
    return end;
}

// Appends what a Write function puts into a buffer of kMaxNumberText.
template <typename Write, typename V> void AppendWritten(QByteArray& out, Write write, V v) {
    char buf[kMaxNumberText];
    out.append(buf, write(buf, v) - buf);
}

} // namespace

Status ParseInt16(std::string_view s, int16_t& out) { return ParseIntegral(s, out); }
Status ParseInt32(std::string_view s, int32_t& out) { return ParseIntegral(s, out); }
Status ParseSingle(std::string_view s, float& out) { return ParseFloating(s, out); }
Status ParseDouble(std::string_view s, double& out) { return ParseFloating(s, out); }

bool IsNumeric(std::string_view s) {
    size_t i = SkipBlanks(s);
    size_t end = s.size();
    while (end > i && (s[end - 1] == ' ' || s[end - 1] == '\t'))
        --end;
    if (i >= end)
        return false;
    if (StartsHex(s, i)) {
        size_t k = i + 2;
        while (k < end && HexValue(s[k]) >= 0)
            ++k;
        return k == end && k > i + 2;
    }
    if (s[i] == '+' || s[i] == '-')
        ++i;
    size_t digits = 0;
    while (i < end && IsDigit(s[i]))
        ++i, ++digits;
    if (i < end && s[i] == '.') {
        ++i;
        while (i < end && IsDigit(s[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < end && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < end && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exp = 0;
        while (i < end && IsDigit(s[i]))
            ++i, ++exp;
        if (exp == 0)
            return false;
    }
    return i == end;
}

bool ParseWholeInt16(std::string_view s, int16_t& out) {
    if (!IsNumeric(s))
        return false;
    return ParseInt16(s, out) == Status::Ok;
}

char* WriteSingle(char* dst, float v) { return WriteShort<float>(dst, v, 7); }
char* WriteDouble(char* dst, double v) { return WriteShort<double>(dst, v, 15); }

char* WriteInteger(char* dst, int64_t v) { return std::to_chars(dst, dst + kMaxNumberText, v).ptr; }

char* WriteBare(char* dst, int64_t v) {
    if (v >= 0)
        *dst++ = ' ';
    dst = WriteInteger(dst, v);
    *dst++ = ' ';
    return dst;
}

char* WriteFourDecimals(char* dst, float v) {
    // A float times 10000 is exact in a double (24 + 14 bits), so rounding that product
    // to an integer, halves to even, gives the same digits as a correctly rounded fixed
    // format, many times faster; histories hold millions of values.
    const double scaled = std::fabs(static_cast<double>(v)) * 10000.0;
    if (scaled < 9.0e15) {
        const auto n = static_cast<uint64_t>(std::nearbyint(scaled));
        if (std::signbit(v))
            *dst++ = '-';
        dst = std::to_chars(dst, dst + kMaxNumberText, n / 10000).ptr;
        *dst++ = '.';
        unsigned r = static_cast<unsigned>(n % 10000);
        for (int k = 3; k >= 0; --k, r /= 10)
            dst[k] = static_cast<char>('0' + r % 10);
        return dst + 4;
    }
    auto res = std::to_chars(dst, dst + kMaxNumberText, static_cast<double>(v), std::chars_format::fixed, 4);
    if (res.ec != std::errc()) { // cannot happen within kMaxNumberText; stay readable regardless
        std::memcpy(dst, "0.0000", 6);
        return dst + 6;
    }
    return res.ptr;
}

char* WriteTwoDigits(char* dst, int v) {
    if (v < 0) {
        *dst++ = '-';
        v = -v;
    }
    if (v < 10)
        *dst++ = '0';
    return WriteInteger(dst, v);
}

void AppendSingle(QByteArray& out, float v) { AppendWritten(out, WriteSingle, v); }
void AppendDouble(QByteArray& out, double v) { AppendWritten(out, WriteDouble, v); }
void AppendInteger(QByteArray& out, int64_t v) { AppendWritten(out, WriteInteger, v); }
void AppendBare(QByteArray& out, int64_t v) { AppendWritten(out, WriteBare, v); }
void AppendFourDecimals(QByteArray& out, float v) { AppendWritten(out, WriteFourDecimals, v); }
void AppendTwoDigits(QByteArray& out, int v) { AppendWritten(out, WriteTwoDigits, v); }

} // namespace datanum
