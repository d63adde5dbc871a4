#pragma once
// A machine's zones A to D: the boundaries of one status cell of the alarm table of its
// kind (machine group and mounting, pump category and power, bearing speed band), and the
// alarm and trip levels that follow from them and from the machine's own baseline.

#include "analysis/MachineAlarms.h"

#include <QLocale>
#include <QString>

// The status cell of the kind's alarm table a machine is judged by (row and column as
// AlarmCellBoundaries counts them); row 0 when none was chosen.
struct ZoneClass {
    int row = 0, col = 0;
    bool chosen() const { return row > 0; }
    bool operator==(const ZoneClass&) const = default;
};

// The class in force for a kind: the chosen one when the kind has that cell, else the
// table's first cell.
ZoneClass EffectiveZoneClass(int kind, ZoneClass chosen);
AlarmZoneBoundaries ZoneBoundariesOf(int kind, ZoneClass c);
// The cell's captions as the alarm table shows them: "Group 2, Mounting = Rigid",
// "Category 1, Power < 200kW", "<500 rpm", or "Alarm Status" for the one-cell kinds.
QString ZoneClassText(int kind, ZoneClass c);
// Every class a kind offers, in table order.
QList<ZoneClass> ZoneClassesOf(int kind);

// "A" to "D" for the statuses 0 to 3.
QString ZoneLetter(int status);

// Alarm and trip levels: ALARM = min(baseline + 0.25 × B/C, 1.25 × B/C); TRIP = 1.25 × C/D.
double AlarmLevel(double baseline, const AlarmZoneBoundaries& z);
double TripLevel(const AlarmZoneBoundaries& z);
// A reading that differs from the one before by more than a quarter of B/C.
bool IsSignificantChange(double previous, double value, const AlarmZoneBoundaries& z);

// A value of a machine as its tables show it: two decimals, halves rounded up (5.625 is 5.63).
QString MachineValueText(double value, const QLocale& locale);
