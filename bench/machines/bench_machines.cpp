// The machine list over 1,000 machines with 500 weekly readings each (500,000 machine logs)
// in a SQLite archive: reading every machine's readings and settings, and computing each
// one's zone, baseline, levels and both fits. Against a baseline that only steps through the
// same rows with a bare query.
//   bench_machines [rounds [archive]]  (an archive path given is made once and then reused)
#include "../BenchClock.h"
#include "MachineFixtures.h"
#include "archive/Archive.h"
#include "machines/MachineStore.h"
#include "machines/MachineTables.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

namespace {
// Fill divides kMachines by kPerFile in integers, so the first must stay a multiple of the second:
// 1000 / 10 gives 100 folders, and a remainder would be left out.
constexpr int kMachines = 1000, kReadings = 500, kPerFile = 10;

// Each addFolders call gets one folder of 10 machines x 500 readings, 5,000 logs. The first
// failure ends the filling and prints the archive's error. The generator's seed is fixed, so the
// noise does not change from run to run.
bool Fill(Archive& a) {
    std::mt19937 rng(45);
    std::normal_distribution<double> noise(1, 0.05);
    const QDate first(2017, 1, 2);
    for (int file = 0; file < kMachines / kPerFile; ++file) {
        QList<Measurement> logs;
        for (int k = 0; k < kPerFile; ++k) {
            const int machine = file * kPerFile + k;
            // Machines 0, 4, 8 and so on grow by 0.2 % a reading, from 1.2 to about 3.26 at r =
            // 499 before noise; the others stay level around 1.2.
            const double growth = machine % 4 == 0 ? 0.002 : 0.0;
            for (int r = 0; r < kReadings; ++r)
                logs << MachineLog(QStringLiteral("Machine"), 1, QStringLiteral("Machine %1").arg(machine),
                                   QStringLiteral("Site %1").arg(machine % 7), first.addDays(7 * r),
                                   1.2 * std::exp(growth * r) * noise(rng), machine * kReadings + r);
        }
        ArchiveAddCounts n;
        QString error;
        const QString name = QStringLiteral("bench %1").arg(file);
        if (!a.addFolders(name, {MachineFolder(name, logs)}, n, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Text that is not a number gives 0 and so one round; the medians below thus have at least one
    // time to work on.
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("m.sqlite"));
    // Asked before the open, because SQLite creates a missing file and the answer would then be
    // yes for a new archive too.
    const bool reuse = QFileInfo::exists(path);
    Archive a;
    QString error;
    if (!a.open(path, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (!reuse) {
        QElapsedTimer fill;
        fill.start();
        if (!Fill(a))
            return 1;
        std::printf("made %d machines x %d readings in %.1f s\n", kMachines, kReadings, fill.elapsed() / 1e3);
    }

    std::vector<double> list, bare, read;
    int machines = 0;
    qint64 readings = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer t;
        t.start();
        QSqlQuery q(a.database());
        // Lets Qt drop rows already passed, so the baseline does not pay for caching them.
        q.setForwardOnly(true);
        double sum = 0;
        q.exec(QStringLiteral(
            "SELECT tool, location, start_date, value FROM archive_machine_logs ORDER BY tool, "
            "location, start_date, start_time, log_id"));
        while (q.next())
            sum += q.value(3).toDouble();
        q.finish();
        bare.push_back(t.nsecsElapsed() / 1e6);

        t.restart();
        QVector<MachineSeries> series;
        if (!ReadMachines(a, series, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // The clock runs on after this, so the list time below includes the reading: 120 ms of
        // reading and 30 ms of computing would be recorded as 120 and 150.
        read.push_back(t.nsecsElapsed() / 1e6);
        const QVector<MachineRow> rows = MachineRows(series);
        const TextTable table = MachinesTable(rows, QDate::currentDate(), QLocale::c());
        list.push_back(t.nsecsElapsed() / 1e6);
        machines = int(table.cells.size());
        readings = 0;
        for (const MachineSeries& s : series)
            readings += s.readings.size();
        // Uses the sum, so the loop that adds it up has a result that matters.
        if (sum < 0)
            return 1;
    }
    std::printf("machine list, %d machines, %lld readings: %.0f ms (median of %d; target 200 ms)\n", machines,
                readings, Median(list), rounds);
    std::printf("  of which reading the archive: %.0f ms\n", Median(read));
    // The ratio divides two separate medians, which may come from different rounds.
    std::printf("baseline (bare query over the same rows): %.0f ms; ratio %.2f\n", Median(bare),
                Median(list) / Median(bare));
    return 0;
}
