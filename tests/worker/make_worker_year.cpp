// Writes a year of generated logs as data files, one per month, for looking at the
// Exposure page with realistic data (add them with tremora-cli archive add):
//   make_worker_year OUTDIR [YEAR]
// Six employees: four use hand-held tools on most working days (a few hours a day, some
// days over the action value, rare ones over the limit), one drives a forklift (whole
// body), one does both; every 40th log is excluded, a few have no date. Fixed seed: the
// same files on every run.
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <cstdio>
#include <random>

namespace {
struct Tool {
    const char* name;
    double magnitude; // typical vector sum, m/s²
};
const Tool kTools[] = {
    {"Grinder", 4.5}, {"Breaker", 9.0}, {"Drill", 2.8}, {"Chipping hammer", 7.5}, {"Sander", 3.2}};
const char* const kHandArm[] = {"Ada Byrne", "Carl Dunn", "Eve Fisher", "Gus Hale", "Ivy Jones"};
const char* const kDrivers[] = {"Ivy Jones", "Ken Lowe"};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_worker_year OUTDIR [YEAR]\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int year = argc > 2 ? std::atoi(argv[2]) : 2025;
    QDir().mkpath(out);
    std::mt19937 rng(2025);
    std::uniform_real_distribution<double> spread(0.7, 1.3);
    std::uniform_int_distribution<int> minutes(10, 100);
    int serial = 0;
    for (int month = 1; month <= 12; ++month) {
        Folder f;
        f.sName = QStringLiteral("%1-%2").arg(year).arg(month, 2, 10, QLatin1Char('0'));
        f.sGroupBy = QStringLiteral("Employee");
        MeasurementGroup hav, wbv;
        hav.iMode = ModeHAV, hav.iIntegration = 2, hav.sName = QStringLiteral("Tools");
        wbv.iMode = ModeWBV, wbv.iIntegration = 2, wbv.sName = QStringLiteral("Vehicles");
        const QDate first(year, month, 1);
        for (QDate d = first; d.month() == month; d = d.addDays(1)) {
            const bool weekend = d.dayOfWeek() >= 6;
            auto log = [&](const char* who, const char* tool, double a, int mins, int mode) {
                Measurement m;
                m.sInstrument = QStringLiteral("Quivra 300");
                m.sSerialNo = QStringLiteral("G%1").arg(++serial);
                m.sEmployee = QString::fromLatin1(who);
                m.sTool = QString::fromLatin1(tool);
                m.sLocation = QStringLiteral("Yard");
                m.sRecord = QStringLiteral("R%1").arg(serial % 50);
                m.iIntegration = 2;
                m.iStartDay = int16_t(serial % 97 == 0 ? 0 : d.day()); // a few without a date
                m.iStartMonth = int16_t(month);
                m.iStartYear = int16_t(year % 100);
                m.iStartHour = int16_t(7 + serial % 9);
                m.iDurMinutes = 10;
                if (mode == ModeHAV)
                    m.dX = a * 0.6, m.dY = a * 0.5, m.dZ = a * 0.62;
                else
                    m.dX = a * 0.5, m.dY = a * 0.6, m.dZ = a, m.dVdvZ = a * 9, m.iDurMinutes = 30;
                m.lExpHours = mins / 60, m.lExpMinutes = mins % 60;
                m.sInclude = serial % 40 == 0 ? QStringLiteral("N") : QStringLiteral("Y");
                m.sOverloadX = m.sOverloadY = m.sOverloadZ = QStringLiteral("N");
                AppendMeasurement(mode == ModeHAV ? hav : wbv, m);
            };
            for (int w = 0; w < 5; ++w) {
                if (weekend ? rng() % 10 != 0 : rng() % 6 == 0) // most weekdays, rare weekends
                    continue;
                const int tasks = 1 + int(rng() % 3);
                for (int t = 0; t < tasks; ++t) {
                    const Tool& tool = kTools[(w + t + d.day()) % 5];
                    log(kHandArm[w], tool.name, tool.magnitude * spread(rng), minutes(rng) / (w == 1 ? 2 : 1),
                        ModeHAV);
                }
            }
            for (const char* driver : kDrivers)
                if (!weekend && rng() % 4 != 0)
                    log(driver, "Forklift", 0.45 * spread(rng), 180 + minutes(rng) * 2, ModeWBV);
        }
        AppendGroup(f, hav);
        AppendGroup(f, wbv);
        QString error;
        const QString path = QDir(out).filePath(f.sName + QStringLiteral(".cd5"));
        if (!SaveFolderToFile(f, path, error)) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(error));
            return 1;
        }
        std::printf("%s\n", qPrintable(path));
    }
    return 0;
}
