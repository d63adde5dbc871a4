/*
 * Turns the spread of logged magnitudes and exposure times into a relative uncertainty, then into
 * a probability and a verdict figure. Day results leave the instrument term out; WithInstrument
 * adds it as the last step, for a day by the caller and for a week inside WeekUncertainty. An
 * UncertainValue built from that result feeds ProbabilityReached and DecisionValue. The functions
 * keep no state; the two constant text tables are indexed by enum value, so their order must match
 * the enums.
 */
#include "analysis/Uncertainty.h"

#include <QList>
#include <cmath>

namespace {
struct RuleRow {
    DecisionRule rule;
    const char* text;
    const char* sentence;
};
// Text and sentence lookups index this by enum value, while parsing searches it and returns the
// row's own rule; a misplaced row would make the two disagree.
const RuleRow kRules[] = {
    {DecisionRule::Simple, "simple", "Decision rule: simple (reached when the value is at or above it)"},
    {DecisionRule::Protect, "protect",
     "Decision rule: protect (reached when the upper bound is at or above it: more than 5 % probability)"},
    {DecisionRule::Prove, "prove",
     "Decision rule: prove (reached when the lower bound is at or above it: at least 95 % probability)"},
};

const char* const kSources[kTimeSourceCount] = {"measured", "observed", "estimated", "questionnaire"};

QString Percent(double fraction) {
    return QString::number(fraction * 100, 'g', 4) + QStringLiteral(" %");
}
} // namespace

QString TimeSourceText(TimeSource s) {
    return QString::fromLatin1(kSources[size_t(s)]);
}

std::optional<TimeSource> TimeSourceFromText(const QString& text) {
    for (int i = 0; i < kTimeSourceCount; ++i)
        if (text.compare(QLatin1String(kSources[i]), Qt::CaseInsensitive) == 0)
            return TimeSource(i);
    return std::nullopt;
}

QStringList TimeSourceTexts() {
    QStringList out;
    for (const char* s : kSources)
        out << QString::fromLatin1(s);
    return out;
}

TimeSource EffectiveTimeSource(const QString& stored, int expHours, int expMinutes, int durHours, int durMinutes,
                               int durSeconds) {
    if (const auto set = TimeSourceFromText(stored))
        return *set;
    // A run of 7 h 29 min 30 s rounds to 450 minutes and so matches an exposure of 7 h 30 min.
    // Zero exposure counts as estimated even when the run is zero too.
    const long long exposure = expHours * 60LL + expMinutes;
    const long long run = durHours * 60LL + durMinutes + (durSeconds >= 30 ? 1 : 0);
    return exposure > 0 && exposure == run ? TimeSource::Measured : TimeSource::Estimated;
}

QString UncertaintyInputs::text() const {
    QString timeText;
    if (timeForAll) {
        timeText = Percent(*timeForAll);
    } else {
        QStringList parts;
        for (int i = 0; i < kTimeSourceCount; ++i)
            parts << QString::fromLatin1(kSources[i]) + QLatin1Char(' ') + Percent(time[size_t(i)]);
        timeText = parts.join(QStringLiteral(", "));
    }
    return QStringLiteral("Uncertainty: magnitude %1, time %2, instrument %3")
        .arg(Percent(magnitude), timeText, Percent(instrument));
}

double DayUncertaintyWithoutInstrument(const SpreadSums& sums, double total, const UncertaintyInputs& in,
                                       bool vdv) {
    if (!(total > 0))
        return 0;
    const double timeDivisor = vdv ? 16 : 4;
    double sum = 0;
    for (int i = 0; i < kTimeSourceCount; ++i) {
        const double uT = in.timeOf(TimeSource(i));
        // bySource already holds squared parts, so dividing the root by total yields the weights.
        // One log with magnitude 0.2 and time 0.3 gives √(0.04 + 0.09 / 4) = 0.25.
        sum += sums.bySource[size_t(i)] * (in.magnitude * in.magnitude + uT * uT / timeDivisor);
    }
    return std::sqrt(sum) / total;
}

double UncertaintyWithoutInstrument(const QList<UncertainPart>& parts, bool vdv) {
    const double timeDivisor = vdv ? 16 : 4;
    double total = 0, sum = 0;
    for (const UncertainPart& p : parts) {
        total += p.part;
        sum += p.part * p.part * (p.uMagnitude * p.uMagnitude + p.uTime * p.uTime / timeDivisor);
    }
    return total > 0 ? std::sqrt(sum) / total : 0;
}

double WithInstrument(double uWithout, const UncertaintyInputs& in) {
    return std::sqrt(in.instrument * in.instrument + uWithout * uWithout);
}

double WeekUncertainty(const QList<DayShare>& days, const UncertaintyInputs& in) {
    double total = 0;
    for (const DayShare& d : days)
        total += d.a8Squared;
    double sum = 0;
    // With no exposure the sum stays 0 and the result is the instrument term alone, not 0.
    if (total > 0)
        for (const DayShare& d : days) {
            const double w = d.a8Squared / total;
            // Days must come without the instrument term, or the shared error would be averaged
            // down as if independent. Five equal days at 0.25 give √(5 × 0.04 × 0.0625) ≈ 0.112
            // before it is added.
            sum += w * w * d.uWithout * d.uWithout;
        }
    return WithInstrument(std::sqrt(sum), in);
}

double NormalCdf(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double ProbabilityReached(const UncertainValue& v, double criterion) {
    const double sd = v.u * v.value;
    if (!(sd > 0))
        return v.value >= criterion ? 1 : 0;
    // Value 3 with u 0.2 has sd 0.6; criterion 2.4 lies one sd below, giving about 0.84.
    return 1 - NormalCdf((criterion - v.value) / sd);
}

double ProbabilityPercent(double p) {
    return std::round(p * 100);
}

QString ProbabilityText(double p) {
    // The limits test the unrounded probability: 0.994 shows ">99 %" although ProbabilityPercent
    // gives 99.
    if (p < 0.01)
        return QStringLiteral("<1 %");
    if (p > 0.99)
        return QStringLiteral(">99 %");
    return QString::number(ProbabilityPercent(p), 'f', 0) + QStringLiteral(" %");
}

QString DecisionRuleText(DecisionRule r) {
    return QString::fromLatin1(kRules[size_t(r)].text);
}

std::optional<DecisionRule> DecisionRuleFromText(const QString& text) {
    for (const RuleRow& row : kRules)
        if (text.compare(QLatin1String(row.text), Qt::CaseInsensitive) == 0)
            return row.rule;
    return std::nullopt;
}

QString DecisionRuleSentence(DecisionRule r) {
    return QString::fromLatin1(kRules[size_t(r)].sentence);
}

double DecisionValue(DecisionRule r, const UncertainValue& v) {
    switch (r) {
    case DecisionRule::Protect:
        return v.upper();
    case DecisionRule::Prove:
        // Falls below zero once u exceeds 1 / 1.65, about 0.61.
        return v.lower();
    case DecisionRule::Simple:
        break;
    }
    return v.value;
}
