/*
 * Turns the archive's logs into exposure days in one pass. ScanDays() picks the rows that count
 * and adds each to the accumulator its callback returns; afterwards finish() turns an accumulator
 * into the day's figures and verdict. The public functions differ in how they key the days and in
 * what they build from them: one worker's list, the surveillance list, or plain archive days. They
 * clear their output first and return false when reading the archive fails.
 */
#include "worker/ExposureDayScan.h"

#include "archive/Archive.h"
#include "archive/ArchiveDays.h"
#include "archive/ArchiveExposureRows.h"
#include "worker/WorkerList.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>

namespace {
// Logs of other modes are skipped both in the days and in the count of undated logs, so the two
// stay comparable.
bool Counted(int mode) {
    return mode == ModeHAV || mode == ModeWBV;
}

// The employees a scan met, each once under their NormalisedName (logs without one, and
// any text of blanks only, under the empty name).
class EmployeeNames {
public:
    int index(QByteArrayView utf8) {
        // Consecutive rows often repeat an employee, and this saves the lookup. The test of last_
        // matters on the first call: lastText_ is still empty then and would match an empty name,
        // giving -1 as an index.
        if (last_ >= 0 && utf8 == QByteArrayView(lastText_))
            return last_;
        lastText_.assign(utf8.data(), size_t(utf8.size()));
        auto it = byText_.find(lastText_);
        if (it == byText_.end()) {
            const QString name = NormalisedName(QString::fromUtf8(utf8));
            // The next free index is offered but used only if the normalised name is new. With two
            // names held, a new one gets 2 and is pushed to place 2; another spelling of a known
            // name keeps the old index, and only its raw text is added to byText_.
            const auto named = byName_.try_emplace(name, int(names_.size()));
            if (named.second)
                names_.push_back(name);
            it = byText_.emplace(lastText_, named.first->second).first;
        }
        last_ = it->second;
        return last_;
    }
    const QString& name(int index) const { return names_[size_t(index)]; }
    // Each index's place in name order.
    std::vector<int> ranks() const {
        std::vector<int> order(names_.size()), rank(names_.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(),
                  [this](int a, int b) { return names_[size_t(a)] < names_[size_t(b)]; });
        // Inverts the order. For the names C, A, B, order is 1, 2, 0 and rank becomes 2, 0, 1: C,
        // at index 0, is third.
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
        return rank;
    }

private:
    std::unordered_map<std::string, int> byText_;
    std::map<QString, int> byName_;
    std::vector<QString> names_;
    std::string lastText_;
    int last_ = -1;
};

struct DayKey {
    int employee;
    int mode;
    qint64 day; // Julian day
    bool operator==(const DayKey&) const = default;
};
struct DayKeyHash {
    size_t operator()(const DayKey& k) const {
        // Day and mode are packed into one number before hashing. A collision costs only time,
        // since operator== compares the three fields in full.
        return std::hash<qint64>()(k.day * 8 + k.mode) ^
               (std::hash<int>()(k.employee) * 0x9e3779b97f4a7c15ULL);
    }
};
using DayMap = std::unordered_map<DayKey, DayAccumulator, DayKeyHash>;

// Adds every dated HAV and WBV log of the filter to the day dayOf(row, working day) gives
// (a scratch measurement takes each row's values). Logs belong to the working day they
// start in: with days that start after midnight, the filter's last day reaches into the
// next date, and a log of before the start on its first date is the day before's.
template <typename DayOf>
bool ScanDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria, int dayStart,
              QString& error, DayOf dayOf) {
    Measurement scratch;
    ArchiveFilter wide = f;
    // With a day start of 360 (06:00) and a period ending on Monday, a log at 02:00 on Tuesday
    // still belongs to Monday, so Tuesday must be read too. The start needs no widening, as a
    // working day has no logs from before its own date.
    if (dayStart > 0 && wide.to)
        wide.to = wide.to->addDays(1);
    return ForEachExposureRow(
        archive, wide,
        [&](const ArchiveExposureRow& r) {
            if (!r.startDate.isValid() || !Counted(r.mode))
                return;
            const QDate day = WorkingDay(r.startDate, r.startMinute, dayStart);
            // Tests the working day against the period as asked, not the widened one. This drops
            // the extra date's later logs, and those early on the first date that belong to the
            // day before.
            if ((f.from && day < *f.from) || (f.to && day > *f.to))
                return;
            r.fill(scratch);
            dayOf(r, day).add(scratch, r.mode, criteria, r.timeSource);
        },
        error);
}

// Every employee's days, employees by the names gives them.
bool ScanAllDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria, int dayStart,
                 EmployeeNames& names, DayMap& days, QString& error) {
    return ScanDays(archive, f, criteria, dayStart, error,
                    [&](const ArchiveExposureRow& r, const QDate& day) -> DayAccumulator& {
                        // The first row of a day creates its accumulator. The reference stays
                        // valid if the map grows.
                        return days[{names.index(r.employee), r.mode, day.toJulianDay()}];
                    });
}
} // namespace

bool CountUndated(Archive& archive, ArchiveFilter f, int& undated, QString& error) {
    // f is the function's own copy. The period is removed because a log without a date cannot lie
    // in one.
    f.from.reset();
    f.to.reset();
    f.undatedOnly = true;
    undated = 0;
    return archive.forEachLog(
        f, [&](const ArchiveLog& l) { undated += Counted(l.mode) ? 1 : 0; }, error);
}

bool ScannedWorkerDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                       QList<ExposureDay>& out, QString& error, int dayStart) {
    out.clear();
    // The ordered key gives the result its order, by date and then mode. The employee is not part
    // of it, so a filter that lets several people through would merge their logs into shared days.
    std::map<std::pair<qint64, int>, DayAccumulator> days; // (Julian day, mode)
    if (!ScanDays(archive, f, criteria, dayStart, error,
                  [&days](const ArchiveExposureRow& r, const QDate& day) -> DayAccumulator& {
                      return days[{day.toJulianDay(), r.mode}];
                  }))
        return false;
    for (const auto& [key, day] : days)
        out.append(day.finish(QDate::fromJulianDay(key.first), key.second, criteria));
    return true;
}

void CountReachedDay(QList<SurveillanceRow>& rows, const QString& employee, const ExposureDay& d) {
    // Only the last row is compared, so the days must arrive grouped by employee and mode; an
    // ungrouped sequence would give the same worker several rows.
    if (rows.isEmpty() || rows.last().employee != employee || rows.last().mode != d.mode) {
        SurveillanceRow row;
        row.employee = employee;
        row.mode = d.mode;
        rows.append(row);
    }
    SurveillanceRow& r = rows.last();
    ++r.days;
    r.highestA8 = std::max(r.highestA8, d.a8);
    r.highestPoints = std::max(r.highestPoints, d.points);
    r.last = d.date; // days come in date order
    // On a tie the earlier day's verdict stays.
    if (StoredVerdict(d.verdict) > StoredVerdict(r.verdict))
        r.verdict = d.verdict;
}

bool ScannedSurveillance(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                         QList<SurveillanceRow>& out, int& unusable, QString& error, int dayStart) {
    out.clear();
    unusable = 0;
    EmployeeNames names;
    DayMap days;
    QList<ArchiveWorker> workers;
    if (!ScanAllDays(archive, f, criteria, dayStart, names, days, error) ||
        !ArchiveWorkerNames(archive, workers, error))
        return false;
    const QHash<QString, QString> shown = WorkerNames(workers);
    // By name, mode and date, as the list shows them.
    const std::vector<int> rank = names.ranks();
    // Points into days, which must not be changed from here on.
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
        // Added before the test below, so unusable logs also count from days that reached no level
        // and from logs without an employee.
        unusable += d.unusable;
        const QString& name = names.name(key.employee);
        // An employee missing from the worker list is shown under the normalised name.
        if (d.verdict.level != Reached::None && !name.isEmpty())
            CountReachedDay(out, shown.value(name, name), d);
    }
    // By the names shown, as the list shows them.
    SortSurveillanceRows(out);
    return true;
}

bool ScannedArchiveDays(Archive& archive, const Criteria& criteria, std::vector<ArchiveDay>& out,
                        QString& error, int dayStart) {
    ArchiveFilter f;
    f.includedOnly = true;
    return ScannedArchiveDaysOf(archive, f, criteria, out, error, dayStart);
}

bool ScannedArchiveDaysOf(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                          std::vector<ArchiveDay>& out, QString& error, int dayStart) {
    out.clear();
    EmployeeNames names;
    DayMap days;
    if (!ScanAllDays(archive, f, criteria, dayStart, names, days, error))
        return false;
    out.reserve(out.size() + days.size());
    // The map has no order, so neither does the result; a caller that needs one must sort.
    for (const auto& [key, day] : days) {
        ArchiveDay d;
        d.employee = names.name(key.employee);
        d.date = QDate::fromJulianDay(key.day);
        d.mode = key.mode;
        day.store(d);
        // Only the verdict is kept from finish(), in its stored form; the accumulator's own values
        // were written by store() above.
        d.reached = StoredVerdict(day.finish(d.date, d.mode, criteria).verdict);
        out.push_back(d);
    }
    return true;
}
