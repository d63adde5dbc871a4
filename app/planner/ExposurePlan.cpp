/*
 * Judges a planned day by turning each task into a log and passing it through the calculations
 * used for measured logs. EvaluatePlan makes two passes: the first fills the rows and gathers the
 * totals, the second finds how much longer each task could go on, which needs the sum over all
 * tasks. That sum is kept as squares of A(8), because squares add up across tasks while the A(8)
 * values do not. The parsers return nothing for text they refuse, and separate functions word the
 * message.
 */
#include "planner/ExposurePlan.h"

#include "analysis/ResultsTable.h"
#include "core/Format.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {
double Hours(int minutes) {
    return minutes / 60.0;
}

// Ai(8)² of a task, in full precision.
double TaskA8Square(const PlanTask& t) {
    // 4 m/s² for 120 minutes gives 16 × 2 / 8 = 4, an A(8) of 2 for the task alone.
    return t.magnitude * t.magnitude * Hours(t.minutes) / 8.0;
}

// The day's A(8) with its uncertainty, task i held extraHours longer.
UncertainValue DayWith(const ExposurePlan& plan, int i, double extraHours, const Criteria& c) {
    // An i that matches no task, such as -1, gives the day as planned.
    QList<UncertainPart> parts;
    double squares = 0;
    for (int k = 0; k < plan.tasks.size(); ++k) {
        const PlanTask& t = plan.tasks[k];
        const double hours = Hours(t.minutes) + (k == i ? extraHours : 0);
        const double part = t.magnitude * t.magnitude * hours / 8.0;
        squares += part;
        // A task without its own spread takes the criteria's default, and its time always counts
        // as estimated.
        parts.append({part, t.uMagnitude.value_or(c.uncertainty.magnitude), c.uncertainty.timeOf(TimeSource::Estimated)});
    }
    // The instrument's share is put on top once for the whole day, after the tasks' parts are
    // combined, and not once for each task.
    return {std::sqrt(squares), WithInstrument(UncertaintyWithoutInstrument(parts), c.uncertainty)};
}

// Under protect or prove: the hours more of task i until the figure the rule judges reaches
// the criterion (the uncertainty changes with the task's share, so it is found by halving).
double HoursLeftUnderRule(const ExposurePlan& plan, int i, double criterion, const Criteria& c) {
    const auto reaches = [&](double h) { return HasReached(DecisionValue(c.rule, DayWith(plan, i, h, c)), criterion); };
    if (reaches(0))
        return 0;
    // Doubles hi until the criterion is reached, which gives the halving an upper end. If it is
    // reached at 5 hours, hi goes 1, 2, 4, 8 and the search runs between 0 and 8.
    double hi = 1;
    while (!reaches(hi)) {
        hi *= 2;
        if (hi > 1e6) // the lower bound never gets there (u_r ≥ 1 / 1.65)
            return std::numeric_limits<double>::infinity();
    }
    double lo = 0;
    // Each step keeps lo below the point where the criterion is reached and hi at or above it.
    // Sixty halvings shrink the gap beyond what a double can tell apart, so a fixed count is
    // enough and the loop cannot hang on rounding.
    for (int k = 0; k < 60; ++k)
        (reaches((lo + hi) / 2) ? hi : lo) = (lo + hi) / 2;
    return hi;
}
} // namespace

std::optional<double> ToolRelativeSd(int n, double mean, double sd) {
    // Written as !(mean > 0) so that a NaN mean is refused too, and the division never sees 0.
    if (n < 3 || !(mean > 0))
        return std::nullopt;
    return sd / mean;
}

std::optional<int> ParsePlannedTime(const QString& text) {
    // Minutes need two digits: "8:30" gives 510, while "8:5" does not match.
    static const QRegularExpression kTime(QStringLiteral("^(\\d{1,2}):(\\d\\d)$"));
    const QRegularExpressionMatch m = kTime.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
    // The total is checked as well as the minutes: "24:00" gives 1440 and passes, "24:01" and
    // "8:60" are refused.
    if (minutes > 59 || hours * 60 + minutes > kMaxPlannedMinutes)
        return std::nullopt;
    return hours * 60 + minutes;
}

QString PlannedTimeText(int minutes) {
    return FormatHoursMinutes(minutes / 60, minutes % 60);
}

std::optional<double> ParseMagnitude(const QString& text, const QLocale& locale) {
    const QString t = text.trimmed();
    // "." first: in a locale whose decimal sign is a comma it would be a group separator.
    bool ok = false;
    // "1.234" is therefore 1.234 in every locale, never 1234.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = locale.toDouble(t, &ok);
    if (!ok || !UsableMagnitude(v) || !(v > 0))
        return std::nullopt;
    return v;
}

QString MagnitudeError(const QString& text) {
    return QStringLiteral("\"%1\" is not a magnitude: type a positive number of m/s\u00B2, up to %2.")
        .arg(text, QString::number(kMaxUsableMagnitude));
}

QString PlannedTimeError(const QString& text) {
    return QStringLiteral("\"%1\" is not a planned time: type h:mm, from 0:00 to 24:00.").arg(text);
}

PlanFigures EvaluatePlan(const ExposurePlan& plan, const Criteria& criteria) {
    PlanFigures f;
    GroupTotals totals;
    f.rows.reserve(plan.tasks.size());
    for (const PlanTask& t : plan.tasks) {
        Measurement log = LogOfMagnitude(t.magnitude, t.minutes / 60, t.minutes % 60);
        PlanRowFigures r;
        // PartialA8 and ExposurePoints also add the task to totals, so each must run exactly once
        // per task, and the totals may be read only after the loop.
        r.a8 = PartialA8(log, plan.mode, &totals);
        r.points = ExposurePoints(log, plan.mode, PointsSpan::Exposure, criteria, &totals);
        r.reached = ReachedLevel(r.a8, ActionValue(plan.mode, criteria), LimitValue(plan.mode, criteria));
        r.actionAlone = MaxDurationText(log, plan.mode, QLatin1Char('A'), QStringLiteral("rms"), criteria);
        r.limitAlone = MaxDurationText(log, plan.mode, QLatin1Char('L'), QStringLiteral("rms"), criteria);
        f.rows.append(r);
        f.minutes += t.minutes;
    }
    f.a8 = TotalA8(totals);
    f.points = TotalPoints(totals);
    // f.a8 and f.u must both be set before the lines below, since a8Uncertain() reads them.
    f.u = DayWith(plan, -1, 0, criteria).u;
    f.pAction = ProbabilityReached(f.a8Uncertain(), ActionValue(plan.mode, criteria));
    f.pLimit = ProbabilityReached(f.a8Uncertain(), LimitValue(plan.mode, criteria));
    f.reached = ReachedUnder(f.a8Uncertain(), ActionValue(plan.mode, criteria), LimitValue(plan.mode, criteria),
                             criteria.rule);
    f.band = VerdictColour(f.reached);

    double squares = 0;
    for (const PlanTask& t : plan.tasks)
        squares += TaskA8Square(t);
    for (int i = 0; i < plan.tasks.size(); ++i) {
        PlanRowFigures& r = f.rows[i];
        const PlanTask& t = plan.tasks[i];
        // Taking a task back out of a rounded sum can leave a tiny negative number, hence the
        // floor at 0. With squares of 4 and 1, the others of the first task come to 1.
        const double others = std::max(0.0, squares - TaskA8Square(t));
        // Under the simple rule the uncertainty plays no part, so the time left comes straight
        // from the squares. The other rules need the search, because a longer task also changes
        // the day's uncertainty.
        if (criteria.rule == DecisionRule::Simple) {
            r.actionLeftHours = HoursLeftToReach(t.magnitude, Hours(t.minutes), others, ActionValue(plan.mode, criteria));
            r.limitLeftHours = HoursLeftToReach(t.magnitude, Hours(t.minutes), others, LimitValue(plan.mode, criteria));
        } else {
            r.actionLeftHours = HoursLeftUnderRule(plan, i, ActionValue(plan.mode, criteria), criteria);
            r.limitLeftHours = HoursLeftUnderRule(plan, i, LimitValue(plan.mode, criteria), criteria);
        }
        r.actionLeft = DurationHoursText(r.actionLeftHours);
        r.limitLeft = DurationHoursText(r.limitLeftHours);
    }
    f.crewAction = CrewSize(squares, ActionValue(plan.mode, criteria));
    f.crewLimit = CrewSize(squares, LimitValue(plan.mode, criteria));
    return f;
}
