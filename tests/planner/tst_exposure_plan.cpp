// The planner: the known days, the times left given the other rows, the crew rule at its
// boundaries, and the fields' bad input.
#include "PlanFixtures.h"

#include "analysis/MachineAlarms.h"
#include "core/Preferences.h"
#include "planner/PlanText.h"

#include <QTest>

namespace {
Criteria Defaults() {
    return Criteria::FromPreferences(Preferences{});
}
using fixture::Plan;
} // namespace

class TestExposurePlan : public QObject {
    Q_OBJECT
private slots:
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

    // The crew shares every task: each person's points are those of the grid for the
    // shared time of each task.
    void sharedPoints() {
        const ExposurePlan p = Plan("12@3:00");
        QCOMPARE(SharedPoints(p, 9, Defaults()), qint64(96));
        QCOMPARE(SharedPoints(p, 8, Defaults()), qint64(108));
    }

    // Every share of a task still counts a whole point, so 100 tasks can never be shared
    // below the action value.
    void crewNever() {
        ExposurePlan p;
        for (int i = 0; i < 100; ++i)
            p.tasks.append({"t", 3.0, 60});
        const PlanFigures f = EvaluatePlan(p, Defaults());
        QCOMPARE(f.crewAction, kCrewNever);
        QVERIFY(f.crewLimit > 1);
        QVERIFY(CrewSentence(f).contains("no crew stays below the action value"));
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
