#pragma once
// The Exposure page's chart without widgets: each day's A(8) over the period, the weekly
// A(8)week as steps (flat over its seven days, broken where a week has no logs) and the
// action and limit values as lines. Keys are seconds since 1970 (UTC), as a date axis takes.

#include "worker/WorkerExposure.h"

#include <QString>
#include <QVector>

struct WorkerChart {
    QVector<double> dayKeys, dayValues;   // noon of each day with logs
    QVector<double> weekKeys, weekValues; // start and end of each week; NaN between weeks apart
    double from = 0, to = 0;              // the period: midnight of its first day to the end of its last
    double action = 0, limit = 0;
    double top = 0; // the highest value shown, lines included
    QString yTitle;
};

// Midnight (UTC) of a date, in seconds since 1970.
double ChartKey(const QDate& date);

// days and weeks of any mode; only those of mode are drawn.
WorkerChart BuildWorkerChart(const QList<ExposureDay>& days, const QList<ExposureWeek>& weeks, int mode,
                             const QDate& from, const QDate& to, const Criteria& criteria);
