/*
 * Turns a machine's readings and trend into plain chart data, ready for drawing. The steps build
 * on each other: the readings settle the y scale, the forecasts that lie within reach settle the
 * end of the x axis, and the fits are then sampled up to that end. The zone bands come last
 * because the top one needs the final y limit. Without readings the result holds just the unit.
 */
#include "machines/MachineChart.h"

#include "analysis/RangeTables.h"

#include <algorithm>

MachineChart BuildMachineChart(const MachineSeries& s, const MachineTrend& t) {
    MachineChart c;
    c.unit = UnitLabel(s.units, s.integration);
    if (t.readings.isEmpty())
        return c;
    c.first = t.readings.first().reading.date;
    const double last = double(c.first.daysTo(t.readings.last().reading.date));
    double yMax = t.trip;
    for (const TrendReading& r : t.readings) {
        // The time of day becomes a fraction of a day: three days after the first reading at 43200
        // s gives x = 3.5.
        c.readings.x << double(c.first.daysTo(r.reading.date)) + r.reading.seconds / 86400.0;
        c.readings.y << r.reading.value;
        yMax = std::max(yMax, r.reading.value);
    }
    c.baseline = t.baseline;
    if (t.baseline)
        c.alarm = t.alarm;
    c.trip = t.trip;

    // Far enough to show the forecast dates that fall within reach.
    double end = last + std::max(28.0, last / 10);
    // Fits count days from t.origin, the chart from the first reading; origin converts between
    // them. With last = 400 the axis ends at 440 at least. A crossing at x = 500 moves the end to
    // 514, while one at 1131 lies beyond 400 + 730 and is ignored.
    const double origin = double(c.first.daysTo(t.origin));
    for (const TrendForecast* f : {&t.linear, &t.exponential})
        if (f->valid())
            for (const LevelCrossing* x : {&f->bc, &f->cd})
                if (x->reached && origin + x->day <= last + kChartForecastDays)
                    end = std::max(end, origin + x->day + 14);
    c.xMax = end;
    for (const TrendForecast* f : {&t.linear, &t.exponential}) {
        if (!f->valid())
            continue;
        ChartFitCurves curves;
        curves.kind = f->kind;
        curves.better = t.better() == f;
        constexpr int kSteps = 120;
        for (int i = 0; i <= kSteps; ++i) {
            const double x = origin + (end - origin) * i / kSteps;
            const double day = x - origin;
            const double y = f->valueAt(day);
            // A fit that runs far past zone D leaves the chart's scale alone.
            if (y > yMax * 1.6)
                break;
            curves.fit.x << x, curves.fit.y << y;
            curves.lower.x << x, curves.lower.y << std::max(0.0, f->lowerAt(day));
            curves.upper.x << x, curves.upper.y << std::min(yMax * 1.6, f->upperAt(day));
        }
        c.fits << curves;
        for (const auto& [x, zone] :
             {std::pair{&f->bc, QStringLiteral("C")}, std::pair{&f->cd, QStringLiteral("D")}})
            if (x->reached && origin + x->day <= end)
                c.marks << ChartMark{origin + x->day, QStringLiteral("%1 %2 %3")
                                                          .arg(zone, FitName(f->kind).toLower(),
                                                               t.dateOf(x->day).toString(Qt::ISODate))};
    }
    c.yMax = yMax * 1.15;
    // An edge no higher than the one before gives no band. With all three bounds 0, a single band
    // of index 3 covers 0 to yMax.
    const double edges[] = {0, t.bounds.b1, t.bounds.b2, t.bounds.b3, c.yMax};
    for (int z = 0; z < 4; ++z)
        if (edges[z + 1] > edges[z])
            c.bands << ChartBand{edges[z], std::min(edges[z + 1], c.yMax), AlarmStatusColour(z),
                                 ZoneLetter(z)};
    return c;
}
