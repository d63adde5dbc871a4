#pragma once
// Compliance statistics over repeated daily exposures of a worker or a group doing the same
// work: the daily A(8) taken as lognormal, its geometric mean and standard deviation, the
// share of days expected at or above a value, the 95th percentile and the 70 %-confidence
// upper tolerance limit of it, and the compliance verdict drawn from them.

#include <QList>
#include <QString>

// The non-central t distribution with nu degrees of freedom and non-centrality delta.
double NonCentralTCdf(double t, double nu, double delta);
double NonCentralTQuantile(double p, double nu, double delta);

// K of UTL95,70 = exp(mean ln + K sd ln) for n days: t'0.70(n − 1, 1.645 √n) / √n.
// Computed once per n and kept. NaN below 2 days.
double ToleranceFactor(int n);

enum class Compliance { TooFew, Compliant, NoDecision, NotCompliant };
// "too few days", "compliant", "no decision", "not compliant".
QString ComplianceText(Compliance c);

// The verdict for a value V over days: n = 3, 4, 5: compliant when every day is below
// 0.1, 0.15, 0.2 × V; from 6 on: compliant when UTL95,70 < V; not compliant, whatever n,
// when a day is at or above V (or, from 6 on, UTL ≥ V). Fewer than 3 days: too few.
// reached tells whether a figure has reached a value: the one comparison every verdict uses.
using ReachedFn = bool (*)(double value, double criterion);
Compliance ComplianceVerdict(const QList<double>& days, double utl, double v, ReachedFn reached);

struct ComplianceFigures {
    int n = 0;
    double gm = 0, gsd = 0;            // geometric mean and standard deviation
    double p95 = 0, utl = 0;           // 95th percentile, UTL95,70 (n ≥ 2)
    double exceedAction = 0, exceedLimit = 0; // share of days at or above (0..1)
    Compliance action = Compliance::TooFew, limit = Compliance::TooFew;
};

// The figures of positive daily values against the action and limit values (days of no
// exposure carry no logarithm and are left out by the caller). reached(value, criterion).
ComplianceFigures ComplianceOf(const QList<double>& days, double action, double limit,
                               ReachedFn reached);

// The share of a lognormal (ln-mean mu, ln-sd sigma) at or above v.
double LognormalExceedance(double mu, double sigma, double v);
