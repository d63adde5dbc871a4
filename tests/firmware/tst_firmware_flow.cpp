// The firmware update dialog's logic against the simulated firmware server, with the
// programming library stood in for.
#include "FirmwareImage.h"
#include "FirmwareTestKit.h"
#include "firmware/BurnkitFlasher.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

using namespace tremora::sim;
using Activity = FirmwareUpdateFlow::Activity;

// Lets QSet<ServerFault> be a column of a test table: Qt can treat the set as a metatype only if
// its element type is one. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(tremora::sim::ServerFault)

namespace {
const QString kNewer =
    QStringLiteral("A newer firmware version exists than is currently installed and will be updated to ");

// firmwareBytes is the size of the whole image, so MakeFirmwareElf is asked for 84 bytes fewer:
// 2416 for the default of 2500.
FirmwareServerConfig Server(const QString& version, int firmwareBytes = 2500, QSet<ServerFault> faults = {}) {
    FirmwareServerConfig c;
    c.version = version;
    c.firmware = MakeFirmwareElf(firmwareBytes - 84);
    c.faults = faults;
    c.paceBytesPerSecond = 2000;
    return c;
}
} // namespace

// Each test builds its own FlowRig, so the server, the cache folder and the flow start afresh.
// Start runs the version check and Update runs the download and the programming; both come back
// once the flow is idle. The state numbers expected here are 0 when an update is offered, 1 when
// there is none or the check failed, 2 when the document does not name the device and 3 when the
// meter's version is too old.
class TestFirmwareFlow : public QObject {
    Q_OBJECT
private slots:
    void load_data() {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QSet<ServerFault>>("faults");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<bool>("update");
        const QString latest = QStringLiteral("The currently installed firmare is the latest version.");
        const QString internet = QStringLiteral("Please make sure that you are connected to the internet");
        QTest::newRow("116 vs 120") << "116" << "120" << QSet<ServerFault>{} << 0 << kNewer + "120" << true;
        QTest::newRow("116 vs 116") << "116" << "116" << QSet<ServerFault>{} << 1 << latest << false;
        QTest::newRow("121 vs 120") << "121" << "120" << QSet<ServerFault>{} << 1 << latest << false;
        // Compared as text, 1000 would sort before 999 and no update would be offered; this row
        // needs a numeric comparison.
        QTest::newRow("999 vs 1000") << "999" << "1000" << QSet<ServerFault>{} << 0 << kNewer + "1000" << true;
        QTest::newRow("document 404") << "116" << "120" << QSet<ServerFault>{ServerFault::DocumentNotFound} << 1
                                      << internet << false;
        QTest::newRow("no model") << "116" << "120" << QSet<ServerFault>{ServerFault::DocumentWithoutModel} << 2
                                  << QStringLiteral("Couldn't identify your device") << false;
        QTest::newRow("never answers") << "116" << "120" << QSet<ServerFault>{ServerFault::Silent} << 1 << internet
                                       << false;
        // A version that is no plain number is no newer version; what came is named, printable.
        const QString notNumber = QStringLiteral("No newer firmware version is offered: the server's version \"%1\" "
                                                 "is not a whole number of at most 9 digits.");
        // The line break is shown as a question mark, so text from the server cannot begin a line
        // of its own in the notification and pass for a message of the dialog.
        QTest::newRow("version with a line break")
            << "116" << "120\nFirmware update complete." << QSet<ServerFault>{} << 1
            << notNumber.arg("120?Firmware update complete.") << false;
        QTest::newRow("version with an escape sequence") << "116" << "\x1b[2J999" << QSet<ServerFault>{} << 1
                                                         << notNumber.arg("?[2J999") << false;
        // This number would fit a 32-bit integer; it is refused for having one digit more than the
        // 9 allowed.
        QTest::newRow("ten digits") << "116" << "1234567890" << QSet<ServerFault>{} << 1
                                    << notNumber.arg("1234567890") << false;
    }
    void load() {
        QFETCH(QString, meter);
        QFETCH(QString, server);
        QFETCH(QSet<ServerFault>, faults);
        FlowRig rig;
        // Has to be set before Start, which already runs the version check. It keeps the row whose
        // server never answers down to about a second.
        rig.http.setIdleTimeout(1000);
        QVERIFY(rig.Start(Server(server, 2500, faults), meter));
        QTEST(rig.flow->state(), "state");
        QTEST(rig.flow->view().UpdateNotification, "notification");
        QTEST(rig.flow->view().updateEnabled, "update");
        QCOMPARE(rig.flow->view().mainMessage, "Your instrument has firmware version " + meter);
        QCOMPARE(rig.flow->view().Step1Title, QStringLiteral("STEP 1"));
        QCOMPARE(rig.flow->view().downloadProgressText, QStringLiteral("Downloaded 0%"));
        // Loading asks for the version document alone; the firmware is not requested before Update
        // is pressed.
        QCOMPARE(rig.server->requests().size(), 1);
        QCOMPARE(rig.server->requests().first().path, QByteArray("/Vibration/Quivra/version.xml"));
    }

    void tooOldAsksNoServer() {
        FlowRig rig;
        // 115 is the highest version refused, since the other tests load with 116. A server with a
        // newer version is running all the same, so the empty request list below shows that it was
        // not asked.
        QVERIFY(rig.Start(Server("120"), QStringLiteral("115")));
        QCOMPARE(rig.flow->state(), 3);
        QCOMPARE(rig.flow->view().mainMessage,
                 QStringLiteral("Firmware versions of 1.15 or lower do not support this function."));
        QCOMPARE(rig.flow->view().UpdateNotification, QString());
        QVERIFY(!rig.flow->view().updateEnabled);
        QVERIFY(rig.server->requests().isEmpty());
        rig.flow->DownloadFirmware(); // Update is disabled: nothing happens
        QCOMPARE(rig.flow->activity(), Activity::Idle);
    }

    void unusableServerAddress() {
        FlowRig rig;
        // With a base address given, the rig starts no server and rig.server stays null. The
        // scheme is not usable for the check, which ends in state 1 with the address named in its
        // error.
        QVERIFY(rig.Start({}, QStringLiteral("116"), nullptr, QStringLiteral("ftp://firmware.example")));
        QCOMPARE(rig.flow->state(), 1);
        QVERIFY(rig.flow->checkError().contains(QStringLiteral("ftp://firmware.example")));
    }

    // 2,500 bytes arrive as 1024, 1024, 452 and the closing empty chunk, whether the server
    // answers the Range request with 206 or ignores it with 200.
    void downloadChunks_data() {
        QTest::addColumn<QSet<ServerFault>>("faults");
        QTest::addColumn<int>("status");
        QTest::newRow("range honoured") << QSet<ServerFault>{} << 206;
        QTest::newRow("range ignored") << QSet<ServerFault>{ServerFault::IgnoreRange} << 200;
        // However the pieces of a paced body arrive, the same percentages are expected, so chunks
        // have to be filled by byte count and not follow single network reads.
        QTest::newRow("paced body") << QSet<ServerFault>{ServerFault::Slow} << 206;
    }
    void downloadChunks() {
        QFETCH(QSet<ServerFault>, faults);
        FlowRig rig;
        // Start takes the configuration by value, so this copy still holds the firmware to compare
        // with afterwards.
        const FirmwareServerConfig config = Server("120", 2500, faults);
        QVERIFY(rig.Start(config, QStringLiteral("116")));
        QVERIFY(rig.Update());
        // 1024 of 2500 bytes is 40.96 percent and 2048 is 81.92, so the shown values are rounded
        // to 41 and 82. The last chunk reaches 100 and the empty one repeats it.
        QCOMPARE(rig.flow->percentsShown(), (QList<int>{41, 82, 100, 100}));
        QCOMPARE(rig.flow->view().downloadProgressText, QStringLiteral("Downloaded 100%"));
        QCOMPARE(rig.flasher.calls.load(), 1);
        // The fake flasher read these bytes during its call. The file itself cannot be compared
        // here, because it is removed after a successful update.
        QCOMPARE(rig.flasher.fileBytes, config.firmware);
        QCOMPARE(rig.flasher.port, QByteArray("3"));
        QCOMPARE(QFile::decodeName(rig.flasher.path), rig.destination());
        const ServedRequest fw = rig.server->requests().last();
        QCOMPARE(fw.range, QByteArray("bytes=0-"));
        QTEST(fw.status, "status");
        QVERIFY(!rig.flow->view().updateEnabled);
    }

    // The bar stops where programming stopped; after the erase, the result says that the
    // meter has no working firmware until the update runs again, from the kept file.
    void programmingResult_data() {
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("blocksSent"); // of 513
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fileKept");
        QTest::addColumn<int>("bar");
        const QString erased = QStringLiteral("\nThe instrument has no working firmware now: run the update again before "
                                              "the instrument is used. The downloaded file is kept for that (%1).");
        QTest::newRow("0") << 0 << 513 << "Firmware update complete. Please restart instrument." << false << 100;
        // Results 4 and 9 come without the text about the erased instrument, -3 and -1 with it.
        // The file is kept in every row but the successful one.
        QTest::newRow("4") << 4 << 0 << "Please make sure that device is connected" << true << 0;
        QTest::newRow("9") << 9 << 0 << "The file is not a valid firmware image" << true << 0;
        QTest::newRow("-3") << -3 << 0 << "Unable to read your device 2" + erased << true << 0;
        // 199 of 513 blocks is 38.79 percent and the bar shows 38: it cuts off the fraction, while
        // the download percentage is rounded.
        QTest::newRow("-1 after 199 blocks") << -1 << 199 << "Unable to write to your device" + erased << true << 38;
        // A code without a text of its own leaves the message empty, but the file is still kept.
        QTest::newRow("unknown") << 42 << 0 << "" << true << 0;
    }
    void programmingResult() {
        QFETCH(int, result);
        QFETCH(int, blocksSent);
        QFETCH(QString, text);
        FlowRig rig;
        rig.flasher.result = result;
        // Two reports, for example 99 and then 199 of 513, so the bar has to end at the later one.
        // With 0 blocks nothing is reported and the bar stays where it was.
        if (blocksSent)
            rig.flasher.progress = {{blocksSent / 2, 513}, {blocksSent, 513}};
        QVERIFY(rig.Start(Server("120"), QStringLiteral("116")));
        QVERIFY(rig.Update());
        // The table cannot know the rig's temporary folder, so the path is filled in here for the
        // rows that have a place for it.
        QCOMPARE(rig.flow->view().FirmwareUpdate, text.contains("%1") ? text.arg(rig.destination()) : text);
        QTEST(QFile::exists(rig.destination()), "fileKept");
        QTEST(rig.flow->view().UploadProgressBar, "bar");
        QVERIFY(!rig.flow->view().uploadBarBusy);
        QVERIFY(!rig.flow->view().updateEnabled);
        rig.flow->DownloadFirmware(); // one attempt per opening
        QCOMPARE(rig.flasher.calls.load(), 1);
    }

    // A download that fails is never programmed, and leaves no file behind.
    void downloadFailure_data() {
        QTest::addColumn<QSet<ServerFault>>("faults");
        QTest::addColumn<QString>("reason");
        QTest::newRow("404") << QSet<ServerFault>{ServerFault::FirmwareNotFound} << "the server answered 404 Not Found";
        QTest::newRow("cut short") << QSet<ServerFault>{ServerFault::CutShort} << "";
        QTest::newRow("never answers") << QSet<ServerFault>{ServerFault::SilentFirmware} << "the server sent nothing for 1 s";
    }
    void downloadFailure() {
        QFETCH(QSet<ServerFault>, faults);
        QFETCH(QString, reason);
        FlowRig rig;
        rig.http.setIdleTimeout(1000);
        QVERIFY(rig.Start(Server("120", 2500, faults), QStringLiteral("116")));
        // True only says that the flow has become idle again, not that the download went well; the
        // checks below tell the outcome.
        QVERIFY(rig.Update());
        QCOMPARE(rig.flasher.calls.load(), 0);
        QVERIFY2(rig.flow->view().FirmwareUpdate.startsWith(QStringLiteral("Download failed: ")),
                 qPrintable(rig.flow->view().FirmwareUpdate));
        // An empty reason leaves the exact wording open; then just the "Download failed: " prefix
        // is checked.
        if (!reason.isEmpty())
            QCOMPARE(rig.flow->downloadError(), reason);
        QVERIFY(!rig.flow->view().updateEnabled);
        QCOMPARE(QDir(rig.cache.path()).entryList(QDir::Files), QStringList{});
    }

    // Refused downloads erase nothing: too large (by its length, or as it streams without
    // one), too slow, or a 206 that is not the whole file.
    void refusedDownload_data() {
        QTest::addColumn<QSet<ServerFault>>("faults");
        QTest::addColumn<int>("firmwareBytes");
        QTest::addColumn<int>("pace");
        QTest::addColumn<QString>("reason");
        QTest::newRow("larger than the limit") << QSet<ServerFault>{} << 9000 << 0
                                               << "the file is larger than any firmware (9000 bytes or more; at most 8192)";
        // Without a length the excess shows only while the data streams in, and the count at that
        // moment can vary. The number is therefore left open as %1.
        QTest::newRow("larger, no length") << QSet<ServerFault>{ServerFault::NoLength} << 9000 << 0
                                           << "the file is larger than any firmware (%1 bytes or more; at most 8192)";
        // At 100 bytes per second about 50 bytes arrive in the half-second window, far fewer than
        // the 2048 required.
        QTest::newRow("trickling") << QSet<ServerFault>{ServerFault::Slow} << 6000 << 100
                                   << "the server sent %1 bytes in 0.5 s, fewer than 2048";
        // The answer starts at byte 1250 of 2500. Its size is well within the limit, so the range
        // alone is the reason to refuse it.
        QTest::newRow("206 from the middle") << QSet<ServerFault>{ServerFault::PartialRange} << 2500 << 0
                                             << "the server sent only part of the file (Content-Range \"bytes "
                                                "1250-2499/2500\")";
    }
    void refusedDownload() {
        QFETCH(QSet<ServerFault>, faults);
        QFETCH(int, firmwareBytes);
        QFETCH(int, pace);
        QFETCH(QString, reason);
        FlowRig rig;
        // Start hands the set-up to the flow when it creates it, so the limits have to be in place
        // before that call. They are small so that the rows finish quickly.
        rig.adjust = [](FirmwareUpdateFlow::Setup& s) {
            s.maxFirmwareBytes = 8192;
            s.rateWindowMs = 500;
            s.minBytesPerWindow = 2048;
        };
        FirmwareServerConfig config = Server("120", firmwareBytes, faults);
        // A pace of 0 in the table keeps the one set by Server().
        if (pace)
            config.paceBytesPerSecond = pace;
        QVERIFY(rig.Start(config, QStringLiteral("116")));
        QVERIFY(rig.Update());
        QCOMPARE(rig.flasher.calls.load(), 0);
        const QString why = rig.flow->downloadError();
        // Splits the reason at %1, escapes both halves and accepts any whole number between them.
        // The anchors make the rest of the text match in full.
        if (reason.contains("%1"))
            QVERIFY2(QRegularExpression("^" + QRegularExpression::escape(reason.section("%1", 0, 0)) + "\\d+" +
                                        QRegularExpression::escape(reason.section("%1", 1)) + "$")
                         .match(why)
                         .hasMatch(),
                     qPrintable(why));
        else
            QCOMPARE(why, reason);
        QCOMPARE(rig.flow->view().FirmwareUpdate, "Download failed: " + why);
        // Hidden files are listed too, so a partial download under a name starting with a dot
        // would also be found.
        QCOMPARE(QDir(rig.cache.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A version document that trickles in is cut off at its deadline.
    void documentDeadline() {
        FlowRig rig;
        rig.adjust = [](FirmwareUpdateFlow::Setup& s) { s.documentDeadlineMs = 500; };
        FirmwareServerConfig config = Server("120", 2500, {ServerFault::SlowDocument});
        // At 20 bytes per second about 10 bytes arrive within the 500 ms allowed, so the deadline
        // passes before the document is complete.
        config.paceBytesPerSecond = 20;
        QVERIFY(rig.Start(config, QStringLiteral("116")));
        QCOMPARE(rig.flow->state(), 1);
        QCOMPARE(rig.flow->checkError(), QStringLiteral("the server did not send the version document within 0.5 s"));
        QCOMPARE(rig.flow->view().UpdateNotification,
                 QStringLiteral("Please make sure that you are connected to the internet"));
    }

    void unwritableDestination() {
        FlowRig rig;
        QVERIFY(rig.Start(Server("120"), QStringLiteral("116")));
        // The cache folder's place is taken by a file: nothing can be written below it.
        QFile blocker(rig.cache.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Calls DownloadFile directly, because DownloadFirmware would use the destination from the
        // set-up, which can be written.
        rig.flow->DownloadFile(rig.server->baseUrl().resolved(QUrl(QStringLiteral("/firmware/firmware_update.elf"))),
                               rig.cache.filePath(QStringLiteral("blocked/firmware_update")));
        QVERIFY(rig.WaitIdle());
        QVERIFY(rig.flow->downloadError().startsWith(QStringLiteral("cannot write ")));
        QCOMPARE(rig.flasher.calls.load(), 0);
    }

    // Without a Content-Length the received size stands in for the percentage.
    void noContentLength() {
        FlowRig rig;
        const FirmwareServerConfig config = Server("120", 2500, {ServerFault::NoLength});
        QVERIFY(rig.Start(config, QStringLiteral("116")));
        QVERIFY(rig.Update());
        QCOMPARE(rig.flow->percentsShown(), QList<int>{});
        QCOMPARE(rig.flow->view().downloadProgressText, QStringLiteral("Downloaded 2500 bytes"));
        // A missing length changes only what is shown; the file is still received whole and
        // programmed.
        QCOMPARE(rig.flasher.fileBytes, config.firmware);
    }

    void exitStopsDownload() {
        FlowRig rig;
        // 20000 bytes at 2000 bytes per second take about ten seconds, so Exit comes in the middle
        // of the download.
        QVERIFY(rig.Start(Server("120", 20000, {ServerFault::Slow}), QStringLiteral("116")));
        rig.flow->DownloadFirmware();
        QTRY_VERIFY(!rig.flow->percentsShown().isEmpty());
        QCOMPARE(rig.flow->activity(), Activity::Downloading);
        QVERIFY(rig.flow->Exit());
        QCOMPARE(rig.flow->activity(), Activity::Idle);
        // Gives anything still pending after Exit time to run, so that a late write or a late
        // start of programming would show in the checks below.
        QTest::qWait(200);
        QCOMPARE(QDir(rig.cache.path()).entryList(QDir::Files), QStringList{});
        QCOMPARE(rig.flasher.calls.load(), 0);
    }

    // Programming runs on another thread: the event loop keeps running, the bar is busy and
    // the dialog refuses to close until the result is in.
    void programmingKeepsWindowAlive() {
        FlowRig rig;
        QSemaphore gate;
        // The semaphore starts empty, so ProgFirmware blocks in acquire until the release below.
        // That holds the flow in its programming stage for as long as the checks need.
        rig.flasher.gate = &gate;
        QVERIFY(rig.Start(Server("120"), QStringLiteral("116")));
        rig.flow->DownloadFirmware();
        // The fake counts the call before it waits at the gate, so a count of 1 means that
        // programming has begun and is being held.
        QTRY_COMPARE(rig.flasher.calls.load(), 1);
        QCOMPARE(rig.flow->activity(), Activity::Programming);
        QVERIFY(rig.flow->view().uploadBarBusy);
        QCOMPARE(rig.flow->view().FirmwareUpdate, QStringLiteral("Flash Uploading - Please Wait..."));
        // The timer belongs to this thread, so its ticks can only arrive if the event loop is not
        // blocked by the held call.
        int ticks = 0;
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(10);
        QTRY_VERIFY(ticks >= 5);
        QString why;
        QVERIFY(!rig.flow->Exit(&why));
        QCOMPARE(why, FirmwareUpdateFlow::BusyCloseText());
        // The fake now returns its default result of 0, which ends programming as a success and
        // allows Exit again.
        gate.release();
        QVERIFY(rig.WaitIdle());
        QCOMPARE(rig.flow->view().FirmwareUpdate,
                 QStringLiteral("Firmware update complete. Please restart instrument."));
        QVERIFY(rig.flow->Exit());
    }

    // https through Qt's TLS: a server whose certificate is not trusted is refused, one that
    // is trusted serves the document and the firmware.
    void https() {
        if (!QSslSocket::supportsSsl())
            QSKIP("no TLS backend on this machine");
        const QString data = qEnvironmentVariable("TREMORA_TEST_DATA") + QStringLiteral("/firmware/");
        FirmwareServerConfig config = Server("120");
        config.certificateFile = data + QStringLiteral("loopback-cert.pem");
        config.keyFile = data + QStringLiteral("loopback-key.pem");
        {
            // The block ends this rig, and its server with it, before the trusted attempt starts
            // another one with the same configuration.
            FlowRig rig;
            QVERIFY(rig.Start(config, QStringLiteral("116")));
            QCOMPARE(rig.server->baseUrl().scheme(), QStringLiteral("https"));
            QCOMPARE(rig.flow->state(), 1);
            QVERIFY2(rig.flow->checkError().contains(QStringLiteral("SSL"), Qt::CaseInsensitive),
                     qPrintable(rig.flow->checkError()));
        }
        // The default configuration applies to the whole process, so it is saved here to be put
        // back for the tests that follow.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration trusting = saved;
        const auto certs = QSslCertificate::fromPath(config.certificateFile);
        QCOMPARE(certs.size(), 1);
        trusting.addCaCertificates(certs);
        QSslConfiguration::setDefaultConfiguration(trusting);
        FlowRig rig;
        // The outcome is kept in variables and checked after the default configuration is
        // restored: a failing QVERIFY returns at once and would leave the certificate trusted.
        const bool started = rig.Start(config, QStringLiteral("116"));
        // Update runs only if the check succeeded and offered a newer version; otherwise the
        // message below shows the check's error.
        const bool updated = started && rig.flow->state() == 0 && rig.Update();
        QSslConfiguration::setDefaultConfiguration(saved);
        QVERIFY(started);
        QVERIFY2(updated, qPrintable(rig.flow->checkError() + rig.flow->downloadError()));
        QCOMPARE(rig.flasher.fileBytes, config.firmware);
    }

    void libraryMissing() {
        FlowRig rig;
        // Neither of these names exists, so loading the library fails. This flasher takes the
        // place of the rig's fake one in Start.
        BurnkitFlasher missing({QStringLiteral("/nonexistent/libBurnkit.so"), QStringLiteral("BurnkitNotThere")});
        QVERIFY(rig.Start(Server("120"), QStringLiteral("116"), &missing));
        QVERIFY(rig.Update());
        QVERIFY2(rig.flow->view().FirmwareUpdate.startsWith(
                     QStringLiteral("The programming library libBurnkit.so could not be loaded")),
                 qPrintable(rig.flow->view().FirmwareUpdate));
        QCOMPARE(rig.flow->view().UploadProgressBar, 100);
        // No library ran, so there is no result code at all, unlike a programming run that failed
        // with one. The downloaded file stays in place.
        QVERIFY(!rig.flow->programResult());
        QVERIFY(QFile::exists(rig.destination()));
    }
};

QTEST_GUILESS_MAIN(TestFirmwareFlow)
#include "tst_firmware_flow.moc"
