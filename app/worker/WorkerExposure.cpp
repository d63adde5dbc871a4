/*
 * Sums a worker's logs into days, judges them against the criteria, and builds weeks and the
 * surveillance list. Logs go one by one into a DayAccumulator, which holds sums rather than
 * finished values, so that a day can be stored, read back or merged before finish judges it.
 * Queries about one worker look up the name's spellings first. Days and the surveillance list come
 * from the stored days, or from a scan of the logs when the archive cannot store them.
 */
#include "worker/WorkerExposure.h"

#include "archive/Archive.h"
#include "archive/ArchiveDays.h"
#include "worker/ExposureDayScan.h"
#include "worker/StoredExposureDays.h"
#include "worker/WorkerList.h"

#include <QMap>
#include <cmath>

// Takes the dates as they stand and leaves dayStart out, so a caller whose working day runs past
// midnight widens the dates or passes dayStart on itself.
ArchiveFilter PeriodFilter(const ExposurePeriod& period) {
    ArchiveFilter f;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    f.includedOnly = true;
    return f;
}

namespace {
// Whether the stored days answered, or else (an archive that cannot store them) the scan
// of the logs did.
template <typename Scan> bool ReadOrScanned(StoredDays stored, Scan scan) {
    // Only NotStored starts the scan; a failed read of the stored days gives false at once.
    return stored == StoredDays::Read || (stored == StoredDays::NotStored && scan());
}
} // namespace

// False means either a failed read or a name not found; unknown is true only in the second case,
// so callers can tell them apart.
bool FindWorker(Archive& archive, const QString& employee, ArchiveWorker& out, bool& unknown,
                QString& error) {
    unknown = false;
    bool found = false;
    if (!ArchiveWorkerNamed(archive, employee, out, found, error))
        return false;
    if (found)
        return true;
    unknown = true;
    error = QStringLiteral("The archive holds no log of employee \"%1\".").arg(employee);
    return false;
}

// Packs the level and its cause into one number that grows with severity, so the worst of many
// days is simply the highest: 0 for none, 1 for the first level by VDV alone, 2 for the first
// level by A(8), then 3 and 4 likewise for the second level.
int StoredVerdict(const DayVerdict& v) {
    if (v.level == Reached::None)
        return 0;
    return int(v.level) * 2 - (v.byA8 < v.level ? 1 : 0);
}

DayVerdict VerdictOfStored(int stored) {
    DayVerdict v;
    if (stored <= 0)
        return v;
    // 3 gives (3 + 1) / 2 = 2 and is odd, so A(8) is put one level lower; 4 gives 5 / 2 = 2 with
    // A(8) at that level too. Numbers above 4 are held at the second level.
    v.level = Reached(std::min(2, (stored + 1) / 2));
    const bool vdvOnly = stored % 2 == 1;
    // The number does not keep the VDV's own level when A(8) decided, so byVdv takes the day's
    // level in that case too.
    v.byVdv = v.level;
    v.byA8 = vdvOnly ? Reached(int(v.level) - 1) : v.level;
    return v;
}

void DayAccumulator::add(const ArchiveLog& log, int mode, const Criteria& criteria) {
    if (!log.included())
        return;
    Measurement m = log.toMeasurement();
    add(m, mode, criteria,
        EffectiveTimeSource(log.timeSource, log.expHours, log.expMinutes, log.durHours, log.durMinutes,
                            log.durSeconds));
}

void DayAccumulator::add(Measurement& m, int mode, const Criteria& criteria, TimeSource source) {
    if (!IsIncluded(m))
        return;
    // Tested before any sum is touched, so an unusable log changes only its own count.
    if (!UsableLog(m, mode)) {
        ++unusable_;
        return;
    }
    const double a8 = PartialA8(m, mode, &totals_);
    if (std::isfinite(a8)) // as the totals take it
        a8Spread_.add(a8 * a8, source);
    ExposurePoints(m, mode, PointsSpan::Exposure, criteria, &totals_);
    if (mode == ModeWBV)
        if (const auto vdv = ShiftVdv(m, &totals_)) {
            const double v = *vdv;
            vdvSpread_.add(v * v * v * v, source);
        }
    ++logs_;
}

ExposureDay DayAccumulator::finish(const QDate& date, int mode, const Criteria& criteria) const {
    ExposureDay d;
    d.date = date;
    d.mode = mode;
    d.logs = logs_;
    d.a8 = TotalA8(totals_);
    d.points = TotalPoints(totals_);
    const UncertaintyInputs& in = criteria.uncertainty;
    // The uncertainty without the instrument's part stays on the day because WorkerWeeks combines
    // days from it; the instrument's part is added afterwards for the day's own value.
    d.uWithoutInstrument = DayUncertaintyWithoutInstrument(a8Spread_, totals_.gSumA8Squares, in);
    d.u = WithInstrument(d.uWithoutInstrument, in);
    std::optional<UncertainValue> vdv;
    // With no VDV sum, JudgeDay gets no VDV at all rather than a zero.
    if (totals_.gSumVdv4 > 0) {
        d.vdv = TotalShiftVdv(totals_);
        d.vdvU = WithInstrument(DayUncertaintyWithoutInstrument(vdvSpread_, totals_.gSumVdv4, in, true), in);
        vdv = UncertainValue{*d.vdv, *d.vdvU};
    }
    d.verdict = JudgeDay(mode, d.a8Uncertain(), vdv, criteria);
    d.unusable = unusable_;
    return d;
}

// Writes sums, not finished values, so that Stored followed by finish can judge the day again.
// Date and mode are left for the caller to set.
void DayAccumulator::store(ArchiveDay& day) const {
    day.logs = logs_;
    day.unusable = unusable_;
    day.a8Squares = totals_.gSumA8Squares;
    day.vdv4 = totals_.gSumVdv4;
    day.points = totals_.gSumPoints;
    day.a8Spread = a8Spread_;
    day.vdvSpread = vdvSpread_;
}

DayAccumulator DayAccumulator::Stored(const ArchiveDay& day) {
    DayAccumulator a;
    a.logs_ = day.logs;
    a.unusable_ = day.unusable;
    a.totals_.gSumA8Squares = day.a8Squares;
    a.totals_.gSumVdv4 = day.vdv4;
    a.totals_.gSumPoints = day.points;
    a.a8Spread_ = day.a8Spread;
    a.vdvSpread_ = day.vdvSpread;
    return a;
}

// Plain addition works because the totals hold squares and fourth powers: parts with A(8) 3 and 4
// merge as 9 + 16 = 25, not as 3 + 4. Both sides must be of the same day and mode, as neither is
// kept here.
void DayAccumulator::merge(const DayAccumulator& other) {
    logs_ += other.logs_;
    unusable_ += other.unusable_;
    totals_.gSumA8Squares += other.totals_.gSumA8Squares;
    totals_.gSumVdv4 += other.totals_.gSumVdv4;
    totals_.gSumPoints += other.totals_.gSumPoints;
    a8Spread_.merge(other.a8Spread_);
    vdvSpread_.merge(other.vdvSpread_);
}

bool WorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                const Criteria& criteria, QList<ExposureDay>& out, ExposureNotes& notes, QString& error,
                bool* unknown) {
    out.clear();
    bool notKnown = false;
    ArchiveWorker worker;
    const bool found = FindWorker(archive, employee, worker, notKnown, error);
    if (unknown)
        *unknown = notKnown;
    if (!found)
        return false;
    notes.spellings = worker.spellings;
    ArchiveFilter f = PeriodFilter(period);
    f.employees = worker.spellings;
    QList<ExposureDay> days;
    const StoredDays stored =
        StoredWorkerDays(archive, NormalisedName(worker.name), period, criteria, days, error);
    // The scan fills the same list as the stored read would, and undated logs are counted only
    // once one of the two has succeeded.
    if (!ReadOrScanned(
            stored, [&] { return ScannedWorkerDays(archive, f, criteria, days, error, period.dayStart); }) ||
        !CountUndated(archive, f, notes.undated, error))
        return false;
    notes.unusable = 0;
    for (const ExposureDay& d : days) {
        // Counted before the test below, so a day with only unusable logs still reports them
        // although it is not listed.
        notes.unusable += d.unusable;
        if (d.logs > 0)
            out.append(d);
    }
    return true;
}

bool LogsOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, QList<ArchiveLog>& out,
               QString& error, int dayStart, int limit) {
    out.clear();
    ExposurePeriod day;
    day.from = date;
    day.to = dayStart > 0 ? date.addDays(1) : date; // a working day reaches into the next date
    day.mode = mode;
    ArchiveFilter f = PeriodFilter(day);
    ArchiveWorker worker;
    bool unknown = false;
    if (!FindWorker(archive, employee, worker, unknown, error))
        return false;
    f.employees = worker.spellings;
    if (!archive.forEachLog(
            f,
            [&](const ArchiveLog& l) {
                const int minute =
                    l.startTime.isValid() ? l.startTime.hour() * 60 + l.startTime.minute() : -1;
                // With dayStart 360, a log at 02:00 on the 5th has minute 120 and belongs to the
                // 4th, while one at 07:00 stays on the 5th. Reaching the limit stops the adding,
                // not the reading.
                if ((limit <= 0 || out.size() < limit) && WorkingDay(l.startDate, minute, dayStart) == date)
                    out.append(l);
            },
            error))
        return false;
    // A day without logs counts as a failure, which lets FirstLogOfDay take the first log without
    // testing for one.
    if (out.isEmpty())
        error = QStringLiteral("The archive holds no included log of \"%1\" on %2.")
                    .arg(employee, date.toString(Qt::ISODate));
    return !out.isEmpty();
}

bool FirstLogOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, ArchiveLog& out,
                   QString& error, int dayStart) {
    QList<ArchiveLog> logs;
    if (!LogsOfDay(archive, employee, date, mode, logs, error, dayStart, 1))
        return false;
    out = logs.first();
    return true;
}

QStringList DayLogTexts(const ArchiveLog& log) {
    Measurement m = log.toMeasurement();
    const TimeSource effective = EffectiveTimeSource(log.timeSource, log.expHours, log.expMinutes, log.durHours,
                                                     log.durMinutes, log.durSeconds);
    return {log.startTime.toString(QStringLiteral("HH:mm")),
            log.tool,
            MagnitudeText(ExposureMagnitude(m, log.mode)),
            FormatHoursMinutes(log.expHours, log.expMinutes),
            log.timeSource.isEmpty() ? TimeSourceText(effective) + QStringLiteral(" (as told by the times)")
                                     : TimeSourceText(effective)};
}

QList<ExposureWeek> WorkerWeeks(const QList<ExposureDay>& days, int weekStart, const Criteria& criteria) {
    struct Sum {
        double squares = 0;
        int days = 0;
        QList<DayShare> shares;
    };
    QMap<std::pair<QDate, int>, Sum> weeks;
    for (const ExposureDay& d : days) {
        // weekStart counts as dayOfWeek does, Monday 1 to Sunday 7. For a Wednesday in weeks from
        // Sunday, (3 - 7 + 7) % 7 = 3 goes back three days; adding 7 keeps the remainder from
        // going negative.
        const QDate start = d.date.addDays(-((d.date.dayOfWeek() - weekStart + 7) % 7));
        Sum& s = weeks[{start, d.mode}];
        // Two days at 3 and 4 sum to 25, so the week's value below is sqrt(25 / 5), about 2.24.
        s.squares += d.a8 * d.a8;
        ++s.days;
        s.shares.append({d.a8 * d.a8, d.uWithoutInstrument});
    }
    QList<ExposureWeek> out;
    // The map's keys give the weeks by start date, then mode.
    for (auto it = weeks.cbegin(); it != weeks.cend(); ++it) {
        ExposureWeek w;
        w.start = it.key().first;
        w.mode = it.key().second;
        w.days = it.value().days;
        // The weekly value takes five 8-hour days as its reference, whatever the days worked.
        w.a8 = std::sqrt(it.value().squares / 5);
        w.u = WeekUncertainty(it.value().shares, criteria.uncertainty);
        w.reached = ReachedUnder(w.a8Uncertain(), ActionValue(w.mode, criteria), LimitValue(w.mode, criteria),
                                 criteria.rule);
        out.append(w);
    }
    return out;
}

bool SurveillanceList(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                      QList<SurveillanceRow>& out, ExposureNotes& notes, QString& error) {
    out.clear();
    const ArchiveFilter f = PeriodFilter(period);
    QList<ArchiveWorker> workers;
    const StoredDays stored = StoredSurveillance(archive, period, criteria, out, notes.unusable, error);
    // Either way fills out and notes.unusable; the names are read last, only for notes.noEmployee.
    return ReadOrScanned(stored,
                         [&] {
                             return ScannedSurveillance(archive, f, criteria, out, notes.unusable, error,
                                                        period.dayStart);
                         }) &&
           CountUndated(archive, f, notes.undated, error) &&
           ArchiveWorkerNames(archive, workers, error, &notes.noEmployee);
}

bool WorkerLogs(Archive& archive, const QString& employee, const ExposurePeriod& period, QList<ArchiveLog>& out,
                ExposureNotes& notes, QString& error) {
    out.clear();
    ArchiveWorker worker;
    bool unknown = false;
    if (!FindWorker(archive, employee, worker, unknown, error))
        return false;
    // A working day that starts after midnight reaches into the next date.
    ExposurePeriod dates = period;
    if (period.dayStart > 0 && period.to)
        dates.to = period.to->addDays(1);
    ArchiveFilter f = PeriodFilter(dates);
    f.includedOnly = false; // the excluded logs are part of the trace, marked as such
    f.employees = worker.spellings;
    return archive.forEachLog(
        f,
        [&](const ArchiveLog& l) {
            if (l.mode != ModeHAV && l.mode != ModeWBV)
                return;
            if (!l.startDate.isValid()) {
                ++notes.undated;
                return;
            }
            const int minute = l.startTime.isValid() ? l.startTime.hour() * 60 + l.startTime.minute() : -1;
            const QDate day = WorkingDay(l.startDate, minute, period.dayStart);
            // The filter may have taken in one date more, so the working day is tested against the
            // period itself: with dayStart 360 and a period to the 4th, 02:00 on the 5th stays and
            // 07:00 drops out.
            if ((!period.from || day >= *period.from) && (!period.to || day <= *period.to))
                out.append(l);
        },
        error);
}
