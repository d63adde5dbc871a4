// The firmware update's pure rules: version checks, percentages, server addresses, result
// texts and the version document.
#include "firmware/FirmwareRules.h"
#include "firmware/VersionDocument.h"

#include <QTest>

using namespace firmware;

// Runs each rule against a table of inputs and expected answers, with no server, meter or file
// involved. QtTest calls the slot ending in _data first to build the table, then calls the slot of
// the same name once for each row. QFETCH takes the inputs out by column name, and QTEST compares
// the result with the column it names, so names and types must agree between the two slots. No
// state passes from one row to the next. Where a rule can refuse an address, the tests check the
// empty URL and the reason text together.
class TestFirmwareRules : public QObject {
    Q_OBJECT
private slots:
    // The limit lies between 115 and 116, and the comparison is by number: as text "1000" would
    // sort before "116" and be refused. Only the leading number counts, so "120abc" reads as 120,
    // and a text without one reads as 0, which is too old.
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

    // The answer is true only when the server's version is strictly greater, so an equal or older
    // one offers no update.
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
        // Both sides are the number 120. A comparison of the raw texts would see a difference and
        // could offer an update that changes nothing.
        QTest::newRow("leading zeros") << "0120" << "120" << false;
        // Both values exceed the largest unsigned 64-bit integer, about 1.8e19, so a conversion to
        // an integer type would fail. Here the server's number has 21 digits against 20, although
        // its first character is the smaller one.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << "100000000000000000000" << true;
        // Not both whole numbers: character order, as before.
        QTest::newRow("text 1.20 vs 1.3") << "1.20" << "1.3" << true;
        // The "b" makes the server text no whole number, so the first characters decide: "1" sorts
        // before "9" and the server counts as older.
        QTest::newRow("text 999 vs 1000b") << "999" << "1000b" << false;
        QTest::newRow("empty server") << "116" << "" << false;
    }
    void newer() {
        QFETCH(QString, meter);
        QFETCH(QString, server);
        QTEST(IsNewerVersion(meter, server), "newer");
    }

    // Percentages are rounded to the nearest whole number, not cut off: 1024 of 2500 is 40.96 and
    // gives 41, 2048 of 2500 is 81.92 and gives 82.
    void percent_data() {
        QTest::addColumn<qint64>("received");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("1024/2500") << qint64(1024) << qint64(2500) << 41;
        QTest::newRow("2048/2500") << qint64(2048) << qint64(2500) << 82;
        QTest::newRow("all") << qint64(2500) << qint64(2500) << 100;
        // An exact half goes to the even neighbour. Rounding halves up would give 3 here, and
        // cutting off would give 3 instead of 4 in the next row, so the pair pins the rule down.
        QTest::newRow("half to even down") << qint64(5) << qint64(200) << 2;  // 2.5
        QTest::newRow("half to even up") << qint64(7) << qint64(200) << 4;    // 3.5
        // 100 can therefore appear before the last byte has arrived; it is no sign that the
        // download is complete.
        QTest::newRow("just below 100") << qint64(9995) << qint64(10000) << 100; // 99.95
        QTest::newRow("none") << qint64(0) << qint64(2500) << 0;
        // The leading qint64 keeps the products in 64 bits: 3 * 1024 * 1024 * 1024 is 3221225472,
        // more than a 32-bit int holds.
        QTest::newRow("large") << qint64(3) * 1024 * 1024 * 1024 << qint64(4) * 1024 * 1024 * 1024 << 75;
    }
    void percent() {
        QFETCH(qint64, received);
        QFETCH(qint64, total);
        QTEST(DownloadPercent(received, total), "percent");
    }

    // The fixed path is appended to the base. A trailing slash must not be doubled, and a path in
    // the base such as /fw must survive, which it would not if the absolute path were resolved
    // against the base as a link.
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
        // The reason must be filled exactly when no URL comes back, so a caller can show it on
        // refusal and will find nothing there on success.
        QCOMPARE(why.isEmpty(), !url.isEmpty());
    }

    void firmwareUrl_data() {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("url");
        const QString https = QStringLiteral("https://srv.example/Vibration/Quivra/version.xml");
        const QString http = QStringLiteral("http://srv.example/Vibration/Quivra/version.xml");
        QTest::newRow("absolute https") << https << "https://cdn.example/q/fw.elf" << "https://cdn.example/q/fw.elf";
        // A relative location is resolved like a link in the document: "fw/120.elf" takes the
        // place of "version.xml" and keeps the directory before it.
        QTest::newRow("relative") << https << "fw/120.elf" << "https://srv.example/Vibration/Quivra/fw/120.elf";
        QTest::newRow("spaces around") << http << "  http://h.example/a  " << "http://h.example/a";
        QTest::newRow("https from an http document") << http << "https://h.example/a" << "https://h.example/a";
        // An https document never sends the download down to plain http, as a redirect may not.
        QTest::newRow("http from an https document") << https << "http://h.example/a" << "";
        // Schemes are case-insensitive, so the ban on going down to http must hold for this
        // spelling too.
        QTest::newRow("HTTP in capitals from https") << https << "HTTP://h.example/a" << "";
        QTest::newRow("local file refused") << https << "file:///etc/passwd" << "";
        // Resolving an empty reference gives the document's own address, so this case needs its
        // own refusal; otherwise version.xml would be fetched as firmware.
        QTest::newRow("empty") << https << "" << "";
    }
    void firmwareUrl() {
        QFETCH(QString, document);
        QFETCH(QString, location);
        QFETCH(QString, url);
        QString why;
        QCOMPARE(FirmwareFileUrl(location, QUrl(document), &why).toString(), url);
        QCOMPARE(why.isEmpty(), !url.isEmpty());
    }

    // Server texts fit to print: no control character reaches a terminal or a label.
    void serverText_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "120" << "120";
        // Carriage return and line feed become one question mark each, which keeps the text on one
        // line; otherwise its second half would read like the program's own success message.
        QTest::newRow("line break") << "120\r\nFirmware update complete." << "120??Firmware update complete.";
        QTest::newRow("escape sequence") << "\x1b[2J120" << "?[2J120";
        // U+202E is a format character, not a control code, but it reverses the display order of
        // what follows, so it is replaced as well.
        QTest::newRow("direction override") << QString::fromUtf8("12\u202E0") << "12?0";
        QTest::newRow("accents kept") << QString::fromUtf8("v\u00e9rsion") << QString::fromUtf8("v\u00e9rsion");
        // The cut comes after 80 characters and the dots are added to that, so the longest result
        // here is 83 characters.
        QTest::newRow("long text cut") << QString(100, 'x') << QString(80, 'x') + "...";
    }
    void serverText() {
        QFETCH(QString, given);
        QTEST(ServerText(given), "shown");
    }

    // This check is stricter than the leading-number reading used for old versions: one to nine
    // digits and nothing else. Nine digits fit a signed 32-bit integer whatever they are, since
    // 999999999 is below 2147483647.
    void versionNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("120") << "120" << true;
        QTest::newRow("nine digits") << "123456789" << true;
        QTest::newRow("ten digits") << "1234567890" << false;
        QTest::newRow("letters") << "v120" << false;
        QTest::newRow("line break") << "120\n1" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("negative") << "-120" << false;
    }
    void versionNumber() {
        QFETCH(QString, text);
        QTEST(IsVersionNumber(text), "number");
    }

    // A range is the whole file when it starts at 0, ends at the last byte of the total and agrees
    // with the length. For 2500 bytes the last position is 2499, because both ends are inclusive.
    void wholeFileRange_data() {
        QTest::addColumn<QByteArray>("range");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("whole");
        QTest::newRow("whole") << QByteArray("bytes 0-2499/2500") << qint64(2500) << true;
        // With an asterisk for the total, only the length can confirm the end: 2499 + 1 = 2500.
        QTest::newRow("unknown total") << QByteArray("bytes 0-2499/*") << qint64(2500) << true;
        // A length of -1 means that none is known, so the range is judged by its own total alone.
        QTest::newRow("no length") << QByteArray("bytes 0-2499/2500") << qint64(-1) << true;
        QTest::newRow("from the middle") << QByteArray("bytes 1250-2499/2500") << qint64(1250) << false;
        // Start and length agree here, and only the total of 2500 shows that half is absent.
        QTest::newRow("first half only") << QByteArray("bytes 0-1249/2500") << qint64(1250) << false;
        QTest::newRow("length disagrees") << QByteArray("bytes 0-2499/2500") << qint64(100) << false;
        QTest::newRow("missing") << QByteArray() << qint64(2500) << false;
    }
    void wholeFileRange() {
        QFETCH(QByteArray, range);
        QFETCH(qint64, length);
        QTEST(IsWholeFileRange(range, length), "whole");
    }

    // Codes 3 to 5 share one text. From -2 to -6 the number at the end is -code - 1, so -2 gives 1
    // and -6 gives 5. The codes just outside the range, -7 and 10, give an empty text.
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
        QTest::newRow("9") << 9 << "The file is not a valid firmware image";
        QTest::newRow("-7") << -7 << "";
        QTest::newRow("10") << 10 << "";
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
        // Models are found at any depth, and the later one replaces both values of the earlier.
        // The order of its two children does not matter, and the blanks around 130 are trimmed.
        QTest::newRow("last wins, anywhere")
            << QByteArray("<r><model><version>1</version><location>x</location></model>"
                          "<deep><deeper><model id='9'><location>y</location><version> 130 </version></model></deeper></deep></r>")
            << int(O::Loaded) << "130" << "y";
        // A missing location still counts as loaded; it shows up later, when FirmwareFileUrl
        // refuses the empty text.
        QTest::newRow("model without location") << QByteArray("<model><version>120</version></model>") << int(O::Loaded)
                                                << "120" << "";
        // The text of an element is gathered from CDATA and child elements alike: "12" followed by
        // "1" gives "121".
        QTest::newRow("cdata and nested text")
            << QByteArray("<m><model><version><![CDATA[12]]><b>1</b></version><location>l</location></model></m>")
            << int(O::Loaded) << "121" << "l";
        // A version outside a model element is ignored. Well-formed XML without a model has its
        // own outcome, apart from input that is not XML.
        QTest::newRow("no model") << QByteArray("<firmware><product><version>120</version></product></firmware>")
                                  << int(O::NoModel) << "" << "";
        // The html element is left open, so the parser reaches the end of input too early and
        // reports an error.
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
