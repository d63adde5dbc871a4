// End to end: the program's serial port on a pseudo-terminal with the simulated meter
// behind it, found through a temporary ports.conf; and tremora-cli download.
#include "DownloadProtocol.h"
#include "SerialDriverFake.h"
#include "DownloadRig.h"
#include "PtyMeter.h"
#include "files/FileManager.h"
#include "instruments/DeviceSerialPort.h"
#include "instruments/Quivra.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

using namespace tremora::sim;

namespace {
const char* kLogs = R"(
model = 0
firmware = 312
serial = 5150
[log]
model = 0
serial = 5150
firmware = 312
application = 2
units = 1
integration = 0
start = 05/03/09 10:00:00
end = 05/03/09 10:30:00
duration = 1800
x = 4.25
b = 5 6 7
a = 8 9 10
extra = 3.5
overload = 1 0 0
name = FAN 2
length = 652
[log]
model = 0
start = 04/03/09 08:30:00
name = PUMP
)";
// CPU seconds used so far by the calling thread (the program's waits run on it), or by the
// children that have been waited for.
double CpuSeconds(int who) {
    rusage u {};
    getrusage(who, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
} // namespace

class TestDownloadE2E : public QObject {
    Q_OBJECT

    QTemporaryDir config;
    QString confPath;

    void listPort(int n, const std::string& path) { listPorts({{n, path}}); }
    void listPorts(const QList<QPair<int, std::string>>& ports) {
        QFile f(confPath);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("auto=no\n");
        for (const auto& [n, path] : ports)
            f.write(QStringLiteral("COM%1=%2\n").arg(n).arg(QString::fromStdString(path)).toUtf8());
    }
    QProcess::ProcessError runCli(QProcess& p, const QStringList& args, int limitMs = 60000) {
        p.start(qEnvironmentVariable("TREMORA_CLI"), args);
        if (!p.waitForFinished(limitMs)) {
            p.kill();
            p.waitForFinished();
            return QProcess::Timedout;
        }
        return QProcess::UnknownError;
    }

private slots:
    void initTestCase() {
        QVERIFY(config.isValid());
        // Before anything reads the port table.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // tremora-cli also tries the USB instrument: its bridge registration stays in here.
        qputenv("XDG_DATA_HOME", config.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir(config.path()).mkpath(QStringLiteral("Tremora")));
        confPath = config.filePath(QStringLiteral("Tremora/ports.conf"));
    }

    void downloadThroughPty() {
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario(kLogs));
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(7, meter.slavePath());

        DownloadRig rig;
        DeviceSerialPort port;
        SetMainSerialPort(&port);
        gPrefs.gSerialPort = 7;
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        RunDownload();
        QVERIFY2(rig.prompts.messages().isEmpty(), qPrintable(rig.prompts.messages().join('|')));
        QVERIFY(!port.isOpen());
        QCOMPARE(gMeterLabels.DeviceSerialNumber, QStringLiteral("5150"));
        QCOMPARE(gMeterLabels.FirmwareVersion, QStringLiteral("312"));

        QList<uint32_t> offsets;
        for (const Frame& f : meter.requests())
            if (f.command == 0x04 && ReadLe32(f.payload.data()) == 0)
                offsets << ReadLe32(f.payload.data() + 4);
        QCOMPARE(offsets, QList<uint32_t>({52, 307, 562}));

        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        const Folder& folder = gWorkspace.gFolders.at(1);
        QCOMPARE(folder.iGroupCount(), int16_t(2));
        const MeasurementGroup& fan = folder.aGroups.at(2); // "PUMP" sorts before "FAN 2" (descending)
        QCOMPARE(fan.sName, QStringLiteral("FAN 2"));
        QCOMPARE(fan.iMode, int16_t(ModeSingle));
        QCOMPARE(fan.iUnits, int16_t(2));
        QCOMPARE(fan.iIntegration, int16_t(2));
        const Measurement& m = fan.aMeasurements.at(1);
        QCOMPARE(m.sInstrument, QStringLiteral("Quivra RM5520S"));
        QCOMPARE(m.sApplication, QStringLiteral("Machine"));
        QCOMPARE(m.sVersion, QStringLiteral("3.12"));
        QCOMPARE(m.dX, 4.25);
        QCOMPARE(m.adSecondA[2], 10.0);
        QCOMPARE(m.dExtra, 3.5);
        QCOMPARE(m.sOverloadX + m.sOverloadY, QStringLiteral("YN"));
        QCOMPARE(QList<int>({m.iDurHours, m.iDurMinutes, m.iStopMinute}), QList<int>({0, 30, 30}));
        QCOMPARE(int(gPrefs.gUseMeter), 3);
        meter.Stop();
    }

    void cancelWhileMeterStalls() {
        // The meter falls silent after the log count: only Cancel (here a timer, which the
        // waiting loop must let run) ends the exchange.
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario((std::string("fault = stop-after:2\n") + kLogs).c_str()));
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(3, meter.slavePath());

        DownloadRig rig;
        DeviceSerialPort port;
        SetMainSerialPort(&port);
        gPrefs.gSerialPort = 3;
        QTimer::singleShot(400, [] { gApp.CancelRequested = true; });
        RunDownload();
        QVERIFY(gApp.CancelRequested);
        QVERIFY(rig.prompts.messages().isEmpty()); // Cancel ends the driver silently
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(rig.ui.dialogsShown, 0);
        QVERIFY(!port.isOpen());
        meter.Stop();
    }

    // A meter unplugged during the download is a lost port (8012): the attempt fails, the
    // driver ends with its connect message, and the wait costs next to no CPU. Cancel after
    // 5 s stands in for a user who gives up on a program that would spin instead.
    void unplugDuringDownload_data() {
        QTest::addColumn<bool>("replyCutShort");
        QTest::newRow("hangs up inside a log body reply") << true;
        QTest::newRow("unplugged while the meter is silent") << false;
    }
    void unplugDuringDownload() {
        QFETCH(bool, replyCutShort);
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario(replyCutShort ? kLogs : (std::string("fault = stop-after:2\n") + kLogs).c_str()));
        if (replyCutShort)
            meter.AddFault({FaultKind::HangUp, 0x04, 1, -1, 40});
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(6, meter.slavePath());

        DownloadRig rig;
        DeviceSerialPort port;
        SetMainSerialPort(&port);
        gPrefs.gSerialPort = 6;
        if (!replyCutShort)
            QTimer::singleShot(700, [&meter] { meter.Stop(); });
        QTimer::singleShot(5000, [] { gApp.CancelRequested = true; });
        QElapsedTimer wall;
        wall.start();
        const double cpuBefore = CpuSeconds(RUSAGE_THREAD);
        RunDownload();
        const double cpu = CpuSeconds(RUSAGE_THREAD) - cpuBefore;
        QVERIFY2(!gApp.CancelRequested, "the wait did not end by itself");
        QCOMPARE(rig.prompts.messages(), QStringList{ConnectFailedMessage()});
        QVERIFY(!port.isOpen());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QVERIFY2(cpu < 0.5,
                 qPrintable(QStringLiteral("%1 s CPU in %2 ms").arg(cpu).arg(wall.elapsed())));
        meter.Stop();
    }

    void silentMeterOnListedPort() {
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario("fault = silent\n"));
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(2, meter.slavePath());

        DownloadRig rig;
        DeviceSerialPort port;
        SetMainSerialPort(&port);
        gPrefs.gSerialPort = 2;
        Quivra q(port);
        QString message;
        QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
        QCOMPARE(message, QStringLiteral("Instrument not responding. Acquire function aborted."));
        QCOMPARE(meter.framesReceived(0x01), size_t(1)); // the preferred port once, no rescan
        meter.Stop();
    }

    void deviceMissing() {
        listPort(9, "/nonexistent/ttyX");
        DeviceSerialPort port;
        QVERIFY(port.setPortNumber(9));
        QVERIFY(!port.open());
        QCOMPARE(port.errorNumber(), int(SerialPort::OpenFailed));
        QVERIFY(!port.isOpen());
        QVERIFY(!port.setPortNumber(255)); // not listed, no automatic devices
        QCOMPARE(port.errorNumber(), int(SerialPort::InvalidPortNumber));
        QVERIFY(!port.setPortNumber(0));
        QVERIFY(port.readAll().isEmpty());
    }

    void allByteValuesPass() {
        // Raw bytes through the pty: the meter echoes a frame whose payload is 0x00..0xFF.
        // The pty starts with software flow control on, as a fresh serial device does: 0x11
        // and 0x13 arrive only if the port turns it off itself.
        PtyMeter meter;
        meter.SetHandler(0x09, [](const Frame& f) { return std::optional(EncodeFrame(0x09, f.payload)); });
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(5, meter.slavePath());
        DeviceSerialPort port;
        QVERIFY(port.setPortNumber(5));
        QVERIFY(port.open());
        port.waitForBytes(20);
        QVERIFY(port.readAll().isEmpty()); // nothing received yet
        QByteArray payload;
        for (int i = 0; i < 255; ++i)
            payload.append(char((i * 37 + 0x80) & 0xFF)); // every value 0..255 but one
        payload[0] = '\0';
        QByteArray frame = QByteArray("\x02\x09", 2) + char(payload.size()) + payload + '\x03';
        QVERIFY(port.clearBuffers());
        QVERIFY(port.write(frame));
        QByteArray got;
        for (int i = 0; i < 400 && got.size() < frame.size(); ++i) {
            port.waitForBytes(10);
            got += port.readAll();
        }
        QCOMPARE(got.toHex(), frame.toHex());
        port.close();
        meter.Stop();
    }

    // While the port is open its device is in low-latency mode (a pty behind a driver that
    // takes the flag stands for a USB converter); closing it, or losing the device, gives the
    // old flags back.
    void lowLatencyWhileOpen_data() {
        QTest::addColumn<bool>("unplug");
        QTest::newRow("closed") << false;
        QTest::newRow("lost") << true;
    }
    void lowLatencyWhileOpen() {
        QFETCH(bool, unplug);
        PtyMeter meter;
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(4, meter.slavePath());
        SerialDriverFake driver;
        driver.startFlags = ASYNC_SKIP_TEST;
        DeviceSerialPort port;
        QVERIFY(port.setPortNumber(4));
        QVERIFY(port.open());
        QCOMPARE(SerialDriverFake::onlyFlags(), int(ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY));
        if (unplug) {
            meter.Stop();
            for (int i = 0; i < 100 && port.isOpen(); ++i)
                port.waitForBytes(10);
            QCOMPARE(port.errorNumber(), int(SerialPort::PortNotOpen));
        } else {
            port.close();
        }
        QVERIFY(!port.isOpen());
        QCOMPARE(SerialDriverFake::onlyFlags(), int(ASYNC_SKIP_TEST));
        QCOMPARE(driver.sets, 2);
        meter.Stop();
    }

    void cliDownload() {
        const QString cli = qEnvironmentVariable("TREMORA_CLI");
        if (cli.isEmpty())
            QSKIP("tremora-cli not built");
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario(kLogs));
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(4, meter.slavePath());
        QTemporaryDir outDir;
        const QString out = outDir.filePath(QStringLiteral("meter.cd5"));

        QProcess p;
        p.start(cli, {QStringLiteral("download"), QStringLiteral("--port"), QStringLiteral("4"),
                      QStringLiteral("--group-by"), QStringLiteral("Tool"), QStringLiteral("--no-combine"), out});
        QVERIFY(p.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(p.exitCode() == 0, qPrintable(err));
        QVERIFY(err.contains(QStringLiteral("Acquiring list of logs...")));
        DataFileContents contents;
        QString why;
        QVERIFY2(LoadDataFile(out, contents, why), qPrintable(why));
        QCOMPARE(int(contents.folders.size()), 1);
        QCOMPARE(contents.folders[0].iGroupCount(), int16_t(2));
        QVERIFY(contents.folders[0].sName.startsWith(QStringLiteral("Talix ")));
        meter.Stop();

        // No meter: a message and a non-zero exit; nothing written.
        listPort(4, "/nonexistent/ttyX");
        const QString out2 = outDir.filePath(QStringLiteral("none.cd5"));
        p.start(cli, {QStringLiteral("download"), out2});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(QString::fromLocal8Bit(p.readAllStandardError()).contains(ConnectFailedMessage()));
        QVERIFY(!QFile::exists(out2));
    }

    // A port number beyond 0..255 is refused, not cut to 16 bits (65541 would be port 5).
    void cliRefusesPortOutOfRange_data() {
        QTest::addColumn<QString>("port");
        QTest::newRow("65541") << QStringLiteral("65541");
        QTest::newRow("256") << QStringLiteral("256");
        QTest::newRow("-1") << QStringLiteral("-1");
    }
    void cliRefusesPortOutOfRange() {
        QFETCH(QString, port);
        if (qEnvironmentVariable("TREMORA_CLI").isEmpty())
            QSKIP("tremora-cli not built");
        listPort(5, "/nonexistent/ttyX");
        QTemporaryDir outDir;
        const QString out = outDir.filePath(QStringLiteral("x.cd5"));
        QProcess p;
        QCOMPARE(runCli(p, {QStringLiteral("download"), QStringLiteral("--port"), port, out}), QProcess::UnknownError);
        QCOMPARE(p.exitCode(), 2);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("0 to 255")) && err.contains(QStringLiteral("usage: tremora-cli download")),
                 qPrintable(err));
        QVERIFY(!QFile::exists(out));
    }

    // The watchdog leaves identification to its 2-second quiet rule: with --timeout 1 a
    // silent preferred port is passed over, the meter on the next port is identified, and
    // only its stalled log exchange ends the run.
    void cliShortTimeoutKeepsIdentification() {
        if (qEnvironmentVariable("TREMORA_CLI").isEmpty())
            QSKIP("tremora-cli not built");
        PtyMeter silent;
        DownloadProtocol mute(silent, Scenario("fault = silent\n"));
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario((std::string("fault = stop-after:2\n") + kLogs).c_str()));
        std::string error;
        QVERIFY2(silent.Start(&error) && meter.Start(&error), error.c_str());
        listPorts({{1, silent.slavePath()}, {2, meter.slavePath()}});
        QTemporaryDir outDir;
        const QString out = outDir.filePath(QStringLiteral("meter.cd5"));
        QProcess p;
        QCOMPARE(runCli(p, {QStringLiteral("download"), QStringLiteral("--port"), QStringLiteral("1"),
                            QStringLiteral("--timeout"), QStringLiteral("1"), out}),
                 QProcess::UnknownError);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("Acquiring list of logs...")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("stopped answering for 1 s")), qPrintable(err));
        QCOMPARE(meter.framesReceived(0x03), size_t(1));
        QVERIFY(!QFile::exists(out));
    }

    // Without the watchdog (--timeout 0, as the program runs) an unplug still ends the run:
    // non-zero exit, nothing written, hardly any CPU.
    void cliUnplugWithoutWatchdog() {
        if (qEnvironmentVariable("TREMORA_CLI").isEmpty())
            QSKIP("tremora-cli not built");
        PtyMeter meter;
        DownloadProtocol proto(meter, Scenario(kLogs));
        meter.AddFault({FaultKind::HangUp, 0x04, 0, -1, 10});
        std::string error;
        QVERIFY2(meter.Start(&error), error.c_str());
        listPort(4, meter.slavePath());
        QTemporaryDir outDir;
        const QString out = outDir.filePath(QStringLiteral("meter.cd5"));
        const double cpuBefore = CpuSeconds(RUSAGE_CHILDREN);
        QProcess p;
        if (runCli(p, {QStringLiteral("download"), QStringLiteral("--port"), QStringLiteral("4"),
                       QStringLiteral("--timeout"), QStringLiteral("0"), out},
                   8000) == QProcess::Timedout)
            QFAIL("tremora-cli still waits on an unplugged meter");
        const double cpu = CpuSeconds(RUSAGE_CHILDREN) - cpuBefore;
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("(ERROR - 8012: Serial device lost")), qPrintable(err));
        QVERIFY(!QFile::exists(out));
        QVERIFY2(cpu < 1.0, qPrintable(QStringLiteral("%1 s CPU").arg(cpu)));
    }
};

QTEST_GUILESS_MAIN(TestDownloadE2E)
#include "tst_download_e2e.moc"
