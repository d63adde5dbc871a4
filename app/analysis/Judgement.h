#pragma once
// The judgement of exposure: whether a value reached a criterion, the points of a day, a
// week or a plan, the verdict of a day (A(8) and, for whole-body days, VDV), its colour,
// the time left in a plan, the crew that shares a day, and how names are matched. Every
// page, print, copy, export and command-line table that judges takes it from here, so
// that the same logs get the same verdict wherever they are shown.

#include "analysis/Calculations.h"

#include <QDate>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

enum class Reached { None, Action, Limit };

// Relative tolerance of a comparison against a criterion: 2.5 m/s² held for exactly 8:00
// reaches 2.5 whatever the binary noise of the arithmetic.
constexpr double kReachTolerance = 1e-6;

// Whether the unrounded value is at or above the criterion. A criterion that is not
// positive (not set) is never reached; neither is a value that is not a number.
bool HasReached(double value, double criterion);
// The highest of the two values the value reached.
Reached ReachedLevel(double value, double action, double limit);

// "", "action" or "limit".
QString ReachedWord(Reached r);

// The points of a day, a week or a plan from the exact sum of its logs' points: rounded up
// once, with the 9-decimal guard of a single log's points.
int64_t SummedPoints(double exactSum);
// The points of the totals' logs, summed so (a results grid's totals line, a day, a plan).
int64_t TotalPoints(const GroupTotals& t);

// The verdict of a day: its A(8) against the mode's RMS criterion and, for a whole-body
// day with a VDV, its VDV against the VDV criterion; the day reached the higher of both.
struct DayVerdict {
    Reached level = Reached::None;
    Reached byA8 = Reached::None;
    Reached byVdv = Reached::None;
    bool operator==(const DayVerdict&) const = default;
};
DayVerdict JudgeDay(int mode, double a8, std::optional<double> vdv, const Criteria& c);
// The same for values known to their uncertainty, under the criteria's decision rule: the
// figure the rule picks of each (the value, its upper or its lower bound) is judged.
DayVerdict JudgeDay(int mode, const UncertainValue& a8, const std::optional<UncertainValue>& vdv,
                    const Criteria& c);
// What a table or a plan was judged by, for notes and report headers: the decision rule's
// sentence and, with uncertainty shown or a rule that uses it, the uncertainty inputs.
QStringList JudgementLines(const Criteria& criteria, bool uncertaintyShown);
// The level a value known to its uncertainty reached under a decision rule (weeks, plans).
Reached ReachedUnder(const UncertainValue& value, double action, double limit, DecisionRule rule);
// A verdict from its level alone (weeks and plans, which are judged on A(8) only).
DayVerdict VerdictOfA8(Reached byA8);
// The verdict as the tables print it: ReachedWord of its level, followed by " (VDV)" when
// the VDV reached that level and the A(8) did not ("action (VDV)").
QString VerdictText(const DayVerdict& v);
// The colour of a verdict on the exposure pages and the planner: green, orange or red.
QRgb VerdictColour(Reached level);

// The RMS criterion of HAV (hand-arm) or WBV (whole-body RMS), and its action and limit values.
Criterion RmsCriterion(int mode);
double ActionValue(int mode, const Criteria& c);
double LimitValue(int mode, const Criteria& c);

// The hours more of a task (magnitude a, planned for plannedHours) a day holds until its
// A(8) reaches the criterion V, given the sum of the other tasks' Ai(8)²:
// 8 h × (V² − Σ others) / a² − T; 0 when the day has reached it already, infinite for no
// magnitude.
double HoursLeftToReach(double magnitude, double plannedHours, double othersA8Squares, double criterion);

// Crew sizes: the people sharing every task of a day equally (each takes 1/n of it).
constexpr int kCrewNotNeeded = 0; // one person already stays below
constexpr int kCrewNever = -1;    // no number of people does (no criterion, no finite day)
// The smallest n for which A(8)² / n stays below V² (floor(A(8)²/V²) + 1, under the
// reaching tolerance); kCrewNotNeeded when the day is below already.
int CrewSize(double a8Squares, double criterion);

// A name as names are matched: trimmed, inner blanks collapsed to one, case folded.
QString NormalisedName(const QString& name);

// The largest RMS magnitude taken as a measurement (m/s²); above, a value is absurd.
constexpr double kMaxUsableMagnitude = 1000;
// Whether a magnitude can be judged: finite, not negative, at most kMaxUsableMagnitude.
bool UsableMagnitude(double magnitude);
// Whether a stored log can be judged: its axis values and its mode's magnitude usable, its
// exposure time not negative. A log that is not is left out of every sum and counted apart.
bool UsableLog(const Measurement& m, int mode);

// The working day a log belongs to: the one in which it starts, working days beginning
// dayStartMinutes after midnight, each labelled with the date on which it began (a log of
// 02:00 on the 3rd belongs to the 2nd when days start at 06:00). A log whose start time is
// not known (negative minute) belongs to its date.
QDate WorkingDay(const QDate& date, int startMinute, int dayStartMinutes);
// "Working days start at 06:00 (a log counts on the day it starts in, dated by that day's
// start)."; "Working days start at 00:00." for 0.
QString WorkingDayRule(int dayStartMinutes);
