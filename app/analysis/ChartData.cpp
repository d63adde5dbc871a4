#include "analysis/ChartData.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

double PenPixels(int units) { return std::max(1.0, units / 10.0); }

int RoundHalfEven(double v) {
    if (!std::isfinite(v))
        return 0;
    const double r = std::round(v);
    // std::round takes halves away from zero; pull an odd result of an exact half back.
    if (std::fabs(v - std::trunc(v)) == 0.5 && std::fmod(r, 2.0) != 0)
        return static_cast<int>(r - std::copysign(1.0, v));
    return static_cast<int>(r);
}

int HistoryLabelInterval(int count) {
    int n = 1;
    if (count > 500)
        n = RoundHalfEven(count / 50.0);
    else if (count > 200)
        n = RoundHalfEven(count / 20.0);
    else if (count > 10)
        n = RoundHalfEven(count / 10.0);
    return std::max(1, n);
}

int TrendLabelInterval(int count) { return HistoryLabelInterval(count); }

int TrendTickInterval(int count) {
    int n = 1;
    if (count > 500)
        n = RoundHalfEven(count / 100.0);
    else if (count > 200)
        n = RoundHalfEven(count / 40.0);
    else if (count > 10)
        n = RoundHalfEven(count / 20.0);
    return std::max(1, n);
}

int LocationLabelInterval(int count) { return std::max(1, count / 10); }

QString ChartNumberText(double v, const QLocale& locale) {
    // Band values and readings are stored as singles: the shortest text of the single
    // reads back to it (0.1, not the double 0.100000001490116 it widens to). Other values
    // get the shortest text of the double.
    const float single = static_cast<float>(v);
    if (std::isfinite(v) && static_cast<double>(single) == v) {
        // The fewest significant digits that read back to the single, written as the
        // shortest text of that decimal (10, not 1E+01).
        for (int digits = 1; digits <= 9; ++digits) {
            const double decimal = QString::number(v, 'g', digits).toDouble();
            if (static_cast<float>(decimal) == single)
                return locale.toString(decimal, 'g', QLocale::FloatingPointShortest);
        }
    }
    return locale.toString(v, 'g', QLocale::FloatingPointShortest);
}

QString ChartDataText(const ChartData& c) {
    const QString tab = QStringLiteral("\t"), crlf = QStringLiteral("\r\n");
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QString out;
    for (const ChartSeries& s : c.series)
        out += tab + s.name;
    out += crlf;
    for (int i = 0; i < c.categoryCount(); ++i) {
        out += c.categories[i];
        for (const ChartSeries& s : c.series)
            out += tab + (i < s.values.size() ? ChartNumberText(s.values[i], locale) : QString());
        out += crlf;
    }
    return out;
}

QString ChartCopyText(const ChartData& c) {
    QString foot = c.footnote;
    foot.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return ChartDataText(c) + QStringLiteral("\r\n\r\n") + foot;
}
