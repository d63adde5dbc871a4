#include "worker/ExposureDayScan.h"

#include "archive/Archive.h"
#include "archive/ArchiveDays.h"
#include "archive/ArchiveExposureRows.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>

namespace {
bool Counted(int mode) {
    return mode == ModeHAV || mode == ModeWBV;
}

// The employees a scan met, each once: under the name the lists show (logs without one,
// and any text that shows the same, share one), or as stored.
class EmployeeNames {
public:
    explicit EmployeeNames(bool shown) : shown_(shown) {}
    int index(QByteArrayView utf8) {
        if (last_ >= 0 && utf8 == QByteArrayView(lastText_))
            return last_;
        lastText_.assign(utf8.data(), size_t(utf8.size()));
        auto it = byText_.find(lastText_);
        if (it == byText_.end()) {
            const QString name = utf8.isEmpty() && shown_ ? NoEmployeeLabel() : QString::fromUtf8(utf8);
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
        for (size_t i = 0; i < order.size(); ++i)
            rank[size_t(order[i])] = int(i);
        return rank;
    }

private:
    bool shown_;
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
        return std::hash<qint64>()(k.day * 8 + k.mode) ^
               (std::hash<int>()(k.employee) * 0x9e3779b97f4a7c15ULL);
    }
};
using DayMap = std::unordered_map<DayKey, DayAccumulator, DayKeyHash>;

// Adds every dated HAV and WBV log of the filter to the day dayOf(row) gives (a scratch
// measurement takes each row's values).
template <typename DayOf>
bool ScanDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria, QString& error,
              DayOf dayOf) {
    Measurement scratch;
    return ForEachExposureRow(
        archive, f,
        [&](const ArchiveExposureRow& r) {
            if (!r.startDate.isValid() || !Counted(r.mode))
                return;
            r.fill(scratch);
            dayOf(r).add(scratch, r.mode, criteria);
        },
        error);
}

// Every employee's days, employees by the names gives them.
bool ScanAllDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria, EmployeeNames& names,
                 DayMap& days, QString& error) {
    return ScanDays(archive, f, criteria, error, [&](const ArchiveExposureRow& r) -> DayAccumulator& {
        return days[{names.index(r.employee), r.mode, r.startDate.toJulianDay()}];
    });
}
} // namespace

bool CountUndated(Archive& archive, ArchiveFilter f, int& undated, QString& error) {
    f.from.reset();
    f.to.reset();
    f.undatedOnly = true;
    undated = 0;
    return archive.forEachLog(
        f, [&](const ArchiveLog& l) { undated += Counted(l.mode) ? 1 : 0; }, error);
}

bool ScannedWorkerDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                       QList<ExposureDay>& out, QString& error) {
    out.clear();
    std::map<std::pair<qint64, int>, DayAccumulator> days; // (Julian day, mode)
    if (!ScanDays(archive, f, criteria, error, [&days](const ArchiveExposureRow& r) -> DayAccumulator& {
            return days[{r.startDate.toJulianDay(), r.mode}];
        }))
        return false;
    for (const auto& [key, day] : days)
        out.append(day.finish(QDate::fromJulianDay(key.first), key.second, criteria));
    return true;
}

void CountReachedDay(QList<SurveillanceRow>& rows, const QString& employee, const ExposureDay& d) {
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
    r.reached = std::max(r.reached, d.reached);
}

bool ScannedSurveillance(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                         QList<SurveillanceRow>& out, QString& error) {
    out.clear();
    EmployeeNames names(true);
    DayMap days;
    if (!ScanAllDays(archive, f, criteria, names, days, error))
        return false;
    // By name, mode and date, as the list shows them.
    const std::vector<int> rank = names.ranks();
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
        if (d.reached != Reached::None)
            CountReachedDay(out, names.name(key.employee), d);
    }
    return true;
}

bool ScannedArchiveDays(Archive& archive, const Criteria& criteria, std::vector<ArchiveDay>& out,
                        QString& error) {
    out.clear();
    ArchiveFilter f;
    f.includedOnly = true;
    return ScannedArchiveDaysOf(archive, f, criteria, out, error);
}

bool ScannedArchiveDaysOf(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                          std::vector<ArchiveDay>& out, QString& error) {
    EmployeeNames names(false);
    DayMap days;
    if (!ScanAllDays(archive, f, criteria, names, days, error))
        return false;
    out.reserve(out.size() + days.size());
    for (const auto& [key, day] : days) {
        ArchiveDay d;
        d.employee = names.name(key.employee);
        d.date = QDate::fromJulianDay(key.day);
        d.mode = key.mode;
        day.store(d);
        d.reached = int(day.finish(d.date, d.mode, criteria).reached);
        out.push_back(d);
    }
    return true;
}
