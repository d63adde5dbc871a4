// Start-up to the main window, splash pause excluded: from the start of the process to the
// main window shown and painted, with an empty settings store. Each run is a fresh process;
// the baseline is a bare Qt main window shown the same way (what any Qt program pays).
//   bench_startup [runs]      (uses the current QT_QPA_PLATFORM / DISPLAY)
#include "core/SettingsStore.h"
#include "core/Twips.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmMain.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
QElapsedTimer gClock; // started first thing in main

int RunOnce(int& argc, char** argv, bool bare) {
    QApplication app(argc, argv);
    if (bare) {
        QMainWindow w;
        w.resize(1280, 800);
        w.showMaximized();
        QCoreApplication::processEvents();
        w.repaint();
    } else {
        SetScreenDpiFromPrimaryScreen(); // as the program's main does
        MemorySettingsStore store;
        auto w = StartApplication(0, [&store](frmMain& m) { RestoreMainWindowSettings(m, store); });
        QCoreApplication::processEvents();
        w->repaint();
    }
    std::printf("%lld\n", static_cast<long long>(gClock.nsecsElapsed() / 1000));
    return 0;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::vector<double> Measure(const char* self, const char* mode, int runs) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QString::fromLocal8Bit(self), {QString::fromLatin1(mode)});
        p.waitForFinished(60000);
        bool ok = false;
        const double us = QString::fromLatin1(p.readAllStandardOutput()).trimmed().section(QLatin1Char('\n'), -1).toDouble(&ok);
        if (ok)
            ms.push_back(us / 1000.0);
    }
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    gClock.start();
    if (argc > 1 && (std::string(argv[1]) == "--once" || std::string(argv[1]) == "--bare"))
        return RunOnce(argc, argv, std::string(argv[1]) == "--bare");

    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const auto program = Measure(argv[0], "--once", runs);
    const auto bare = Measure(argv[0], "--bare", runs);
    if (program.empty() || bare.empty()) {
        std::fprintf(stderr, "bench_startup: the child runs failed\n");
        return 1;
    }
    const double p = Median(program), b = Median(bare);
    std::printf("start-up to the main window: %.1f ms (median of %d runs; target <= 500 ms)\n", p, runs);
    std::printf("bare Qt main window:         %.1f ms\n", b);
    std::printf("ratio to baseline:           %.2f\n", p / b);
    return 0;
}
