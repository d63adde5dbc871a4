/*
 * Looks up the boundaries and captions of a machine's class and derives levels and judgements from
 * the boundaries. ZoneBoundariesOf and ZoneClassText pass the class through EffectiveZoneClass
 * first, so one the kind does not have falls back to the first cell.
 */
#include "machines/MachineZones.h"

#include <QLocale>
#include <cmath>

ZoneClass EffectiveZoneClass(int kind, ZoneClass chosen) {
    AlarmZoneBoundaries ignored;
    // The lookup is made only for its success result; the boundaries it writes are dropped.
    if (chosen.chosen() && AlarmCellBoundaries(kind, chosen.row, chosen.col, ignored))
        return chosen;
    return {1, 2};
}

AlarmZoneBoundaries ZoneBoundariesOf(int kind, ZoneClass c) {
    AlarmZoneBoundaries z;
    const ZoneClass e = EffectiveZoneClass(kind, c);
    AlarmCellBoundaries(kind, e.row, e.col, z);
    return z;
}

QString ZoneClassText(int kind, ZoneClass c) {
    const ZoneClass e = EffectiveZoneClass(kind, c);
    const QString row = AlarmRowCaption(kind, e.row);
    const QString col = AlarmColumnCaption(kind, e.col);
    if (kind == AlarmBearingAcceleration)
        return row + QStringLiteral(" rpm");
    return col.isEmpty() ? row : row + QStringLiteral(", ") + col;
}

QList<ZoneClass> ZoneClassesOf(int kind) {
    QList<ZoneClass> out;
    // Rows count from 1 and columns from 2, so the first class is the {1, 2} that
    // EffectiveZoneClass falls back to.
    for (int r = 1; r <= AlarmStatusRows(kind); ++r)
        for (int c = 2; c <= AlarmStatusColumns(kind) + 1; ++c)
            out.append({r, c});
    return out;
}

QString ZoneLetter(int status) {
    return status >= 0 && status <= 3 ? QString(QChar(u'A' + status)) : QString();
}

// With B/C at 4.5, a baseline of 2.0 gives 2.0 + 1.125 = 3.125; the cap of 5.625 takes over once
// the baseline passes 4.5.
double AlarmLevel(double baseline, const AlarmZoneBoundaries& z) {
    return std::min(baseline + 0.25 * z.b2, 1.25 * z.b2);
}

double TripLevel(const AlarmZoneBoundaries& z) {
    return 1.25 * z.b3;
}

bool IsSignificantChange(double previous, double value, const AlarmZoneBoundaries& z) {
    // Within a rounding error of a quarter is no more than a quarter.
    const double quarter = 0.25 * z.b2;
    return std::fabs(value - previous) > quarter + 1e-6 * quarter;
}

QString MachineValueText(double value, const QLocale& locale) {
    // Levels such as 1.25 × 4.5 lie exactly on a half; printing rounds those to even.
    const double rounded = std::round(value * 100) / 100;
    return locale.toString(rounded, 'f', 2);
}
