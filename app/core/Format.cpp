/*
 * Builds display texts for dates, times and one-line input, with TwoDigits() padding each part of
 * a date or time. Parts are neither range-checked nor carried over, so 75 minutes stay 75.
 */
#include "core/Format.h"

#include <cmath>

QString TwoDigits(int64_t n) {
    // QString::arg pads negative numbers as "0-1"; write the sign first instead.
    const bool negative = n < 0;
    // Padding works on the magnitude: -5 becomes "-05", and 123 keeps its three digits.
    QString digits = QString::number(negative ? -n : n);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    return negative ? QLatin1Char('-') + digits : digits;
}

QString FormatShortDate(int day, int month, int year) {
    return TwoDigits(day) + QLatin1Char('/') + TwoDigits(month) + QLatin1Char('/') + TwoDigits(year);
}

QString FormatHoursMinutes(int32_t hours, int32_t minutes) {
    return TwoDigits(hours) + QLatin1Char(':') + TwoDigits(minutes);
}

QString FormatClock(int hours, int minutes, int seconds, bool showSeconds) {
    QString s = TwoDigits(hours) + QLatin1Char(':') + TwoDigits(minutes);
    if (showSeconds)
        s += QLatin1Char(':') + TwoDigits(seconds);
    return s;
}

QLocale DisplayNumberLocale(const QLocale& base) {
    QLocale locale = base;
    if (locale.language() == QLocale::C)
        locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

double Log10Safe(double value) {
    // The negated comparison is also true for NaN, which leaves only positive infinity for
    // isfinite() to catch.
    if (!(value > 0) || !std::isfinite(value))
        return 0;
    return std::log10(value);
}

QString SingleLineText(const QString& text) {
    QString out = text;
    // Characters are replaced one for one, so the length stays the same and CR LF becomes two
    // blanks.
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return out;
}
