// Writes a year of weekly machine readings as data files, one per quarter, for looking at
// the Machines page with realistic data (add them with tremora-cli archive add):
//   make_machine_year OUTDIR [YEAR]
// Six measuring points: two steady fans, a fan whose bearing wears (its readings grow by a
// steady share each week, into zone C before the year ends), a compressor repaired in
// June (worn readings, then low ones again), a pump and a bearing. Fixed seed: the same
// files on every run.
#include "MachineFixtures.h"

#include "files/FileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>
#include <cstdio>
#include <random>

namespace {
struct Point {
    const char* application;
    int integration;
    const char* tool;
    const char* location;
};
const Point kPoints[] = {
    {"Machine", 1, "Fan 1", "Hall A"},  {"Machine", 1, "Fan 2", "Hall A"},
    {"Machine", 1, "Fan 3", "Hall B"},  {"Machine", 1, "Compressor", "Yard"},
    {"Pump", 1, "Pump P3", "Basement"}, {"Bearing", 2, "Conveyor bearing", "Line 2"},
};

// The reading of point p in week w (0..51).
double Reading(int p, int w, std::mt19937& rng) {
    std::normal_distribution<double> noise(0, 0.04);
    const double n = 1 + noise(rng);
    switch (p) {
    case 1:
        return 1.1 * std::exp(0.0205 * w) * n; // wearing: about 3 mm/s by December
    case 2:
        return 1.6 * n; // steady, higher
    case 3:
        return (w < 24 ? 1.4 + 0.1 * w : 1.3 + 0.01 * (w - 24)) * n; // repaired in week 24
    case 4:
        return 2.2 * n; // steady pump
    case 5:
        return (0.12 + 0.004 * w) * n; // bearing acceleration, slowly rising
    default:
        return 1.0 * n; // steady fan
    }
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_machine_year OUTDIR [YEAR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int year = argc > 2 ? std::atoi(argv[2]) : 2026;
    QDir().mkpath(out);
    std::mt19937 rng(2026);
    QDate monday(year, 1, 1);
    while (monday.dayOfWeek() != 1)
        monday = monday.addDays(1);
    int serial = 0;
    for (int quarter = 1; quarter <= 4; ++quarter) {
        QList<Measurement> logs;
        for (int w = (quarter - 1) * 13; w < quarter * 13; ++w)
            for (int p = 0; p < int(std::size(kPoints)); ++p) {
                const Point& pt = kPoints[p];
                Measurement m = MachineLog(QString::fromLatin1(pt.application), pt.integration,
                                           QString::fromLatin1(pt.tool), QString::fromLatin1(pt.location),
                                           monday.addDays(7 * w + p % 3), Reading(p, w, rng), ++serial);
                m.iStartHour = int16_t(8 + p);
                logs << m;
            }
        const QString name = QStringLiteral("machines-%1-Q%2").arg(year).arg(quarter);
        QString error;
        const QString path = QDir(out).filePath(name + QStringLiteral(".cd5"));
        if (!SaveFolderToFile(MachineFolder(name, logs), path, error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
