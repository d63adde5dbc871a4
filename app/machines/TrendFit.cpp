/*
 * Fits a least-squares line and works out when it and its prediction limits reach a level. FitLine
 * stores the sums, residual error and Student t quantile that predictionHalfWidth and CrossingOf
 * need later. The quantile is found by bisecting a distribution function built on the incomplete
 * beta function.
 */
#include "machines/TrendFit.h"

#include <cmath>

namespace {
// The continued fraction of the regularised incomplete beta function (modified Lentz).
double BetaFraction(double a, double b, double x) {
    // tiny replaces a divisor too close to 0, and eps ends the loop once the second step of a pair
    // hardly changes h.
    constexpr double tiny = 1e-300, eps = 1e-15;
    double c = 1, d = 1 - (a + b) * x / (a + 1);
    d = 1 / (std::fabs(d) < tiny ? tiny : d);
    double h = d;
    for (int m = 1; m <= 300; ++m) {
        for (int step = 0; step < 2; ++step) {
            const double num = step == 0 ? m * (b - m) * x / ((a + 2 * m - 1) * (a + 2 * m))
                                         : -(a + m) * (a + b + m) * x / ((a + 2 * m) * (a + 2 * m + 1));
            d = 1 + num * d;
            d = 1 / (std::fabs(d) < tiny ? tiny : d);
            c = 1 + num / c;
            c = std::fabs(c) < tiny ? tiny : c;
            h *= d * c;
            if (step == 1 && std::fabs(d * c - 1) < eps)
                return h;
        }
    }
    return h;
}

double RegularisedBeta(double a, double b, double x) {
    if (x <= 0)
        return 0;
    if (x >= 1)
        return 1;
    const double front =
        std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b) + a * std::log(x) + b * std::log1p(-x));
    // The fraction converges fast only below this point; above it the symmetry I(x; a, b) = 1 -
    // I(1 - x; b, a) is used.
    if (x < (a + 1) / (a + b + 2))
        return front * BetaFraction(a, b, x) / a;
    return 1 - front * BetaFraction(b, a, 1 - x) / b;
}

double StudentTCdf(double t, int dof) {
    const double v = dof;
    const double tail = 0.5 * RegularisedBeta(v / 2, 0.5, v / (v + t * t));
    return t >= 0 ? 1 - tail : tail;
}

int FirstDayAtOrAbove(double t) {
    // A crossing a rounding error past a whole day still belongs to that day.
    const double day = std::ceil(t - 1e-9);
    // A level passed before the origin counts as day 0.
    return day < 0 ? 0 : int(day);
}
} // namespace

double StudentTQuantile(double p, int dof) {
    if (p == 0.5)
        return 0;
    if (p < 0.5)
        return -StudentTQuantile(1 - p, dof);
    double lo = 0, hi = 1;
    // Doubling hi first makes sure the bracket holds the quantile before it is halved.
    while (StudentTCdf(hi, dof) < p)
        hi *= 2;
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = (lo + hi) / 2;
        (StudentTCdf(mid, dof) < p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

LineFit FitLine(const QVector<double>& t, const QVector<double>& y) {
    LineFit f;
    f.n = int(t.size());
    if (f.n < 3 || y.size() != t.size())
        return f;
    double st = 0, sy = 0;
    for (int i = 0; i < f.n; ++i)
        st += t[i], sy += y[i];
    f.meanT = st / f.n;
    const double meanY = sy / f.n;
    double sxy = 0;
    for (int i = 0; i < f.n; ++i) {
        f.sxx += (t[i] - f.meanT) * (t[i] - f.meanT);
        sxy += (t[i] - f.meanT) * (y[i] - meanY);
    }
    if (f.sxx <= 0)
        return f;
    f.slope = sxy / f.sxx;
    f.intercept = meanY - f.slope * f.meanT;
    double sse = 0;
    for (int i = 0; i < f.n; ++i)
        sse += (y[i] - f.at(t[i])) * (y[i] - f.at(t[i]));
    f.s = std::sqrt(sse / (f.n - 2));
    // 0.95 leaves 5 % above and, by symmetry, 5 % below: a two-sided 90 % interval.
    f.q90 = StudentTQuantile(0.95, f.n - 2);
    return f;
}

// The 1 is the scatter of the new reading itself; the other terms are the line's uncertainty,
// which grows away from meanT.
double LineFit::predictionHalfWidth(double t) const {
    return q90 * s * std::sqrt(1 + 1.0 / n + (t - meanT) * (t - meanT) / sxx);
}

LevelCrossing CrossingOf(const LineFit& fit, double y0) {
    LevelCrossing c;
    if (!fit.valid() || !(fit.slope > 0))
        return c;
    c.reached = true;
    // With intercept 2 and slope 0.5, a level of 4.5 is reached on day (4.5 - 2) / 0.5 = 5.
    c.day = FirstDayAtOrAbove((y0 - fit.intercept) / fit.slope);
    // The days d (from the mean of t) where y0 lies on a prediction limit:
    // (k - b d)^2 = q^2 s^2 (1 + 1/n + d^2 / Sxx), k = y0 - mean of y.
    const double qs2 = fit.q90 * fit.q90 * fit.s * fit.s;
    const double b = fit.slope;
    const double k = y0 - fit.at(fit.meanT);
    const double a = b * b - qs2 / fit.sxx;
    if (a <= 0)
        return c; // the limits never both cross the level
    const double disc = b * b * k * k - a * (k * k - qs2 * (1 + 1.0 / fit.n));
    // Rounding can push disc slightly below 0, as when all points lie on the line and its exact
    // value is 0.
    const double root = std::sqrt(std::max(0.0, disc));
    c.earliest = FirstDayAtOrAbove(fit.meanT + (b * k - root) / a);
    c.latest = FirstDayAtOrAbove(fit.meanT + (b * k + root) / a);
    return c;
}
