// A serial download from the simulated meter pacing its line at 2400 baud, against the
// wire time of every byte exchanged at that rate, with the CPU time the download thread
// used while it waited (a busy poll would use a whole core).
//   bench_download [--logs N] [--length BYTES] [--baud B]
#include "DownloadProtocol.h"
#include "PtyMeter.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "instruments/DeviceSerialPort.h"
#include "instruments/DownloadUi.h"
#include "instruments/Quivra.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

using namespace tremora::sim;

namespace {
// Counts only the calling thread and stands still while that thread sleeps, so both readings must
// come from the thread that runs the download.
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Bytes on the line in both directions for a whole download of these logs.
long WireBytes(int logs, int length) {
    long bytes = 4 + 16 + 4 + 8; // identify, log count
    for (int k = 0; k < logs; ++k) {
        bytes += 8 + 60; // header
        // The part of a log beyond 52 bytes is counted in blocks of at most 255, with 16 more
        // bytes for each. A 2048-byte log leaves 1996: seven full blocks and one of 211, so 1996 +
        // 8 x 16 = 2124 bytes, and 2192 with the header.
        for (int rest = length - 52; rest > 0; rest -= 255) {
            const int n = rest > 255 ? 255 : rest;
            bytes += 12 + n + 4;
        }
    }
    return bytes;
}
} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    // Points the configuration at a temporary directory, so that the ports.conf written below does
    // not touch the user's own.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    QCoreApplication app(argc, argv);
    int logs = 20, length = 2048, baud = 2400;
    const QStringList args = app.arguments();
    // Options are read in pairs: an unknown name is skipped with its value, and a last name
    // without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--logs"))
            logs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--length"))
            length = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--baud"))
            baud = args[i + 1].toInt();
    }

    PtyMeter meter;
    meter.keepRequests(false);
    meter.SetBaud(baud);
    DownloadProtocol proto(meter, GeneratedScenario(logs, length));
    std::string error;
    if (!meter.Start(&error)) {
        std::fprintf(stderr, "bench_download: %s\n", error.c_str());
        return 1;
    }
    QDir().mkpath(config.filePath(QStringLiteral("Tremora")));
    QFile conf(config.filePath(QStringLiteral("Tremora/ports.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return 1;
    // Ties COM1 to the simulated meter's device path, to match the gSerialPort of 1 set below.
    conf.write(QStringLiteral("auto=no\nCOM1=%1\n").arg(QString::fromStdString(meter.slavePath())).toUtf8());
    conf.close();

    MemoryTreeControl treeControl;
    TreeManager tree(treeControl);
    // The global keeps a plain pointer to a local, so tree has to stay alive until the download is
    // over.
    gApp.gTreeManager = &tree;
    gApp.MergeFoldersChoice = false;
    gPrefs.gSerialPort = 1;
    DeviceSerialPort port;

    QElapsedTimer wall;
    const double cpu0 = ThreadCpuSeconds();
    wall.start();
    bool ok = false;
    {
        // The inner scope destroys q before the clocks are read, so closing down counts as
        // download time.
        Quivra q(port);
        ok = q.DownloadData();
    }
    const double seconds = wall.nsecsElapsed() / 1e9;
    const double cpu = ThreadCpuSeconds() - cpu0;
    meter.Stop();
    if (!ok || gWorkspace.gFolderCount() != 1) {
        std::fprintf(stderr, "bench_download: the download failed\n");
        return 1;
    }
    int imported = 0;
    for (const auto& g : gWorkspace.gFolders.at(1).aGroups)
        imported += g.iMeasurementCount();

    const long bytes = WireBytes(logs, length);
    // Ten bits a byte: a start bit, eight data bits and a stop bit. The default 20 logs make 32 +
    // 20 x 2192 = 43,872 bytes, or 182.8 s at 2400 baud. A baud of 0 gives 0 instead of dividing
    // by it.
    const double wire = baud > 0 ? bytes * 10.0 / baud : 0;
    std::printf("download of %d logs of %d bytes at %d baud (%d imported)\n", logs, length, baud, imported);
    std::printf("  bytes on the line     %ld\n", bytes);
    std::printf("  wire time (baseline)  %.2f s\n", wire);
    std::printf("  download time         %.2f s\n", seconds);
    std::printf("  ratio wire/download   %.1f %% (target >= 95 %%)\n", seconds > 0 ? 100.0 * wire / seconds : 0);
    std::printf("  CPU of download thread %.3f s = %.2f %% of one core (target < 5 %%)\n", cpu,
                seconds > 0 ? 100.0 * cpu / seconds : 0);
    return 0;
}
