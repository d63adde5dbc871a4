#pragma once
// How numbers are read from and written to data files. Reading is lenient the way the
// earlier program was (leading blanks, longest numeric prefix, "&H" hexadecimal, no
// prefix gives 0) but a value that does not fit its field is an error, never a silent
// wrap. Writing gives the short forms the earlier program wrote (".25", "1E-05").

#include <QByteArray>
#include <cstdint>
#include <string_view>

namespace datanum {

enum class Status { Ok, Overflow };

// The longest numeric prefix of s after leading blanks and tabs, converted to the
// nearest value of T (halves to the even neighbour for the integer types).
Status ParseInt16(std::string_view s, int16_t& out);
Status ParseInt32(std::string_view s, int32_t& out);
Status ParseSingle(std::string_view s, float& out);
Status ParseDouble(std::string_view s, double& out);

// True when the whole text (blanks around it aside) is one number.
bool IsNumeric(std::string_view s);
// Strict conversion of a text that must be a number (the parts of a duration).
bool ParseWholeInt16(std::string_view s, int16_t& out);

// At most 7 significant digits, no trailing zeros, no 0 before the point, exponent form
// outside 1E-04 .. 1E+07: "12", "-.5", "1E-05", "1.5E+20".
void AppendSingle(QByteArray& out, float v);
// The same with at most 15 significant digits.
void AppendDouble(QByteArray& out, double v);
void AppendInteger(QByteArray& out, int64_t v);
// A blank in place of a plus sign, the number, a blank: " 0 ", "-5 ".
void AppendBare(QByteArray& out, int64_t v);
// Exactly four decimals, "." as separator: "1.5000".
void AppendFourDecimals(QByteArray& out, float v);
// At least two digits; the minus sign goes in front: "05", "125", "-01".
void AppendTwoDigits(QByteArray& out, int v);

// The same forms written into a buffer with room for kMaxNumberText characters; each
// returns the end of what it wrote. The writer of a large file formats straight into its
// one output buffer with these.
constexpr int kMaxNumberText = 64; // the largest float has 39 digits before the point
constexpr int kMaxFourDecimals = kMaxNumberText;
char* WriteSingle(char* dst, float v);
char* WriteDouble(char* dst, double v);
char* WriteInteger(char* dst, int64_t v);
char* WriteBare(char* dst, int64_t v);
char* WriteFourDecimals(char* dst, float v);
char* WriteTwoDigits(char* dst, int v);

} // namespace datanum
