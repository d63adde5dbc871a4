#include "worker/ProfileExposure.h"

#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "archive/ArchiveExposureRows.h"
#include "worker/ExposureDayScan.h"
#include "worker/WorkerList.h"

#include <map>
#include <tuple>

namespace {
bool Judged(int mode) {
    return mode == ModeHAV || mode == ModeWBV;
}

// (worker as shown, mode, Julian day) -> one accumulator per profile.
using Days = std::map<std::tuple<QString, int, qint64>, std::vector<ProfileDayAccumulator>>;

// Logs without an employee are nobody's: they are left out. shown gives the name a
// worker's spellings show as.
bool Scan(Archive& archive, const ArchiveFilter& f, const QList<CriteriaProfile>& profiles,
          const Criteria& settings, const QList<ProtectedPeriod>& periods,
          const std::function<QString(const QString&)>& shownName, int dayStart, Days& days, QString& error) {
    Measurement scratch;
    QString lastStored, lastShown;
    // Logs belong to the working day they start in (WorkingDay), as the worker's days take
    // them: a day that starts after midnight reaches into the next date.
    ArchiveFilter wide = f;
    if (dayStart > 0 && wide.to)
        wide.to = wide.to->addDays(1);
    return ForEachExposureRow(
        archive, wide,
        [&](const ArchiveExposureRow& r) {
            if (!r.startDate.isValid() || !Judged(r.mode) || r.employee.trimmed().isEmpty())
                return;
            const QDate day = WorkingDay(r.startDate, r.startMinute, dayStart);
            if ((f.from && day < *f.from) || (f.to && day > *f.to))
                return;
            const QString stored = QString::fromUtf8(r.employee);
            if (stored != lastStored)
                lastStored = stored, lastShown = shownName(stored);
            const QString& shown = lastShown;
            auto it = days.find({shown, r.mode, day.toJulianDay()});
            if (it == days.end()) {
                const bool protectedDay = IsProtectedOn(periods, stored, day);
                std::vector<ProfileDayAccumulator> each;
                for (const CriteriaProfile& p : profiles)
                    each.emplace_back(p, settings, r.mode, protectedDay);
                it = days.emplace(std::tuple(shown, r.mode, day.toJulianDay()), std::move(each)).first;
            }
            r.fill(scratch);
            for (ProfileDayAccumulator& a : it->second)
                a.add(scratch, r.timeSource);
        },
        error);
}
} // namespace

bool WorkerProfileDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                       const QList<CriteriaProfile>& profiles, const Criteria& settings,
                       QList<QList<ProfileDay>>& out, QString& error) {
    out.clear();
    ArchiveWorker worker;
    bool unknown = false;
    if (!FindWorker(archive, employee, worker, unknown, error))
        return false;
    ArchiveFilter f = PeriodFilter(period);
    f.employees = worker.spellings;
    QList<ProtectedPeriod> periods;
    Days days;
    if (!ProtectedPeriods(archive, QString(), periods, error) ||
        !Scan(
            archive, f, profiles, settings, periods, [&](const QString&) { return worker.name; }, period.dayStart, days, error))
        return false;
    // By date, then mode: the map keeps them by mode first.
    std::vector<std::pair<qint64, const Days::value_type*>> sorted;
    for (const auto& entry : days)
        sorted.push_back({std::get<2>(entry.first) * 8 + std::get<1>(entry.first), &entry});
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (int i = 0; i < profiles.size(); ++i) {
        QList<ProfileDay> list;
        for (const auto& [order, entry] : sorted)
            list << entry->second[size_t(i)].finish(QDate::fromJulianDay(std::get<2>(entry->first)));
        out << list;
    }
    return true;
}

bool ProfileSurveillanceList(Archive& archive, const ExposurePeriod& period, const CriteriaProfile& profile,
                             const Criteria& settings, QList<SurveillanceRow>& out, QString& error) {
    out.clear();
    QList<ProtectedPeriod> periods;
    QList<ArchiveWorker> workers;
    Days days;
    if (!ProtectedPeriods(archive, QString(), periods, error) || !ArchiveWorkers(archive, workers, error))
        return false;
    // Each spelling shows as its worker's name, as in the list without a profile.
    QHash<QString, QString> names;
    for (const ArchiveWorker& w : workers)
        names.insert(NormalisedName(w.name), w.name);
    const auto shown = [&](const QString& stored) {
        return names.value(NormalisedName(stored), stored.simplified());
    };
    if (!Scan(archive, PeriodFilter(period), {profile}, settings, periods, shown, period.dayStart, days, error))
        return false;
    // The map holds them by name, mode and date, as the list shows them.
    for (const auto& [key, each] : days) {
        const ProfileDay d = each.front().finish(QDate::fromJulianDay(std::get<2>(key)));
        if (d.level() == Reached::None)
            continue;
        CountReachedDay(out, std::get<0>(key), AsExposureDay(d));
    }
    return true;
}
