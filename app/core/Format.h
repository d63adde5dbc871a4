#pragma once
// Small text formatters shared by every view, file and report.

#include <QLocale>
#include <QString>
#include <cstdint>

// Day, month and year, each at least two digits, joined by "/": 7, 3, 9 -> "07/03/09".
QString FormatShortDate(int day, int month, int year);
// Hours and minutes, each at least two digits, joined by ":": 125, 0 -> "125:00".
QString FormatHoursMinutes(int32_t hours, int32_t minutes);
// "hh:mm" or "hh:mm:ss", each part at least two digits.
QString FormatClock(int hours, int minutes, int seconds, bool showSeconds);
// Decimal logarithm; 0 where it is undefined (0, negative, NaN) or not finite.
double Log10Safe(double value);
// The locale numbers are shown in: the given one (by default the user's), but without digit
// grouping where the locale has none. Qt's C locale, which stands for C/POSIX, groups unless
// told not to; every real locale groups by its own rule. Data files never use this.
QLocale DisplayNumberLocale(const QLocale& base = QLocale());
// A number with at least two digits ("00" format); a minus sign goes in front of the digits.
QString TwoDigits(int64_t n);
// A one-line text as a line edit shows it: every control character (CR, LF, TAB and the
// rest) becomes a blank, so a pasted text is stored as it was seen.
QString SingleLineText(const QString& text);
