#pragma once
// A worker's exposure per day and per week, and the health-surveillance list, over the
// logs of the archive. Each log's Ai(8), exposure points and shift VDV come from the
// results grid's own calculations (analysis/Calculations) under the criteria given; this
// file only sums them per day and averages days over a week.

#include "analysis/Calculations.h"
#include "archive/ArchiveLog.h"
#include "analysis/ExposureFigures.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class Archive;
struct ArchiveWorker;
struct ArchiveDay;

// One day of one worker in one mode (HAV or WBV): the included logs that started that day.
struct ExposureDay {
    QDate date;
    int mode = ModeHAV;
    int logs = 0;
    double a8 = 0;             // √(Σ Ai(8)²)
    int64_t points = 0;        // the logs' exact points summed, rounded up once
    std::optional<double> vdv; // (Σ shift VDV⁴)^¼ over logs that have one (WBV)
    DayVerdict verdict;        // on A(8) and, WBV, on VDV, under the criteria's decision rule
    int unusable = 0;          // logs of the day left out as unusable (UsableLog)
    // Relative standard uncertainties of A(8) (with the instrument term, and without it for
    // the week) and of the VDV, under the criteria's uncertainty inputs.
    double u = 0, uWithoutInstrument = 0;
    std::optional<double> vdvU;
    UncertainValue a8Uncertain() const { return {a8, u}; }
};

// A day's verdict as one stored number that orders as verdicts do (a higher level first,
// then one its A(8) reached before one only its VDV did), and back.
int StoredVerdict(const DayVerdict& v);
DayVerdict VerdictOfStored(int stored);

// Seven consecutive days from start: A(8)week = √(Σ A(8)ⱼ² / 5).
struct ExposureWeek {
    QDate start;
    int mode = ModeHAV;
    int days = 0; // days with logs
    double a8 = 0;
    Reached reached = Reached::None; // under the criteria's decision rule
    double u = 0;                    // relative standard uncertainty of A(8)week
    UncertainValue a8Uncertain() const { return {a8, u}; }
};

struct ExposurePeriod {
    std::optional<QDate> from, to; // working days, both ends included
    int mode = 0;                  // 0: HAV and WBV
    int dayStart = 0;              // minutes after midnight at which working days start (WorkingDay)
};

// The HAV and WBV logs that name no employee, and the files they were last seen in.
struct LogsWithoutEmployee {
    int logs = 0;
    QStringList files;
};

// What a query also found: included logs without a date, or with values that cannot be
// judged, left out of the days; the spellings of the employee that were taken as one; the
// logs without an employee (surveillance).
struct ExposureNotes {
    int undated = 0;
    int unusable = 0;
    QStringList spellings;
    LogsWithoutEmployee noEmployee;
};

// The included logs of a period (every employee's).
ArchiveFilter PeriodFilter(const ExposurePeriod& period);
// The worker an employee's name is one of the spellings of; false with a message when the
// archive fails or holds no log of the name (unknown set).
bool FindWorker(Archive& archive, const QString& employee, ArchiveWorker& out, bool& unknown, QString& error);

// The days of an employee, matched by NormalisedName over every spelling, by date then
// mode. False with a message when the archive fails, or knows no log of the employee
// (*unknown set).
bool WorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                const Criteria& criteria, QList<ExposureDay>& out, ExposureNotes& notes, QString& error,
                bool* unknown = nullptr);

// The included logs (by start time, at most limit when above 0) of an employee on a working
// day (days starting dayStart minutes after midnight) in a mode; false with a message when
// the archive fails or holds none.
bool LogsOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, QList<ArchiveLog>& out,
               QString& error, int dayStart = 0, int limit = 0);
// The first of them.
bool FirstLogOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, ArchiveLog& out,
                   QString& error, int dayStart = 0);
// A log of the day as the time-source list shows it: start, tool, magnitude, exposure time
// and its time source (as set, or as the program tells it from the times).
QStringList DayLogTexts(const ArchiveLog& log);

// The logs behind an employee's days: every HAV and WBV log of the period (the period's
// mode, or both), included or not, in start order; logs without a date are left out and
// counted in notes.undated. False with a message when the archive fails, or knows no log
// of the employee.
bool WorkerLogs(Archive& archive, const QString& employee, const ExposurePeriod& period, QList<ArchiveLog>& out,
                ExposureNotes& notes, QString& error);

// The days summed per mode into the weeks that start on weekStart (1 Monday .. 7 Sunday).
QList<ExposureWeek> WorkerWeeks(const QList<ExposureDay>& days, int weekStart, const Criteria& criteria);

// Sums a day's logs as the results grid sums a group: each included log's Ai(8), exposure
// points and (WBV) shift VDV into the grid's totals.
class DayAccumulator {
public:
    void add(const ArchiveLog& log, int mode, const Criteria& criteria);
    // The same for a measurement that holds the log's values (ArchiveExposureRow::fill),
    // whose exposure time comes from source.
    void add(Measurement& m, int mode, const Criteria& criteria, TimeSource source);
    ExposureDay finish(const QDate& date, int mode, const Criteria& criteria) const;
    int logs() const { return logs_; }

    // The sums as the archive stores them (ArchiveDays.h), and back; merge adds another
    // day's sums to these.
    void store(ArchiveDay& day) const;
    static DayAccumulator Stored(const ArchiveDay& day);
    void merge(const DayAccumulator& other);

private:
    GroupTotals totals_;
    SpreadSums a8Spread_, vdvSpread_; // per time source: Σ Ai(8)⁴, Σ VDV⁸
    int logs_ = 0;
    int unusable_ = 0;
};

// One row of the surveillance list: an employee whose daily A(8) in a mode reached the
// action or the limit value on at least one day of the period.
struct SurveillanceRow {
    QString employee;
    int mode = ModeHAV;
    int days = 0;         // days that reached the action or the limit value
    double highestA8 = 0; // over those days
    int64_t highestPoints = 0;
    QDate last;         // the last such day
    DayVerdict verdict; // the highest verdict of those days
};

// Every employee with such days, by name then mode (logs without an employee are no one's).
bool SurveillanceList(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                      QList<SurveillanceRow>& out, ExposureNotes& notes, QString& error);
