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
#include <optional>

class Archive;
struct ArchiveDay;

// Whether a value reached (equalled or passed) the action or the limit value, compared as
// shown: the value at two decimals against the criterion.
Reached ReachedLevel(double value, double action, double limit);

// One day of one worker in one mode (HAV or WBV): the included logs that started that day.
struct ExposureDay {
    QDate date;
    int mode = ModeHAV;
    int logs = 0;
    double a8 = 0;             // √(Σ Ai(8)²)
    int64_t points = 0;        // Σ exposure points
    std::optional<double> vdv; // (Σ shift VDV⁴)^¼ over logs that have one (WBV)
    Reached reached = Reached::None;
};

// Seven consecutive days from start: A(8)week = √(Σ A(8)ⱼ² / 5).
struct ExposureWeek {
    QDate start;
    int mode = ModeHAV;
    int days = 0; // days with logs
    double a8 = 0;
    Reached reached = Reached::None;
};

struct ExposurePeriod {
    std::optional<QDate> from, to;
    int mode = 0; // 0: HAV and WBV
};

// What a query also found: included logs without a date, left out of the days.
struct ExposureNotes {
    int undated = 0;
};

// The label of logs without an employee.
QString NoEmployeeLabel();

// The days of an employee (NoEmployeeLabel() for logs without one), by date then mode.
// False with a message when the archive fails, or knows no log of the employee (*unknown set).
bool WorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                const Criteria& criteria, QList<ExposureDay>& out, ExposureNotes& notes, QString& error,
                bool* unknown = nullptr);

// The first included log (by start time) of an employee on a day in a mode; false with a
// message when the archive fails or holds none.
bool FirstLogOfDay(Archive& archive, const QString& employee, const QDate& date, int mode, ArchiveLog& out,
                   QString& error);

// The days summed per mode into the weeks that start on weekStart (1 Monday .. 7 Sunday).
QList<ExposureWeek> WorkerWeeks(const QList<ExposureDay>& days, int weekStart, const Criteria& criteria);

// Sums a day's logs as the results grid sums a group: each included log's Ai(8), exposure
// points and (WBV) shift VDV into the grid's totals.
class DayAccumulator {
public:
    void add(const ArchiveLog& log, int mode, const Criteria& criteria);
    // The same for a measurement that holds the log's values (ArchiveExposureRow::fill).
    void add(Measurement& m, int mode, const Criteria& criteria);
    ExposureDay finish(const QDate& date, int mode, const Criteria& criteria) const;

    // The sums as the archive stores them (ArchiveDays.h), and back; merge adds another
    // day's sums to these.
    void store(ArchiveDay& day) const;
    static DayAccumulator Stored(const ArchiveDay& day);
    void merge(const DayAccumulator& other);

private:
    GroupTotals totals_;
    int logs_ = 0;
};

// One row of the surveillance list: an employee whose daily A(8) in a mode reached the
// action or the limit value on at least one day of the period.
struct SurveillanceRow {
    QString employee;
    int mode = ModeHAV;
    int days = 0;         // days that reached the action or the limit value
    double highestA8 = 0; // over those days
    int64_t highestPoints = 0;
    QDate last;                      // the last such day
    Reached reached = Reached::None; // the highest level reached
};

// Every employee (NoEmployeeLabel() for logs without one) with such days, by name then mode.
bool SurveillanceList(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                      QList<SurveillanceRow>& out, ExposureNotes& notes, QString& error);
