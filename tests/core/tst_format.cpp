// Date, clock and logarithm helpers.
#include "core/AppState.h"
#include "core/Format.h"

#include <QTest>
#include <limits>

// Table-driven checks of the formatting helpers, each row giving the inputs and the exact text or
// number expected. The last test is of another kind: it changes the global gApp and has to leave
// it usable.
class TestFormat : public QObject {
    Q_OBJECT
private slots:
    // Day, month and year are padded to two digits, but a longer year is not shortened: 9 becomes
    // "09" while 2010 stays "2010".
    void shortDate_data() {
        QTest::addColumn<int>("d");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("y");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << 7 << 3 << 9 << "07/03/09";
        QTest::newRow("year 00") << 1 << 1 << 0 << "01/01/00";
        QTest::newRow("two digits") << 31 << 12 << 99 << "31/12/99";
        QTest::newRow("long year kept") << 5 << 6 << 2010 << "05/06/2010";
    }
    void shortDate() {
        QFETCH(int, d);
        QFETCH(int, m);
        QFETCH(int, y);
        QFETCH(QString, text);
        QCOMPARE(FormatShortDate(d, m, y), text);
    }

    // Two digits are the least width, not the most, and hours do not roll over into days: 125
    // stays "125:00". For a negative hour the padding goes after the sign, so -1 gives "-01" and
    // not "-1".
    void hoursMinutes_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<QString>("text");
        QTest::newRow("2:00") << 2 << 0 << "02:00";
        QTest::newRow("8:05") << 8 << 5 << "08:05";
        QTest::newRow("125 hours") << 125 << 0 << "125:00";
        QTest::newRow("negative") << -1 << 30 << "-01:30";
    }
    void hoursMinutes() {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(QString, text);
        QCOMPARE(FormatHoursMinutes(h, m), text);
    }

    void clock_data() {
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<bool>("withSeconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("with seconds") << 9 << 5 << 7 << true << "09:05:07";
        QTest::newRow("without seconds") << 9 << 5 << 7 << false << "09:05";
        QTest::newRow("midnight") << 0 << 0 << 0 << true << "00:00:00";
        QTest::newRow("wide") << 100 << 59 << 59 << true << "100:59:59";
    }
    // Without seconds the last part and its colon are both left out: 9, 5, 7 gives "09:05".
    void clock() {
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(bool, withSeconds);
        QFETCH(QString, text);
        QCOMPARE(FormatClock(h, m, s, withSeconds), text);
    }

    // Where no finite logarithm exists the result is 0, so nothing infinite or NaN reaches the
    // caller. A result of 0 can therefore also mean an input of 1.
    void log10_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("1000") << 1000.0 << 3.0;
        QTest::newRow("0.01") << 0.01 << -2.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("negative") << -5.0 << 0.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 0.0;
    }
    void log10() {
        QFETCH(double, x);
        QFETCH(double, y);
        QCOMPARE(Log10Safe(x), y);
    }

    // Moves several fields away from their start values and resets. The fields it never touched
    // are checked too, which fixes their start values as well.
    void appStateStartValuesAndReset() {
        gApp.gView = ViewGroupTable;
        gApp.gCurNodeKind = "E";
        gApp.CancelRequested = true;
        gApp.MergeFoldersChoice = false;
        gApp.gCompareMode = true;
        // Only compared with null below and never followed, so it need not point to a real
        // TreeManager.
        gApp.gTreeManager = reinterpret_cast<TreeManager*>(&gApp); // any non-null marker
        gApp.reset();
        QCOMPARE(gApp.gView, int16_t(ViewHome));
        QVERIFY(gApp.gCurNodeKind.isEmpty());
        QVERIFY(!gApp.CancelRequested);
        QVERIFY(!gApp.InstrumentResponded);
        QVERIFY(gApp.MergeFoldersChoice);
        QVERIFY(gApp.CombineLogsChoice);
        QVERIFY(gApp.gChartComboEvents);
        QVERIFY(!gApp.gCompareMode);
        QCOMPARE(gApp.gOptionsMode, int16_t(0));
        QVERIFY(gApp.gTreeManager != nullptr); // the object survives a reset
        // gApp outlives this test, so the made-up pointer must not stay behind for code that would
        // use it.
        gApp.gTreeManager = nullptr;
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "tst_format.moc"
