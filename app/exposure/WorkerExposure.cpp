/*
 * Turns the archive's dated HAV and WBV logs into exposure days, and those into weekly values and
 * a list of the employees who reached an action or limit value. Both the single-employee and the
 * all-employee scan go through ScanDays, which hands each row to the DayAccumulator of its day;
 * finish() then derives the day's values from the running totals. WorkerWeeks needs no archive,
 * only finished days. Undated logs belong to no day, so they are only counted in the notes.
 */
#include "exposure/WorkerExposure.h"

#include "archive/Archive.h"
#include "archive/ArchiveExposureRows.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

namespace {
// Picks the entry of criteria.action and criteria.limit. Every mode but WBV gets the HAV entry, so
// modes that Counted() refuses must be dropped beforehand.
int CriterionOf(int mode) {
    return mode == ModeWBV ? CritWbvRms : CritHav;
}

bool Counted(int mode) {
    return mode == ModeHAV || mode == ModeWBV;
}

ArchiveFilter PeriodFilter(const ExposurePeriod& period) {
    ArchiveFilter f;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    f.includedOnly = true;
    return f;
}

// Included logs of the filter's employee and modes that have no date.
bool CountUndated(Archive& archive, ArchiveFilter f, int& undated, QString& error) {
    // The filter is a copy, so the caller keeps its period. The dates must go because an undated
    // log lies in no period; the count is therefore the same whichever period was asked for.
    f.from.reset();
    f.to.reset();
    f.undatedOnly = true;
    undated = 0;
    return archive.forEachLog(
        f, [&](const ArchiveLog& l) { undated += Counted(l.mode) ? 1 : 0; }, error);
}

// The employees a scan met, each once under the name the lists show.
class EmployeeNames {
public:
    int index(QByteArrayView utf8) {
        // Rows of one employee in a row skip both maps. The test of m_last matters for the first
        // call: an empty text would equal the still empty m_lastText and return -1.
        if (m_last >= 0 && utf8 == QByteArrayView(m_lastText))
            return m_last;
        m_lastText.assign(utf8.data(), size_t(utf8.size()));
        auto it = m_byText.find(m_lastText);
        if (it == m_byText.end()) {
            const QString shown = utf8.isEmpty() ? NoEmployeeLabel() : QString::fromUtf8(utf8);
            // The shown name decides the index, not the bytes: an empty text and a stored "(no
            // employee)" are two entries in m_byText but share one index. A new name takes the
            // current size, which is where push_back then puts it.
            const auto named = m_byName.try_emplace(shown, int(m_names.size()));
            if (named.second)
                m_names.push_back(shown);
            it = m_byText.emplace(m_lastText, named.first->second).first;
        }
        m_last = it->second;
        return m_last;
    }
    const QString& name(int index) const { return m_names[size_t(index)]; }
    // Each index's place in name order.
    std::vector<int> ranks() const {
        // Inverts the sorted order. Names met as Cy, Al, Bo give order {1, 2, 0} and so rank {2,
        // 0, 1}: Cy, index 0, comes last.
        std::vector<int> order(m_names.size()), rank(m_names.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return m_names[size_t(a)] < m_names[size_t(b)]; });
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
        return rank;
    }

private:
    std::unordered_map<std::string, int> m_byText;
    std::map<QString, int> m_byName;
    std::vector<QString> m_names;
    std::string m_lastText;
    int m_last = -1;
};

struct DayKey {
    int employee;
    int mode;
    qint64 day; // Julian day
    bool operator==(const DayKey&) const = default;
};
struct DayKeyHash {
    size_t operator()(const DayKey& k) const {
        // Multiplying the day by 8 leaves room for the mode below it, so two modes of one day do
        // not collide in this part.
        return std::hash<qint64>()(k.day * 8 + k.mode) ^
               (std::hash<int>()(k.employee) * 0x9e3779b97f4a7c15ULL);
    }
};

// Adds every dated HAV and WBV log of the filter to the day dayOf(row) gives (a scratch
// measurement takes each row's values), then counts the undated ones.
template <typename DayOf>
bool ScanDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria, ExposureNotes& notes,
              QString& error, DayOf dayOf) {
    Measurement scratch;
    const bool ok = ForEachExposureRow(
        archive, f,
        [&](const ArchiveExposureRow& r) {
            // A row without a valid date has no Julian day to be filed under; CountUndated makes
            // its own pass for such logs.
            if (!r.startDate.isValid() || !Counted(r.mode))
                return;
            r.fill(scratch);
            dayOf(r).add(scratch, r.mode, criteria);
        },
        error);
    // When the scan fails the count is not run, so notes.undated is then left as the caller had
    // it.
    return ok && CountUndated(archive, f, notes.undated, error);
}

void SetEmployee(ArchiveFilter& f, const QString& employee) {
    // The label is what the lists show for an empty name, so a name picked from a list leads back
    // to the logs without an employee.
    if (employee == NoEmployeeLabel())
        f.noEmployee = true;
    else
        f.employee = employee;
}
} // namespace

Reached ReachedLevel(double value, double action, double limit) {
    // As shown, with two decimals: a day shown 2.50 has reached an action value of 2.5.
    const auto hundredths = [](double v) { return std::llround(v * 100); };
    // The limit is tested first, since a value that reaches it normally reaches the action value
    // too. With an action value of 2.5, 2.496 rounds to 250 hundredths and counts as reached,
    // while 2.494 rounds to 249 and does not.
    if (hundredths(value) >= hundredths(limit))
        return Reached::Limit;
    if (hundredths(value) >= hundredths(action))
        return Reached::Action;
    return Reached::None;
}

QString NoEmployeeLabel() {
    return QStringLiteral("(no employee)");
}

void DayAccumulator::add(const ArchiveLog& log, int mode, const Criteria& criteria) {
    if (!log.included())
        return;
    Measurement m = log.toMeasurement();
    add(m, mode, criteria);
}

void DayAccumulator::add(Measurement& m, int mode, const Criteria& criteria) {
    if (!IsIncluded(m))
        return;
    // These calls share m_totals, which finish() later turns into the day's values. A measurement
    // that is not included has returned above, so it changes neither the totals nor the log count.
    PartialA8(m, mode, &m_totals);
    ExposurePoints(m, mode, PointsSpan::Exposure, criteria, &m_totals);
    if (mode == ModeWBV)
        ShiftVdv(m, &m_totals);
    ++m_logs;
}

ExposureDay DayAccumulator::finish(const QDate& date, int mode, const Criteria& criteria) const {
    ExposureDay d;
    d.date = date;
    d.mode = mode;
    d.logs = m_logs;
    d.a8 = TotalA8(m_totals);
    d.points = m_totals.gTotalPoints;
    if (m_totals.gSumVdv4 > 0)
        d.vdv = TotalShiftVdv(m_totals);
    const int k = CriterionOf(mode);
    // The level rests on A(8) alone; points and VDV are reported but do not raise it.
    d.reached = ReachedLevel(d.a8, criteria.action[size_t(k)], criteria.limit[size_t(k)]);
    return d;
}

bool WorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                const Criteria& criteria, QList<ExposureDay>& out, ExposureNotes& notes, QString& error,
                bool* unknown) {
    out.clear();
    if (unknown)
        *unknown = false;
    ArchiveFilter f = PeriodFilter(period);
    SetEmployee(f, employee);
    // The ordered map also sets the order of out: by date, then by mode within a date.
    std::map<std::pair<qint64, int>, DayAccumulator> days; // (Julian day, mode)
    if (!ScanDays(archive, f, criteria, notes, error,
                  [&days](const ArchiveExposureRow& r) -> DayAccumulator& {
                      return days[{r.startDate.toJulianDay(), r.mode}];
                  }))
        return false;
    if (days.empty()) {
        // Nothing in the period is fine; an employee the archive has never seen is not.
        ArchiveFilter any;
        SetEmployee(any, employee);
        bool seen = false;
        // Asks again without the period; a single log is enough to settle whether the employee is
        // known.
        if (!archive.forEachLog(
                any, [&](const ArchiveLog&) { seen = true; }, error, 1))
            return false;
        if (!seen) {
            // Set only here, so a caller can tell an unknown employee from a failed read, which
            // also returns false but leaves this flag false.
            if (unknown)
                *unknown = true;
            error = QStringLiteral("The archive holds no log of employee \"%1\".").arg(employee);
            return false;
        }
    }
    for (const auto& [key, day] : days)
        out.append(day.finish(QDate::fromJulianDay(key.first), key.second, criteria));
    return true;
}

bool FirstLogOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, ArchiveLog& out,
                   QString& error) {
    ExposurePeriod day;
    // The same date at both ends narrows the period to one day.
    day.from = day.to = date;
    day.mode = mode;
    ArchiveFilter f = PeriodFilter(day);
    SetEmployee(f, employee);
    bool found = false;
    if (!archive.forEachLog(
            f,
            [&](const ArchiveLog& l) {
                out = l;
                found = true;
            },
            error, 1))
        return false;
    // Finding nothing also returns false with a message, and out is then untouched.
    if (!found)
        error = QStringLiteral("The archive holds no included log of \"%1\" on %2.")
                    .arg(employee, date.toString(Qt::ISODate));
    return found;
}

QList<ExposureWeek> WorkerWeeks(const QList<ExposureDay>& days, int weekStart, const Criteria& criteria) {
    struct Sum {
        double squares = 0;
        int days = 0;
    };
    QMap<std::pair<QDate, int>, Sum> weeks;
    for (const ExposureDay& d : days) {
        // Steps back to the first day of the week, with Monday as 1. For a Wednesday (3),
        // weekStart 1 gives 2 days back to Monday and weekStart 7 gives 3 days back to Sunday;
        // adding 7 keeps the remainder from going negative.
        const QDate start = d.date.addDays(-((d.date.dayOfWeek() - weekStart + 7) % 7));
        Sum& s = weeks[{start, d.mode}];
        // Expects one entry per date and mode, since A(8) values combine by squares: days of 3 and
        // 4 sum to 25, and the weekly value is sqrt(25 / 5), about 2.24.
        s.squares += d.a8 * d.a8;
        ++s.days;
    }
    QList<ExposureWeek> out;
    for (auto it = weeks.cbegin(); it != weeks.cend(); ++it) {
        ExposureWeek w;
        w.start = it.key().first;
        w.mode = it.key().second;
        w.days = it.value().days;
        // The weekly value takes five 8-hour days as its reference, whatever the days worked.
        w.a8 = std::sqrt(it.value().squares / 5);
        const int k = CriterionOf(w.mode);
        w.reached = ReachedLevel(w.a8, criteria.action[size_t(k)], criteria.limit[size_t(k)]);
        out.append(w);
    }
    return out;
}

bool SurveillanceList(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                      QList<SurveillanceRow>& out, ExposureNotes& notes, QString& error) {
    out.clear();
    // Employees by their shown name: logs without one, and any text that shows the same,
    // share one row.
    EmployeeNames names;
    std::unordered_map<DayKey, DayAccumulator, DayKeyHash> days;
    if (!ScanDays(archive, PeriodFilter(period), criteria, notes, error,
                  [&](const ArchiveExposureRow& r) -> DayAccumulator& {
                      return days[{names.index(r.employee), r.mode, r.startDate.toJulianDay()}];
                  }))
        return false;
    // By name, mode and date, as the list shows them.
    const std::vector<int> rank = names.ranks();
    // Points into days, which must not change until the loop below is done. Sorting compares
    // ranks, not the names themselves.
    std::vector<std::pair<DayKey, const DayAccumulator*>> sorted;
    sorted.reserve(days.size());
    for (const auto& [key, day] : days)
        sorted.push_back({key, &day});
    std::sort(sorted.begin(), sorted.end(), [&rank](const auto& a, const auto& b) {
        return std::tuple(rank[size_t(a.first.employee)], a.first.mode, a.first.day) <
               std::tuple(rank[size_t(b.first.employee)], b.first.mode, b.first.day);
    });
    for (const auto& [key, day] : sorted) {
        const ExposureDay d = day->finish(QDate::fromJulianDay(key.day), key.mode, criteria);
        // Days below the action value are dropped here, so a row's day count covers only days that
        // reached a level, and an employee with none gets no row.
        if (d.reached == Reached::None)
            continue;
        const QString& employee = names.name(key.employee);
        // Comparing with the last row is enough because the days are sorted by employee and mode;
        // unsorted, one employee would be split over several rows.
        if (out.isEmpty() || out.last().employee != employee || out.last().mode != d.mode) {
            SurveillanceRow row;
            row.employee = employee;
            row.mode = d.mode;
            out.append(row);
        }
        SurveillanceRow& r = out.last();
        ++r.days;
        // The two maxima are kept separately and may come from different days.
        r.highestA8 = std::max(r.highestA8, d.a8);
        r.highestPoints = std::max(r.highestPoints, d.points);
        r.last = d.date; // days come in date order
        // Relies on Reached rising from None through Action to Limit.
        r.reached = std::max(r.reached, d.reached);
    }
    return true;
}
