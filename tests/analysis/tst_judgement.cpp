// The rules every exposure page judges by: reaching a criterion, points summed before
// rounding, a day's verdict on A(8) and VDV, its colour, the time left, the crew, and how
// names match.
#include "analysis/Judgement.h"
#include "analysis/MachineAlarms.h"
#include "core/Preferences.h"

#include <QTest>
#include <cmath>

namespace {
// Built from a fresh Preferences, not the global one, so the expected levels below rest on the
// default criteria: 2.5 and 5.0 for HAV.
Criteria Defaults() {
    return Criteria::FromPreferences(Preferences{});
}
} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table, and the slot of
// the same name without the suffix runs once per row, fetching columns by name, so the names in
// both must match.
class TestJudgement : public QObject {
    Q_OBJECT
private slots:
    void reached_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("level");
        // The value is judged unrounded: 2.4951 shows as 2.50 and has not reached 2.5.
        QTest::newRow("just below, shown 2.50") << 2.4951 << int(Reached::None);
        QTest::newRow("exactly the action value") << 2.5 << int(Reached::Action);
        // Binary noise of an exact 2.5 (8:00 of 2.5 m/s²) is within the tolerance.
        QTest::newRow("noise below 2.5") << 2.5 * (1 - 1e-9) << int(Reached::Action);
        // With the row above, this pins the relative tolerance between 1e-9 and 2e-6: 2.499995
        // must already count as below 2.5.
        QTest::newRow("beyond the tolerance") << 2.5 * (1 - 2e-6) << int(Reached::None);
        QTest::newRow("just below the limit") << 4.9951 << int(Reached::Action);
        QTest::newRow("the limit") << 5.0 << int(Reached::Limit);
        QTest::newRow("zero") << 0.0 << int(Reached::None);
        // Comparisons with NaN are false, so a test written as "not below the criterion" would
        // report a level here.
        QTest::newRow("not a number") << std::nan("") << int(Reached::None);
    }
    void reached() {
        QFETCH(double, value);
        QFETCH(int, level);
        QCOMPARE(int(ReachedLevel(value, 2.5, 5.0)), level);
    }

    void unsetCriterionIsNeverReached() {
        // A criterion of 0 or less means unset. Without that guard, 3 >= 0 would report it as
        // reached.
        QVERIFY(!HasReached(3, 0));
        QVERIFY(!HasReached(3, -1));
    }

    // 120 one-minute logs of 0.5 m/s²: 1/120 point each, one point together.
    void pointsAreSummedThenRoundedOnce() {
        // One GroupTotals takes all 120 calls: each call adds its unrounded points to it and
        // returns its own points rounded up.
        GroupTotals t;
        Criteria c = Defaults();
        for (int i = 0; i < 120; ++i) {
            Measurement m;
            m.dX = 0.5;
            m.lExpMinutes = 1;
            m.sInclude = "Y";
            // (0.5 / 2.5)² × 100 × 1 / 480 = 1/120, shown as 1. Adding the shown figures would
            // give 120 instead of 1.
            QCOMPARE(*ExposurePoints(m, ModeHAV, PointsSpan::Exposure, c, &t), int64_t(1));
        }
        QCOMPARE(TotalPoints(t), int64_t(1));
        QCOMPARE(SummedPoints(99.0000000001), int64_t(99)); // the 9-decimal guard
        // Points are rounded up, not to the nearest: 99.01 gives 100. The line above shows the
        // exception for noise beyond the ninth decimal.
        QCOMPARE(SummedPoints(99.01), int64_t(100));
        QCOMPARE(SummedPoints(0), int64_t(0));
        // Converting an infinite double to an integer is undefined in C++, so the sum has to
        // saturate before the cast.
        QCOMPARE(SummedPoints(INFINITY), std::numeric_limits<int64_t>::max());
    }

    void day_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("a8");
        QTest::addColumn<double>("vdv"); // negative: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("colour");
        QTest::newRow("HAV below") << int(ModeHAV) << 2.4951 << -1.0 << "" << uint(kColourGreen);
        QTest::newRow("HAV action") << int(ModeHAV) << 2.5 << -1.0 << "action" << uint(kColourOrange);
        QTest::newRow("HAV below the limit")
            << int(ModeHAV) << 4.9951 << -1.0 << "action" << uint(kColourOrange);
        QTest::newRow("HAV limit") << int(ModeHAV) << 5.0 << -1.0 << "limit" << uint(kColourRed);
        // A HAV day has no VDV criterion, whatever a VDV says.
        QTest::newRow("HAV ignores VDV") << int(ModeHAV) << 1.0 << 30.0 << "" << uint(kColourGreen);
        // The text names VDV when VDV alone brings the day to its level: A(8) 0.40 is below 0.5,
        // while 9.45 reaches the VDV action value.
        QTest::newRow("WBV by VDV") << int(ModeWBV) << 0.40 << 9.45 << "action (VDV)" << uint(kColourOrange);
        // The higher of the two levels wins. A(8) 0.60 reaches the action value, but VDV 21.0
        // reaches the limit by itself, so the suffix stays.
        QTest::newRow("WBV limit by VDV")
            << int(ModeWBV) << 0.60 << 21.0 << "limit (VDV)" << uint(kColourRed);
        // Both figures reach the same level, so A(8) carries the verdict and the suffix is
        // dropped.
        QTest::newRow("WBV by A(8) and VDV")
            << int(ModeWBV) << 0.60 << 9.45 << "action" << uint(kColourOrange);
        QTest::newRow("WBV by A(8)") << int(ModeWBV) << 1.15 << 9.45 << "limit" << uint(kColourRed);
        QTest::newRow("WBV without VDV") << int(ModeWBV) << 0.40 << -1.0 << "" << uint(kColourGreen);
    }
    void day() {
        QFETCH(int, mode);
        QFETCH(double, a8);
        QFETCH(double, vdv);
        QFETCH(QString, text);
        QFETCH(uint, colour);
        // The table column is a plain double, so a negative number stands for "no VDV" and becomes
        // nullopt here.
        const DayVerdict v =
            JudgeDay(mode, a8, vdv < 0 ? std::nullopt : std::optional<double>(vdv), Defaults());
        QCOMPARE(VerdictText(v), text);
        QCOMPARE(uint(VerdictColour(v.level)), colour);
    }

    // The colour comes from the criteria in force: 3 m/s² for 8 h under 2.0 / 4.5 is orange.
    void colourFollowsTheCriteria() {
        Criteria c = Defaults();
        c.action[CritHav] = 2.0;
        c.limit[CritHav] = 4.5;
        QCOMPARE(uint(VerdictColour(JudgeDay(ModeHAV, 3.0, std::nullopt, c).level)), uint(kColourOrange));
    }

    void hoursLeft_data() {
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<double>("planned");
        QTest::addColumn<double>("others");
        QTest::addColumn<double>("hours");
        // 2.0 m/s² reaches 2.5 after 8 × 2.5² / 2² = 12.5 h; the minute already planned is taken
        // off.
        QTest::newRow("alone") << 2.0 << 1 / 60.0 << 0.0 << 12.5 - 1 / 60.0;
        QTest::newRow("given others") << 5.0 << 0.0 << 3.125 << 1.0; // 8 × (6.25 − 3.125) / 25
        // The others column holds a sum of A(8) squares, not an A(8): 6.25 is 2.5², which leaves
        // nothing.
        QTest::newRow("others reached it") << 5.0 << 0.0 << 6.25 << 0.0;
        // 5.0 m/s² reaches 2.5 after 2 h, so 3 h planned would leave -1 h; the result stops at 0.
        QTest::newRow("planned past it") << 5.0 << 3.0 << 0.0 << 0.0;
        // A tool without vibration adds nothing, so the time is infinite, even though dividing by
        // its square would fail.
        QTest::newRow("no magnitude") << 0.0 << 1.0 << 1.0 << double(INFINITY);
    }
    void hoursLeft() {
        QFETCH(double, magnitude);
        QFETCH(double, planned);
        QFETCH(double, others);
        QFETCH(double, hours);
        QCOMPARE(HoursLeftToReach(magnitude, planned, others, 2.5), hours);
    }

    void crew_data() {
        QTest::addColumn<double>("a8Squares");
        QTest::addColumn<double>("criterion");
        QTest::addColumn<int>("crew");
        QTest::newRow("below") << 6.0 << 2.5 << kCrewNotNeeded;
        // The work is split until each share is below the criterion. One person is at 6.25 / 2.5²
        // = 1 times it, which counts as reached, so two are needed.
        QTest::newRow("exactly reached") << 6.25 << 2.5 << 2;
        // Two shares would each be exactly 6.25 and still reach 2.5, so rounding the ratio 2 up is
        // not enough: the crew is the whole part plus one.
        QTest::newRow("twice, exactly") << 12.5 << 2.5 << 3;
        QTest::newRow("61.7 times") << 385.42 << 2.5 << 62;
        QTest::newRow("no criterion") << 6.25 << 0.0 << kCrewNever;
        // An infinite sum stays infinite however it is shared, so no crew size helps.
        QTest::newRow("no finite day") << double(INFINITY) << 2.5 << kCrewNever;
    }
    void crew() {
        QFETCH(double, a8Squares);
        QFETCH(double, criterion);
        QFETCH(int, crew);
        QCOMPARE(CrewSize(a8Squares, criterion), crew);
    }

    void names_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("as typed") << "Smith";
        QTest::newRow("lower case") << "smith";
        QTest::newRow("trailing blank") << "Smith ";
        QTest::newRow("upper case") << "SMITH";
        QTest::newRow("blanks and tab") << " \tSmith";
    }
    void names() {
        QFETCH(QString, name);
        QCOMPARE(NormalisedName(name), NormalisedName("Smith"));
        // Runs of blanks inside a name shrink to one, but the next check shows that a blank is not
        // dropped altogether: "AnnaLee" is another name.
        QCOMPARE(NormalisedName("Anna  Lee"), NormalisedName("anna lee"));
        QVERIFY(NormalisedName("Anna Lee") != NormalisedName("AnnaLee"));
    }

    // The usable range is 0 to 1000 with both ends included. NaN fails every range comparison, so
    // it has to be refused like a value outside.
    void magnitudes_data() {
        QTest::addColumn<double>("magnitude");
        QTest::addColumn<bool>("usable");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("1000") << 1000.0 << true;
        QTest::newRow("above 1000") << 1000.01 << false;
        QTest::newRow("negative") << -0.1 << false;
        QTest::newRow("nan") << std::nan("") << false;
        QTest::newRow("inf") << double(INFINITY) << false;
    }
    void magnitudes() {
        QFETCH(double, magnitude);
        QFETCH(bool, usable);
        QCOMPARE(UsableMagnitude(magnitude), usable);
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The class with Q_OBJECT is defined in a
// .cpp, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestJudgement)
#include "tst_judgement.moc"
