#pragma once
// The options of the exposure commands that say how sure a verdict is: --uncertainty
// (the columns), --rule simple|protect|prove, and --u-magnitude, --u-time, --u-instrument
// PCT (that uncertainty for every log, whatever its source).

#include "analysis/Calculations.h"

#include <QStringList>

// Takes the options out of args into the criteria (which hold the preferences' values) and
// *shown. False, with a message on stderr, for a bad value or an option given twice: usage
// errors. --uncertainty is an option only where shown is given.
bool TakeUncertaintyOptions(QStringList& args, Criteria& criteria, bool* shown);

// The rule and, when they count, the uncertainty inputs as "note:" lines on stderr.
void NoteJudgement(const QStringList& lines);
