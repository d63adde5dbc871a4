#pragma once
// How sure a daily or weekly exposure is: the relative standard uncertainty of A(8) (and of
// a day's VDV) propagated from each log's magnitude and exposure time and the instrument,
// its one-sided 95 % bounds, the probability that a value has been reached, and the
// decision rule that turns these into a verdict. Pure functions; the verdict itself stays
// with the one "reached" comparison, which is handed the figure the rule picks.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// Where a log's exposure time comes from; it decides the time's uncertainty.
enum class TimeSource { Measured = 0, Observed = 1, Estimated = 2, Questionnaire = 3 };
constexpr int kTimeSourceCount = 4;

// "measured", "observed", "estimated", "questionnaire"; TimeSourceFromText takes any case.
QString TimeSourceText(TimeSource s);
std::optional<TimeSource> TimeSourceFromText(const QString& text);
QStringList TimeSourceTexts();

// The source of a log: the one the user set, else measured when the exposure time is the
// log's own run time (rounded to the minute, as exposure times are kept), else estimated.
TimeSource EffectiveTimeSource(const QString& stored, int expHours, int expMinutes, int durHours,
                               int durMinutes, int durSeconds);

// The relative standard uncertainties (fractions: 0.2 is 20 %).
struct UncertaintyInputs {
    double magnitude = 0.20;
    std::array<double, kTimeSourceCount> time{0.05, 0.15, 0.30, 0.50}; // by TimeSource
    double instrument = 0.04;
    // One time uncertainty for every log, whatever its source (--u-time).
    std::optional<double> timeForAll;

    double timeOf(TimeSource s) const { return timeForAll ? *timeForAll : time[size_t(s)]; }
    // "u_a 20 %, u_T measured 5 % / observed 15 % / ..., u_c 4 %", for notes and headers.
    QString text() const;
};

// One-sided 95 %: the expanded bounds are value × (1 ± 1.65 u).
constexpr double kOneSidedCoverage = 1.65;

// Per time source, the sum over logs of the fourth power of Ai(8) (A(8) days) or the
// eighth power of the log's VDV (VDV days): with the day's total these give its uncertainty
// under any inputs, so they can be summed once and judged under the settings of the moment.
struct SpreadSums {
    std::array<double, kTimeSourceCount> bySource{};
    // A log whose share of the day is `part` (Ai(8)² or VDV⁴).
    void add(double part, TimeSource s) { bySource[size_t(s)] += part * part; }
    void merge(const SpreadSums& o) {
        for (size_t i = 0; i < bySource.size(); ++i)
            bySource[i] += o.bySource[i];
    }
    bool operator==(const SpreadSums&) const = default;
};

// The relative standard uncertainty of a day without the instrument term:
// √(Σ wᵢ² (u_a² + u_T,ᵢ² / d)), wᵢ = partᵢ / total, d = 4 for A(8) (A ∝ √T) and 16 for
// VDV (VDV ∝ T^¼). 0 for an empty day.
double DayUncertaintyWithoutInstrument(const SpreadSums& sums, double total, const UncertaintyInputs& in,
                                       bool vdv = false);
// The same for logs of their own magnitude uncertainties (the planner): parts and
// (u_a, u_T) pairs side by side.
struct UncertainPart {
    double part = 0; // Ai(8)²
    double uMagnitude = 0, uTime = 0;
};
double UncertaintyWithoutInstrument(const QList<UncertainPart>& parts, bool vdv = false);

// Adds the instrument term, shared by every log: √(u_c² + u²).
double WithInstrument(double uWithout, const UncertaintyInputs& in);

// A week over its days: √(u_c² + Σ wⱼ² uⱼ²), wⱼ = A(8)ⱼ² / Σ A(8)ₖ², uⱼ each day's
// uncertainty without the instrument term.
struct DayShare {
    double a8Squared = 0;
    double uWithout = 0;
};
double WeekUncertainty(const QList<DayShare>& days, const UncertaintyInputs& in);

// A value with its relative standard uncertainty and expanded one-sided bounds.
struct UncertainValue {
    double value = 0;
    double u = 0; // relative
    double lower() const { return value * (1 - kOneSidedCoverage * u); }
    double upper() const { return value * (1 + kOneSidedCoverage * u); }
};

// P(true value ≥ criterion) = 1 − Φ((V − x) / (u x)), from 0 to 1. With no uncertainty
// it is 1 at or above the criterion and 0 below.
double ProbabilityReached(const UncertainValue& v, double criterion);
// A probability in whole percent as shown: "<1 %" and ">99 %" at the ends.
QString ProbabilityText(double p);
// The same as a number of percent for tables of figures (rounded as the text).
double ProbabilityPercent(double p);

// Φ, the standard normal distribution function.
double NormalCdf(double x);

// Which figure a verdict compares with the criteria: the value (simple), the upper bound
// (protect: the worker's side) or the lower bound (prove: the enforcer's side).
enum class DecisionRule { Simple = 0, Protect = 1, Prove = 2 };
QString DecisionRuleText(DecisionRule r); // "simple", "protect", "prove"
std::optional<DecisionRule> DecisionRuleFromText(const QString& text);
// One sentence that says what "reached" means under the rule, for notes and report headers.
QString DecisionRuleSentence(DecisionRule r);
double DecisionValue(DecisionRule r, const UncertainValue& v);
