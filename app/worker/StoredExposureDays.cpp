#include "worker/StoredExposureDays.h"

#include "archive/Archive.h"
#include "worker/ExposureDayScan.h"

#include <QMap>
#include <algorithm>
#include <map>

namespace {
// Bump when the way days are summed changes, so that days stored before are computed again.
constexpr int kDaySums = 1;

ArchiveDayFilter DayFilter(const ExposurePeriod& period) {
    ArchiveDayFilter f;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    return f;
}

StoredDays Use(Archive& archive, const Criteria& criteria, const std::function<bool(QString&)>& read,
               QString& error) {
    return UseStoredDays(
        archive, CriteriaStamp(criteria),
        [&](std::vector<ArchiveDay>& days, QString& err) {
            return ScannedArchiveDays(archive, criteria, days, err);
        },
        [&](const std::vector<ArchiveDayRange>& ranges, std::vector<ArchiveDay>& days, QString& err) {
            // One scan over the employees' logs from the first to the last date of any of
            // them, keeping each employee's days of its own range.
            days.clear();
            std::map<QString, const ArchiveDayRange*> rangeOf;
            ArchiveFilter f;
            f.includedOnly = true;
            for (const ArchiveDayRange& r : ranges) {
                rangeOf[r.employee] = &r;
                f.employees << r.employee;
                f.from = f.from ? std::min(*f.from, r.from) : r.from;
                f.to = f.to ? std::max(*f.to, r.to) : r.to;
            }
            if (ranges.empty() || !ScannedArchiveDaysOf(archive, f, criteria, days, err))
                return ranges.empty();
            std::erase_if(days, [&](const ArchiveDay& d) {
                const auto it = rangeOf.find(d.employee);
                return it == rangeOf.end() || d.date < it->second->from || d.date > it->second->to;
            });
            return true;
        },
        read, error);
}
} // namespace

QString CriteriaStamp(const Criteria& c) {
    QStringList parts{QStringLiteral("sums %1").arg(kDaySums)};
    for (size_t i = 0; i < c.action.size(); ++i)
        parts << QString::number(c.action[i], 'g', 17) + QLatin1Char('/') +
                     QString::number(c.limit[i], 'g', 17);
    parts << QStringLiteral("wbv points %1").arg(c.wbvExpPointsFromVectorSum ? 1 : 0);
    return parts.join(QLatin1Char(';'));
}

StoredDays StoredWorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                            const Criteria& criteria, QList<ExposureDay>& out, QString& error) {
    ArchiveDayFilter f = DayFilter(period);
    f.employee = employee;
    return Use(
        archive, criteria,
        [&](QString& err) {
            out.clear();
            return ForEachArchiveDay(
                archive, f,
                [&](const ArchiveDay& d) {
                    out.append(DayAccumulator::Stored(d).finish(d.date, d.mode, criteria));
                },
                err);
        },
        error);
}

StoredDays StoredSurveillance(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                              QList<SurveillanceRow>& out, QString& error) {
    const ArchiveDayFilter f = DayFilter(period);
    // Logs without an employee and an employee named as they are shown are one row of the
    // list, summed per day: their days are added up here, every other employee's in SQL.
    const QStringList shownAlike{QString(), NoEmployeeLabel()};
    return Use(
        archive, criteria,
        [&](QString& err) {
            out.clear();
            const bool named = ForEachReachedEmployee(
                archive, f, shownAlike,
                [&](const ArchiveReachedDays& r) {
                    SurveillanceRow row;
                    row.employee = r.employee;
                    row.mode = r.mode;
                    row.days = r.days;
                    GroupTotals highest; // the day's A(8) grows with its sum of squares
                    highest.gSumA8Squares = r.highestA8Squares;
                    row.highestA8 = TotalA8(highest);
                    row.highestPoints = r.highestPoints;
                    row.last = r.last;
                    row.reached = Reached(r.highestReached);
                    out.append(row);
                },
                err);
            if (!named)
                return false;
            QMap<std::pair<int, QDate>, DayAccumulator> nobody; // (mode, date)
            for (const QString& name : shownAlike) {
                ArchiveDayFilter mine = f;
                mine.employee = name;
                if (!ForEachArchiveDay(
                        archive, mine,
                        [&](const ArchiveDay& d) {
                            nobody[{d.mode, d.date}].merge(DayAccumulator::Stored(d));
                        },
                        err))
                    return false;
            }
            for (auto it = nobody.cbegin(); it != nobody.cend(); ++it) {
                const ExposureDay d = it.value().finish(it.key().second, it.key().first, criteria);
                if (d.reached != Reached::None)
                    CountReachedDay(out, NoEmployeeLabel(), d);
            }
            // By name then mode, as the list shows them.
            std::stable_sort(out.begin(), out.end(), [](const SurveillanceRow& a, const SurveillanceRow& b) {
                return std::pair(a.employee, a.mode) < std::pair(b.employee, b.mode);
            });
            return true;
        },
        error);
}
