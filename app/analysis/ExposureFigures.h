#pragma once
// What the tool statistics and the planner share: a magnitude held for a time as a log
// the analysis code judges (so every figure comes from the results grid's formulas), the
// words and texts of both pages (their judgement is analysis/Judgement's).

#include "analysis/Calculations.h"
#include "analysis/Judgement.h"

#include <QLocale>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVector>

// An included log of one magnitude (m/s²) held for hours:minutes. Its vector sum and
// its dominant axis both equal the magnitude, so it stands for an HAV or a WBV log.
Measurement LogOfMagnitude(double magnitude, int hours = 0, int minutes = 0);

// A magnitude as the results grid shows an acceleration of a metric group: m/s², 2 decimals.
QString MagnitudeText(double magnitude, const QLocale& locale = DisplayNumberLocale());
// The name of an exposure-points band colour: "green", "orange" or "red".
QString BandName(QRgb band);

// "HAV" / "WBV" for ModeHAV / ModeWBV; ModeFromCode takes either case and gives 0 for
// anything else.
QString ModeCode(int mode);
int ModeFromCode(const QString& code);
