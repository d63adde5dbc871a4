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

int64_t SaturatingAdd(int64_t a, int64_t b) {
    return b > std::numeric_limits<int64_t>::max() - a ? std::numeric_limits<int64_t>::max() : a + b;
}

// More hours of a task until the day's points reach the threshold, given the others' points.
double HoursLeft(const PlanTask& t, int64_t threshold, int64_t others, double reference) {
    const int64_t room = threshold - others;
    if (room <= 0)
        return 0;
    return HoursForPoints(t.magnitude, reference, static_cast<double>(room)) - Hours(t.minutes);
}
} // namespace

std::optional<int> ParsePlannedTime(const QString& text) {
    static const QRegularExpression kTime(QStringLiteral("^(\\d{1,2}):(\\d\\d)$"));
    const QRegularExpressionMatch m = kTime.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hours = m.captured(1).toInt();
    const int minutes = m.captured(2).toInt();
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
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = locale.toDouble(t, &ok);
    if (!ok || !std::isfinite(v) || !(v > 0))
        return std::nullopt;
    return v;
}

QString MagnitudeError(const QString& text) {
    return QStringLiteral("\"%1\" is not a magnitude: type a positive number of m/s\u00B2.").arg(text);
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
        r.a8 = PartialA8(log, plan.mode, &totals);
        r.points = ExposurePoints(log, plan.mode, PointsSpan::Exposure, criteria, &totals);
        r.actionAlone = MaxDurationText(log, plan.mode, QLatin1Char('A'), QStringLiteral("rms"), criteria);
        r.limitAlone = MaxDurationText(log, plan.mode, QLatin1Char('L'), QStringLiteral("rms"), criteria);
        f.rows.append(r);
        f.minutes += t.minutes;
    }
    f.a8 = TotalA8(totals);
    f.points = totals.gTotalPoints;
    f.band = ExposurePointsBand(static_cast<double>(f.points), PointsLimitThreshold(plan.mode));
    f.reached = ReachedByPoints(f.points, plan.mode, criteria);

    const double reference = ActionValue(plan.mode, criteria);
    const int64_t actionPoints = ActionPoints(plan.mode, criteria);
    const int64_t limitPoints = LimitPoints(plan.mode, criteria);
    for (int i = 0; i < plan.tasks.size(); ++i) {
        PlanRowFigures& r = f.rows[i];
        const int64_t others = f.points - r.points.value_or(0);
        r.actionLeftHours = HoursLeft(plan.tasks[i], actionPoints, others, reference);
        r.limitLeftHours = HoursLeft(plan.tasks[i], limitPoints, others, reference);
        r.actionLeft = DurationHoursText(r.actionLeftHours);
        r.limitLeft = DurationHoursText(r.limitLeftHours);
    }
    f.crewAction = CrewSize(plan, actionPoints, criteria);
    f.crewLimit = CrewSize(plan, limitPoints, criteria);
    return f;
}

int64_t SharedPoints(const ExposurePlan& plan, int people, const Criteria& criteria) {
    const double reference = ActionValue(plan.mode, criteria);
    int64_t points = 0;
    for (const PlanTask& t : plan.tasks)
        points = SaturatingAdd(points, PointsFor(t.magnitude, reference, Hours(t.minutes) / people));
    return points;
}

int CrewSize(const ExposurePlan& plan, int64_t points, const Criteria& criteria) {
    if (SharedPoints(plan, 1, criteria) < points)
        return kCrewNotNeeded;
    // Shares only shrink as people are added; each task still gives everyone at least a
    // point, so the largest crew worth trying tells whether any crew will do.
    constexpr int kLargest = 1 << 30;
    if (SharedPoints(plan, kLargest, criteria) >= points)
        return kCrewNever;
    int reaches = 1, below = kLargest; // SharedPoints(reaches) >= points > SharedPoints(below)
    while (below - reaches > 1) {
        const int mid = reaches + (below - reaches) / 2;
        if (SharedPoints(plan, mid, criteria) >= points)
            reaches = mid;
        else
            below = mid;
    }
    return below;
}
