// Exposure arithmetic: points and their rounding, Ai(8), shift VDV, times to the
// action/limit values, and unit conversion of displayed values.
#include "analysis/Calculations.h"
#include "analysis/FieldValue.h"
#include "analysis/Judgement.h"

#include <QTest>

namespace {
// Builds a measurement that counts towards group totals: the include flag is "Y", the value the
// total tests depend on, and the integration code is 2, acceleration. VDV and duration fields stay
// at their defaults, so a VDV test must set them itself.
Measurement Axes(double x, double y, double z, int expHours = 8, int expMinutes = 0) {
    Measurement m;
    m.dX = x;
    m.dY = y;
    m.dZ = z;
    m.lExpHours = expHours;
    m.lExpMinutes = expMinutes;
    m.sInclude = "Y";
    m.iIntegration = 2;
    return m;
}

// Criteria of a default-constructed Preferences, so a user's saved settings can't shift the
// expected numbers. The rows below rest on these values: HAV action 2.5 and limit 5, WBV action
// 0.5 and limit 1.15, WBV VDV action 9.1 and limit 21.
Criteria Defaults() { return Criteria::FromPreferences(Preferences{}); }
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus _data. Column names and
// types there must match the QFETCH lines, which is why integer cells are wrapped in qint64 where
// the column is 64-bit.
class TestCalculations : public QObject {
    Q_OBJECT
private slots:
    // Expected texts such as "1,234.50" need comma grouping and a decimal point, so the default
    // locale is pinned before the first test instead of taken from the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void roundPointsUp_data() {
        QTest::addColumn<double>("p");
        QTest::addColumn<qint64>("points");
        QTest::newRow("whole stays") << 100.0 << qint64(100);
        // Rounding up must forgive floating-point noise: 100.0000000001 stays 100, while a real
        // excess such as 100.001 gives 101. A bare ceiling would charge an extra point for an
        // inexact product.
        QTest::newRow("noise above whole") << 100.0000000001 << qint64(100);
        QTest::newRow("noise below whole") << 99.9999999999 << qint64(100);
        QTest::newRow("real excess") << 100.001 << qint64(101);
        QTest::newRow("fraction") << 0.2 << qint64(1);
        QTest::newRow("zero") << 0.0 << qint64(0);
        // Negative input is clamped to 0 points.
        QTest::newRow("negative") << -3.0 << qint64(0);
        QTest::newRow("just below 529") << 528.9999 << qint64(529);
    }
    void roundPointsUp() {
        QFETCH(double, p);
        QFETCH(qint64, points);
        QCOMPARE(RoundPointsUp(p), points);
    }

    void exposurePoints_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("expHours");
        QTest::addColumn<int>("expMinutes");
        QTest::addColumn<bool>("vectorSum");
        QTest::addColumn<int>("span");
        QTest::addColumn<qint64>("points"); // -1: no points for the mode
        // Points are 100 × (magnitude / action value)² × hours / 8, rounded up. Here the magnitude
        // equals the action value for the full 8 hours, which gives exactly 100.
        QTest::newRow("HAV at action value 8h") << 1 << 2.5 << 0.0 << 0.0 << 8 << 0 << false << 0 << qint64(100);
        // The HAV magnitude is the vector sum: √(3² + 4²) = 5, twice the action value, so 4 × 100
        // × 3/8 = 150.
        QTest::newRow("HAV 5 for 3h") << 1 << 3.0 << 4.0 << 0.0 << 3 << 0 << false << 0 << qint64(150);
        // 100 × 4.5/8 = 56.25, rounded up to 57.
        QTest::newRow("HAV 4h30") << 1 << 2.5 << 0.0 << 0.0 << 4 << 30 << false << 0 << qint64(57);
        // A non-zero span replaces the measurement's own exposure time: 15 minutes give 100 ×
        // 0.25/8 = 3.125, so 4, and one hour gives 12.5, so 13, although the exposure is set to 8
        // hours.
        QTest::newRow("HAV 15m span") << 1 << 2.5 << 0.0 << 0.0 << 8 << 0 << false << 1 << qint64(4);
        QTest::newRow("HAV 1h span") << 1 << 2.5 << 0.0 << 0.0 << 8 << 0 << false << 2 << qint64(13);
        QTest::newRow("HAV zero exposure") << 1 << 2.5 << 0.0 << 0.0 << 0 << 0 << false << 0 << qint64(0);
        QTest::newRow("HAV zero magnitude") << 1 << 0.0 << 0.0 << 0.0 << 8 << 0 << false << 0 << qint64(0);
        // (1.15 / 0.5)² × 100 = 529, measured against the WBV action value even though the
        // magnitude is the limit value.
        QTest::newRow("WBV limit value 8h") << 2 << 1.15 << 0.0 << 0.0 << 8 << 0 << false << 0 << qint64(529);
        // WBV takes the largest axis unless told otherwise: (0.4 / 0.5)² × 100 = 64. The next row
        // switches to the vector sum, whose square is 0.29, so 0.29 / 0.25 × 100 = 116.
        QTest::newRow("WBV dominant") << 2 << 0.3 << 0.4 << 0.2 << 8 << 0 << false << 0 << qint64(64);
        QTest::newRow("WBV vector sum") << 2 << 0.3 << 0.4 << 0.2 << 8 << 0 << true << 0 << qint64(116);
        QTest::newRow("Custom has none") << 4 << 2.5 << 0.0 << 0.0 << 8 << 0 << false << 0 << qint64(-1);
        QTest::newRow("Single has none") << 3 << 2.5 << 0.0 << 0.0 << 8 << 0 << false << 0 << qint64(-1);
    }
    void exposurePoints() {
        QFETCH(int, mode);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(int, expHours);
        QFETCH(int, expMinutes);
        QFETCH(bool, vectorSum);
        QFETCH(int, span);
        QFETCH(qint64, points);
        Criteria c = Defaults();
        c.wbvExpPointsFromVectorSum = vectorSum;
        const Measurement m = Axes(x, y, z, expHours, expMinutes);
        GroupTotals totals;
        // The span column is cast straight to the enum, so the rows depend on the order of its
        // values: 0 exposure time, 1 fifteen minutes, 2 one hour.
        const auto p = ExposurePoints(m, mode, static_cast<PointsSpan>(span), c, &totals);
        QCOMPARE(p.has_value(), points >= 0);
        if (p) {
            QCOMPARE(*p, points);
            // Only the exposure-time points add to the total.
            QCOMPARE(TotalPoints(totals), span == 0 ? points : qint64(0));
        }
    }

    void excludedAddsNothing_data() {
        QTest::addColumn<QString>("include");
        QTest::newRow("N") << "N";
        QTest::newRow("blank") << " ";
        // The include flag is matched exactly, so a lower-case "y" excludes the measurement just
        // as "N" or a blank does.
        QTest::newRow("lower y") << "y";
    }
    void excludedAddsNothing() {
        QFETCH(QString, include);
        Measurement m = Axes(2.5, 0, 0);
        m.sInclude = include;
        m.iDurHours = 1;
        m.dVdvX = 5;
        GroupTotals t;
        // An excluded measurement still gets its own results, so a row can show them; the totals
        // alone must stay untouched.
        QCOMPARE(*ExposurePoints(m, ModeHAV, PointsSpan::Exposure, Defaults(), &t), qint64(100));
        QCOMPARE(PartialA8(m, ModeHAV, &t), 2.5f);
        QVERIFY(ShiftVdv(m, &t).has_value());
        QCOMPARE(TotalPoints(t), qint64(0));
        // QCOMPARE on doubles is a relative comparison, which against 0.0 passes for an exact zero
        // and nothing near it, so even a tiny contribution would be caught.
        QCOMPARE(t.gSumA8Squares, 0.0);
        QCOMPARE(t.gSumVdv4, 0.0);
        QVERIFY(!t.anyPositive());
    }

    void partialA8_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("expHours");
        QTest::addColumn<int>("expMinutes");
        QTest::addColumn<QString>("text");
        QTest::newRow("HAV 2.5 8h") << 1 << 2.5 << 0.0 << 0.0 << 8 << 0 << "2.50";
        // The partial value is magnitude × √(hours / 8): 5 × √(2/8) = 2.50. The 4-hour row gives
        // 2.5 × √0.5 = 1.77.
        QTest::newRow("HAV vector sum 5 for 2h") << 1 << 3.0 << 4.0 << 0.0 << 2 << 0 << "2.50";
        QTest::newRow("HAV 4h") << 1 << 2.5 << 0.0 << 0.0 << 4 << 0 << "1.77";
        QTest::newRow("WBV dominant") << 2 << 0.3 << 0.4 << 0.2 << 8 << 0 << "0.40";
        // Custom mode uses the largest axis, like WBV: 0.8 × √(0.5/8) = 0.8 × 0.25 = 0.20.
        QTest::newRow("Custom dominant 30 min") << 4 << 0.3 << 0.8 << 0.2 << 0 << 30 << "0.20";
        QTest::newRow("zero exposure") << 1 << 2.5 << 0.0 << 0.0 << 0 << 0 << "0.00";
    }
    void partialA8() {
        QFETCH(int, mode);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(int, expHours);
        QFETCH(int, expMinutes);
        QFETCH(QString, text);
        Measurement m = Axes(x, y, z, expHours, expMinutes);
        GroupTotals t;
        const float a8 = PartialA8(m, mode, &t);
        // The result is also stored in the measurement, and its square joins the group sum. The
        // sum is built from the float result, hence the widening to double before squaring in the
        // check below.
        QCOMPARE(m.sngPartialA8, a8);
        QCOMPARE(FormatValue(a8, 2, 2, 0, {}), text);
        QCOMPARE(t.gSumA8Squares, double(a8) * double(a8));
    }

    void totalA8CombinesTasks() {
        // 2.5 for 4h and 2.5 for 4h make 2.5 for 8h.
        GroupTotals t;
        // Each task alone gives 2.5 × √0.5, about 1.77, with a square of 3.125. Two of them add up
        // to 6.25, whose root is 2.5; adding the partial values themselves would give 3.54.
        Measurement a = Axes(2.5, 0, 0, 4), b = Axes(2.5, 0, 0, 4);
        PartialA8(a, ModeHAV, &t);
        PartialA8(b, ModeHAV, &t);
        QCOMPARE(FormatValue(TotalA8(t), 2, 2, 0, {}), QString("2.50"));
    }

    void shiftVdv_data() {
        QTest::addColumn<double>("vdv");
        QTest::addColumn<int>("durH");
        QTest::addColumn<int>("durM");
        QTest::addColumn<int>("durS");
        QTest::addColumn<int>("expH");
        QTest::addColumn<QString>("text"); // empty: no shift VDV
        // Shift VDV scales with the fourth root of time: 5 × (8 h / 1 h)^¼ = 5 × 1.682 = 8.41.
        QTest::newRow("1h to 8h") << 5.0 << 1 << 0 << 0 << 8 << "8.41";
        QTest::newRow("same time") << 5.0 << 8 << 0 << 0 << 8 << "5.00";
        // 59 minutes and 60 seconds make one hour, so the result matches the first row; the
        // duration is summed from its parts, and a seconds field of 60 is accepted.
        QTest::newRow("minutes and seconds") << 5.0 << 0 << 59 << 60 << 8 << "8.41";
        QTest::newRow("zero exposure") << 5.0 << 1 << 0 << 0 << 0 << "0.00";
        // A duration of zero or less can't be scaled from, so there is no result at all. That
        // differs from zero exposure above, which is a valid 0.00.
        QTest::newRow("zero duration") << 5.0 << 0 << 0 << 0 << 8 << "";
        QTest::newRow("negative duration") << 5.0 << 0 << 0 << -5 << 8 << "";
    }
    void shiftVdv() {
        QFETCH(double, vdv);
        QFETCH(int, durH);
        QFETCH(int, durM);
        QFETCH(int, durS);
        QFETCH(int, expH);
        QFETCH(QString, text);
        Measurement m = Axes(0, 0, 0, expH);
        m.dVdvY = vdv;
        m.iDurHours = int16_t(durH);
        m.iDurMinutes = int16_t(durM);
        m.iDurSeconds = int16_t(durS);
        // A marker no calculation here produces, so the last branch can tell "left alone" from
        // "set to zero".
        m.sngShiftVdv = -1;
        GroupTotals t;
        const auto v = ShiftVdv(m, &t);
        QCOMPARE(v.has_value(), !text.isEmpty());
        if (v) {
            QCOMPARE(FormatValue(*v, 2, 2, 0, {}), text);
            QCOMPARE(m.sngShiftVdv, *v);
        } else {
            QCOMPARE(m.sngShiftVdv, -1.0f); // nothing stored
            QCOMPARE(t.gSumVdv4, 0.0);
        }
    }

    void totalShiftVdv() {
        GroupTotals t;
        // Duration equals exposure, so each shift VDV is the measured value. They combine as the
        // fourth root of the summed fourth powers: 4096 + 1296 + 256 = 5648, whose fourth root is
        // 8.67.
        for (double v : {8.0, 6.0, 4.0}) {
            Measurement m = Axes(0, 0, 0, 8);
            m.dVdvZ = v;
            m.iDurHours = 8;
            ShiftVdv(m, &t);
        }
        QCOMPARE(FormatValue(TotalShiftVdv(t), 2, 2, 0, {}), QString("8.67"));
    }

    void durationText_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<QString>("text");
        // 24 h 59.7 min rounds to 60 minutes, which carries into hour 25 and so passes the 24-hour
        // cap. The next row, 24:30, is still written out: the cap applies from 25 whole hours, not
        // from the first minute after 24.
        QTest::newRow("minutes carry past 24") << 24.995 << ">24 hrs";
        QTest::newRow("24.5") << 24.5 << "24:30";
        QTest::newRow("24 exactly") << 24.0 << "24:00";
        // 1.125 h is 1 h 7.5 min and 1.375 h is 1 h 22.5 min. Exact halves go to the even minute,
        // giving 08 and 22.
        QTest::newRow("half minute up to even") << 1.125 << "01:08";
        QTest::newRow("half minute down to even") << 1.375 << "01:22";
        QTest::newRow("59.7 minutes carry") << 1.995 << "02:00";
        QTest::newRow("32") << 32.0 << ">24 hrs";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << ">24 hrs";
        QTest::newRow("zero") << 0.0 << "00:00";
        QTest::newRow("negative from a damaged duration") << -3.5 << "00:00";
    }
    void durationText() {
        QFETCH(double, hours);
        QFETCH(QString, text);
        QCOMPARE(DurationHoursText(hours), text);
    }

    void maxDuration_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("vdv");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("metric");
        QTest::addColumn<QString>("text");
        // The rms time to a level is 8 h × (criterion / magnitude)². At 2.5 the action value is
        // reached after 8 hours and the limit after 8 × 2² = 32, shown as ">24 hrs".
        QTest::newRow("HAV 2.5 action") << 1 << 2.5 << 0.0 << "A" << "rms" << "08:00";
        QTest::newRow("HAV 2.5 limit") << 1 << 2.5 << 0.0 << "L" << "rms" << ">24 hrs";
        QTest::newRow("HAV 5 action") << 1 << 5.0 << 0.0 << "A" << "rms" << "02:00";
        QTest::newRow("HAV 5 limit") << 1 << 5.0 << 0.0 << "L" << "rms" << "08:00";
        QTest::newRow("HAV 10 action") << 1 << 10.0 << 0.0 << "A" << "rms" << "00:30";
        QTest::newRow("HAV 10 limit") << 1 << 10.0 << 0.0 << "L" << "rms" << "02:00";
        QTest::newRow("HAV metric ignored") << 1 << 5.0 << 99.0 << "A" << "vdv" << "02:00";
        // Zero vibration gives 00:00 rather than an unlimited time, so this text alone doesn't
        // mean that the level is reached at once.
        QTest::newRow("HAV zero") << 1 << 0.0 << 0.0 << "A" << "rms" << "00:00";
        QTest::newRow("Single always zero") << 3 << 5.0 << 0.0 << "A" << "rms" << "00:00";
        QTest::newRow("WBV rms action") << 2 << 0.5 << 0.0 << "A" << "rms" << "08:00";
        QTest::newRow("WBV rms limit") << 2 << 1.15 << 0.0 << "L" << "rms" << "08:00";
        // The VDV time is the measured duration × (criterion / VDV)⁴, so a VDV equal to the
        // criterion returns the 1-hour duration set in the test body.
        QTest::newRow("WBV vdv action 1h") << 2 << 0.0 << 9.1 << "A" << "vdv" << "01:00";
        QTest::newRow("WBV vdv limit") << 2 << 0.0 << 21.0 << "L" << "vdv" << "01:00";
        QTest::newRow("Custom rms uses its own criterion") << 4 << 1.0 << 0.0 << "A" << "rms" << "02:00";
        // With the WBV limit of 21 this would be 3.5⁴, about 150 hours, and read ">24 hrs"; 16:00
        // proves that the custom criterion is used.
        QTest::newRow("Custom vdv uses its own criterion") << 4 << 0.0 << 6.0 << "L" << "vdv" << "16:00";
        QTest::newRow("WBV vdv zero") << 2 << 1.0 << 0.0 << "A" << "vdv" << "00:00";
    }
    void maxDuration() {
        QFETCH(int, mode);
        QFETCH(double, x);
        QFETCH(double, vdv);
        QFETCH(QString, level);
        QFETCH(QString, metric);
        QFETCH(QString, text);
        Criteria c = Defaults();
        c.action[CritCustomRms] = 0.5;
        c.limit[CritCustomVdv] = 12.0; // 12⁴/6⁴ = 16 h over a 1 h measurement
        Measurement m = Axes(x, 0, 0);
        m.dVdvX = vdv;
        m.iDurHours = 1;
        QCOMPARE(MaxDurationText(m, mode, level.at(0), metric, c), text);
    }

    void formatValue_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("units");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("text");
        // Unit codes in these rows: 0 metric, 1 imperial, 2 g, 3 and 4 decibels. Integration
        // codes: 2 acceleration, 1 velocity, 0 displacement. Here 9.807 m/s² is 1 g.
        QTest::newRow("g") << 9.807 << 2 << 2 << 2 << "" << "1.00";
        QTest::newRow("imperial accel") << 1.0 << 2 << 2 << 1 << "" << "3.28";
        QTest::newRow("metric grouping") << 1234.5 << 2 << 2 << 0 << "" << "1,234.50";
        QTest::newRow("negative") << -0.5 << 2 << 2 << 0 << "" << "-0.50";
        // 20 × log10(1 / 10⁻⁶) = 120. The reference depends on the integration as well as on the
        // unit code: code 4 means 10⁻⁵ for acceleration, but 10⁻⁹ for velocity further down.
        QTest::newRow("dB 10-6") << 1.0 << 2 << 2 << 3 << "" << "120.00";
        QTest::newRow("dB 10-5") << 1.0 << 2 << 2 << 4 << "" << "100.00";
        // Zero and negative values have no logarithm, so they show as 0.00 instead of an infinity
        // or NaN.
        QTest::newRow("dB of zero") << 0.0 << 2 << 2 << 3 << "" << "0.00";
        QTest::newRow("dB of negative") << -1.0 << 2 << 2 << 4 << "" << "0.00";
        QTest::newRow("dB velocity ref 1e-9") << 1e-8 << 1 << 1 << 4 << "" << "20.0";
        QTest::newRow("dB displacement ref 1e-12") << 1e-11 << 1 << 0 << 3 << "" << "20.0";
        // Metric velocity is shown with three decimals whatever is asked for. A value below 1 is
        // also multiplied by 1000 unless the instrument name belongs to the serial family: 0.0052
        // becomes 5.200 here and 0.005 in the next row.
        QTest::newRow("velocity other family scaled") << 0.0052 << 2 << 1 << 0 << "Ondrix" << "5.200";
        QTest::newRow("velocity serial family") << 0.0052 << 2 << 1 << 0 << "Quivra RM5520S" << "0.005";
        QTest::newRow("velocity above 1 unscaled") << 2.0 << 2 << 1 << 0 << "Ondrix" << "2.000";
        QTest::newRow("velocity imperial keeps decimals") << 0.5 << 2 << 1 << 1 << "Ondrix" << "500.00";
        // The g code has no effect on a displacement. 0.25 is exact in binary, so this also fixes
        // the tie rule: halves round up to 0.3, unlike the even-minute rule of the duration text.
        QTest::newRow("displacement g code") << 0.25 << 1 << 0 << 2 << "ZEPRA KM3185S" << "0.3";
        QTest::newRow("unknown unit unchanged") << 1.234 << 2 << 2 << 7 << "" << "1.23";
    }
    void formatValue() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(int, integration);
        QFETCH(int, units);
        QFETCH(QString, instrument);
        QFETCH(QString, text);
        QCOMPARE(FormatValue(value, decimals, integration, units, instrument), text);
    }

    void formatValueFollowsLocale() {
        // A locale passed as the last argument wins over the default set at the start of the run.
        const QLocale de(QLocale::German, QLocale::Germany);
        QCOMPARE(FormatValue(1234.5, 2, 2, 0, {}, de), QString("1.234,50"));
        QCOMPARE(FormatValue(0.5, 2, 2, 0, {}, de), QString("0,50"));
    }

    // Shown numbers group digits by the user's locale, and not at all under C/POSIX.
    void displayGroupingFollowsLocale_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "1,640.42";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "1.640,42";
        QTest::newRow("C/POSIX") << QLocale::c() << "1640.42";
        QTest::newRow("C by name") << QLocale(QStringLiteral("C")) << "1640.42";
    }
    void displayGroupingFollowsLocale() {
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QLocale::setDefault(locale);
        const QString shown = FormatValue(1640.42, 2, 2, 0, {});
        FieldContext ctx;
        ctx.mode = ModeWBV;
        Measurement m;
        m.dX = 1640.42;
        m.iIntegration = 2;
        // The table cell takes its own route through FieldValueOf; it must group digits just as a
        // direct FormatValue call does.
        const QString cell = FieldValueOf(ctx, QStringLiteral("X"), m).text;
        // Restored before the comparisons, because a failing QCOMPARE returns from the function at
        // once and would leave the row's locale in force for later tests.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
        QCOMPARE(shown, text);
        QCOMPARE(cell, text);
    }

    void pointsTotalSaturates() {
        Criteria c = Defaults();
        c.action[CritHav] = 1e-300; // a vanishing criterion makes every non-zero magnitude unbounded
        GroupTotals t;
        const Measurement m = Axes(1, 0, 0);
        QCOMPARE(*ExposurePoints(m, ModeHAV, PointsSpan::Exposure, c, &t), std::numeric_limits<int64_t>::max());
        // The total already holds the largest 64-bit value. Adding the same again must stay there,
        // as plain signed addition would overflow.
        ExposurePoints(m, ModeHAV, PointsSpan::Exposure, c, &t);
        QCOMPARE(TotalPoints(t), std::numeric_limits<int64_t>::max());
    }

    void zeroActionValueLeavesPointsUndefined() {
        Criteria c = Defaults();
        c.action[CritHav] = 0;
        GroupTotals t;
        // A magnitude divided by a zero criterion has no meaningful ratio, so the result is empty
        // and the total stays at 0. Zero magnitude is the exception checked last: it gives 0
        // points whatever the criterion is.
        QVERIFY(!ExposurePoints(Axes(1, 0, 0), ModeHAV, PointsSpan::Exposure, c, &t).has_value());
        QCOMPARE(TotalPoints(t), int64_t(0));
        // No vibration at all still gives 0 points.
        QCOMPARE(*ExposurePoints(Axes(0, 0, 0), ModeHAV, PointsSpan::Exposure, c, &t), int64_t(0));
    }

    void vectorAndDominant() {
        const Measurement m = Axes(0.3, 0.4, 0.2);
        QCOMPARE(DominantValue(0.3, 0.4, 0.2), 0.4);
        // Dominant means the largest signed value, not the largest size: among -1, -2 and -3 it is
        // -1.
        QCOMPARE(DominantValue(-1, -2, -3), -1.0);
        // The expected root of 0.29 is written to ten digits, too few for QCOMPARE's relative
        // tolerance of about 10⁻¹², hence the explicit margin.
        QVERIFY(qAbs(VectorSum(m) - 0.5385164807) < 1e-9);
        QCOMPARE(ExposureMagnitude(m, ModeHAV), VectorSum(m));
        QCOMPARE(ExposureMagnitude(m, ModeSingle), 0.4);
    }
};

// Runs on a QCoreApplication without a display, so tests added here can't create widgets.
QTEST_GUILESS_MAIN(TestCalculations)
#include "tst_calculations.moc"
