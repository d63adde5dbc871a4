// Reading and writing a large newer-form data file (by default 2000 logs with 3600
// time-history samples each), against a baseline that only splits the same file into
// lines and parses every number with std::from_chars; the write against the read; and the
// peak memory of a read per byte of file.
//   bench_files [measurements [samples]]
#include "../BenchData.h"
#include "files/DataFileLines.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <charconv>
#include <malloc.h>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// Only what any reader must do: get the bytes, find the lines, turn every number into a value.
double Baseline(const QString& path, size_t& numbers) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    double sum = 0;
    numbers = 0;
    while (p < end) {
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        const char* stop = nl ? nl : end;
        const char* q = p;
        while (q < stop) {
            const char* sep = q;
            while (sep < stop && *sep != '/' && *sep != '\r')
                ++sep;
            float v = 0;
            if (std::from_chars(q, sep, v).ec == std::errc()) {
                sum += v;
                ++numbers;
            }
            q = sep + 1;
        }
        p = stop + 1;
    }
    return sum;
}

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

// A line of /proc/self/status in bytes ("VmRSS", "VmHWM"); -1 when missing.
double StatusBytes(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() * 1024;
    return -1;
}

// Resets the peak resident size to the present one; false where the kernel does not allow it.
bool ResetPeakResident() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace

int main(int argc, char** argv) {
    const int measurements = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int samples = argc > 2 ? std::atoi(argv[2]) : 3600;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.cd5"));
    const Folder folder = BenchHistoryFolder(measurements, samples);

    QElapsedTimer t;
    t.start();
    QString error;
    if (!SaveFolderToFile(folder, path, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    double writeSecs = Seconds(t);
    const qint64 size = QFileInfo(path).size();

    // Peak memory of one read: the peak resident size while it runs (the folder read
    // included) above the resident size before it.
    double peakBytes = -1;
    malloc_trim(0); // freed memory the allocator still holds would hide part of the read's
    if (ResetPeakResident()) {
        const double before = StatusBytes("VmRSS");
        DataFileContents contents;
        if (!LoadDataFile(path, contents, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        peakBytes = StatusBytes("VmHWM") - before;
    }

    // Best of three for each, alternating, so all see the same cache state and load.
    double readSecs = 1e9, baseSecs = 1e9, formatSecs = 1e9;
    size_t numbers = 0;
    for (int round = 0; round < 3; ++round) {
        if (round > 0) {
            t.restart();
            if (!SaveFolderToFile(folder, path, error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            writeSecs = std::min(writeSecs, Seconds(t));
            // The replaced file's blocks are freed in the background after a save: let that
            // finish so it does not slow the reads measured next.
            QThread::msleep(1000);
        }
        // The same formatting handed to a sink that keeps nothing: what the save adds is the rest.
        t.restart();
        FormatDataFile(folder, false, [](const char*, qsizetype) { return true; });
        formatSecs = std::min(formatSecs, Seconds(t));
        t.restart();
        Baseline(path, numbers);
        baseSecs = std::min(baseSecs, Seconds(t));
        t.restart();
        DataFileContents contents;
        if (!LoadDataFile(path, contents, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        readSecs = std::min(readSecs, Seconds(t));
        if (contents.folders.size() != 1 || contents.folders.front().aGroups.at(1).iMeasurementCount() != measurements) {
            std::fprintf(stderr, "read back the wrong folder\n");
            return 1;
        }
    }

    std::printf("file: %d measurements x %d samples, %.1f MB, %zu numbers\n", measurements, samples,
                double(size) / 1e6, numbers);
    std::printf("write (format + safe save): %.3f s; formatting alone %.3f s\n", writeSecs, formatSecs);
    std::printf("read (LoadDataFile):        %.3f s\n", readSecs);
    std::printf("baseline (lines + from_chars): %.3f s\n", baseSecs);
    std::printf("read / baseline ratio: %.2f (target <= 1.5)\n", readSecs / baseSecs);
    std::printf("write / read ratio: %.2f (target <= 1.0)\n", writeSecs / readSecs);
    if (peakBytes >= 0)
        std::printf("read peak memory: %.1f MB above the resident size before it, %.2f bytes per byte of file "
                    "(target <= 1.2)\n",
                    peakBytes / 1e6, peakBytes / double(size));
    else
        std::printf("read peak memory: not measured (the kernel does not reset the peak resident size)\n");
    return 0;
}
