/*
 * Judges a machine's readings against its zones and fits a linear and an exponential trend through
 * those since the baseline date. ComputeMachineTrend settles class, boundaries and baseline date
 * first, walks the readings to fill status, change and fit data, derives the levels, and lastly
 * calls Forecast for each fit. The MachineTrend methods only read that result and tell a failed
 * fit by its non-empty why.
 */
#include "machines/MachineTrend.h"

#include <algorithm>
#include <cmath>

namespace {
// Needs at least one value, since an empty list would be indexed out of range. Sorting works on a
// copy. 2, 5, 3 gives 3, and 2, 3 gives 2.5.
double Median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void Forecast(TrendForecast& f, const QVector<double>& t, const QVector<double>& values,
              const AlarmZoneBoundaries& z) {
    const bool exp = f.kind == FitKind::Exponential;
    QVector<double> y = values;
    if (exp) {
        for (double& v : y) {
            // The logarithm needs a value above 0; written this way, the test also stops NaN.
            if (!(v > 0)) {
                f.why = QStringLiteral("a reading of 0 or less");
                return;
            }
            v = std::log(v);
        }
    }
    f.fit = FitLine(t, y);
    if (!f.fit.valid()) {
        f.why = QStringLiteral("every reading on one day");
        return;
    }
    double sse = 0;
    // Residuals are taken on the value's scale for both kinds, so that better() can compare the
    // two rse figures; fit.s of the exponential fit is on the log scale.
    for (int i = 0; i < t.size(); ++i)
        sse += (values[i] - f.valueAt(t[i])) * (values[i] - f.valueAt(t[i]));
    f.rse = std::sqrt(sse / (t.size() - 2));
    f.bc = CrossingOf(f.fit, exp ? std::log(z.b2) : z.b2);
    f.cd = CrossingOf(f.fit, exp ? std::log(z.b3) : z.b3);
}
} // namespace

QString MachineDefaultName(const QString& tool, const QString& location) {
    if (!tool.isEmpty() && !location.isEmpty())
        return tool + QStringLiteral(" / ") + location;
    if (!tool.isEmpty() || !location.isEmpty())
        return tool + location;
    return QStringLiteral("(no name)");
}

QString FitName(FitKind k) {
    return k == FitKind::Linear ? QStringLiteral("Linear") : QStringLiteral("Exponential");
}

double TrendForecast::valueAt(double day) const {
    const double y = fit.at(day);
    return kind == FitKind::Exponential ? std::exp(y) : y;
}

// The limit is formed on the fit's own scale and then exponentiated, so the exponential band is
// not symmetric about valueAt.
double TrendForecast::lowerAt(double day) const {
    const double y = fit.at(day) - fit.predictionHalfWidth(day);
    return kind == FitKind::Exponential ? std::exp(y) : y;
}

double TrendForecast::upperAt(double day) const {
    const double y = fit.at(day) + fit.predictionHalfWidth(day);
    return kind == FitKind::Exponential ? std::exp(y) : y;
}

// A log slope of 0.02 means a factor of exp(0.02) a day, a growth of 0.0202; expm1 keeps its
// digits when the slope is tiny.
double TrendForecast::perDay() const {
    return kind == FitKind::Exponential ? std::expm1(fit.slope) : fit.slope;
}

const TrendForecast* MachineTrend::better() const {
    if (!linear.valid())
        return exponential.valid() ? &exponential : nullptr;
    if (!exponential.valid())
        return &linear;
    // A tie goes to the linear fit.
    return exponential.rse < linear.rse ? &exponential : &linear;
}

// A machine in zone A or B is heading for C, one in C for D.
int MachineTrend::nextZone() const {
    if (readings.isEmpty() || readings.last().status >= StatusDanger)
        return -1;
    return readings.last().status >= StatusWarning ? StatusDanger : StatusWarning;
}

std::optional<QDate> MachineTrend::earliestForecast(FitKind* by) const {
    const int next = nextZone();
    if (next < 0)
        return std::nullopt;
    std::optional<QDate> best;
    for (const TrendForecast* f : {&linear, &exponential}) {
        const LevelCrossing& c = next == StatusWarning ? f->bc : f->cd;
        if (!f->valid() || !c.reached)
            continue;
        const QDate d = dateOf(c.day);
        // On equal dates the linear fit, tried first, is kept.
        if (!best || d < *best) {
            best = d;
            if (by)
                *by = f->kind;
        }
    }
    return best;
}

MachineTrend ComputeMachineTrend(const MachineSeries& s, std::optional<ZoneClass> zone,
                                 std::optional<QDate> baselineFrom) {
    MachineTrend tr;
    tr.kind = s.kind;
    tr.zone = EffectiveZoneClass(s.kind, zone ? *zone : s.zone);
    tr.bounds = ZoneBoundariesOf(s.kind, tr.zone);
    tr.baselineFrom = baselineFrom ? baselineFrom : s.baselineFrom;
    tr.linear.kind = FitKind::Linear;
    tr.exponential.kind = FitKind::Exponential;

    QVector<double> firstThree, t, values;
    for (int i = 0; i < s.readings.size(); ++i) {
        const MachineReading& r = s.readings[i];
        TrendReading tr1;
        tr1.reading = r;
        tr1.status = tr.bounds.status(r.value);
        if (i > 0 && IsSignificantChange(s.readings[i - 1].value, r.value, tr.bounds))
            tr1.change = r.value > s.readings[i - 1].value ? 1 : -1;
        tr1.fitted = !tr.baselineFrom || r.date >= *tr.baselineFrom;
        if (tr1.fitted) {
            if (!tr.origin.isValid())
                tr.origin = r.date;
            if (firstThree.size() < 3)
                firstThree << r.value;
            t << double(tr.origin.daysTo(r.date));
            values << r.value;
        }
        tr.readings << tr1;
    }
    tr.fitted = int(values.size());
    if (!firstThree.isEmpty()) {
        tr.baseline = Median(firstThree);
        tr.alarm = AlarmLevel(*tr.baseline, tr.bounds);
    }
    tr.trip = TripLevel(tr.bounds);
    // The flags need a second pass, because the alarm level rests on the first three fitted
    // readings. Without a baseline tr.alarm is 0, so the baseline is tested too.
    for (TrendReading& r : tr.readings) {
        r.alarm = tr.baseline && r.reading.value >= tr.alarm;
        r.trip = r.reading.value >= tr.trip;
    }
    if (tr.fitted < kTrendMinReadings) {
        tr.noForecast = QStringLiteral("fewer than %1 readings since the baseline").arg(kTrendMinReadings);
        // Both reasons are filled so that valid() is false for fits that were never made.
        tr.linear.why = tr.exponential.why = tr.noForecast;
        return tr;
    }
    Forecast(tr.linear, t, values, tr.bounds);
    Forecast(tr.exponential, t, values, tr.bounds);
    return tr;
}
