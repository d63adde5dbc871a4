#pragma once
// Identity constants and the constant name tables. They never change while the
// program runs, so they are initialised statically rather than by the entry routine.

#include <QString>
#include <array>

extern const QString gAppName;  // settings application name and help file name
extern const QString gBrand;    // brand word in front of the data file dialog filters
extern const QString gAppTitle; // gAppName + " Pro": captions, message titles, "$" in texts

// Indexed by mode - 1 (MeasurementMode 1..4).
extern const std::array<QString, 4> gModeNames;
extern const std::array<QString, 4> gModeLongNames; // each exactly 21 characters

// Time-history parameter names: [parameter 0..3][integration type 0..2]
// (0 displacement, 1 velocity, 2 acceleration).
extern const std::array<std::array<QString, 3>, 4> gHistoryParamNames;

// Range-checked lookups: an empty text outside the tables.
QString ModeName(int mode);
QString ModeLongName(int mode);
QString HistoryParamName(int param, int integration);
