// The whole firmware update of a 256 KiB firmware file against both simulators, each in a
// process of its own: identification at 2400 baud, the version document, the download from
// the loopback firmware server, and programming through libBurnkit with the meter pacing
// every byte at 115200 baud. Reports the download time, the programming time against the
// wire time of its frames, and the CPU this process used while programming ran.
//   bench_firmware_update [KiB, default 256]
#include "firmware/BurnkitFlasher.h"
#include "firmware/FirmwareUpdateFlow.h"
#include "firmware/QtHttp.h"
#include "firmware/UpdateFirmwareCommand.h"
#include "core/Preferences.h"
#include "instruments/SerialPort.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

namespace {
constexpr int kBaud = 115200;

// User and system time of all threads in this process. The simulators are processes of their own,
// so their work is not in it.
double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Starts a simulator and returns the first line it prints (its pty path or URL).
QString StartSimulator(QProcess& p, const QString& program, const QStringList& args) {
    // Standard error stays apart, so that the first line read below is the path or URL alone and
    // the meter's report can be picked up at the end.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return {};
    // One read may bring only part of a line, so this waits until a whole one is there, up to 10 s
    // for each piece. A timeout or an early exit gives an empty string, which main takes as a
    // failed start.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(10000))
            return {};
    return QString::fromLocal8Bit(p.readLine()).trimmed();
}

void WaitSettled(FirmwareUpdateFlow& flow) {
    // An idle flow may have sent its signal before this connects; without the return the loop
    // would wait for one that does not come.
    if (flow.activity() == FirmwareUpdateFlow::Activity::Idle)
        return;
    QEventLoop loop;
    QObject::connect(&flow, &FirmwareUpdateFlow::settled, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tremora"));
    const int kib = argc > 1 ? std::atoi(argv[1]) : 256;
    if (kib < 8 || kib > 500) {
        std::fprintf(stderr, "usage: bench_firmware_update [8..500 KiB]\n");
        return 2;
    }
    QTemporaryDir home;
    // Set before preferences or ports are read, so that they are looked up in the temporary
    // directory instead of the user's.
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
    QDir().mkpath(home.filePath(QStringLiteral("config/Tremora")));

    QProcess meter, server;
    const QString pty = StartSimulator(meter, QStringLiteral(SIM_METER),
                                       {QStringLiteral("--baud"), QStringLiteral("host"), QStringLiteral("--version"),
                                        QStringLiteral("116")});
    const int fileBytes = kib * 1024;
    const QString url = StartSimulator(server, QStringLiteral(SIM_SERVER),
                                       {QStringLiteral("--size"), QString::number(fileBytes - 84)});
    if (pty.isEmpty() || url.isEmpty()) {
        std::fprintf(stderr, "the simulators did not start\n");
        return 1;
    }
    // Maps COM3 to the meter's pty, the port that gSerialPort = 3 picks below. Closing the file
    // flushes it, which has to happen before the port is used.
    QFile conf(home.filePath(QStringLiteral("config/Tremora/ports.conf")));
    if (!conf.open(QIODevice::WriteOnly) || conf.write(("auto=no\nCOM3=" + pty + "\n").toUtf8()) <= 0)
        return 1;
    conf.close();
    gPrefs.gSerialPort = 3;

    QElapsedTimer t;
    t.start();
    const auto identified = IdentifyMeterForUpdate(MainSerialPort());
    if (!identified) {
        std::fprintf(stderr, "%s\n", qPrintable(NoInstrumentText()));
        return 1;
    }
    const double identifyTime = t.nsecsElapsed() / 1e9;

    QtHttp http;
    BurnkitFlasher flasher({QStringLiteral(BURNKIT_LIBRARY)});
    FirmwareUpdateFlow flow(http, flasher, FirmwareSetupFor(*identified, url));
    t.restart();
    flow.Load(identified->record);
    WaitSettled(flow);
    const double checkTime = t.nsecsElapsed() / 1e9;
    if (!flow.view().updateEnabled) {
        std::fprintf(stderr, "no update offered: %s\n", qPrintable(flow.view().UpdateNotification));
        return 1;
    }

    double downloadTime = 0, cpuAtProgramming = 0;
    QElapsedTimer programming;
    // Splits the run into download and programming. The signal can come many times, but the timer
    // is invalid until started, so only the first one seen in the Programming state ends the
    // download time (counted from the restart of t below) and notes the CPU used so far.
    QObject::connect(&flow, &FirmwareUpdateFlow::changed, [&] {
        if (flow.activity() == FirmwareUpdateFlow::Activity::Programming && !programming.isValid()) {
            downloadTime = t.nsecsElapsed() / 1e9;
            cpuAtProgramming = CpuSeconds();
            programming.start();
        }
    });
    t.restart();
    flow.DownloadFirmware();
    WaitSettled(flow);
    const double programTime = programming.isValid() ? programming.nsecsElapsed() / 1e9 : 0;
    const double programCpu = CpuSeconds() - cpuAtProgramming;
    // Without a result from the flow this is -100, so that a run that never got to programming is
    // not taken for 0, which means success.
    const int result = flow.programResult().value_or(-100);

    meter.terminate();
    meter.waitForFinished(5000);
    // Read after the meter has ended, so that what it prints on the way out is included.
    const QString meterReport = QString::fromLocal8Bit(meter.readAllStandardError()).trimmed();
    server.terminate();
    server.waitForFinished(5000);

    // Erase 4 + 4 bytes; every block and the checksum frame 140 bytes out and 5 back.
    const qint64 segment = (fileBytes - 84) / 4 * 4;
    // Rounds up, so a part-filled last block counts whole. For 256 KiB: 262144 - 84 = 262060 bytes
    // make 2048 blocks; with the checksum frame that is 8 + 2049 * 145 = 297113 bytes, about 25.79
    // s at ten bits a byte.
    const qint64 blocks = (segment + 127) / 128;
    const double wire = double(8 + (blocks + 1) * (140 + 5)) * 10 / kBaud;

    std::printf("firmware file %d KiB, %lld blocks, result %d (%s)\n", kib, (long long)blocks, result,
                qPrintable(flow.view().FirmwareUpdate));
    std::printf("meter: %s\n", qPrintable(meterReport));
    std::printf("identification          %8.3f s\n", identifyTime);
    std::printf("version document        %8.3f s\n", checkTime);
    std::printf("download                %8.3f s\n", downloadTime);
    std::printf("programming             %8.3f s   wire time at %d baud %8.3f s\n", programTime, kBaud, wire);
    std::printf("ratio wire/programming  %8.1f %%   (target >= 90 %%)\n", 100 * wire / programTime);
    std::printf("ratio wire/(download+programming) %5.1f %%\n", 100 * wire / (downloadTime + programTime));
    std::printf("CPU while programming   %8.3f s   (%.2f %% of a core; target < 5 %%)\n", programCpu,
                100 * programCpu / programTime);
    // Success needs both the flow's result and the meter's own word on the checksum. A missed
    // target is only printed and does not change the exit status.
    return result == 0 && meterReport.contains(QStringLiteral("checksum correct")) ? 0 : 1;
}
