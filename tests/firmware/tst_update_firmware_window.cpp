// The Update Instrument dialog over the simulated firmware server: what each state shows,
// Update pressed once, closing refused while programming. With TREMORA_SHOTS set to a
// folder, each state is also saved there as a picture for a person to look at.
#include "FirmwareImage.h"
#include "FirmwareTestKit.h"
#include "core/ScriptedPrompter.h"
#include "firmware/ui/frmUpdateFirmware.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

using namespace tremora::sim;

namespace {
// Drives the update dialog against a local firmware server and a fake flasher, and checks what its
// labels, bars and buttons show in each state. A test fills a FirmwareServerConfig, calls Open()
// with the meter's version, waits in Settle() for the flow to go idle, then clicks buttons and
// reads widgets. Open() must come first, since server and form are null until then. Members are
// destroyed from the last to the first, so the form goes before the server, flasher and http
// object it was given.
struct WindowRig {
    QTemporaryDir cache;
    QtHttp http{1500};
    FakeFlasher flasher;
    std::unique_ptr<FirmwareServerThread> server;
    std::unique_ptr<frmUpdateFirmware> form;

    // Keeps a caller's firmware but overwrites its pace, so each test runs at the same speed. The
    // server is created before the setup, which needs its baseUrl(). The cache folder is new for
    // each rig, so no download is left over from another test.
    void Open(const QString& meterVersion, FirmwareServerConfig config = {}) {
        if (config.firmware.isEmpty())
            config.firmware = MakeFirmwareElf(30000);
        config.paceBytesPerSecond = 8000;
        server = std::make_unique<FirmwareServerThread>(config);
        FirmwareUpdateFlow::Setup setup{server->baseUrl().toString(), cache.filePath(QStringLiteral("firmware_update")),
                                        QStringLiteral("3")};
        form = std::make_unique<frmUpdateFirmware>(http, flasher, setup,
                                                   InstrumentRecord{QStringLiteral("50"), QStringLiteral("4711"), meterVersion});
        form->show();
    }
    // Tests for idle first, because a spy sees only signals sent after it is made and would wait
    // in vain for a flow that has already finished. wait() runs the event loop; false means 20
    // seconds passed without the signal.
    bool Settle() {
        if (form->flow().activity() == FirmwareUpdateFlow::Activity::Idle)
            return true;
        QSignalSpy settled(&form->flow(), &FirmwareUpdateFlow::settled);
        return settled.wait(20000);
    }
    // Pending events are handled before the grab so that the picture shows the current texts and
    // layout. The result of save() is not looked at, so a picture never decides a test.
    void Shot(const char* name) {
        const QString dir = qEnvironmentVariable("TREMORA_SHOTS");
        if (!dir.isEmpty()) {
            QApplication::processEvents();
            form->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
        }
    }
};
} // namespace

class TestUpdateFirmwareWindow : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts_;

private slots:
    // Runs before each test function and each data row. Clearing matters because updateRun()
    // compares the whole message list and downloadFailedAndExit() expects an empty one.
    void init() {
        prompts_.clear();
        setPrompter(&prompts_);
    }
    void cleanup() { setPrompter(nullptr); }

    void layoutAndTexts() {
        WindowRig rig;
        rig.Open(QStringLiteral("116"));
        frmUpdateFirmware& f = *rig.form;
        QCOMPARE(f.windowTitle(), QStringLiteral("Update Instrument"));
        // At 15 twips to a pixel, 8325 / 15 = 555 and 6900 / 15 = 460.
        QCOMPARE(f.size(), QSize(555, 460)); // 8325 x 6900 twips
        QCOMPARE(f.lblWarning->text(),
                 QStringLiteral("<b>DO NOT</b> Shut Down or Disconnect your insturment whilst updating."));
        QCOMPARE(f.downloadProgressText->text(), QStringLiteral("Downloaded 0%"));
        QCOMPARE(f.DownloadFirmware->text(), QStringLiteral("Update"));
        QCOMPARE(f.ExitFirmwareUpdate->text(), QStringLiteral("Exit"));
        QVERIFY(!f.DownloadFirmware->isEnabled()); // until the server answered
        QVERIFY(rig.Settle());
        QCOMPARE(f.mainMessage->text(), QStringLiteral("Your instrument has firmware version 116"));
        QCOMPARE(f.Step1Content->text(),
                 QStringLiteral("Ensure instrument battery is fully charged (reprogramming may take upto 20 minutes)"));
        QCOMPARE(f.Step2Content->text(),
                 QStringLiteral("Click on Update to begin. If Update is not available please see the green message box."));
        QCOMPARE(f.UpdateNotification->text(),
                 QStringLiteral("A newer firmware version exists than is currently installed and will be updated to 120"));
        QVERIFY(f.DownloadFirmware->isEnabled());
        rig.Shot("1-newer-version");
    }

    // 115 is the last version refused and 116 the first accepted; 120 equals what the server
    // offers by default, so there is nothing newer. The two fault rows still show the version line
    // because that number comes from the InstrumentRecord, not from the server.
    void statesWithoutUpdate_data() {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QSet<ServerFault>>("faults");
        QTest::addColumn<QString>("main");
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("shot");
        QTest::newRow("too old") << "115" << QSet<ServerFault>{}
                                 << "Firmware versions of 1.15 or lower do not support this function." << ""
                                 << "0-too-old";
        QTest::newRow("latest") << "120" << QSet<ServerFault>{} << "Your instrument has firmware version 120"
                                << "The currently installed firmare is the latest version." << "2-latest";
        QTest::newRow("no internet") << "116" << QSet<ServerFault>{ServerFault::DocumentNotFound}
                                     << "Your instrument has firmware version 116"
                                     << "Please make sure that you are connected to the internet" << "3-no-internet";
        QTest::newRow("no model") << "116" << QSet<ServerFault>{ServerFault::DocumentWithoutModel}
                                  << "Your instrument has firmware version 116" << "Couldn't identify your device"
                                  << "4-no-model";
    }
    void statesWithoutUpdate() {
        QFETCH(QString, meter);
        QFETCH(QSet<ServerFault>, faults);
        QFETCH(QString, shot);
        WindowRig rig;
        FirmwareServerConfig config;
        config.faults = faults;
        rig.Open(meter, config);
        QVERIFY(rig.Settle());
        // QTEST fetches the expected value itself from the column of that name, which is why main
        // and notification have no QFETCH.
        QTEST(rig.form->mainMessage->text(), "main");
        QTEST(rig.form->UpdateNotification->text(), "notification");
        QVERIFY(!rig.form->DownloadFirmware->isEnabled());
        rig.Shot(qPrintable(shot));
    }

    // Update once: download bar, then the programming bar busy and closing refused, then the
    // result; Update stays disabled.
    void updateRun() {
        WindowRig rig;
        QSemaphore gate;
        // The semaphore starts at zero and is released only further down, so programming stays
        // under way while the busy state is checked.
        rig.flasher.gate = &gate;
        FirmwareServerConfig config;
        config.faults = {ServerFault::Slow};
        rig.Open(QStringLiteral("116"), config);
        QVERIFY(rig.Settle());
        frmUpdateFirmware& f = *rig.form;
        QTest::mouseClick(f.DownloadFirmware, Qt::LeftButton);
        QVERIFY(!f.DownloadFirmware->isEnabled());
        // Slow makes the download last long enough to be caught between 40 and 99 percent; at full
        // speed the bar could pass that range between two polls.
        QTRY_VERIFY(f.downloadProgressBar->value() >= 40 && f.downloadProgressBar->value() < 100);
        QVERIFY(f.downloadProgressText->text().startsWith(QStringLiteral("Downloaded ")));
        rig.Shot("5-downloading");

        QTRY_COMPARE_WITH_TIMEOUT(rig.flasher.calls.load(), 1, 15000);
        // A QProgressBar whose minimum and maximum are both 0 shows a moving busy bar. This test
        // gives the flasher no progress steps, so there is no percentage to show.
        QTRY_COMPARE(f.UploadProgressBar->maximum(), 0); // busy
        QCOMPARE(f.FirmwareUpdate->text(), QStringLiteral("Flash Uploading - Please Wait..."));
        QCOMPARE(f.downloadProgressText->text(), QStringLiteral("Downloaded 100%"));
        rig.Shot("6-programming");
        // A window that stays visible after close() has ignored the close event. Comparing the
        // whole message list also proves that the refusal spoke exactly once.
        f.close();
        QVERIFY(f.isVisible());
        QCOMPARE(prompts_.messages(), QStringList{FirmwareUpdateFlow::BusyCloseText()});
        QTest::mouseClick(f.ExitFirmwareUpdate, Qt::LeftButton);
        QVERIFY(f.isVisible());

        gate.release();
        QVERIFY(rig.Settle());
        QCOMPARE(f.FirmwareUpdate->text(), QStringLiteral("Firmware update complete. Please restart instrument."));
        QCOMPARE(f.UploadProgressBar->maximum(), 100);
        QCOMPARE(f.UploadProgressBar->value(), 100);
        QVERIFY(!f.DownloadFirmware->isEnabled());
        rig.Shot("7-complete");
        QTest::mouseClick(f.ExitFirmwareUpdate, Qt::LeftButton);
        QVERIFY(!f.isVisible());
    }

    // Programming that broke off after the erase: the bar stays where it stopped, and the
    // result line says the meter needs the update again.
    void programmingFailedMidway() {
        WindowRig rig;
        rig.flasher.result = -1;
        // The last step, 199 of 513, is 38.79 percent, and the bar must end at 38: the fraction is
        // dropped, not rounded.
        rig.flasher.progress = {{100, 513}, {199, 513}};
        rig.Open(QStringLiteral("116"));
        QVERIFY(rig.Settle());
        QTest::mouseClick(rig.form->DownloadFirmware, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(rig.flasher.calls.load(), 1, 15000);
        QVERIFY(rig.Settle());
        const frmUpdateFirmware& f = *rig.form;
        QCOMPARE(f.UploadProgressBar->maximum(), 100);
        QCOMPARE(f.UploadProgressBar->value(), 38);
        QVERIFY(f.FirmwareUpdate->text().startsWith(
            QStringLiteral("Unable to write to your device\nThe instrument has no working firmware now")));
        // The whole text fits the fixed window: nothing is cut at its bottom edge.
        QTRY_VERIFY(f.FirmwareUpdate->heightForWidth(f.FirmwareUpdate->width()) <= f.FirmwareUpdate->height());
        // bottom() is the last pixel row inside the label, so the strict comparison means the long
        // text and the button share no row.
        QVERIFY(f.FirmwareUpdate->geometry().bottom() < f.DownloadFirmware->geometry().top());
        rig.Shot("9-programming-failed");
    }

    void downloadFailedAndExit() {
        WindowRig rig;
        FirmwareServerConfig config;
        config.faults = {ServerFault::CutShort};
        rig.Open(QStringLiteral("116"), config);
        QVERIFY(rig.Settle());
        QTest::mouseClick(rig.form->DownloadFirmware, Qt::LeftButton);
        // Settle() depends on the click having left the idle state already; otherwise it would
        // return at once and the text below would still be the old one.
        QVERIFY(rig.Settle());
        QVERIFY(rig.form->FirmwareUpdate->text().startsWith(QStringLiteral("Download failed: ")));
        // A download cut short must not reach the flasher, so the meter keeps the firmware it has.
        QCOMPARE(rig.flasher.calls.load(), 0);
        rig.Shot("8-download-failed");

        // Exit while a download runs closes the dialog at once.
        WindowRig slow;
        FirmwareServerConfig paced;
        paced.faults = {ServerFault::Slow};
        slow.Open(QStringLiteral("116"), paced);
        QVERIFY(slow.Settle());
        QTest::mouseClick(slow.form->DownloadFirmware, Qt::LeftButton);
        QTRY_VERIFY(slow.form->downloadProgressBar->value() > 0);
        QTest::mouseClick(slow.form->ExitFirmwareUpdate, Qt::LeftButton);
        QVERIFY(!slow.form->isVisible());
        // Unlike during programming, closing here brings up no message.
        QVERIFY(prompts_.messages().isEmpty());
        QCOMPARE(slow.flasher.calls.load(), 0);
    }
};

QTEST_MAIN(TestUpdateFirmwareWindow)
#include "tst_update_firmware_window.moc"
