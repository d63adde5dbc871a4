// Twips to pixels follows the screen's logical dpi.
#include "core/Twips.h"

#include <QTest>

// Sets the screen dpi row by row and checks the scale, the conversion to pixels and the way back.
// The dpi is state shared by the conversions, so cleanup puts 96 back after each row and no test
// inherits another's scale.
class TestTwips : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetScreenDpi(96); }

    void followsLogicalDpi_data() {
        QTest::addColumn<double>("dpi");
        QTest::addColumn<double>("twipsPerPixel");
        QTest::addColumn<int>("pixelsOf3300");
        QTest::newRow("96 dpi") << 96.0 << 15.0 << 220;
        QTest::newRow("144 dpi") << 144.0 << 10.0 << 330;
        QTest::newRow("192 dpi") << 192.0 << 7.5 << 440;
        QTest::newRow("120 dpi") << 120.0 << 12.0 << 275;
        // A dpi of 0 takes the 96 dpi scale: 3300 / 15 = 220.
        QTest::newRow("no screen") << 0.0 << 15.0 << 220;
    }
    void followsLogicalDpi() {
        QFETCH(double, dpi);
        QFETCH(double, twipsPerPixel);
        QFETCH(int, pixelsOf3300);
        QCOMPARE(TwipsPerPixelForDpi(dpi), twipsPerPixel);
        SetScreenDpi(dpi);
        QCOMPARE(TwipsPerPixel(), twipsPerPixel);
        QCOMPARE(TwipsToPixels(3300), pixelsOf3300);
        QCOMPARE(PixelsToTwips(pixelsOf3300), pixelsOf3300 * twipsPerPixel);
        // A round trip from pixels loses nothing.
        QCOMPARE(TwipsToPixels(PixelsToTwips(123)), 123);
    }

    // Halves round up, so neighbouring edges stay neighbours.
    void rounding() {
        SetScreenDpi(192);
        // At 7.5 twips per pixel 3.75 is exactly half a pixel, while 3.7 / 7.5 = 0.493 stays below
        // it.
        QCOMPARE(TwipsToPixels(3.75), 1);
        QCOMPARE(TwipsToPixels(3.7), 0);
        QCOMPARE(TwipsToPixels(1755), 234);
    }
};

QTEST_GUILESS_MAIN(TestTwips)
#include "tst_twips.moc"
