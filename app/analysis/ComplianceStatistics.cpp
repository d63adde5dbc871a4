/*
 * Fits a lognormal distribution to daily exposures and judges them against an action and a limit
 * value. ComplianceOf takes the mean and spread of the logarithms from LogMeanSd, derives the
 * figures and hands the upper tolerance limit with the days to ComplianceVerdict. That limit
 * depends on ToleranceFactor, which inverts the non-central t distribution numerically through
 * ChiNodes and Quantile and shares its results between threads. Every day must be above zero, as
 * its logarithm is taken.
 */
#include "analysis/ComplianceStatistics.h"

#include "analysis/Uncertainty.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace {
// z of the one-sided 95 %: the 95th percentile of the days and the non-centrality of K.
constexpr double kZ95 = 1.6448536269514722;
// Must stay even: Simpson's weights 1, 4, 2, …, 4, 1 need pairs of intervals.
constexpr int kSteps = 4000; // Simpson intervals over the density of the sample's sd ratio

// P(T ≤ t) = ∫ Φ(t s − δ) f(s) ds with S = √(χ²ν / ν): the nodes s and the Simpson
// weights times f(s), computed once for a ν.
struct ChiNodes {
    std::vector<double> s, w;
    explicit ChiNodes(double nu) {
        // The range is centred on the peak of the density and cut at 0, as s cannot be negative.
        // For nu = 2 the peak is 0.707 and the spread 0.5, so it runs from 0 to about 7.71.
        const double mode = nu > 1 ? std::sqrt((nu - 1) / nu) : 0;
        const double spread = 1 / std::sqrt(2 * nu);
        const double lo = std::max(0.0, mode - 12 * spread), hi = mode + 14 * spread;
        const double h = (hi - lo) / kSteps;
        // Kept as a logarithm until the final exp, since the gamma function and the powers
        // overflow on their own for a large nu.
        const double logNorm = std::log(2.0) + nu / 2 * std::log(nu / 2) - std::lgamma(nu / 2);
        s.resize(kSteps + 1);
        w.resize(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i) {
            const double x = lo + i * h;
            const double f = x > 0 ? std::exp(logNorm + (nu - 1) * std::log(x) - nu * x * x / 2) : 0;
            const double simpson = (i == 0 || i == kSteps) ? 1 : (i % 2 ? 4 : 2);
            s[size_t(i)] = x;
            w[size_t(i)] = f * simpson * h / 3;
        }
    }
    double cdf(double t, double delta) const {
        double sum = 0;
        for (size_t i = 0; i < s.size(); ++i)
            if (w[i] > 0)
                sum += w[i] * NormalCdf(t * s[i] - delta);
        return sum;
    }
};

double Quantile(const ChiNodes& nodes, double p, double delta) {
    // Starts 10 either side of delta and moves an end outwards by the current width until p is
    // bracketed; the 1e9 bound ends the upward search.
    double lo = delta - 10, hi = delta + 10;
    while (nodes.cdf(lo, delta) > p)
        lo -= (hi - lo);
    while (nodes.cdf(hi, delta) < p && hi < 1e9)
        hi += (hi - lo);
    // Bisection works because the distribution function rises with t. Each pass evaluates the
    // whole sum, so it stops at a relative width of 1e-10 or after 80 halvings.
    for (int i = 0; i < 80 && hi - lo > 1e-10 * std::max(1.0, std::fabs(hi)); ++i) {
        const double mid = (lo + hi) / 2;
        (nodes.cdf(mid, delta) < p ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

struct MeanSd {
    double mean = 0, sd = 0;
};
MeanSd LogMeanSd(const QList<double>& days) {
    MeanSd m;
    const int n = int(days.size());
    if (n == 0)
        return m;
    for (double d : days)
        m.mean += std::log(d);
    m.mean /= n;
    // A single day has no spread: sd stays 0, and the geometric standard deviation becomes exp(0)
    // = 1.
    if (n > 1) {
        double ss = 0;
        for (double d : days)
            ss += (std::log(d) - m.mean) * (std::log(d) - m.mean);
        m.sd = std::sqrt(ss / (n - 1));
    }
    return m;
}
} // namespace

double NonCentralTCdf(double t, double nu, double delta) {
    return ChiNodes(nu).cdf(t, delta);
}

double NonCentralTQuantile(double p, double nu, double delta) {
    // The nodes depend on nu alone, so one set serves every step of the search.
    return Quantile(ChiNodes(nu), p, delta);
}

double ToleranceFactor(int n) {
    if (n < 2)
        return std::numeric_limits<double>::quiet_NaN();
    static std::mutex lock;
    static std::map<int, double> known;
    {
        // The lock is not held during the slow computation. Two threads may then work out the same
        // n, but both store the same value.
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = known.find(n); it != known.end())
            return it->second;
    }
    const double root = std::sqrt(double(n));
    // For n = 6, nu is 5 and delta 1.645 × 2.449, about 4.03.
    const double k = NonCentralTQuantile(0.70, n - 1, kZ95 * root) / root;
    std::lock_guard<std::mutex> hold(lock);
    known[n] = k;
    return k;
}

QString ComplianceText(Compliance c) {
    switch (c) {
    case Compliance::Compliant:
        return QStringLiteral("compliant");
    case Compliance::NoDecision:
        return QStringLiteral("no decision");
    case Compliance::NotCompliant:
        return QStringLiteral("not compliant");
    case Compliance::TooFew:
        break;
    }
    return QStringLiteral("too few days");
}

Compliance ComplianceVerdict(const QList<double>& days, double utl, double v, ReachedFn reached) {
    const int n = int(days.size());
    // The count is tested first, so the tolerance limit, NaN for one day, is never judged for
    // short lists.
    if (n < 3)
        return Compliance::TooFew;
    for (double d : days)
        if (reached(d, v))
            return Compliance::NotCompliant;
    if (n >= 6)
        return reached(utl, v) ? Compliance::NotCompliant : Compliance::Compliant;
    // Few days prove compliance only far below the value.
    const double fraction = n == 3 ? 0.1 : n == 4 ? 0.15 : 0.2;
    for (double d : days)
        if (reached(d, fraction * v))
            return Compliance::NoDecision;
    return Compliance::Compliant;
}

double LognormalExceedance(double mu, double sigma, double v) {
    if (!(v > 0))
        return 1;
    // Without spread every day equals exp(mu), so the share is all or nothing, and the division by
    // sigma is avoided.
    if (!(sigma > 0))
        return std::exp(mu) >= v ? 1 : 0;
    // A v at the geometric mean gives 0.5, one at the 95th percentile 0.05.
    return 1 - NormalCdf((std::log(v) - mu) / sigma);
}

ComplianceFigures ComplianceOf(const QList<double>& days, double action, double limit, ReachedFn reached) {
    ComplianceFigures f;
    f.n = int(days.size());
    if (f.n == 0)
        return f;
    const MeanSd m = LogMeanSd(days);
    f.gm = std::exp(m.mean);
    f.gsd = std::exp(m.sd);
    f.p95 = std::exp(m.mean + kZ95 * m.sd);
    f.utl = f.n >= 2 ? std::exp(m.mean + ToleranceFactor(f.n) * m.sd) : std::numeric_limits<double>::quiet_NaN();
    f.exceedAction = LognormalExceedance(m.mean, m.sd, action);
    f.exceedLimit = LognormalExceedance(m.mean, m.sd, limit);
    f.action = ComplianceVerdict(days, f.utl, action, reached);
    f.limit = ComplianceVerdict(days, f.utl, limit, reached);
    return f;
}
