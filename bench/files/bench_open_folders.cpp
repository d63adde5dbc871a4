// Opening a file of many empty folders through the program's open path (FileManager with
// the workspace tree), 4096 against 32767 folders. Opening must grow linearly: the target
// is that the larger file takes at most 9 times as long as the smaller (8 times the folders).
//
// Each size's first open runs on memory new to the process and pays a page fault for every
// page it touches; later opens reuse what the allocator kept. By default the allocator gives
// a large freed heap back to the system, so the larger size's rounds came back to new pages
// now and then while the smaller's never did, and the ratio jumped between about 8.2 and 9.8
// from one run to the next. Freed memory is kept here, so that the best rounds of both sizes
// do the same kind of work. A user's open is the first of its process, on new pages: each
// size is also opened once in fresh processes of this program, and that ratio printed too.
//   bench_open_folders [small [large]]
//   bench_open_folders --cold WARMUP PATH FOLDERS   (the fresh process: prints seconds, page faults)
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// The smaller open takes a few milliseconds, where a virtual machine's hiccups are of
// the same size: the best of several rounds is the figure to trust.
constexpr int kRounds = 9;
constexpr int kColdRounds = 5;
// A small open before the timed ones loads the code and does the one-time set-up.
constexpr int kWarmUpFolders = 16;

QByteArray EmptyFolders(int n) {
    QByteArray out = QByteArray::number(n) + "/Employee\r\n";
    for (int i = 1; i <= n; ++i)
        out += "Folder " + QByteArray::number(i) + "\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    return out;
}

// Writes a file of n empty folders; its size in MB, -1 when it cannot be written.
double WriteFolders(const QString& path, int n) {
    QFile f(path);
    const QByteArray bytes = EmptyFolders(n);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return -1;
    return double(bytes.size()) / 1e6;
}

long MinorFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Seconds for one open into an empty workspace; -1 on failure. faults: page faults taken.
double OpenSeconds(const QString& path, int folders, long& faults) {
    gWorkspace.reset();
    gApp.reset();
    MemoryTreeControl tree;
    TreeManager treeManager(tree);
    FileManager files;
    gApp.gTreeManager = &treeManager;
    const long faultsBefore = MinorFaults();
    QElapsedTimer t;
    t.start();
    const bool ok = files.ReadDataFile(path);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    faults = MinorFaults() - faultsBefore;
    const bool all = ok && gWorkspace.gFolderCount() == folders && tree.rootKeys().size() == folders;
    gApp.gTreeManager = nullptr;
    gWorkspace.reset();
    return all ? secs : -1;
}

// The --cold child: the warm-up open, then the timed one on memory the process never used.
int ColdOpen(const QString& warmUp, const QString& path, int folders) {
    long faults = 0;
    if (OpenSeconds(warmUp, kWarmUpFolders, faults) < 0)
        return 1;
    // What start-up freed goes back to the system too: otherwise the smaller open would find
    // part of its memory already in place and the larger none.
    malloc_trim(0);
    const double t = OpenSeconds(path, folders, faults);
    if (t < 0)
        return 1;
    std::printf("%.6f %ld\n", t, faults);
    return 0;
}

// Seconds of an open in a fresh process; -1 on failure.
double ColdSeconds(const QString& warmUp, const QString& path, int folders, long& faults) {
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--cold"), warmUp, path, QString::number(folders)});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return -1;
    const QList<QByteArray> parts = p.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() != 2)
        return -1;
    faults = parts[1].toLong();
    return parts[0].toDouble();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    if (argc == 5 && std::strcmp(argv[1], "--cold") == 0)
        return ColdOpen(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    const int small = argc > 1 ? std::atoi(argv[1]) : 4096;
    const int large = argc > 2 ? std::atoi(argv[2]) : 32767;
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    QTemporaryDir dir;
    const QString warmUp = dir.filePath(QStringLiteral("warmup.cd5"));
    const int counts[2] = {small, large};
    QString paths[2];
    double sizes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        paths[i] = dir.filePath(QStringLiteral("folders%1.cd5").arg(counts[i]));
        sizes[i] = WriteFolders(paths[i], counts[i]);
    }
    long faults = 0;
    if (WriteFolders(warmUp, kWarmUpFolders) < 0 || std::min(sizes[0], sizes[1]) < 0 ||
        OpenSeconds(warmUp, kWarmUpFolders, faults) < 0) {
        std::fprintf(stderr, "cannot write or open the files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    // The two sizes take turns, so that a slower spell of the machine falls on both.
    double best[2] = {1e9, 1e9};
    long mostFaults[2] = {0, 0};
    for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < 2; ++i) {
            const double t = OpenSeconds(paths[i], counts[i], faults);
            if (t < 0) {
                std::fprintf(stderr, "opening %d folders failed: %s\n", counts[i],
                             qPrintable(prompts.messages().join('\n')));
                return 1;
            }
            if (r > 0) { // the first round touches new pages
                best[i] = std::min(best[i], t);
                mostFaults[i] = std::max(mostFaults[i], faults);
            }
        }
    double cold[2] = {1e9, 1e9};
    long coldFaults[2] = {0, 0};
    for (int r = 0; r < kColdRounds; ++r)
        for (int i = 0; i < 2; ++i) {
            const double t = ColdSeconds(warmUp, paths[i], counts[i], faults);
            if (t < 0) {
                std::fprintf(stderr, "opening %d folders in a fresh process failed\n", counts[i]);
                return 1;
            }
            if (t < cold[i]) {
                cold[i] = t;
                coldFaults[i] = faults;
            }
        }
    for (int i = 0; i < 2; ++i)
        std::printf("open %5d empty folders (%.2f MB): %.4f s (best of %d, at most %ld page faults); "
                    "in a fresh process %.4f s (best of %d, %ld page faults)\n",
                    counts[i], sizes[i], best[i], kRounds - 1, mostFaults[i], cold[i], kColdRounds,
                    coldFaults[i]);
    setPrompter(nullptr);
    std::printf("larger / smaller ratio: %.2f for %.2f times the folders (target <= 9); in fresh processes %.2f\n",
                best[1] / best[0], double(large) / small, cold[1] / cold[0]);
    return 0;
}
