// The whole firmware update without hardware or internet: the simulated meter (identified
// at 2400 baud, programmed through libBurnkit at 115200) on a pseudo-terminal, and the
// simulated firmware server. The command as the menu runs it, and tremora-cli.
#include "Bootloader.h"
#include "FirmwareImage.h"
#include "FirmwareTestKit.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "firmware/BurnkitFlasher.h"
#include "firmware/UpdateFirmwareCommand.h"
#include "instruments/DownloadUi.h"
#include "instruments/SerialPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

using namespace tremora::sim;

namespace {
// A server offering version 120 as a generated firmware file.
FirmwareServerConfig Offer120(int firmwareBytes) {
    FirmwareServerConfig config;
    config.version = QStringLiteral("120");
    // SegmentOf skips 84 bytes of this file: 52 for the ELF32 file header and 32 for a single
    // program header.
    config.firmware = MakeFirmwareElf(firmwareBytes);
    return config;
}

// The segment bytes of an ELF made by MakeFirmwareElf (they follow the two headers).
QByteArray SegmentOf(const QByteArray& elf) { return elf.mid(84); }

// A simulated meter with its terminal. The boot member works on pty, so pty must be declared
// first: members are built in declaration order and destroyed in reverse. The constructor does not
// start the terminal; each test does that itself, after adding any fault it wants.
struct Meter {
    PtyMeter pty;
    Bootloader boot;
    explicit Meter(uint32_t version) : boot(pty, MeterIdentity{version, 50, 4711}) {
        pty.keepRequests(false);
        pty.SetBaud(PtyMeter::kHostBaud);
    }
};
} // namespace

class TestFirmwareUpdateE2E : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    // Installed as the global prompter for the whole run; it records the messages that the command
    // would show to the user.
    ScriptedPrompter prompts_;

    // Maps COM3 to the given path, matching the port number 3 used in the preferences and on the
    // command line. Opening with WriteOnly truncates the file, so an earlier mapping is gone. The
    // QFile flushes and closes when it leaves scope, before the caller starts anything that reads
    // it.
    bool ListPort(const QString& path) {
        QDir().mkpath(home_.filePath(QStringLiteral("config/Tremora")));
        QFile f(home_.filePath(QStringLiteral("config/Tremora/ports.conf")));
        return f.open(QIODevice::WriteOnly) && f.write(("auto=no\nCOM3=" + path + "\n").toUtf8()) > 0;
    }

    // The menu command as the program runs it, up to the dialog.
    std::optional<IdentifiedMeter> RunCommand() {
        // Stays empty when the command gives up before calling back, which is how callers tell
        // failure from success. The callback holds a reference to this local, so it must run
        // before the command returns.
        std::optional<IdentifiedMeter> shown;
        prompts_.clear();
        UpdateFirmwareCommand([&](const IdentifiedMeter& m) { shown = m; });
        return shown;
    }

    // Starts the tool without waiting for it; the caller must wait before reading the exit code.
    // The environment points it at the same ports.conf and keeps its download inside the temporary
    // directory. The test object owns the process, so callers do not delete it.
    QProcess* Cli(const QStringList& args) {
        auto* p = new QProcess(this);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
        p->setProcessEnvironment(env);
        p->start(qEnvironmentVariable("TREMORA_CLI"), QStringList{QStringLiteral("update-firmware")} + args);
        return p;
    }

private slots:
    void initTestCase() {
        QVERIFY(home_.isValid());
        QCoreApplication::setApplicationName(QStringLiteral("Tremora"));
        // The XDG variables must be set before a path is asked for; otherwise the tests would read
        // and write the real user's settings and cache. The last check of this method confirms
        // that the download path has moved.
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_CACHE_HOME", home_.filePath(QStringLiteral("cache")).toUtf8());
        setPrompter(&prompts_);
        gPrefs.reset();
        // Must follow the reset, which would otherwise discard it.
        gPrefs.gSerialPort = 3;
        QVERIFY(FirmwareDownloadPath().startsWith(home_.filePath(QStringLiteral("cache"))));
    }
    // The prompter is a member of this object, so the global pointer has to be cleared before the
    // object is destroyed.
    void cleanupTestCase() { setPrompter(nullptr); }

    void updatesTheMeter() {
        Meter meter(116);
        QVERIFY(meter.pty.Start());
        QVERIFY(ListPort(QString::fromStdString(meter.pty.slavePath())));
        // Asks for 2416 segment bytes, so that with the 84 header bytes the file comes to 2500.
        const FirmwareServerConfig config = Offer120(2500 - 84);
        FirmwareServerThread server(config);
        QVERIFY(server.ok());

        const auto identified = RunCommand();
        QVERIFY(identified);
        QCOMPARE(identified->record.firmwareVersion, QStringLiteral("116"));
        QCOMPARE(identified->record.serialNumber, QStringLiteral("4711"));
        QCOMPARE(identified->portNumber, 3);
        QVERIFY(!MainSerialPort().isOpen()); // free for the programming library

        QtHttp http;
        BurnkitFlasher burnkit({QStringLiteral(BURNKIT_LIBRARY)});
        FirmwareUpdateFlow flow(http, burnkit, FirmwareSetupFor(*identified, server.baseUrl().toString()));
        flow.Load(identified->record);
        // The spy is connected after Load but before the event loop runs again, and the network
        // answer needs that loop, so the signal cannot slip by. Each wait call runs the loop until
        // a further signal arrives, which lets one spy serve both stages.
        QSignalSpy settled(&flow, &FirmwareUpdateFlow::settled);
        QVERIFY(settled.wait(10000));
        QVERIFY(flow.view().updateEnabled);
        // One call covers the download and the programming after it, hence the longer wait that
        // follows.
        flow.DownloadFirmware();
        QVERIFY(settled.wait(60000));
        // The optional tells success from a flasher that was not run: an empty result is not equal
        // to 0.
        QCOMPARE(flow.programResult(), std::optional<int32_t>(0));
        QCOMPARE(flow.view().FirmwareUpdate, QStringLiteral("Firmware update complete. Please restart instrument."));
        QVERIFY(!QFile::exists(FirmwareDownloadPath()));

        const std::vector<uint8_t> flash = meter.boot.flash();
        const QByteArray segment = SegmentOf(config.firmware);
        // The segment is expected at 0x1000, so the comparison starts 4096 bytes into the flash
        // and covers the segment's length.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(flash.data()) + 0x1000, segment.size()), segment);
        // The expected value is wrapped in an optional, so a checksum word that was not written
        // fails here too.
        QCOMPARE(meter.boot.checksumWord(), std::optional<uint32_t>(meter.boot.expectedChecksum()));
        meter.pty.Stop();
    }

    // Ctrl+C and SIGTERM while the meter is programmed are refused with a word: the run ends
    // as it would have, with the meter programmed.
    void cliCannotBeInterrupted() {
        if (qEnvironmentVariable("TREMORA_CLI").isEmpty())
            QSKIP("tremora-cli not built");
        Meter meter(116);
        QVERIFY(meter.pty.Start());
        QVERIFY(ListPort(QString::fromStdString(meter.pty.slavePath())));
        // At ten bits a byte, 65536 bytes take 655360 / 115200, about 5.7 seconds, which leaves
        // time for both signals to arrive during programming.
        const FirmwareServerConfig config = Offer120(64 * 1024); // about 6 s at 115200 baud
        FirmwareServerThread server(config);
        QVERIFY(server.ok());
        QProcess* p = Cli({QStringLiteral("--server"), server.baseUrl().toString(), QStringLiteral("--yes")});
        QByteArray err;
        // The macro evaluates this expression again on each poll. Reading drains the pipe, so the
        // pieces are appended to err; otherwise a message split over two reads would be missed.
        // Seeing the text before any signal is sent shows that programming has begun.
        QTRY_VERIFY_WITH_TIMEOUT((err += p->readAllStandardError()).contains("cannot be interrupted"), 30000);
        // Also guards the kill calls below: processId() returns 0 for a process that has ended,
        // and kill with pid 0 would signal the whole process group of this test.
        QVERIFY(p->state() == QProcess::Running);
        ::kill(pid_t(p->processId()), SIGINT);
        ::kill(pid_t(p->processId()), SIGTERM);
        QVERIFY(p->waitForFinished(120000));
        err += p->readAllStandardError();
        // QProcess reports a child ended by a signal as CrashExit, so this separates ignoring the
        // signals from dying of them.
        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QVERIFY2(p->exitCode() == 0, err.constData());
        QVERIFY(err.contains("the instrument is being programmed and cannot be interrupted; please wait."));
        QCOMPARE(meter.boot.checksumWord(), std::optional<uint32_t>(meter.boot.expectedChecksum()));
        meter.pty.Stop();
    }

    // The meter is one version below the limit. Identifying it still succeeds; the refusal comes
    // from the flow, not from the menu command.
    void tooOldMeter() {
        Meter meter(115);
        QVERIFY(meter.pty.Start());
        QVERIFY(ListPort(QString::fromStdString(meter.pty.slavePath())));
        const auto identified = RunCommand();
        QVERIFY(identified);
        QtHttp http;
        FakeFlasher flasher;
        FirmwareUpdateFlow flow(http, flasher, FirmwareSetupFor(*identified, QStringLiteral("http://127.0.0.1:9")));
        flow.Load(identified->record);
        // Checked straight after Load, without running the event loop: the refusal is settled from
        // the meter's version alone, with no answer from a server.
        QCOMPARE(flow.state(), 3);
        QCOMPARE(flow.activity(), FirmwareUpdateFlow::Activity::Idle);
        QVERIFY(!flow.view().updateEnabled);
        meter.pty.Stop();
    }

    // Two causes must end in the same message: a port path that does not exist, and a terminal
    // that opens but gets no reply.
    void noMeter_data() {
        QTest::addColumn<bool>("silent");
        QTest::newRow("no port") << false;
        QTest::newRow("silent meter") << true;
    }
    void noMeter() {
        QFETCH(bool, silent);
        Meter meter(116);
        // Added in both rows, but it matters only in the second, as the first row lists a path
        // that does not lead to this terminal.
        meter.pty.AddFault(Fault{FaultKind::Silent});
        QVERIFY(meter.pty.Start());
        QVERIFY(ListPort(silent ? QString::fromStdString(meter.pty.slavePath()) : QStringLiteral("/nonexistent/ttyX")));
        QVERIFY(!RunCommand());
        QCOMPARE(prompts_.messages(), QStringList{QStringLiteral("No instrument or wrong model connected")});
        // A failed identification must release the port as well, or the next attempt would find it
        // still held.
        QVERIFY(!MainSerialPort().isOpen());
        meter.pty.Stop();
    }

    // The runs build on one another. The first two must leave the meter at 116, so that the third
    // still has something to install, and the erase count shows whether a run touched the flash.
    void cli() {
        if (qEnvironmentVariable("TREMORA_CLI").isEmpty())
            QSKIP("tremora-cli not built");
        Meter meter(116);
        QVERIFY(meter.pty.Start());
        QVERIFY(ListPort(QString::fromStdString(meter.pty.slavePath())));
        const FirmwareServerConfig config = Offer120(4096);
        FirmwareServerThread server(config);
        QVERIFY(server.ok());
        const QString url = server.baseUrl().toString();

        // Check only: the versions and the notification, nothing installed.
        QProcess* p = Cli({QStringLiteral("--port"), QStringLiteral("3"), QStringLiteral("--server"), url,
                           QStringLiteral("--check-only")});
        QVERIFY(p->waitForFinished(60000));
        QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
        // Exit code 3 means that a newer version exists but was not installed, both here and when
        // the user declines below.
        QCOMPARE(p->exitCode(), 3);
        QVERIFY2(out.contains(QStringLiteral("firmware version 116")), qPrintable(out));
        QVERIFY(out.contains(QStringLiteral("Server: firmware version 120")));
        QVERIFY(out.contains(QStringLiteral(
            "A newer firmware version exists than is currently installed and will be updated to 120")));
        QCOMPARE(meter.boot.eraseCount(), 0);

        // Declined at the question.
        p = Cli({QStringLiteral("--server"), url});
        // The answer may be written before the question appears, since the pipe holds it. Closing
        // the channel then gives end of input, so a further question could not block the child.
        p->write("n\n");
        p->closeWriteChannel();
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 3);
        QCOMPARE(meter.boot.eraseCount(), 0);

        // Download and program.
        p = Cli({QStringLiteral("--server"), url, QStringLiteral("--yes")});
        QVERIFY(p->waitForFinished(60000));
        out = QString::fromLocal8Bit(p->readAllStandardOutput());
        // Progress goes to standard error and the final result to standard output, so each text is
        // looked for in its own stream.
        const QString err = QString::fromLocal8Bit(p->readAllStandardError());
        QVERIFY2(p->exitCode() == 0, qPrintable(err));
        QVERIFY(out.contains(QStringLiteral("Firmware update complete. Please restart instrument.")));
        QVERIFY(err.contains(QStringLiteral("Downloaded 100%")));
        QVERIFY(err.contains(QStringLiteral("Flash Uploading - Please Wait...")));
        // Exactly one erase over all three runs.
        QCOMPARE(meter.boot.eraseCount(), 1);
        QCOMPARE(meter.boot.checksumWord(), std::optional<uint32_t>(meter.boot.expectedChecksum()));
        meter.pty.Stop();

        // A meter already on the newest version: exit 0.
        Meter current(120);
        QVERIFY(current.pty.Start());
        // COM3 now leads to the second meter. The server still offers 120, which is equal and so
        // not newer, and --yes leaves nothing to install.
        QVERIFY(ListPort(QString::fromStdString(current.pty.slavePath())));
        p = Cli({QStringLiteral("--server"), url, QStringLiteral("--yes")});
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 0);
        QVERIFY(QString::fromLocal8Bit(p->readAllStandardOutput())
                    .contains(QStringLiteral("The currently installed firmare is the latest version.")));

        // A server that has no document: the internet hint, non-zero.
        FirmwareServerConfig broken = config;
        // Only the copy gets the fault, and it must be set before the server thread is built from
        // it.
        broken.faults = {ServerFault::DocumentNotFound};
        FirmwareServerThread brokenServer(broken);
        p = Cli({QStringLiteral("--server"), brokenServer.baseUrl().toString(), QStringLiteral("--yes")});
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p->readAllStandardError())
                    .contains(QStringLiteral("Please make sure that you are connected to the internet")));
        current.pty.Stop();

        // No meter.
        QVERIFY(ListPort(QStringLiteral("/nonexistent/ttyX")));
        // The server at this address works, so the exit code 1 comes from the missing meter and
        // not from the network.
        p = Cli({QStringLiteral("--server"), url, QStringLiteral("--yes")});
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p->readAllStandardError())
                    .contains(QStringLiteral("No instrument or wrong model connected")));
    }
};

// A QCoreApplication is enough here, but it is required: the signal spy and the polling macro
// depend on its event loop.
QTEST_GUILESS_MAIN(TestFirmwareUpdateE2E)
#include "tst_firmware_update_e2e.moc"
