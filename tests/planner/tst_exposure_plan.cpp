// The planner: the known days, the times left given the other rows, the crew rule at its
// boundaries, and the fields' bad input.
#include "PlanFixtures.h"

#include "analysis/MachineAlarms.h"
#include "core/Preferences.h"
#include "planner/PlanText.h"

#include <QTest>
#include <cmath>

namespace {
Criteria Defaults() {
    return Criteria::FromPreferences(Preferences{});
}
using fixture::Plan;
} // namespace

class TestExposurePlan : public QObject {
    Q_OBJECT
private slots:
    // The plan's A(8) with its uncertainty (planned times as estimated, no instrument term
    // here), its probabilities, and the time left under each decision rule: 2.0 m/s² for
    // 4:00 is A(8) 1.41 ± 25 %; its upper bound reaches 2.5 at A(8) 1.770 (6:16 in all),
    // its lower bound at 4.26 (36 h).
    void uncertaintyAndRules_data() {
        QTest::addColumn<int>("rule");
        QTest::addColumn<QString>("actionLeft");
        QTest::newRow("simple") << int(DecisionRule::Simple) << "08:30";
        QTest::newRow("protect") << int(DecisionRule::Protect) << "02:16";
        QTest::newRow("prove") << int(DecisionRule::Prove) << ">24 hrs";
    }
    void uncertaintyAndRules() {
        QFETCH(int, rule);
        Criteria c = Defaults();
        c.uncertainty.instrument = 0;
        c.rule = DecisionRule(rule);
        const PlanFigures f = EvaluatePlan(Plan("2.0@4:00"), c);
        QCOMPARE(QString::number(f.u * 100, 'f', 1), QStringLiteral("25.0"));
        QCOMPARE(ProbabilityText(f.pAction), QStringLiteral("<1 %")); // z = 3.07
        QTEST(f.rows[0].actionLeft, "actionLeft");
        QVERIFY(PlanUncertaintySentence(f, c).startsWith(
            QStringLiteral("A(8) 1.41 m/s\u00B2 \u00B1 25.0 % (one-sided 95 %: 0.83 to 2.00)")));
        // The three tools of the known day: 3.61 ± 14.7 %, P(≥ 2.5) 98 %; reached under every rule.
        const PlanFigures known = EvaluatePlan(Plan("4.6@2:00,6.0@1:00,3.6@2:00"), c);
        QCOMPARE(QString::number(known.u * 100, 'f', 1), QStringLiteral("14.7"));
        QCOMPARE(ProbabilityText(known.pAction), QStringLiteral("98 %"));
        QCOMPARE(known.reached, Reached::Action);
    }

    // A tool of known spread brings its own magnitude uncertainty.
    void toolSpread() {
        QVERIFY(!ToolRelativeSd(2, 3.0, 0.3));
        QCOMPARE(*ToolRelativeSd(3, 3.0, 0.3), 0.1);
        Criteria c = Defaults();
        c.uncertainty.instrument = 0;
        ExposurePlan p = Plan("2.0@4:00");
        p.tasks[0].uMagnitude = 0.05;
        QCOMPARE(QString::number(EvaluatePlan(p, c).u * 100, 'f', 1), QStringLiteral("15.8")); // √(.0025 + .0225)
    }

    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void day_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("a8");
        QTest::addColumn<qint64>("points");
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("reached");
        QTest::addColumn<int>("crewAction");
        QTest::addColumn<int>("crewLimit");
        // 2 + 36 + 37 points.
        QTest::newRow("known three tasks")
            << "2@0:15,6@0:30,3.5@1:30" << int(ModeHAV) << "2.16" << qint64(75) << "green"
            << "" << 0 << 0;
        // 864 points: 9 people get 96 each, 8 would get 108; 3 get 288 < 400, 2 get 432.
        QTest::newRow("breaker day") << "12@3:00" << int(ModeHAV) << "7.35" << qint64(864) << "red"
                                     << "limit" << 9 << 3;
        // Exactly 100 points reaches the action value; 97 does not.
        QTest::newRow("100 points reached") << "10@0:30" << int(ModeHAV) << "2.50" << qint64(100) << "orange"
                                            << "action" << 2 << 0;
        QTest::newRow("97 points") << "10@0:29" << int(ModeHAV) << "2.46" << qint64(97) << "green"
                                   << "" << 0 << 0;
        // 200 points: 2 people would get exactly 100 each, which reaches it: 3 needed.
        QTest::newRow("shared exactly 100") << "10@1:00" << int(ModeHAV) << "3.54" << qint64(200) << "orange"
                                            << "action" << 3 << 0;
        // 400 points reaches the limit; two people with 200 each stay below it.
        QTest::newRow("400 points") << "10@2:00" << int(ModeHAV) << "5.00" << qint64(400) << "red"
                                    << "limit" << 5 << 2;
        QTest::newRow("WBV action") << "1@2:00" << int(ModeWBV) << "0.50" << qint64(100) << "orange"
                                    << "action" << 2 << 0;
        // 529 points is the WBV limit (1.15 m/s² for 8 h).
        QTest::newRow("WBV limit") << "1.15@8:00" << int(ModeWBV) << "1.15" << qint64(529) << "red"
                                   << "limit" << 6 << 2;
        QTest::newRow("no tasks") << "" << int(ModeHAV) << "0.00" << qint64(0) << "green"
                                  << "" << 0 << 0;
    }
    void day() {
        QFETCH(QString, tasks);
        QFETCH(int, mode);
        QFETCH(QString, a8);
        QFETCH(qint64, points);
        QFETCH(QString, band);
        QFETCH(QString, reached);
        QFETCH(int, crewAction);
        QFETCH(int, crewLimit);
        const PlanFigures f = EvaluatePlan(Plan(tasks, mode), Defaults());
        QCOMPARE(MagnitudeText(f.a8), a8);
        QCOMPARE(f.points, points);
        QCOMPARE(BandName(f.band), band);
        QCOMPARE(ReachedWord(f.reached), reached);
        QCOMPARE(f.crewAction, crewAction);
        QCOMPARE(f.crewLimit, crewLimit);
    }

    void rows_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<int>("row");
        QTest::addColumn<QStringList>("texts"); // Ai(8), points, alone AV, alone LV, left AV, left LV
        QTest::newRow("10 alone") << "10@0:15" << 0
                                  << QStringList{"1.77", "50", "00:30", "02:00", "00:15", "01:45"};
        // The others hold 2 + 37 points: 61 left before the action value is 0.847 h of
        // 6 m/s², 0:30 of it planned.
        QTest::newRow("given the others")
            << "2@0:15,6@0:30,3.5@1:30" << 1 << QStringList{"1.50", "36", "01:23", "05:33", "00:21", "04:31"};
        QTest::newRow("nothing left")
            << "12@3:00,2@1:00" << 1 << QStringList{"0.71", "8", "12:30", ">24 hrs", "00:00", "00:00"};
    }
    void rows() {
        QFETCH(QString, tasks);
        QFETCH(int, row);
        QFETCH(QStringList, texts);
        const ExposurePlan plan = Plan(tasks);
        const PlanFigures f = EvaluatePlan(plan, Defaults());
        const QStringList all = PlanRowTexts(plan.tasks[row], f.rows[row]);
        QCOMPARE(all.mid(3), texts);
    }

    // The crew shares every task: the smallest n for which A(8)² / n stays below V².
    void crew_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<int>("crewAction");
        QTest::addColumn<int>("crewLimit");
        // A(8)² = 385.4 m²/s⁴, 61.7 times 2.5²: 62 people, not the 63 whole points asked for.
        QTest::newRow("saw and needle gun") << "7.36@0:08,22.58@6:02" << 62 << 16;
        // 100 tasks of 3 m/s² for 1 h: A(8)² = 112.5 = 18 × 2.5², so 18 people just reach it.
        QTest::newRow("many tasks, exact share") << QString("3@1:00,").repeated(100) << 19 << 5;
    }
    void crew() {
        QFETCH(QString, tasks);
        QFETCH(int, crewAction);
        QFETCH(int, crewLimit);
        const PlanFigures f = EvaluatePlan(Plan(tasks), Defaults());
        QCOMPARE(f.crewAction, crewAction);
        QCOMPARE(f.crewLimit, crewLimit);
    }

    // 100 tasks of 0.25 m/s² for 0:50 stay below the action value: no crew, not 208333334.
    void manySmallTasksNeedNoCrew() {
        const PlanFigures f = EvaluatePlan(Plan(QString("0.25@0:50,").repeated(100)), Defaults());
        QCOMPARE(f.reached, Reached::None);
        QCOMPARE(f.crewAction, kCrewNotNeeded);
        QCOMPARE(f.crewLimit, kCrewNotNeeded);
        QCOMPARE(CrewSentence(f), QString("Crew: one person stays below the action value."));
    }

    // The time left is where the day's A(8) reaches the value, from the exact criteria: a
    // minute of 2 m/s² leaves 12:29 (8 h × 2.5² / 2² − 0:01), not the 12:21 of whole points.
    void timeLeft_data() {
        QTest::addColumn<QString>("tasks");
        QTest::addColumn<double>("action");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("actionLeft");
        QTest::addColumn<QString>("limitLeft");
        QTest::newRow("a minute of 2") << "2@0:01" << 2.5 << 5.0 << "12:29"
                                       << ">24 hrs";
        // With 0.45 / 0.80 the rounded-up limit points passed the row's own maximum duration.
        QTest::newRow("low criteria") << "0.5@1:00" << 0.45 << 0.80 << "05:29"
                                      << "19:29";
    }
    void timeLeft() {
        QFETCH(QString, tasks);
        QFETCH(double, action);
        QFETCH(double, limit);
        QFETCH(QString, actionLeft);
        QFETCH(QString, limitLeft);
        Criteria c = Defaults();
        c.action[CritHav] = action;
        c.limit[CritHav] = limit;
        const ExposurePlan p = Plan(tasks);
        const PlanFigures f = EvaluatePlan(p, c);
        QCOMPARE(f.rows[0].actionLeft, actionLeft);
        QCOMPARE(f.rows[0].limitLeft, limitLeft);
        // A task alone never has more left than its maximum duration less its planned time.
        const double planned = p.tasks[0].minutes / 60.0;
        QVERIFY(f.rows[0].limitLeftHours <= HoursToReach(p.tasks[0].magnitude, limit) - planned + 1e-9);
    }

    // Three tasks of A(8) 2.4977 together: 99.8 points, shown as 100 once rounded up (not 102
    // from rounding each task), and the day has not reached the action value.
    void pointsAddUpBeforeRounding() {
        const double a = 2.4977 / std::sqrt(3.0); // each for 8 h
        ExposurePlan p;
        for (int i = 0; i < 3; ++i)
            p.tasks.append({"t", a, 480, {}});
        const PlanFigures f = EvaluatePlan(p, Defaults());
        QCOMPARE(f.points, qint64(100));
        QCOMPARE(f.reached, Reached::None);
        QCOMPARE(BandName(f.band), QString("green"));
    }

    // The colour follows the verdict under the criteria in force, not the fixed bands.
    void colourFollowsTheVerdict() {
        Criteria c = Defaults();
        c.action[CritHav] = 2.0;
        c.limit[CritHav] = 4.5;
        const PlanFigures f = EvaluatePlan(Plan("3@8:00"), c);
        QCOMPARE(f.reached, Reached::Action);
        QCOMPARE(BandName(f.band), QString("orange"));
        QVERIFY(PlanText(Plan("3@8:00"), f, "\n").contains("Band\torange\nReached\taction\n"));
        // 4.4 m/s² for 8 h is 484 points, red by the grid's fixed bands, yet below the limit
        // value of 4.5: the plan's Points cells take the verdicts' colours.
        const PlanFigures high = EvaluatePlan(Plan("4.4@8:00"), c);
        QCOMPARE(high.points, qint64(484));
        const TextTable t = PlanTextTable(Plan("4.4@8:00"), high, QLocale::c());
        QCOMPARE(t.looks.last().band.value_or(0), QRgb(kColourOrange));
        QCOMPARE(t.looks.first().band.value_or(0), QRgb(kColourOrange));
    }

    void criteriaFollowThePreferences() {
        Criteria c = Defaults();
        c.action[CritHav] = 2.0;
        const PlanFigures f = EvaluatePlan(Plan("2@8:00"), c);
        QCOMPARE(f.points, qint64(100));
        QCOMPARE(f.reached, Reached::Action);
    }

    void text() {
        const ExposurePlan p = Plan("12@3:00");
        const QString t = PlanText(p, EvaluatePlan(p, Defaults()), "\n");
        QCOMPARE(
            t, QString("Task\tMagnitude\tTime\tAi(8)\tExposure Points\tMax Dur(AV)\tMax Dur(LV)\tLeft to AV\t"
                       "Left to LV\n"
                       "T1\t12.00\t03:00\t7.35\t864\t00:21\t01:23\t00:00\t00:00\n"
                       "Total\t\t03:00\t7.35\t864\t\t\t\t\n"
                       "Band\tred\n"
                       "Reached\tlimit\n"
                       "Crew\t9\t3\n"));
        QCOMPARE(
            CrewSentence(EvaluatePlan(p, Defaults())),
            QString("Crew, sharing every task equally: 9 people stay below the action value, 3 people stay "
                    "below the limit value."));
        QCOMPARE(CrewSentence(EvaluatePlan(Plan("2@0:15"), Defaults())),
                 QString("Crew: one person stays below the action value."));
    }

    void plannedTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // -1: refused
        QTest::newRow("h:mm") << "0:15" << 15;
        QTest::newRow("hh:mm") << "03:00" << 180;
        QTest::newRow("blanks") << " 2:30 " << 150;
        QTest::newRow("zero") << "0:00" << 0;
        QTest::newRow("24:00") << "24:00" << 1440;
        QTest::newRow("24:01") << "24:01" << -1;
        QTest::newRow("25:00") << "25:00" << -1;
        QTest::newRow("60 minutes") << "1:60" << -1;
        QTest::newRow("one digit minutes") << "1:5" << -1;
        QTest::newRow("negative") << "-1:00" << -1;
        QTest::newRow("hours only") << "2" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("words") << "an hour" << -1;
    }
    void plannedTime() {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        const std::optional<int> got = ParsePlannedTime(text);
        QCOMPARE(got.value_or(-1), minutes);
    }

    void magnitude_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("value"); // 0: refused
        QTest::newRow("point") << "3.5"
                               << "en_GB" << 3.5;
        QTest::newRow("point in a comma locale") << "3.5"
                                                 << "de_DE" << 3.5;
        QTest::newRow("comma in a comma locale") << "3,5"
                                                 << "de_DE" << 3.5;
        QTest::newRow("zero") << "0"
                              << "en_GB" << 0.0;
        QTest::newRow("negative") << "-2"
                                  << "en_GB" << 0.0;
        QTest::newRow("nan") << "nan"
                             << "en_GB" << 0.0;
        QTest::newRow("inf") << "inf"
                             << "en_GB" << 0.0;
        QTest::newRow("overflow") << "1e400"
                                  << "en_GB" << 0.0;
        QTest::newRow("1000 m/s2") << "1000"
                                   << "en_GB" << 1000.0;
        QTest::newRow("above 1000 m/s2") << "1000.5"
                                         << "en_GB" << 0.0;
        QTest::newRow("empty") << ""
                               << "en_GB" << 0.0;
        QTest::newRow("unit typed") << "3 m/s2"
                                    << "en_GB" << 0.0;
    }
    void magnitude() {
        QFETCH(QString, text);
        QFETCH(QString, locale);
        QFETCH(double, value);
        QCOMPARE(ParseMagnitude(text, QLocale(locale)).value_or(0.0), value);
    }
};

QTEST_GUILESS_MAIN(TestExposurePlan)
#include "tst_exposure_plan.moc"
