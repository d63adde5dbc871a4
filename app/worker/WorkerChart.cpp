/*
 * Turns the days and weeks of one mode into the point lists of a chart, with keys counted from UTC
 * midnight so that neighbouring weeks meet exactly.
 */
#include "worker/WorkerChart.h"

#include <QDateTime>
#include <cmath>
#include <limits>

namespace {
constexpr double kDay = 24 * 3600;
}

double ChartKey(const QDate& date) {
    return double(QDateTime(date, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
}

WorkerChart BuildWorkerChart(const QList<ExposureDay>& days, const QList<ExposureWeek>& weeks, int mode,
                             const QDate& from, const QDate& to, const Criteria& criteria) {
    WorkerChart c;
    c.from = ChartKey(from);
    c.to = ChartKey(to) + kDay;
    c.action = ActionValue(mode, criteria);
    c.limit = LimitValue(mode, criteria);
    c.top = c.limit;
    c.yTitle = QStringLiteral("A(8) m/s\u00B2");
    for (const ExposureDay& d : days) {
        if (d.mode != mode || d.date < from || d.date > to)
            continue;
        c.dayKeys << ChartKey(d.date) + kDay / 2;
        c.dayValues << d.a8;
        c.top = std::max(c.top, d.a8);
    }
    for (const ExposureWeek& w : weeks) {
        // A week counts when any of its seven days falls in the period, so a step can begin before
        // from or end after to.
        if (w.mode != mode || w.start.addDays(6) < from || w.start > to)
            continue;
        const double start = ChartKey(w.start);
        // A week that does not follow the one before starts a new line.
        if (!c.weekKeys.isEmpty() && c.weekKeys.last() != start) {
            // The NaN halfway across the gap breaks the line; this needs the weeks in date order,
            // as WorkerWeeks gives them.
            c.weekKeys << (c.weekKeys.last() + start) / 2;
            c.weekValues << std::numeric_limits<double>::quiet_NaN();
        }
        c.weekKeys << start << start + 7 * kDay;
        c.weekValues << w.a8 << w.a8;
        c.top = std::max(c.top, w.a8);
    }
    return c;
}
