// The uncertainty of daily and weekly exposure, the probability of having reached a value,
// the decision rules and the compliance statistics, against values worked out by hand.
#include "analysis/Calculations.h"
#include "analysis/ComplianceStatistics.h"
#include "analysis/Judgement.h"
#include "analysis/Uncertainty.h"

#include <QRandomGenerator>
#include <QtTest>
#include <cmath>

namespace {
// A magnitude in m/s² with its exposure time, so that a day can be written as a short list of
// literals.
struct Log {
    double magnitude;
    int hours, minutes;
};

// Ai(8)² of a hand-arm log, from the results grid's own calculation.
double PartOf(const Log& l) {
    // Only the x axis is set, so the magnitude passes straight through. Example: 4.0 for 4 h gives
    // 16 × 4 / 8 = 8. The null pointer means no group totals are kept.
    Measurement m;
    m.dX = l.magnitude;
    m.lExpHours = l.hours;
    m.lExpMinutes = l.minutes;
    m.sInclude = QStringLiteral("Y");
    const double a8 = PartialA8(m, ModeHAV, nullptr);
    return a8 * a8;
}

// The total of the A(8) squares and the sums behind its uncertainty. Both must be fed the same
// parts, since each part's weight is its share of the total.
struct Day {
    double total = 0;
    SpreadSums sums;
};
Day DayOf(const QList<Log>& logs, TimeSource source = TimeSource::Estimated) {
    Day d;
    for (const Log& l : logs) {
        d.total += PartOf(l);
        d.sums.add(PartOf(l), source);
    }
    return d;
}

// Switches off the instrument term and leaves the others at their defaults, which the expected
// values below show to be 20 % for magnitude and 30 % for an estimated time.
UncertaintyInputs NoInstrument() {
    UncertaintyInputs in;
    in.instrument = 0;
    return in;
}

// The plain comparison, without a tolerance, handed to ComplianceOf as its test for having reached
// a criterion.
bool ReachedAtLeast(double value, double criterion) {
    return value >= criterion;
}

// Results are compared as rounded text, so the hand-worked figures can be written with the
// decimals they were worked out to.
QString F(double v, int decimals = 2) {
    return QString::number(v, 'f', decimals);
}
} // namespace

// Lets QTest use a list of logs as a table column.
Q_DECLARE_METATYPE(QList<Log>)

class TestUncertainty : public QObject {
    Q_OBJECT
private slots:
    void knownDays_data() {
        QTest::addColumn<QList<Log>>("logs");
        QTest::addColumn<QString>("a8");
        QTest::addColumn<QString>("u");
        QTest::addColumn<QString>("upper");
        QTest::addColumn<QString>("lower");
        QTest::addColumn<QString>("pAction");
        QTest::addColumn<QString>("pLimit");
        // One log: √8 = 2.83 and u = √(0.2² + 0.3²/4) = 0.25. The bounds are value × (1 ± 1.65 u),
        // that is 2.828 × 1.4125 = 4.00 and 2.828 × 0.5875 = 1.66.
        QTest::newRow("4.0 for 4:00") << QList<Log>{{4.0, 4, 0}} << "2.83" << "25.0" << "4.00" << "1.66" << "68 %"
                                      << "<1 %";
        // The parts are 5.29, 4.5 and 3.24, together 13.03. Independent logs partly cancel out, so
        // u falls from 25 % for one log to 14.7 % for the day.
        QTest::newRow("three tools") << QList<Log>{{4.6, 2, 0}, {6.0, 1, 0}, {3.6, 2, 0}} << "3.61" << "14.7"
                                     << "4.49" << "2.73" << "98 %" << "<1 %";
    }
    void knownDays() {
        QFETCH(QList<Log>, logs);
        const Day d = DayOf(logs);
        const UncertaintyInputs in = NoInstrument();
        // The instrument term is added last, over the day's own uncertainty. u is a fraction of
        // the value, which is why it is multiplied by 100 for the table.
        const UncertainValue v{std::sqrt(d.total),
                               WithInstrument(DayUncertaintyWithoutInstrument(d.sums, d.total, in), in)};
        QTEST(F(v.value), "a8");
        QTEST(F(v.u * 100, 1), "u");
        QTEST(F(v.upper()), "upper");
        QTEST(F(v.lower()), "lower");
        // The standard uncertainty is 2.83 × 0.25 = 0.71, so 2.5 lies 0.46 of it below the value,
        // and the normal distribution gives 68 %.
        QTEST(ProbabilityText(ProbabilityReached(v, 2.5)), "pAction");
        QTEST(ProbabilityText(ProbabilityReached(v, 5.0)), "pLimit");
    }

    // Each source's time uncertainty weighs a quarter into A(8) (A ∝ √T); the instrument
    // term comes once per day, whatever the number of logs.
    void timeSourcesAndInstrument_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<double>("instrument");
        QTest::addColumn<QString>("u");
        QTest::newRow("measured") << int(TimeSource::Measured) << 0.0 << "20.2";       // √(.04 + .0025/4)
        QTest::newRow("observed") << int(TimeSource::Observed) << 0.0 << "21.4";       // √(.04 + .0225/4)
        QTest::newRow("estimated") << int(TimeSource::Estimated) << 0.0 << "25.0";     // √(.04 + .09/4)
        QTest::newRow("questionnaire") << int(TimeSource::Questionnaire) << 0.0 << "32.0"; // √(.04 + .25/4)
        QTest::newRow("estimated, u_c 4 %") << int(TimeSource::Estimated) << 0.04 << "25.3"; // √(.0625 + .0016)
    }
    void timeSourcesAndInstrument() {
        QFETCH(int, source);
        QFETCH(double, instrument);
        // With one log the weight is 1, so the result shows the bare formula for each source.
        const Day d = DayOf({{4.0, 4, 0}}, TimeSource(source));
        UncertaintyInputs in;
        in.instrument = instrument;
        QTEST(F(WithInstrument(DayUncertaintyWithoutInstrument(d.sums, d.total, in), in) * 100, 1), "u");
    }

    // --u-time sets every log's time uncertainty, whatever its source.
    void timeForAllOverridesSources() {
        // Two equal logs with different sources. merge joins the spread sums but knows nothing of
        // the total, so the total has to be doubled by hand.
        Day d = DayOf({{4.0, 4, 0}}, TimeSource::Measured);
        d.sums.merge(DayOf({{4.0, 4, 0}}, TimeSource::Questionnaire).sums);
        d.total *= 2;
        UncertaintyInputs in = NoInstrument();
        in.timeForAll = 0.30;
        // Two equal logs: Σ w² = 1/2 of the one-log 25 %.
        QCOMPARE(F(DayUncertaintyWithoutInstrument(d.sums, d.total, in) * 100, 2), F(25 / std::sqrt(2.0), 2));
        // Clearing the override brings each log's own source back, so SpreadSums must have kept
        // them apart. Measured and questionnaire now weigh in separately.
        in.timeForAll.reset();
        QCOMPARE(F(DayUncertaintyWithoutInstrument(d.sums, d.total, in) * 100, 1), "18.9"); // ½ √(.040625 + .1025)
    }

    // VDV ∝ T^¼: the time counts a sixteenth; weights are the logs' VDV⁴ shares.
    void vdvDay_data() {
        QTest::addColumn<QList<double>>("vdvs");
        QTest::addColumn<QString>("u");
        QTest::newRow("one log") << QList<double>{9.0} << "21.4";            // √(.04 + .09/16)
        QTest::newRow("two equal logs") << QList<double>{9.0, 9.0} << "15.1"; // √(½ × .045625)
        // Fourth powers make the larger log decide: 12⁴ is 20736 against 81, a weight of 0.996, so
        // the result stays close to the 21.4 % of one log.
        QTest::newRow("one log dominates") << QList<double>{12.0, 3.0} << "21.3";
    }
    void vdvDay() {
        QFETCH(QList<double>, vdvs);
        SpreadSums sums;
        double total = 0;
        for (double v : vdvs) {
            total += std::pow(v, 4);
            sums.add(std::pow(v, 4), TimeSource::Estimated);
        }
        const UncertaintyInputs in = NoInstrument();
        // The last argument selects the VDV weighting, where the squared time uncertainty counts a
        // sixteenth. Without it, one log would give 25.0 instead of 21.4.
        QTEST(F(DayUncertaintyWithoutInstrument(sums, total, in, true) * 100, 1), "u");
    }

    // A week: the days' uncertainties without the instrument term, weighted by their
    // A(8)² shares, then u_c once. The same as pooling every log of the week.
    void week() {
        const Day one = DayOf({{4.0, 4, 0}});
        const Day two = DayOf({{4.6, 2, 0}, {6.0, 1, 0}, {3.6, 2, 0}});
        for (double instrument : {0.0, 0.04}) {
            UncertaintyInputs in;
            in.instrument = instrument;
            // The days go in without the instrument term and WeekUncertainty adds it once. If each
            // day already held it, it would be counted per day and averaged down like an
            // independent error.
            const double u = WeekUncertainty({{one.total, DayUncertaintyWithoutInstrument(one.sums, one.total, in)},
                                              {two.total, DayUncertaintyWithoutInstrument(two.sums, two.total, in)}},
                                             in);
            // The shares are 8 / 21.03 and 13.03 / 21.03, giving √(0.0951² + 0.0911²) = 13.2 %;
            // with 4 % for the instrument it is √(0.01734 + 0.0016) = 13.8 %.
            QCOMPARE(F(u * 100, 1), instrument == 0 ? "13.2" : "13.8");
            // A copy, because merge changes its object and the first day is needed unchanged in
            // the next pass and after the loop.
            SpreadSums pooled = one.sums;
            pooled.merge(two.sums);
            QCOMPARE(F(u, 6), F(WithInstrument(DayUncertaintyWithoutInstrument(pooled, one.total + two.total, in), in), 6));
        }
        // A week of one day is that day.
        const UncertaintyInputs in;
        // Uses the default inputs, so whatever instrument term they hold must come out the same by
        // both ways.
        const double day = DayUncertaintyWithoutInstrument(one.sums, one.total, in);
        QCOMPARE(WeekUncertainty({{one.total, day}}, in), WithInstrument(day, in));
    }

    // The planner's tasks carry their own magnitude uncertainty.
    void partsOfTheirOwnUncertainty() {
        // The parts below carry 20 % and 30 %, the defaults of an estimated log, so at first both
        // routes must agree to nine decimals.
        const Day d = DayOf({{4.6, 2, 0}, {6.0, 1, 0}, {3.6, 2, 0}});
        QList<UncertainPart> parts;
        for (const Log& l : QList<Log>{{4.6, 2, 0}, {6.0, 1, 0}, {3.6, 2, 0}})
            parts.append({PartOf(l), 0.20, 0.30});
        QCOMPARE(F(UncertaintyWithoutInstrument(parts), 9),
                 F(DayUncertaintyWithoutInstrument(d.sums, d.total, NoInstrument()), 9));
        // For this part the sum becomes 0.05² + 0.3²/4 = 0.025 in place of 0.0625; the time
        // uncertainty stays.
        parts[1].uMagnitude = 0.05; // the 6.0 tool is well known
        // w² .1648, .1193, .0618 times .0625, .025, .0625
        QCOMPARE(F(UncertaintyWithoutInstrument(parts) * 100, 1), "13.1");
    }

    // Both cut-offs belong to the plain percentage: 0.01 reads "1 %" and 0.99 reads "99 %". Even 0
    // and 1 are shown as "<1 %" and ">99 %", so no text claims certainty.
    void probabilityTexts_data() {
        QTest::addColumn<double>("p");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << "<1 %";
        QTest::newRow("0.0099") << 0.0099 << "<1 %";
        QTest::newRow("0.01") << 0.01 << "1 %";
        QTest::newRow("0.5") << 0.5 << "50 %";
        QTest::newRow("0.99") << 0.99 << "99 %";
        QTest::newRow("0.9901") << 0.9901 << ">99 %";
        QTest::newRow("1") << 1.0 << ">99 %";
    }
    void probabilityTexts() {
        QFETCH(double, p);
        QTEST(ProbabilityText(p), "text");
    }

    // Which figure each rule judges, on the known days and on a day near the limit.
    void rules_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("u");
        QTest::addColumn<QString>("simple");
        QTest::addColumn<QString>("protect");
        QTest::addColumn<QString>("prove");
        QTest::newRow("2.83 ± 25 %") << std::sqrt(8.0) << 0.25 << "2.83" << "4.00" << "1.66";
        QTest::newRow("3.61 ± 14.7 %") << std::sqrt(13.03) << 0.147 << "3.61" << "4.49" << "2.73";
        // The choice of rule matters here: 4.0 is below the limit of 5.0, Protect judges 5.65 and
        // is over it, and Prove judges 2.35 and does not even reach the action value of 2.5.
        QTest::newRow("4.0 ± 25 %") << 4.0 << 0.25 << "4.00" << "5.65" << "2.35";
    }
    void rules() {
        QFETCH(double, value);
        QFETCH(double, u);
        const UncertainValue v{value, u};
        QTEST(F(DecisionValue(DecisionRule::Simple, v)), "simple");
        QTEST(F(DecisionValue(DecisionRule::Protect, v)), "protect");
        QTEST(F(DecisionValue(DecisionRule::Prove, v)), "prove");
    }

    void ruleAndSourceTexts() {
        // The upper-case text must read back as the same rule, so parsing ignores case; an unknown
        // word gives no rule instead of a default.
        for (DecisionRule r : {DecisionRule::Simple, DecisionRule::Protect, DecisionRule::Prove})
            QCOMPARE(DecisionRuleFromText(DecisionRuleText(r).toUpper()), r);
        QVERIFY(!DecisionRuleFromText(QStringLiteral("strict")));
        // The order of the texts is fixed here as well, not just their spelling.
        QCOMPARE(TimeSourceTexts(),
                 QStringList({"measured", "observed", "estimated", "questionnaire"}));
        for (const QString& s : TimeSourceTexts())
            QCOMPARE(TimeSourceText(*TimeSourceFromText(s)), s);
        QVERIFY(!TimeSourceFromText(QString()));
    }

    // The source a log has without one set: measured when its exposure time is its run time.
    void effectiveTimeSource_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expMinutes");
        QTest::addColumn<int>("durSeconds");
        QTest::addColumn<int>("source");
        QTest::newRow("run time") << "" << 90 << 90 * 60 << int(TimeSource::Measured);
        // The run time is compared to the minute: 89 min 30 s rounds to the 90 min entered, so it
        // still counts as measured.
        QTest::newRow("run time to the minute") << "" << 90 << 89 * 60 + 30 << int(TimeSource::Measured);
        QTest::newRow("other time") << "" << 120 << 90 * 60 << int(TimeSource::Estimated);
        // Zero equals zero, but two missing times are no evidence of a measurement, so this must
        // come out as estimated.
        QTest::newRow("no time") << "" << 0 << 0 << int(TimeSource::Estimated);
        // A stored source wins, even where the times match and would have given measured.
        QTest::newRow("set by the user") << "questionnaire" << 90 << 90 * 60 << int(TimeSource::Questionnaire);
    }
    void effectiveTimeSource() {
        QFETCH(QString, stored);
        QFETCH(int, expMinutes);
        QFETCH(int, durSeconds);
        QFETCH(int, source);
        // The function takes hours, minutes and seconds apart, so the totals from the table are
        // split: 5370 s becomes 1 h, 29 min, 30 s.
        QCOMPARE(int(EffectiveTimeSource(stored, expMinutes / 60, expMinutes % 60, durSeconds / 3600,
                                         durSeconds / 60 % 60, durSeconds % 60)),
                 source);
    }

    // With no uncertainty every bound is the value, the probability is 0 or 1 by the plain
    // comparison, and every rule judges the value itself: today's verdicts.
    void noUncertaintyIsTodaysVerdict() {
        // The fixed seed gives the same 2000 days on each run, so a failure can be repeated.
        QRandomGenerator rng(42);
        UncertaintyInputs zero;
        zero.magnitude = 0;
        // One entry per time source. All four must be 0, because the sources below are drawn at
        // random.
        zero.time = {0, 0, 0, 0};
        zero.instrument = 0;
        for (int i = 0; i < 2000; ++i) {
            Day d;
            const int logs = 1 + int(rng.bounded(6));
            for (int l = 0; l < logs; ++l) {
                const double part = rng.generateDouble() * 20;
                d.total += part;
                d.sums.add(part, TimeSource(rng.bounded(kTimeSourceCount)));
            }
            const UncertainValue v{std::sqrt(d.total),
                                   WithInstrument(DayUncertaintyWithoutInstrument(d.sums, d.total, zero), zero)};
            QCOMPARE(v.u, 0.0);
            QCOMPARE(v.lower(), v.value);
            QCOMPARE(v.upper(), v.value);
            const double criterion = rng.generateDouble() * 6;
            // With u at 0 the normal distribution would divide by zero, so the probability has to
            // fall back to the comparison, and it does so without a tolerance.
            QCOMPARE(ProbabilityReached(v, criterion), v.value >= criterion ? 1.0 : 0.0);
            for (DecisionRule r : {DecisionRule::Simple, DecisionRule::Protect, DecisionRule::Prove})
                QCOMPARE(DecisionValue(r, v), v.value);
            // The day's verdict, VDV included, is today's under every rule.
            Criteria c;
            // The criteria are written out, so the verdicts do not depend on stored preferences.
            c.action = {2.5, 0.5, 9.1, 2.5, 9.1};
            c.limit = {5.0, 1.15, 21, 5.0, 21};
            const double vdv = rng.generateDouble() * 30;
            const int mode = i % 2 ? ModeWBV : ModeHAV;
            // The reference verdict comes from the overload that takes plain numbers, and before a
            // rule is set. HAV days get a VDV too, which both overloads must ignore.
            const DayVerdict today = JudgeDay(mode, v.value, vdv, c);
            for (DecisionRule r : {DecisionRule::Simple, DecisionRule::Protect, DecisionRule::Prove}) {
                c.rule = r;
                QCOMPARE(JudgeDay(mode, v, UncertainValue{vdv, 0}, c), today);
            }
        }
    }

    // The rule decides which figure of A(8) and of VDV the day's verdict judges.
    void rulesJudgeTheDay_data() {
        // WBV is kept below both action values, so it can be reached through the upper bounds
        // alone.
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("hav");
        QTest::addColumn<QString>("wbv");
        // HAV 2.83 ± 25 %; WBV A(8) 0.30 ± 25 % (upper 0.42) with VDV 8.0 ± 21.4 % (upper 10.8).
        QTest::newRow("simple") << int(DecisionRule::Simple) << "action" << "";
        // The upper A(8) of 0.42 is still below 0.5, but the upper VDV of 10.8 passes 9.1, so VDV
        // alone decides and is named.
        QTest::newRow("protect") << int(DecisionRule::Protect) << "action" << "action (VDV)";
        // The lower bound of 2.83 ± 25 % is 1.66, below 2.5, so the HAV action value reached under
        // the other rules is not proven.
        QTest::newRow("prove") << int(DecisionRule::Prove) << "" << "";
    }
    void rulesJudgeTheDay() {
        QFETCH(int, rule);
        Criteria c;
        c.action = {2.5, 0.5, 9.1, 2.5, 9.1};
        c.limit = {5.0, 1.15, 21, 5.0, 21};
        c.rule = DecisionRule(rule);
        QTEST(VerdictText(JudgeDay(ModeHAV, UncertainValue{std::sqrt(8.0), 0.25}, std::nullopt, c)), "hav");
        QTEST(VerdictText(JudgeDay(ModeWBV, UncertainValue{0.30, 0.25}, UncertainValue{8.0, 0.214}, c)), "wbv");
    }

    // K computed from the non-central t distribution, against the published table.
    void toleranceFactor_data() {
        // K is the number of log standard deviations put on top of the mean for the upper
        // tolerance limit. It shrinks as days are added, because the spread is then known better.
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("k");
        QTest::newRow("6") << 6 << "2.187";
        QTest::newRow("10") << 10 << "2.005";
        QTest::newRow("20") << 20 << "1.870";
    }
    void toleranceFactor() {
        QFETCH(int, n);
        QTEST(F(ToleranceFactor(n), 3), "k");
    }

    // The distribution itself: central t at δ = 0, and its median shifts with δ.
    void nonCentralT() {
        // With δ = 0 the distribution is symmetric about 0, so half lies below it. The quantile
        // further down is the inverse of this function.
        QCOMPARE(F(NonCentralTCdf(0, 5, 0), 6), "0.500000");
        QCOMPARE(F(NonCentralTCdf(2.015048, 5, 0), 4), "0.9500"); // t0.95(5)
        QCOMPARE(F(NonCentralTQuantile(0.95, 10, 0), 4), "1.8125"); // t0.95(10)
        // One day leaves n - 1 = 0 degrees of freedom and no spread to estimate, so the result is
        // NaN and callers have to deal with that.
        QVERIFY(std::isnan(ToleranceFactor(1)));
    }

    // The figures assume log-normal days: GM and GSD come from the logarithms, and P95 and UTL lie
    // 1.645 and K = 2.187 log standard deviations above GM.
    void knownStatistics() {
        const ComplianceFigures f = ComplianceOf({2.1, 2.8, 3.4, 1.9, 2.6, 3.0}, 2.5, 5.0, ReachedAtLeast);
        QCOMPARE(f.n, 6);
        QCOMPARE(F(f.gm), "2.58");
        QCOMPARE(F(f.gsd), "1.25");
        QCOMPARE(F(f.p95), "3.71");
        QCOMPARE(F(f.utl), "4.18");
        // Exceedance is the estimated share of all days above a value, not a count of the six:
        // ln(2.58 / 2.5) / ln 1.25 is about 0.14, which gives 56 %.
        QCOMPARE(F(f.exceedAction * 100, 0), "56");
        QCOMPARE(F(f.exceedLimit * 100, 1), "0.1");
        // The verdict compares UTL with the criterion: 4.18 is over 2.5 but under 5.0, so the same
        // days fail the one and pass the other.
        QCOMPARE(f.action, Compliance::NotCompliant);
        QCOMPARE(f.limit, Compliance::Compliant);
    }

    // Twenty days, ten at 2 × 1.2 and ten at 2 / 1.2: ln sd = ln 1.2 × √(20/19).
    void twentyDays() {
        QList<double> days;
        // Each pair lies evenly around 2 on a log scale, so the geometric mean is exactly 2 and
        // each deviation is ln 1.2.
        for (int i = 0; i < 10; ++i)
            days << 2 * 1.2 << 2 / 1.2;
        const ComplianceFigures f = ComplianceOf(days, 2.5, 5.0, ReachedAtLeast);
        // The sample standard deviation divides by n - 1: twenty squares of ln 1.2 over 19.
        const double sd = std::log(1.2) * std::sqrt(20.0 / 19);
        QCOMPARE(F(f.gm, 6), "2.000000");
        QCOMPARE(F(f.gsd, 4), F(std::exp(sd), 4));
        // The UTL is GM × exp(K × sd), with 1.870 being the factor for 20 days checked in
        // toleranceFactor.
        QCOMPARE(F(f.utl), F(2 * std::exp(1.870 * sd)));
        QCOMPARE(F(f.utl), "2.84");
        QCOMPARE(f.action, Compliance::NotCompliant); // a day of 2.4 is below, but UTL 2.84 ≥ 2.5
        QCOMPARE(f.limit, Compliance::Compliant);
    }

    // n = 3, 4, 5: compliant only when every day is below 0.1, 0.15, 0.2 × V.
    void fewDays_data() {
        QTest::addColumn<QList<double>>("days");
        QTest::addColumn<int>("verdict");
        QTest::newRow("3 below a tenth") << QList<double>{0.2, 0.24, 0.1} << int(Compliance::Compliant);
        // The bound itself is not below: 0.25 is exactly 0.1 × 2.5, so the days prove nothing
        // either way.
        QTest::newRow("3, one at a tenth") << QList<double>{0.2, 0.25, 0.1} << int(Compliance::NoDecision);
        // One day at V settles the matter even with too few days for the statistics.
        QTest::newRow("3, one at V") << QList<double>{0.2, 2.5, 0.1} << int(Compliance::NotCompliant);
        QTest::newRow("4 below 0.15 V") << QList<double>{0.2, 0.37, 0.1, 0.3} << int(Compliance::Compliant);
        // The factor grows with the number of days: for four it is 0.15, so the bound is 0.15 ×
        // 2.5 = 0.375.
        QTest::newRow("4, one at 0.15 V") << QList<double>{0.2, 0.375, 0.1, 0.3} << int(Compliance::NoDecision);
        QTest::newRow("5 below 0.2 V") << QList<double>{0.2, 0.49, 0.1, 0.3, 0.4} << int(Compliance::Compliant);
        QTest::newRow("5, one at 0.2 V") << QList<double>{0.2, 0.5, 0.1, 0.3, 0.4} << int(Compliance::NoDecision);
        // Both days are below a tenth of V, yet under three days no verdict is given.
        QTest::newRow("2 days") << QList<double>{0.1, 0.1} << int(Compliance::TooFew);
        // Six days is where the statistics start, but a day at V fails in any case. Here the UTL,
        // about 2.64, is over 2.5 as well.
        QTest::newRow("6, one at V") << QList<double>{1, 1, 1, 1, 1, 2.5} << int(Compliance::NotCompliant);
    }
    void fewDays() {
        QFETCH(QList<double>, days);
        QFETCH(int, verdict);
        // The limit of 5.0 is passed because ComplianceOf judges both criteria; the table covers
        // the action verdict.
        QCOMPARE(int(ComplianceOf(days, 2.5, 5.0, ReachedAtLeast).action), verdict);
    }

    void complianceTexts() {
        QCOMPARE(ComplianceText(Compliance::Compliant), "compliant");
        QCOMPARE(ComplianceText(Compliance::NotCompliant), "not compliant");
        QCOMPARE(ComplianceText(Compliance::NoDecision), "no decision");
        QCOMPARE(ComplianceText(Compliance::TooFew), "too few days");
    }
};

// Only calculations and texts are tested, so no application object is created.
QTEST_APPLESS_MAIN(TestUncertainty)
#include "tst_uncertainty.moc"
