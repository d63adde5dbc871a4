#pragma once
// A day, and a week, of one worker in one mode judged under a criteria profile, from the
// stored axis values of its logs. Every figure comes from the results grid's own
// calculations (Ai(8), points, shift VDV) and every verdict from the worker days' own rule
// (DayAccumulator, WorkerWeeks): the profile only chooses what they are fed, an axis or
// the vector sum of each log, and the values they are judged against.

#include "analysis/Judgement.h"
#include "worker/WorkerExposure.h"
#include "profiles/CriteriaProfile.h"

#include <QDate>
#include <QList>
#include <array>
#include <optional>


// A log judged on its own: whether its magnitude (the vector sum for hand-arm; for
// whole-body the profile's: the vector sum under the vector method, else the dominant
// axis) reached the profile's short-period limit, whatever the log's length.
bool ReachesShortPeriodLimit(const CriteriaProfile& p, const Measurement& m, int mode);
// The log's verdict as the day's log list shows it: "short-period limit" or empty.
QString ProfileLogVerdict(const CriteriaProfile& p, const Measurement& m, int mode);

struct ProfileDay {
    QDate date;
    int mode = ModeHAV;
    int logs = 0;
    double a8 = 0;               // the A(8) judged: the day's, or the deciding axis's
    std::optional<int> axis;     // per-axis whole-body days: the axis that decided (0 x, 1 y, 2 z)
    std::array<double, 3> axisA8{}; // per-axis whole-body days: each axis's A(8)
    int64_t points = 0;          // against the action value (of the deciding axis)
    std::optional<double> vdv;   // whole-body days whose logs have one
    // On A(8) and, where the profile judges it, VDV (JudgeDay); raised to the limit by a
    // log over a short-period limit (byShortPeriod, when nothing else reached the limit).
    DayVerdict verdict;
    bool byShortPeriod = false;
    bool protectedDay = false;
    int shortPeriodLogs = 0; // logs that reached a short-period limit

    Reached level() const { return verdict.level; }
};

// The day's verdict as the tables print it: VerdictText, or "limit (short-period)".
QString ProfileVerdictText(const ProfileDay& d);

// The day as the worker's days show it (table, calendar, chart, surveillance): its A(8),
// points, VDV and verdict; a day the short-period limit decided reads "limit".
ExposureDay AsExposureDay(const ProfileDay& d);

// Adds a day's logs under one profile. settings: the criteria in force, for the values
// the profile takes from them.
class ProfileDayAccumulator {
public:
    ProfileDayAccumulator(const CriteriaProfile& profile, const Criteria& settings, int mode, bool protectedDay);
    // Included logs only count; source: where the log's exposure time comes from (its
    // uncertainty, which the profile figures do not show).
    void add(const Measurement& m, TimeSource source = TimeSource::Estimated);
    ProfileDay finish(const QDate& date) const;

private:
    CriteriaProfile m_profile;
    Criteria m_settings;
    int m_mode;
    bool m_protected;
    DayAccumulator m_logs;               // the logs as stored (hand-arm, dominant; VDV)
    DayAccumulator m_vector;             // each log's vector sum (whole-body, vector method)
    std::array<DayAccumulator, 3> m_axes; // each axis on its own (whole-body, per-axis method)
    int m_shortPeriod = 0;
};

struct ProfileWeek {
    QDate start;
    int mode = ModeHAV;
    int days = 0;
    double a8 = 0;
    std::optional<int> axis;
    Reached reached = Reached::None;
    bool protectedWeek = false; // a day of it was protected: judged as the protected worker
};

// The profile days summed per mode into the weeks that start on weekStart, as WorkerWeeks
// sums days: per axis for per-axis whole-body days, the deciding axis named.
QList<ProfileWeek> ProfileWeeks(const QList<ProfileDay>& days, int weekStart, const CriteriaProfile& profile,
                                const Criteria& settings);

// The A(8) and values a whole-body per-axis result chose an axis by: the axis of the
// highest level reached, and among those the highest ratio of its A(8) to that level's
// value (the action value when none is reached).
int DecidingAxis(const std::array<double, 3>& a8, const std::array<Reached, 3>& reached,
                 const std::array<Criteria, 3>& criteria);

// "x", "y" or "z".
QString AxisName(int axis);
