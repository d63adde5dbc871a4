// Opening a file of many empty folders through the program's open path (FileManager with
// the workspace tree), 4096 against 32767 folders. Opening must grow linearly: the target
// is that the larger file takes at most 9 times as long as the smaller (8 times the folders).
//   bench_open_folders [small [large]]
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeManager.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// The smaller open takes some tens of milliseconds, where a virtual machine's hiccups
// are of the same size: the best of several rounds is the figure to trust.
constexpr int kRounds = 9;

QByteArray EmptyFolders(int n) {
    QByteArray out = QByteArray::number(n) + "/Employee\r\n";
    for (int i = 1; i <= n; ++i)
        out += "Folder " + QByteArray::number(i) + "\r\n\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n";
    return out;
}

// Seconds for one open into an empty workspace; -1 on failure.
double OpenSeconds(const QString& path, int folders) {
    gWorkspace.reset();
    gApp.reset();
    MemoryTreeControl tree;
    TreeManager treeManager(tree);
    FileManager files;
    gApp.gTreeManager = &treeManager;
    QElapsedTimer t;
    t.start();
    const bool ok = files.ReadDataFile(path);
    const double secs = double(t.nsecsElapsed()) / 1e9;
    const bool all = ok && gWorkspace.gFolderCount() == folders && tree.rootKeys().size() == folders;
    gApp.gTreeManager = nullptr;
    gWorkspace.reset();
    return all ? secs : -1;
}

} // namespace

int main(int argc, char** argv) {
    const int small = argc > 1 ? std::atoi(argv[1]) : 4096;
    const int large = argc > 2 ? std::atoi(argv[2]) : 32767;
    ScriptedPrompter prompts;
    setPrompter(&prompts);
    QTemporaryDir dir;
    const int counts[2] = {small, large};
    QString paths[2];
    double sizes[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        paths[i] = dir.filePath(QStringLiteral("folders%1.cd5").arg(counts[i]));
        QFile f(paths[i]);
        const QByteArray bytes = EmptyFolders(counts[i]);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(paths[i]));
            return 1;
        }
        sizes[i] = double(bytes.size()) / 1e6;
    }
    // The two sizes take turns, so that a slower spell of the machine falls on both.
    double secs[2] = {1e9, 1e9};
    for (int r = 0; r < kRounds; ++r)
        for (int i = 0; i < 2; ++i) {
            const double t = OpenSeconds(paths[i], counts[i]);
            if (t < 0) {
                std::fprintf(stderr, "opening %d folders failed: %s\n", counts[i],
                             qPrintable(prompts.messages().join('\n')));
                return 1;
            }
            secs[i] = std::min(secs[i], t);
        }
    for (int i = 0; i < 2; ++i)
        std::printf("open %5d empty folders (%.2f MB): %.3f s (best of %d)\n", counts[i], sizes[i], secs[i],
                    kRounds);
    setPrompter(nullptr);
    std::printf("larger / smaller ratio: %.2f for %.2f times the folders (target <= 9)\n", secs[1] / secs[0],
                double(large) / small);
    return 0;
}
