#pragma once
// What the tool statistics and the planner share: a magnitude held for a time as a log
// the analysis code judges (so every figure comes from the results grid's formulas), the
// action and limit values of a mode in points, and the words and texts of both pages.

#include "analysis/Calculations.h"

#include <QLocale>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVector>

// An included log of one magnitude (m/s²) held for hours:minutes. Its vector sum and
// its dominant axis both equal the magnitude, so it stands for an HAV or a WBV log.
Measurement LogOfMagnitude(double magnitude, int hours = 0, int minutes = 0);

// The RMS criterion of HAV (hand-arm) or WBV (whole-body RMS).
Criterion RmsCriterion(int mode);
double ActionValue(int mode, const Criteria& c);
double LimitValue(int mode, const Criteria& c);

// The exposure points of a day at the action (limit) value for 8 h: a day has reached the
// value when its points are equal or above these (100, and 400 HAV / 529 WBV by default).
int64_t ActionPoints(int mode, const Criteria& c);
int64_t LimitPoints(int mode, const Criteria& c);

enum class Reached { None, Action, Limit };
Reached ReachedByPoints(int64_t points, int mode, const Criteria& c);
// "", "action" or "limit", as the command-line tables print it.
QString ReachedWord(Reached r);

// A magnitude as the results grid shows an acceleration of a metric group: m/s², 2 decimals.
QString MagnitudeText(double magnitude, const QLocale& locale = DisplayNumberLocale());
// The name of an exposure-points band colour: "green", "orange" or "red".
QString BandName(QRgb band);

// "HAV" / "WBV" for ModeHAV / ModeWBV; ModeFromCode takes either case and gives 0 for
// anything else.
QString ModeCode(int mode);
int ModeFromCode(const QString& code);
