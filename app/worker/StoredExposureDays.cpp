#include "worker/StoredExposureDays.h"

#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "worker/ExposureDayScan.h"
#include "worker/WorkerList.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <map>
#include <set>

namespace {
// Bump when the way days are summed changes, so that days stored before are computed again.
constexpr int kDaySums = 2;

ArchiveDayFilter DayFilter(const ExposurePeriod& period) {
    ArchiveDayFilter f;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    return f;
}

// Beyond this many workers or spellings touched, computing every day is the quicker way
// (and the spellings stay well below every bound-value limit).
constexpr int kMostWorkersTouched = 200;
constexpr int kMostSpellingsTouched = 1000;
// Beyond this many names and dates their logs are read in one scan of the dates between.
constexpr int kMostDatesScanned = 4000;

// The spellings the touched days were found with, for a list read in the same transaction.
struct Spellings {
    bool read = false;
    QMap<QString, QStringList> byName;
    QStringList blanks;
};

// Every name stored, by NormalisedName: those kept since the days were computed, less and
// plus the changed logs' own names as some log still has them or not (every name stored
// since came in by a recorded change), else every name as read.
bool SpellingsSince(Archive& archive, qint64 since, const std::vector<ArchiveTouchedLog>& logs,
                    Spellings& spellings, QString& error) {
    qint64 at = -1;
    const QStringList* kept = archive.storedNamesSince(since, at);
    QStringList names;
    if (kept) {
        QStringList changed;
        for (const ArchiveTouchedLog& l : logs)
            changed << l.employee;
        changed.removeDuplicates();
        if (!StoredSpellingsAfter(archive, *kept, changed, names, error))
            return false;
    } else if (!StoredSpellings(archive, names, error)) {
        return false;
    }
    for (const QString& s : names) {
        const QString key = NormalisedName(s);
        (key.isEmpty() ? spellings.blanks : spellings.byName[key]) << s;
    }
    for (QStringList& some : spellings.byName)
        std::sort(some.begin(), some.end());
    std::sort(spellings.blanks.begin(), spellings.blanks.end());
    spellings.read = true;
    return true;
}

// The days the changed logs touch: every spelling of each changed log's worker (a day of a
// worker sums the logs of all of them) on the working days its date can be part of.
bool TouchedDays(Archive& archive, const Criteria& criteria, int dayStart,
                 const std::vector<ArchiveTouchedLog>& logs, qint64 since, ArchiveTouchedDays& out, bool& whole,
                 Spellings& spellings, QString& error) {
    std::map<QString, std::set<qint64>> datesOf; // Julian days by NormalisedName
    for (const ArchiveTouchedLog& l : logs) {
        if (!l.date.isValid())
            continue; // an undated log is on no day
        std::set<qint64>& dates = datesOf[NormalisedName(l.employee)];
        dates.insert(l.date.toJulianDay());
        if (dayStart > 0) // a log before the day's start is the day before's
            dates.insert(l.date.toJulianDay() - 1);
    }
    if (datesOf.empty())
        return true;
    if (datesOf.size() > size_t(kMostWorkersTouched)) {
        whole = true;
        return true;
    }
    if (!SpellingsSince(archive, since, logs, spellings, error))
        return false;
    const QMap<QString, QStringList>& byName = spellings.byName;
    const QStringList& blanks = spellings.blanks;
    ArchiveFilter f;
    f.includedOnly = true;
    qint64 first = 0, last = 0;
    for (const auto& [name, dates] : datesOf) {
        f.employees << (name.isEmpty() ? blanks : byName.value(name));
        first = out.keys.empty() ? *dates.begin() : std::min(first, *dates.begin());
        last = out.keys.empty() ? *dates.rbegin() : std::max(last, *dates.rbegin());
        for (qint64 d : dates)
            out.keys.push_back({name, QDate::fromJulianDay(d)});
    }
    if (f.employees.size() > kMostSpellingsTouched) {
        whole = true;
        return true;
    }
    if (f.employees.isEmpty())
        return true; // none of their logs is left: their days go
    // The logs of exactly those names on those dates (and the next, when days start after
    // midnight), each found by the employee index; many of them in one scan from the first
    // date to the last.
    for (const auto& [name, dates] : datesOf) {
        for (const QString& spelling : name.isEmpty() ? blanks : byName.value(name))
            for (qint64 d : dates)
                for (qint64 day = d; day <= d + (dayStart > 0 ? 1 : 0); ++day)
                    f.employeeDates.push_back({spelling, QDate::fromJulianDay(day)});
        if (f.employeeDates.size() > size_t(kMostDatesScanned))
            break;
    }
    if (f.employeeDates.size() > size_t(kMostDatesScanned)) {
        f.employeeDates.clear();
        f.from = QDate::fromJulianDay(first);
        f.to = QDate::fromJulianDay(last);
    } else {
        std::sort(f.employeeDates.begin(), f.employeeDates.end());
        f.employeeDates.erase(std::unique(f.employeeDates.begin(), f.employeeDates.end()), f.employeeDates.end());
        f.employees.clear();
    }
    if (!ScannedArchiveDaysOf(archive, f, criteria, out.days, error, dayStart))
        return false;
    // Each worker keeps the days it touched.
    std::erase_if(out.days, [&](const ArchiveDay& d) {
        const auto it = datesOf.find(d.employee);
        return it == datesOf.end() || !it->second.count(d.date.toJulianDay());
    });
    return true;
}

StoredDays Use(Archive& archive, const Criteria& criteria, int dayStart,
               const std::function<bool(QString&)>& read, QString& error, Spellings* spellings = nullptr) {
    Spellings unused;
    return UseStoredDays(
        archive, CriteriaStamp(criteria, dayStart),
        [&](std::vector<ArchiveDay>& days, QString& err) {
            return ScannedArchiveDays(archive, criteria, days, err, dayStart);
        },
        [&](const std::vector<ArchiveTouchedLog>& logs, qint64 since, ArchiveTouchedDays& touched, bool& whole,
            QString& err) {
            return TouchedDays(archive, criteria, dayStart, logs, since, touched, whole,
                               spellings ? *spellings : unused, err);
        },
        read, error);
}
} // namespace

QString CriteriaStamp(const Criteria& c, int dayStart) {
    QStringList parts{QStringLiteral("sums %1").arg(kDaySums)};
    for (size_t i = 0; i < c.action.size(); ++i)
        parts << QString::number(c.action[i], 'g', 17) + QLatin1Char('/') +
                     QString::number(c.limit[i], 'g', 17);
    parts << QStringLiteral("wbv points %1").arg(c.wbvExpPointsFromVectorSum ? 1 : 0);
    // The days' verdicts follow the decision rule; under the others the uncertainty decides too.
    parts << QStringLiteral("rule ") + DecisionRuleText(c.rule);
    if (c.rule != DecisionRule::Simple) {
        const UncertaintyInputs& u = c.uncertainty;
        QStringList inputs;
        for (double v : {u.magnitude, u.instrument, u.timeForAll.value_or(-1), u.time[0], u.time[1], u.time[2],
                         u.time[3]})
            inputs << QString::number(v, 'g', 17);
        parts << QStringLiteral("uncertainty ") + inputs.join(QLatin1Char('/'));
    }
    if (dayStart > 0)
        parts << QStringLiteral("day start %1").arg(dayStart);
    return parts.join(QLatin1Char(';'));
}

StoredDays StoredWorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                            const Criteria& criteria, QList<ExposureDay>& out, QString& error) {
    ArchiveDayFilter f = DayFilter(period);
    f.employee = employee;
    return Use(
        archive, criteria, period.dayStart,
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
                              QList<SurveillanceRow>& out, int& unusable, QString& error) {
    const ArchiveDayFilter f = DayFilter(period);
    Spellings spellings;
    return Use(
        archive, criteria, period.dayStart,
        [&](QString& err) {
            out.clear();
            QList<ArchiveWorker> workers;
            const bool named = spellings.read
                                   ? ArchiveWorkerNamesOf(archive, spellings.byName, spellings.blanks, workers, err)
                                   : ArchiveWorkerNames(archive, workers, err);
            if (!named || !SumStoredUnusable(archive, f, unusable, err))
                return false;
            const QHash<QString, QString> shown = WorkerNames(workers);
            // Logs without an employee are no one's: they never enter the list.
            const bool listed = ForEachReachedEmployee(
                archive, f, {QString()},
                [&](const ArchiveReachedDays& r) {
                    SurveillanceRow row;
                    row.employee = shown.value(r.employee, r.employee);
                    row.mode = r.mode;
                    row.days = r.days;
                    GroupTotals highest; // the day's A(8) grows with its sum of squares
                    highest.gSumA8Squares = r.highestA8Squares;
                    row.highestA8 = TotalA8(highest);
                    row.highestPoints = SummedPoints(r.highestPoints);
                    row.last = r.last;
                    row.verdict = VerdictOfStored(r.highestReached);
                    out.append(row);
                },
                err);
            if (!listed)
                return false;
            // By the names shown, then mode, as the list shows them.
            SortSurveillanceRows(out);
            return true;
        },
        error, &spellings);
}

void UpdateTouchedStoredDays(Archive& archive, const Criteria& criteria, int dayStart) {
    QString ignored; // the next list computes whatever this leaves
    UseStoredDays(
        archive, CriteriaStamp(criteria, dayStart), {},
        [&](const std::vector<ArchiveTouchedLog>& logs, qint64 since, ArchiveTouchedDays& touched, bool& whole,
            QString& err) {
            Spellings spellings;
            return TouchedDays(archive, criteria, dayStart, logs, since, touched, whole, spellings, err);
        },
        [](QString&) { return true; }, ignored);
}
