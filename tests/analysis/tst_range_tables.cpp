// Range, sensitivity, unit and weighting labels (blanks inside are significant).
#include "analysis/RangeTables.h"

#include <QTest>

// Pins the fixed label tables for range, sensitivity, integration, weighting and unit, including
// the blanks inside the texts. RangeLabel is driven by a data table because four indexes together
// choose its text; the single-index tables are spot-checked in one test. Indexes outside a table,
// negative ones included, must give an empty string.
class TestRangeTables : public QObject {
    Q_OBJECT
private slots:
    void rangeLabel_data() {
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("range");
        QTest::addColumn<QString>("label");
        // Integration 1 is velocity, for which the range is given as a word even in a dB unit;
        // numeric limits appear only with integration 2, acceleration.
        QTest::newRow("velocity in dB uses base 20") << 0 << 3 << 1 << 2 << "Medium High";
        QTest::newRow("metric accel sens 2 range 1 empty") << 2 << 0 << 2 << 1 << "";
        // The same unknown unit 5 gives nothing for acceleration but a word for velocity, as the
        // next row shows, so an unknown unit alone does not decide the result.
        QTest::newRow("unit 5 accel no base") << 0 << 5 << 2 << 0 << "";
        QTest::newRow("unit 5 velocity base 20") << 1 << 5 << 1 << 3 << "High";
        QTest::newRow("range 4") << 0 << 0 << 2 << 4 << "";
        QTest::newRow("range -1") << 0 << 0 << 2 << -1 << "";
        QTest::newRow("dB10-5 sens0 r3") << 0 << 4 << 2 << 3 << "100- 174 dB";
        QTest::newRow("dB10-6 sens0 r0 two blanks") << 0 << 3 << 2 << 0 << "86  - 160 dB";
        QTest::newRow("imperial sens0 r3") << 0 << 1 << 2 << 3 << "3.00 -16400 fts-2";
        QTest::newRow("metric sens0 r1") << 0 << 0 << 2 << 1 << "0.10  -  500 ms-2";
        QTest::newRow("g sens1 r0") << 1 << 2 << 2 << 0 << "0.0002 -   1 g";
        QTest::newRow("imperial sens1 r2") << 1 << 1 << 2 << 2 << "0.06 - 328 fts-2";
        QTest::newRow("g sens2 r0") << 2 << 2 << 2 << 0 << "0.001 -   3.5 g";
        QTest::newRow("dB sens2 r0") << 2 << 4 << 2 << 0 << "60 - 131 dB";
        // Sensitivities 3 and 4 have words where 0 to 2 have numeric limits, and not every
        // combination is filled: range 1 is empty for sensitivity 3.
        QTest::newRow("sens3 metric high") << 3 << 0 << 2 << 3 << "High";
        QTest::newRow("sens4 g low") << 4 << 2 << 2 << 0 << "Low";
        QTest::newRow("sens3 metric r1 empty") << 3 << 0 << 2 << 1 << "";
        QTest::newRow("sens4 imperial empty") << 4 << 1 << 2 << 0 << "";
        QTest::newRow("displacement sens0 r1") << 0 << 0 << 0 << 1 << "Medium Low";
        QTest::newRow("sensitivity outside table") << 7 << 0 << 2 << 0 << "";
    }
    void rangeLabel() {
        QFETCH(int, sensitivity);
        QFETCH(int, units);
        QFETCH(int, integration);
        QFETCH(int, range);
        QFETCH(QString, label);
        QCOMPARE(RangeLabel(sensitivity, units, integration, range), label);
    }

    void nameTables() {
        QCOMPARE(SensitivityName(0), QString("10  mV/g"));
        // Index 3 repeats the text of index 0, and index 2 is larger than index 4. The name
        // therefore cannot be turned back into an index, nor the index used as an order of size.
        QCOMPARE(SensitivityName(3), QString("10  mV/g"));
        QCOMPARE(SensitivityName(4), QString("100 mV/g"));
        QCOMPARE(SensitivityName(2), QString("1000 mV/g"));
        QCOMPARE(SensitivityName(5), QString());
        QCOMPARE(IntegrationName(0), QString("Displacement"));
        QCOMPARE(IntegrationName(2), QString("Acceleration"));
        QCOMPARE(IntegrationName(3), QString());
        QCOMPARE(WeightingName(4), QString("Wh"));
        QCOMPARE(WeightingName(12), QString("F1"));
        QCOMPARE(WeightingName(16), QString("Whp"));
        QCOMPARE(WeightingName(17), QString());
        QCOMPARE(UnitLabel(0, 2), QString("ms-2"));
        QCOMPARE(UnitLabel(1, 2), QString("fts-2"));
        // Unit 2 is g for acceleration only; velocity and displacement under the same unit fall
        // back to the metric labels.
        QCOMPARE(UnitLabel(2, 1), QString("mms-1"));
        QCOMPARE(UnitLabel(2, 0), QString("mm"));
        QCOMPARE(UnitLabel(4, 1), QString("dB"));
        QCOMPARE(UnitLabel(5, 2), QString());
        QCOMPARE(UnitName(3), QString("dB Reference 10-6"));
        QCOMPARE(UnitName(4), QString("dB Reference 10-5"));
        QCOMPARE(UnitName(5), QString());
    }
};

QTEST_GUILESS_MAIN(TestRangeTables)
#include "tst_range_tables.moc"
