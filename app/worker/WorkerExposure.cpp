#include "worker/WorkerExposure.h"

#include "archive/Archive.h"
#include "archive/ArchiveDays.h"
#include "worker/ExposureDayScan.h"
#include "worker/StoredExposureDays.h"

#include <QMap>
#include <cmath>

namespace {
int CriterionOf(int mode) {
    return mode == ModeWBV ? CritWbvRms : CritHav;
}

ArchiveFilter PeriodFilter(const ExposurePeriod& period) {
    ArchiveFilter f;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    f.includedOnly = true;
    return f;
}

// Whether the stored days answered, or else (an archive that cannot store them) the scan
// of the logs did.
template <typename Scan> bool ReadOrScanned(StoredDays stored, Scan scan) {
    return stored == StoredDays::Read || (stored == StoredDays::NotStored && scan());
}

void SetEmployee(ArchiveFilter& f, const QString& employee) {
    if (employee == NoEmployeeLabel())
        f.noEmployee = true;
    else
        f.employee = employee;
}
} // namespace

Reached ReachedLevel(double value, double action, double limit) {
    // As shown, with two decimals: a day shown 2.50 has reached an action value of 2.5.
    const auto hundredths = [](double v) { return std::llround(v * 100); };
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
    PartialA8(m, mode, &totals_);
    ExposurePoints(m, mode, PointsSpan::Exposure, criteria, &totals_);
    if (mode == ModeWBV)
        ShiftVdv(m, &totals_);
    ++logs_;
}

ExposureDay DayAccumulator::finish(const QDate& date, int mode, const Criteria& criteria) const {
    ExposureDay d;
    d.date = date;
    d.mode = mode;
    d.logs = logs_;
    d.a8 = TotalA8(totals_);
    d.points = totals_.gTotalPoints;
    if (totals_.gSumVdv4 > 0)
        d.vdv = TotalShiftVdv(totals_);
    const int k = CriterionOf(mode);
    d.reached = ReachedLevel(d.a8, criteria.action[size_t(k)], criteria.limit[size_t(k)]);
    return d;
}

void DayAccumulator::store(ArchiveDay& day) const {
    day.logs = logs_;
    day.a8Squares = totals_.gSumA8Squares;
    day.vdv4 = totals_.gSumVdv4;
    day.points = totals_.gTotalPoints;
}

DayAccumulator DayAccumulator::Stored(const ArchiveDay& day) {
    DayAccumulator a;
    a.logs_ = day.logs;
    a.totals_.gSumA8Squares = day.a8Squares;
    a.totals_.gSumVdv4 = day.vdv4;
    a.totals_.gTotalPoints = day.points;
    return a;
}

void DayAccumulator::merge(const DayAccumulator& other) {
    logs_ += other.logs_;
    totals_.gSumA8Squares += other.totals_.gSumA8Squares;
    totals_.gSumVdv4 += other.totals_.gSumVdv4;
    totals_.addPoints(other.totals_.gTotalPoints);
}

bool WorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                const Criteria& criteria, QList<ExposureDay>& out, ExposureNotes& notes, QString& error,
                bool* unknown) {
    out.clear();
    if (unknown)
        *unknown = false;
    ArchiveFilter f = PeriodFilter(period);
    SetEmployee(f, employee);
    QList<ExposureDay> days;
    const StoredDays stored =
        StoredWorkerDays(archive, f.noEmployee ? QString() : employee, period, criteria, days, error);
    if (!ReadOrScanned(stored, [&] { return ScannedWorkerDays(archive, f, criteria, days, error); }) ||
        !CountUndated(archive, f, notes.undated, error))
        return false;
    if (days.empty()) {
        // Nothing in the period is fine; an employee the archive has never seen is not.
        ArchiveFilter any;
        SetEmployee(any, employee);
        bool seen = false;
        if (!archive.forEachLog(
                any, [&](const ArchiveLog&) { seen = true; }, error, 1))
            return false;
        if (!seen) {
            if (unknown)
                *unknown = true;
            error = QStringLiteral("The archive holds no log of employee \"%1\".").arg(employee);
            return false;
        }
    }
    out = days;
    return true;
}

bool FirstLogOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, ArchiveLog& out,
                   QString& error) {
    ExposurePeriod day;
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
        const QDate start = d.date.addDays(-((d.date.dayOfWeek() - weekStart + 7) % 7));
        Sum& s = weeks[{start, d.mode}];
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
    const ArchiveFilter f = PeriodFilter(period);
    const StoredDays stored = StoredSurveillance(archive, period, criteria, out, error);
    return ReadOrScanned(stored, [&] { return ScannedSurveillance(archive, f, criteria, out, error); }) &&
           CountUndated(archive, f, notes.undated, error);
}
