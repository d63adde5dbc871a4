#pragma once
// The Exposure page's calendar without widgets: one row per month of the period, one cell
// per day, each day with logs coloured by the results grid's exposure-points band.

#include "worker/WorkerExposure.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QRgb>

// The band of a day's points, as the grid colours a totals row of that mode.
QRgb DayBand(const ExposureDay& day);

struct WorkerCalendar {
    QList<QDate> months;            // the first day of each month shown, in order
    QHash<QDate, ExposureDay> days; // the days of the period with logs
    QDate from, to;                 // the period; days outside it are not shown

    // The date of a cell (row: month, column: day of the month from 0), null when the
    // month has no such day or it lies outside the period.
    QDate dateAt(int row, int column) const;
    // The band of a date with logs; nullopt for a day without.
    std::optional<QRgb> bandOf(const QDate& date) const;
};

// The months from the one holding from to the one holding to; days of other modes than
// mode are left out.
WorkerCalendar BuildWorkerCalendar(const QList<ExposureDay>& days, int mode, const QDate& from,
                                   const QDate& to);
