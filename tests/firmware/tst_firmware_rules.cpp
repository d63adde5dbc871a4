// The firmware update's pure rules: version checks, percentages, server addresses, result
// texts and the version document.
#include "firmware/FirmwareRules.h"
#include "firmware/VersionDocument.h"

#include <QTest>

using namespace firmware;

class TestFirmwareRules : public QObject {
    Q_OBJECT
private slots:
    void tooOld_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("tooOld");
        QTest::newRow("115") << "115" << true;
        QTest::newRow("116") << "116" << false;
        QTest::newRow("1000") << "1000" << false;
        QTest::newRow("empty reads as 0") << "" << true;
        QTest::newRow("negative") << "-120" << true;
        QTest::newRow("leading number") << "120abc" << false;
    }
    void tooOld() {
        QFETCH(QString, version);
        QTEST(IsTooOldForUpdate(version), "tooOld");
    }

    void newer_data() {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("newer");
        QTest::newRow("120 over 116") << "116" << "120" << true;
        QTest::newRow("same") << "116" << "116" << false;
        QTest::newRow("older on server") << "120" << "116" << false;
        // Text order would keep "999" above "1000" for ever.
        QTest::newRow("1000 over 999") << "999" << "1000" << true;
        QTest::newRow("999 under 1000") << "1000" << "999" << false;
        QTest::newRow("leading zeros") << "0120" << "120" << false;
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << "100000000000000000000" << true;
        // Not both whole numbers: character order, as before.
        QTest::newRow("text 1.20 vs 1.3") << "1.20" << "1.3" << true;
        QTest::newRow("text 999 vs 1000b") << "999" << "1000b" << false;
        QTest::newRow("empty server") << "116" << "" << false;
    }
    void newer() {
        QFETCH(QString, meter);
        QFETCH(QString, server);
        QTEST(IsNewerVersion(meter, server), "newer");
    }

    void percent_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("1024/2500") << qint64(1024) << qint64(2500) << 41;
        QTest::newRow("2048/2500") << qint64(2048) << qint64(2500) << 82;
        QTest::newRow("all") << qint64(2500) << qint64(2500) << 100;
        QTest::newRow("half to even down") << qint64(5) << qint64(200) << 2;  // 2.5
        QTest::newRow("half to even up") << qint64(7) << qint64(200) << 4;    // 3.5
        QTest::newRow("just below 100") << qint64(9995) << qint64(10000) << 100; // 99.95
        QTest::newRow("none") << qint64(0) << qint64(2500) << 0;
        QTest::newRow("large") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024 << 75;
    }
    void percent() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QTEST(DownloadPercent(received, total), "percent");
    }

    void documentUrl_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::newRow("https default") << QString::fromLatin1(kDefaultServerBase)
                                       << "https://www.norvane.example/Vibration/Quivra/version.xml";
        QTest::newRow("trailing slash") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080/Vibration/Quivra/version.xml";
        QTest::newRow("prefix") << "https://mirror.example/fw" << "https://mirror.example/fw/Vibration/Quivra/version.xml";
        QTest::newRow("file scheme") << "file:///etc" << "";
        QTest::newRow("no scheme") << "www.norvane.example" << "";
        QTest::newRow("empty") << "" << "";
    }
    void documentUrl() {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QString why;
        const QUrl got = VersionDocumentUrl(base, &why);
        QCOMPARE(got.toString(), url);
        QCOMPARE(why.isEmpty(), !url.isEmpty());
    }

    void firmwareUrl_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("url");
        QTest::newRow("absolute https") << "https://cdn.example/q/fw.elf" << "https://cdn.example/q/fw.elf";
        QTest::newRow("relative") << "fw/120.elf" << "https://srv.example/Vibration/Quivra/fw/120.elf";
        QTest::newRow("spaces around") << "  http://h.example/a  " << "http://h.example/a";
        QTest::newRow("local file refused") << "file:///etc/passwd" << "";
        QTest::newRow("empty") << "" << "";
    }
    void firmwareUrl() {
        QFETCH(QString, location);
        QFETCH(QString, url);
        const QUrl doc(QStringLiteral("https://srv.example/Vibration/Quivra/version.xml"));
        QCOMPARE(FirmwareFileUrl(location, doc).toString(), url);
    }

    void resultTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Firmware update complete. Please restart instrument.";
        QTest::newRow("1") << 1 << "Failed to open the file";
        QTest::newRow("2") << 2 << "Illegal file";
        QTest::newRow("3") << 3 << "Please make sure that device is connected";
        QTest::newRow("4") << 4 << "Please make sure that device is connected";
        QTest::newRow("5") << 5 << "Please make sure that device is connected";
        QTest::newRow("6") << 6 << "Corrupted file 1";
        QTest::newRow("7") << 7 << "Corrupted file 2";
        QTest::newRow("8") << 8 << "Corrupted file 3";
        QTest::newRow("-1") << -1 << "Unable to write to your device";
        QTest::newRow("-2") << -2 << "Unable to read your device 1";
        QTest::newRow("-6") << -6 << "Unable to read your device 5";
        QTest::newRow("9") << 9 << "";
        QTest::newRow("-7") << -7 << "";
    }
    void resultTexts() {
        QFETCH(int, code);
        QTEST(ProgFirmwareResultText(code), "text");
    }

    void document_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("location");
        using O = VersionDocument::Outcome;
        QTest::newRow("one model") << QByteArray("<f><model><version>120</version><location>http://a/b</location></model></f>")
                                   << int(O::Loaded) << "120" << "http://a/b";
        QTest::newRow("last wins, anywhere")
            << QByteArray("<r><model><version>1</version><location>x</location></model>"
                          "<deep><deeper><model id='9'><location>y</location><version> 130 </version></model></deeper></deep></r>")
            << int(O::Loaded) << "130" << "y";
        QTest::newRow("model without location") << QByteArray("<model><version>120</version></model>") << int(O::Loaded)
                                                << "120" << "";
        QTest::newRow("cdata and nested text")
            << QByteArray("<m><model><version><![CDATA[12]]><b>1</b></version><location>l</location></model></m>")
            << int(O::Loaded) << "121" << "l";
        QTest::newRow("no model") << QByteArray("<firmware><product><version>120</version></product></firmware>")
                                  << int(O::NoModel) << "" << "";
        QTest::newRow("not xml") << QByteArray("<html><body>404 Not Found</body>") << int(O::NotXml) << "" << "";
        QTest::newRow("empty") << QByteArray() << int(O::NotXml) << "" << "";
    }
    void document() {
        QFETCH(QByteArray, xml);
        const VersionDocument d = ParseVersionDocument(xml);
        QTEST(int(d.outcome), "outcome");
        QTEST(d.version, "version");
        QTEST(d.location, "location");
    }
};

QTEST_GUILESS_MAIN(TestFirmwareRules)
#include "tst_firmware_rules.moc"
