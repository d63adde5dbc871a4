/*
 * Decides whether exposure figures reach their action and limit values and turns the outcome into
 * words, colours, remaining hours and crew sizes. The comparisons all end in HasReached, so one
 * tolerance holds for days, plans and crews. A day is judged through JudgeDay, which reduces each
 * uncertain value to one figure by the decision rule and keeps the higher level.
 */
#include "analysis/Judgement.h"

#include "analysis/MachineAlarms.h"

#include <cmath>
#include <limits>

bool HasReached(double value, double criterion) {
    // Written as a negation so that a NaN criterion is refused as well. With a criterion of 2.5
    // the value has to be at least 2.4999975.
    if (!(criterion > 0) || std::isnan(value))
        return false;
    return value >= criterion * (1 - kReachTolerance);
}

Reached ReachedLevel(double value, double action, double limit) {
    // The limit goes first, since a value that reached it has usually reached the action value too
    // and would stop there.
    if (HasReached(value, limit))
        return Reached::Limit;
    if (HasReached(value, action))
        return Reached::Action;
    return Reached::None;
}

QString ReachedWord(Reached r) {
    switch (r) {
    case Reached::Action:
        return QStringLiteral("action");
    case Reached::Limit:
        return QStringLiteral("limit");
    case Reached::None:
        break;
    }
    return {};
}

int64_t SummedPoints(double exactSum) {
    // Rounding the sum once avoids overcounting: three logs of 0.4 points give 1.2 and so 2, not
    // 3.
    return RoundPointsUp(exactSum);
}

int64_t TotalPoints(const GroupTotals& t) {
    return SummedPoints(t.gSumPoints);
}

Criterion RmsCriterion(int mode) {
    // Every mode other than WBV is judged by the hand-arm criterion.
    return mode == ModeWBV ? CritWbvRms : CritHav;
}

double ActionValue(int mode, const Criteria& c) {
    return c.action[size_t(RmsCriterion(mode))];
}

double LimitValue(int mode, const Criteria& c) {
    return c.limit[size_t(RmsCriterion(mode))];
}

Reached ReachedUnder(const UncertainValue& value, double action, double limit, DecisionRule rule) {
    return ReachedLevel(DecisionValue(rule, value), action, limit);
}

DayVerdict JudgeDay(int mode, const UncertainValue& a8, const std::optional<UncertainValue>& vdv,
                    const Criteria& c) {
    DayVerdict v;
    v.byA8 = ReachedUnder(a8, ActionValue(mode, c), LimitValue(mode, c), c.rule);
    if (mode == ModeWBV && vdv)
        v.byVdv = ReachedUnder(*vdv, c.action[CritWbvVdv], c.limit[CritWbvVdv], c.rule);
    // Relies on the enumerators standing in rising order: None, Action, Limit.
    v.level = std::max(v.byA8, v.byVdv);
    return v;
}

DayVerdict JudgeDay(int mode, double a8, std::optional<double> vdv, const Criteria& c) {
    // Figures of no stated uncertainty: every rule judges the value itself.
    return JudgeDay(mode, UncertainValue{a8, 0},
                    vdv ? std::optional<UncertainValue>(UncertainValue{*vdv, 0}) : std::nullopt, c);
}

DayVerdict VerdictOfA8(Reached byA8) {
    DayVerdict v;
    v.level = v.byA8 = byA8;
    return v;
}

QString VerdictText(const DayVerdict& v) {
    const QString word = ReachedWord(v.level);
    // If both figures reached the level, the A(8) takes precedence and no suffix is added.
    if (v.level != Reached::None && v.byA8 < v.level)
        return word + QStringLiteral(" (VDV)");
    return word;
}

QRgb VerdictColour(Reached level) {
    switch (level) {
    case Reached::Action:
        return kColourOrange;
    case Reached::Limit:
        return kColourRed;
    case Reached::None:
        break;
    }
    return kColourGreen;
}

double HoursLeftToReach(double magnitude, double plannedHours, double othersA8Squares, double criterion) {
    const double room = criterion * criterion - othersA8Squares;
    // A full day gives 0 even for a task without magnitude, so this test stays ahead of the next
    // one.
    if (!(room > 0))
        return 0;
    if (!(magnitude > 0))
        return std::numeric_limits<double>::infinity();
    // With V = 2.5, no other tasks, magnitude 5 and 1 h planned: 8 × 6.25 / 25 = 2 h in all, so 1
    // h is left.
    return std::max(0.0, 8.0 * room / (magnitude * magnitude) - plannedHours);
}

int CrewSize(double a8Squares, double criterion) {
    if (!(criterion > 0) || !std::isfinite(a8Squares))
        return kCrewNever;
    const auto reachesShared = [&](double n) { return HasReached(std::sqrt(a8Squares / n), criterion); };
    if (!reachesShared(1))
        return kCrewNotNeeded;
    const double ratio = a8Squares / (criterion * criterion);
    // Keeps the cast to int and the steps below within range.
    if (!(ratio < double(std::numeric_limits<int>::max() - 2)))
        return kCrewNever;
    // floor(ratio) + 1, then a step either way where the tolerance moves the border.
    int n = int(std::floor(ratio)) + 1;
    // For A(8)² = 25 and V = 2.5 the ratio is 4 and n starts at 5, which stays below. A ratio just
    // under 1 that still counts as reached starts at 1 and steps up to 2.
    while (reachesShared(n))
        ++n;
    while (n > 2 && !reachesShared(n - 1))
        --n;
    return n;
}

QString NormalisedName(const QString& name) {
    return name.simplified().toCaseFolded();
}

bool UsableMagnitude(double magnitude) {
    return std::isfinite(magnitude) && magnitude >= 0 && magnitude <= kMaxUsableMagnitude;
}

bool UsableLog(const Measurement& m, int mode) {
    for (double axis : {m.dX, m.dY, m.dZ})
        if (!UsableMagnitude(axis))
            return false;
    return UsableMagnitude(ExposureMagnitude(m, mode)) && m.lExpHours >= 0 && m.lExpMinutes >= 0;
}

QStringList JudgementLines(const Criteria& criteria, bool uncertaintyShown) {
    QStringList lines{DecisionRuleSentence(criteria.rule)};
    if (uncertaintyShown || criteria.rule != DecisionRule::Simple)
        lines << criteria.uncertainty.text() +
                     QStringLiteral("; bounds one-sided 95 % (k = %1)").arg(kOneSidedCoverage);
    return lines;
}

QDate WorkingDay(const QDate& date, int startMinute, int dayStartMinutes) {
    // A log starting exactly at the day's start keeps its own date.
    if (startMinute >= 0 && startMinute < dayStartMinutes)
        return date.addDays(-1);
    return date;
}

QString WorkingDayRule(int dayStartMinutes) {
    if (dayStartMinutes <= 0)
        return QStringLiteral("Working days start at 00:00.");
    return QStringLiteral("Working days start at %1:%2 (a log counts on the day it starts in, dated by "
                          "that day's start).")
        .arg(dayStartMinutes / 60, 2, 10, QLatin1Char('0'))
        .arg(dayStartMinutes % 60, 2, 10, QLatin1Char('0'));
}
