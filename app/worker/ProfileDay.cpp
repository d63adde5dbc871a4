/*
 * Turns the logs of one day into a judged ProfileDay, and judged days into weeks. The accumulator
 * feeds every included log as stored to one DayAccumulator and, for whole-body, also a single-axis
 * copy to the vector or per-axis accumulators. finish() then picks the A(8) the profile's method
 * calls for, judges it with the VDV, and lastly lets a short-period log raise the verdict to the
 * limit. ProfileWeeks sums finished days through WorkerWeeks and, for per-axis profiles, chooses
 * the deciding axis again from the weekly sums.
 */
#include "worker/ProfileDay.h"

#include "analysis/ExposureFigures.h"

#include <QMap>

namespace {
// A log of one axis (or of the vector sum) standing for the log: the grid's Ai(8) and
// points of a whole-body log are those of its dominant axis, here the only one.
Measurement OneAxisLog(const Measurement& m, double value) {
    Measurement one = m;
    one.dX = value;
    one.dY = one.dZ = 0;
    one.dVdvX = one.dVdvY = one.dVdvZ = 0; // VDV is judged from the log as stored
    return one;
}

// The whole-body A(8) value of a level. Both None and Action give the action value, so an axis
// below every criterion still has something to be measured against.
double ValueOf(Reached r, const Criteria& c) {
    const size_t k = size_t(CritWbvRms);
    return r == Reached::Limit ? c.limit[k] : c.action[k];
}

std::array<Criteria, 3> AxisCriteria(const CriteriaProfile& p, const Criteria& settings, bool protectedDay) {
    std::array<Criteria, 3> c;
    for (int a = 0; a < 3; ++a)
        c[size_t(a)] = ProfileCriteria(p, settings, ModeWBV, a, protectedDay);
    return c;
}
} // namespace

QString ProfileVerdictText(const ProfileDay& d) {
    return d.byShortPeriod ? ReachedWord(Reached::Limit) + QStringLiteral(" (short-period)") : VerdictText(d.verdict);
}

ExposureDay AsExposureDay(const ProfileDay& d) {
    ExposureDay e;
    e.date = d.date;
    e.mode = d.mode;
    e.logs = d.logs;
    e.a8 = d.a8;
    e.points = d.points;
    e.vdv = d.vdv;
    e.verdict = d.verdict;
    // The short-period limit raised only the level, so byA8 may still be lower here. Only the copy
    // changes: d keeps what its A(8) really reached.
    if (d.byShortPeriod) // "limit", not that the VDV reached it
        e.verdict.byA8 = e.verdict.level;
    return e;
}

// Duration plays no part, and a profile without a limit for the mode never reaches one. With a
// limit of 4.5, a whole-body log of vector sum 5 and dominant axis 4 reaches it under the vector
// method only.
bool ReachesShortPeriodLimit(const CriteriaProfile& p, const Measurement& m, int mode) {
    const std::optional<double> limit = p.shortPeriodLimit(mode);
    if (!limit)
        return false;
    const double a = mode == ModeWBV && p.wbvMethod != WbvMethod::Vector ? DominantRms(m) : VectorSum(m);
    return HasReached(a, *limit);
}

QString ProfileLogVerdict(const CriteriaProfile& p, const Measurement& m, int mode) {
    return ReachesShortPeriodLimit(p, m, mode) ? QStringLiteral("short-period limit") : QString();
}

QString AxisName(int axis) {
    static const char* const names[] = {"x", "y", "z"};
    return axis >= 0 && axis < 3 ? QString::fromLatin1(names[axis]) : QString();
}

// Level goes before ratio: x at 0.6 over an action value of 0.5 beats y at 0.9 below its 1.0.
// Where both reached action, y at 0.9 over 0.7 (1.29) beats x at 0.6 over 0.5 (1.2). The
// comparison is strict, so a tie keeps the earlier axis and three zeros give x.
int DecidingAxis(const std::array<double, 3>& a8, const std::array<Reached, 3>& reached,
                 const std::array<Criteria, 3>& criteria) {
    int best = 0;
    for (int a = 1; a < 3; ++a) {
        const size_t i = size_t(a), b = size_t(best);
        if (reached[i] != reached[b]) {
            if (reached[i] > reached[b])
                best = a;
            continue;
        }
        if (a8[i] / ValueOf(reached[i], criteria[i]) > a8[b] / ValueOf(reached[b], criteria[b]))
            best = a;
    }
    return best;
}

ProfileDayAccumulator::ProfileDayAccumulator(const CriteriaProfile& profile, const Criteria& settings, int mode,
                                             bool protectedDay)
    : m_profile(profile), m_settings(settings), m_mode(mode), m_protected(protectedDay) {}

void ProfileDayAccumulator::add(const Measurement& m, TimeSource source) {
    if (!IsIncluded(m))
        return;
    const Criteria c = ProfileCriteria(m_profile, m_settings, m_mode, 0, m_protected);
    Measurement stored = m;
    m_logs.add(stored, m_mode, c, source); // counts an unusable log as such, and nothing of it
    // From here on the log counts: an unusable one must not add to the short-period count or to
    // the axis figures. The number of logs is therefore taken from m_logs in finish().
    if (!UsableLog(m, m_mode))
        return;
    if (ReachesShortPeriodLimit(m_profile, m, m_mode))
        ++m_shortPeriod;
    // Hand-arm figures come from m_logs alone. So do those of a whole-body profile with neither
    // method below, whose dominant-axis figures m_logs already holds.
    if (m_mode != ModeWBV)
        return;
    if (m_profile.wbvMethod == WbvMethod::Vector) {
        Measurement v = OneAxisLog(m, VectorSum(m));
        m_vector.add(v, m_mode, c, source);
    } else if (m_profile.wbvMethod == WbvMethod::PerAxis) {
        const std::array<double, 3> axes{m.dX, m.dY, m.dZ};
        const std::array<Criteria, 3> ac = AxisCriteria(m_profile, m_settings, m_protected);
        for (size_t a = 0; a < 3; ++a) {
            Measurement one = OneAxisLog(m, axes[a]);
            m_axes[a].add(one, m_mode, ac[a], source);
        }
    }
}

// Changes nothing in the accumulator. The stored figures are filled in first and stay for hand-arm
// and dominant-axis days; the other two methods overwrite A(8) and points, but never the VDV or
// the number of logs.
ProfileDay ProfileDayAccumulator::finish(const QDate& date) const {
    const Criteria c = ProfileCriteria(m_profile, m_settings, m_mode, 0, m_protected);
    const ExposureDay stored = m_logs.finish(date, m_mode, c);
    ProfileDay d;
    d.date = date;
    d.mode = m_mode;
    d.logs = stored.logs;
    d.protectedDay = m_protected;
    d.shortPeriodLogs = m_shortPeriod;
    d.a8 = stored.a8;
    d.points = stored.points;
    // Follows the deciding axis below, so that the A(8) is judged against that axis's own values.
    Criteria judged = c;
    if (m_mode == ModeWBV) {
        d.vdv = stored.vdv;
        if (m_profile.wbvMethod == WbvMethod::Vector) {
            const ExposureDay v = m_vector.finish(date, m_mode, c);
            d.a8 = v.a8, d.points = v.points;
        } else if (m_profile.wbvMethod == WbvMethod::PerAxis) {
            const std::array<Criteria, 3> ac = AxisCriteria(m_profile, m_settings, m_protected);
            std::array<Reached, 3> reached{};
            std::array<int64_t, 3> points{};
            for (size_t a = 0; a < 3; ++a) {
                const ExposureDay e = m_axes[a].finish(date, m_mode, ac[a]);
                // Takes byA8 rather than the overall level, because the axis is chosen on A(8)
                // alone.
                d.axisA8[a] = e.a8, reached[a] = e.verdict.byA8, points[a] = e.points;
            }
            const int k = DecidingAxis(d.axisA8, reached, ac);
            d.axis = k;
            d.a8 = d.axisA8[size_t(k)], d.points = points[size_t(k)];
            judged = ac[size_t(k)];
        }
    }
    // The VDV stays in the day for display even where the profile does not judge it; it is only
    // withheld from the verdict.
    d.verdict = JudgeDay(m_mode, d.a8, m_profile.vdvJudged ? d.vdv : std::nullopt, judged);
    // Must come after JudgeDay, which sets the whole verdict. A day already at the limit keeps its
    // own reason, and byShortPeriod stays false.
    if (m_shortPeriod > 0 && d.verdict.level < Reached::Limit)
        d.verdict.level = Reached::Limit, d.byShortPeriod = true;
    return d;
}

QList<ProfileWeek> ProfileWeeks(const QList<ProfileDay>& days, int weekStart, const CriteriaProfile& profile,
                                const Criteria& settings) {
    // The weeks of each figure (the day's A(8), or each axis's), worked out by WorkerWeeks
    // under the usual and the protected worker's values; each week then takes the variant
    // its days call for.
    const auto weeksOf = [&](int mode, int axis, bool protectedWeek) {
        // Only date, mode and A(8) are handed on. For a per-axis profile axisA8 must be filled, so
        // the days have to come from the same profile.
        QList<ExposureDay> figures;
        for (const ProfileDay& d : days) {
            if (d.mode != mode)
                continue;
            ExposureDay e;
            e.date = d.date;
            e.mode = d.mode;
            e.a8 = axis < 0 ? d.a8 : d.axisA8[size_t(axis)];
            figures << e;
        }
        return WorkerWeeks(figures, weekStart, ProfileCriteria(profile, settings, mode, std::max(axis, 0),
                                                               protectedWeek));
    };
    QMap<std::pair<QDate, int>, bool> protectedWeeks;
    for (const ProfileDay& d : days) {
        // Steps back to the first day of the week: with weekStart 1, a Wednesday (3) goes back (3
        // - 1 + 7) % 7 = 2 days. Adding 7 keeps the remainder from going negative when weekStart
        // is the later weekday. The result has to equal the start WorkerWeeks gives, since the
        // lookup below is by that date.
        const QDate start = d.date.addDays(-((d.date.dayOfWeek() - weekStart + 7) % 7));
        // One protected day makes the whole week protected, for its mode only.
        protectedWeeks[{start, d.mode}] |= d.protectedDay;
    }
    QList<ProfileWeek> out;
    for (int mode : {ModeHAV, ModeWBV}) {
        const bool perAxis = mode == ModeWBV && profile.wbvMethod == WbvMethod::PerAxis;
        std::array<std::array<QList<ExposureWeek>, 2>, 3> variants; // [axis][protected]
        for (int a = 0; a < (perAxis ? 3 : 1); ++a)
            for (int p = 0; p < 2; ++p)
                variants[size_t(a)][size_t(p)] = weeksOf(mode, perAxis ? a : -1, p == 1);
        // The index i is used for every variant. This relies on WorkerWeeks returning the same
        // weeks in the same order whatever the A(8) values and criteria, as each variant is fed
        // the same dates.
        const QList<ExposureWeek>& usual = variants[0][0];
        for (int i = 0; i < usual.size(); ++i) {
            ProfileWeek w;
            w.start = usual[i].start;
            w.mode = mode;
            w.days = usual[i].days;
            w.protectedWeek = protectedWeeks.value({w.start, mode});
            const size_t p = w.protectedWeek ? 1 : 0;
            if (perAxis) {
                std::array<double, 3> a8{};
                std::array<Reached, 3> reached{};
                for (size_t a = 0; a < 3; ++a)
                    a8[a] = variants[a][p][i].a8, reached[a] = variants[a][p][i].reached;
                // The week's axis comes from its own sums and may differ from the axis that
                // decided its days.
                const int k = DecidingAxis(a8, reached, AxisCriteria(profile, settings, w.protectedWeek));
                w.axis = k;
                w.a8 = a8[size_t(k)], w.reached = reached[size_t(k)];
            } else {
                w.a8 = variants[0][p][i].a8, w.reached = variants[0][p][i].reached;
            }
            out << w;
        }
    }
    // The loop above appends all hand-arm weeks before the whole-body ones; this puts the modes of
    // a week side by side.
    std::sort(out.begin(), out.end(), [](const ProfileWeek& a, const ProfileWeek& b) {
        return std::pair(a.start, a.mode) < std::pair(b.start, b.mode);
    });
    return out;
}
