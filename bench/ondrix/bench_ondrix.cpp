// A USB instrument download through Linkbridge and the simulated converter: 20 logs with
// 32 KiB of time history each, against a baseline that drives the same WriteBuffer and
// ReadBuffer calls for the same blocks without parsing or import. Then the CPU time used
// while the download waits between read attempts on an instrument that answers nothing.
//   bench_ondrix [--logs N] [--samples N] [--runs N]
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "instruments/BridgeObject.h"
#include "instruments/DownloadUi.h"
#include "instruments/Ondrix.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeManager.h"

#include "ComBase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <unistd.h>

namespace {
double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

bool LoadScenario(const QByteArray& text) {
    void* h = dlopen("libFTCSPI.so", RTLD_NOW | RTLD_LOCAL);
    auto load = h ? reinterpret_cast<int (*)(const char*)>(dlsym(h, "OndrixSimLoadScenarioText")) : nullptr;
    if (!load) {
        std::fprintf(stderr, "bench_ondrix: the simulated libFTCSPI.so was not found\n");
        return false;
    }
    return load(text.constData()) == 0; // the library stays loaded for the bridge
}

QByteArray Scenario(int logs, int samples) {
    QByteArray s = "devices 1\n";
    for (int i = 0; i < logs; ++i)
        s += QStringLiteral("log L%1\nrecord %2\nemployee E%2\nmode 0\nsamples %3\n")
                 .arg(i, 3, 10, QLatin1Char('0'))
                 .arg(i)
                 .arg(samples)
                 .toUtf8();
    return s;
}

// The same bridge calls as the download, nothing parsed beyond the numbers that size them.
bool Baseline(int logs, int historyBytes) {
    BridgeObject b(10000);
    if (!b.Create(QStringLiteral("Linkbridge.Comm.1")) || !b.Initialise({}, {}, 0, 25))
        return false;
    auto number = [&](int lead) {
        int n = 0;
        for (int i = 0; i < 4; ++i)
            n = n * 10 + (b.bytes()[lead + 2 + i] - '0');
        return n;
    };
    auto lead = [&] { return (b.bytes()[0] == 0xAA || b.bytes()[0] == 0x02) ? 1 : 0; };
    if (!b.WriteBuffer(1, {}, 0) || !b.ReadBuffer(7) || number(lead()) != logs)
        return false;
    for (int i = 0; i < logs; ++i) {
        if (!b.WriteBuffer(2, QStringLiteral("%1").arg(i, 4), 0) || !b.ReadBuffer(7))
            return false;
        const int length = number(lead());
        if (!b.WriteBuffer(3, {}, 0) || !b.ReadBuffer(length))
            return false;
    }
    for (int i = 0; i < logs; ++i) {
        const QString label = QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
        if (!b.WriteBuffer(4, label, 0) || !b.ReadBuffer(473))
            return false;
        for (int off = 0; off < historyBytes; off += 128)
            if (!b.WriteBuffer(5, label, off) || !b.ReadBuffer(131))
                return false;
    }
    b.Uninitialise();
    return true;
}

QString gLastStatus;

bool Download(int retryWaitMs = Ondrix::kRetryWaitMs) {
    // A fresh workspace and tree for every run.
    gWorkspace.reset();
    MemoryTreeControl treeControl;
    TreeManager tree(treeControl);
    gApp.gTreeManager = &tree;
    gApp.CancelRequested = false;
    Ondrix o;
    o.setRetryWaitMs(retryWaitMs);
    const bool ok = o.OpenBridge() && o.DownloadLogs();
    gLastStatus = o.statusText().isEmpty() ? o.lastResult() : o.statusText();
    gApp.gTreeManager = nullptr;
    return ok;
}
} // namespace

int main(int argc, char** argv) {
    // The bridge loads the converter library by name: the simulated build must come first on
    // the library path before this process starts.
    if (!std::getenv("TREMORA_BENCH_CHILD")) {
        const char* old = std::getenv("LD_LIBRARY_PATH");
        const std::string path = std::string(SIM_FTCSPI_DIR) + (old && *old ? std::string(":") + old : "");
        setenv("LD_LIBRARY_PATH", path.c_str(), 1);
        setenv("TREMORA_BENCH_CHILD", "1", 1);
        execv("/proc/self/exe", argv);
        std::perror("bench_ondrix: execv");
        return 1;
    }
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("user")).toUtf8());
    qputenv("XDG_DATA_DIRS", home.filePath(QStringLiteral("machine")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
    QCoreApplication app(argc, argv);
    int logs = 20, samples = 910, runs = 3; // 910 samples of 36 bytes: 32,760 bytes per log
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--logs"))
            logs = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--samples"))
            samples = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
    }
    std::string why;
    if (FAILED(RegisterServerFile(LINKBRIDGE_PATH, false, &why))) {
        std::fprintf(stderr, "bench_ondrix: %s\n", why.c_str());
        return 1;
    }
    gApp.MergeFoldersChoice = false;
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    const int historyBytes = samples * 36;
    const QByteArray scenario = Scenario(logs, samples);

    // Best of several runs of each, interleaved, so that both meet the same machine load.
    double best = 1e9, bestBase = 1e9;
    for (int r = 0; r < runs; ++r) {
        if (!LoadScenario(scenario))
            return 1;
        QElapsedTimer t;
        t.start();
        if (!Baseline(logs, historyBytes)) {
            std::fprintf(stderr, "bench_ondrix: the baseline exchanges failed\n");
            return 1;
        }
        bestBase = std::min(bestBase, t.nsecsElapsed() / 1e9);
        if (!LoadScenario(scenario))
            return 1;
        t.restart();
        const bool ok = Download();
        best = std::min(best, t.nsecsElapsed() / 1e9);
        int imported = 0;
        if (ok && gWorkspace.gFolderCount() == 1)
            for (const auto& g : gWorkspace.gFolders.at(1).aGroups)
                imported += g.iMeasurementCount();
        if (imported != logs) {
            std::fprintf(stderr, "bench_ondrix: the download failed (%d of %d logs) %s %s\n", imported, logs,
                         qPrintable(gLastStatus), qPrintable(prompts.messages().join(QLatin1Char('|'))));
            return 1;
        }
    }
    std::printf("USB download of %d logs with %d bytes of time history each (best of %d)\n", logs,
                historyBytes, runs);
    std::printf("  baseline (bridge calls only)  %.3f s\n", bestBase);
    std::printf("  download                      %.3f s\n", best);
    std::printf("  ratio download/baseline       %.2f (target <= 1.3)\n", best / bestBase);

    // Waiting: every read of the silent instrument sees a zero first byte, so the download
    // waits 4 x 2 s before it gives up.
    if (!LoadScenario("fault silent\nlog 0001\n"))
        return 1;
    QElapsedTimer wall;
    wall.start();
    const double cpu0 = ThreadCpuSeconds();
    Download();
    const double seconds = wall.nsecsElapsed() / 1e9, cpu = ThreadCpuSeconds() - cpu0;
    std::printf("waiting on a silent instrument (5 reads, 2 s apart)\n");
    std::printf("  wall time %.2f s, CPU %.3f s = %.2f %% of one core (target < 5 %%)\n", seconds, cpu,
                seconds > 0 ? 100.0 * cpu / seconds : 0);
    setPrompter(nullptr);
    return 0;
}
