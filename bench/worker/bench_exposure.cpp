// Worker exposure over the archive: the weeks of one worker with 10,000 logs over a year,
// and the surveillance list of 1,000 workers with 1,000,000 logs, in a SQLite archive.
// Each against a baseline that only reads the same logs' rows with a bare query; and the
// whole tremora-cli command's wall time (start-up, archive opening and output included).
// The lists read the days the archive stores: the surveillance list is timed warm (days
// stored) and as the first query after the logs changed (which computes and stores every
// day again), and the scan of the logs that computes them is timed on its own. With the
// uncertainty: the busy worker's weeks with their bounds and probabilities against the same
// weeks without them, and the compliance statistics of 1,000 workers of 250 days each
// against reading the same workers' days.
//   bench_exposure [rounds [archive]]  (an archive path given is made once and then reused)
//   bench_exposure --uncertainty ARCHIVE WORKER [rounds]  only the uncertainty figures: WORKER's
//   weeks and the statistics of every other worker; an ARCHIVE not there yet is made with 100
//   workers of 250 days (100,000 logs) and "Busy Worker" of 10,000 logs.
#include "../BenchArchive.h"
#include "../BenchClock.h"
#include "analysis/Calculations.h"
#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "core/Preferences.h"
#include "worker/ExposureDayScan.h"
#include "worker/GroupStatistics.h"
#include "worker/WorkerExposure.h"
#include "worker/WorkerTables.h"
#include "model/FolderTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

namespace {
constexpr int kFiles = 100, kLogs = 1000, kWorkers = 100, kCopies = 10, kBusyLogs = 10000;
const QDate kFirstMonday(2025, 1, 6);

// The n-th working day of the year (Monday to Friday).
QDate WorkingDay(int n) {
    return kFirstMonday.addDays(n / 5 * 7 + n % 5);
}

// 1000 logs: log n of all belongs to worker n % workers, who works logsPerDay logs a day.
Folder MakeFolder(int file, int workers, int logsPerDay, const QString& prefix) {
    std::mt19937 rng{uint32_t(file)};
    std::uniform_real_distribution<double> acc(0.5, 6.0);
    Folder f;
    f.sName = QStringLiteral("%1 %2").arg(prefix).arg(file);
    MeasurementGroup g;
    g.iMode = ModeHAV;
    g.sName = f.sName;
    for (int i = 0; i < kLogs; ++i) {
        const int n = file * kLogs + i;
        const QDate day = WorkingDay(n / workers / logsPerDay);
        Measurement m;
        m.sSerialNo = QStringLiteral("%1%2").arg(prefix.left(1)).arg(file % 7);
        m.sInstrument = QStringLiteral("Quivra 300");
        m.sRecord = QString::number(n);
        m.sEmployee = workers > 1 ? QStringLiteral("%1 %2").arg(prefix).arg(n % workers) : prefix;
        m.sTool = QStringLiteral("Tool %1").arg(int(rng() % 50));
        m.iStartDay = int16_t(day.day()), m.iStartMonth = int16_t(day.month()),
        m.iStartYear = int16_t(day.year() % 100);
        m.iStartHour = int16_t(6 + i % 12), m.iStartMinute = int16_t(i % 60);
        m.dX = acc(rng), m.dY = acc(rng), m.dZ = acc(rng);
        m.lExpMinutes = 10 + int(rng() % 80);
        m.iDurMinutes = 5;
        m.iIntegration = 2;
        m.sInclude = i % 25 ? QStringLiteral("Y") : QStringLiteral("N");
        g.aMeasurements.append(m);
    }
    AppendGroup(f, g);
    return f;
}

// Copies the first workers' logs under new keys and names: 100 workers become 1,000.
bool Amplify(QSqlDatabase db) {
    const QString cols = QStringLiteral(
        "file_id, folder_no, folder_name, group_no, group_name, log_no, instrument, serial_no, record, "
        "log_label, start_date, start_time, dur_hours, dur_minutes, dur_seconds, mode, units, integration, "
        "x, "
        "y, z, vdv_x, vdv_y, vdv_z, overload, version, tool, location, note, inc, exp_hours, exp_minutes");
    for (int k = 1; k < kCopies; ++k) {
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO archive_logs (ident, employee, %1) SELECT ident || ?, employee || ?, "
                           "%1 FROM archive_logs WHERE ident NOT LIKE '%#%'")
                .arg(cols));
        q.addBindValue(QStringLiteral("#%1").arg(k));
        q.addBindValue(QStringLiteral("-%1").arg(k));
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(SqlErrorText(q.lastError())));
            return false;
        }
    }
    // Written past the archive's own code: mark the logs changed as it does.
    QString error;
    if (!BumpArchiveRevision(db, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

// Reads every row of a bare query over the columns the exposure figures need.
int BareRows(QSqlDatabase db, const QString& where, const QVariantList& values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT employee, mode, start_date, x, y, z, vdv_x, vdv_y, vdv_z, dur_hours, "
                             "dur_minutes, dur_seconds, exp_hours, exp_minutes FROM archive_logs WHERE %1")
                  .arg(where));
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.exec();
    int n = 0;
    double sink = 0;
    while (q.next()) {
        ++n;
        for (int c = 0; c < 14; ++c)
            sink += c == 0 || c == 2 ? double(q.value(c).toString().size()) : q.value(c).toDouble();
    }
    return sink > 0 ? n : -n;
}

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// Wall time of one tremora-cli run in ms; -1 when it fails.
double CliMs(const QStringList& args, QByteArray* out) {
#ifdef TREMORA_CLI
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(QStringLiteral(TREMORA_CLI), args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "tremora-cli %s: %s\n", qPrintable(args.join(' ')),
                     p.readAllStandardError().data());
        return -1;
    }
    const double ms = Ms(t);
    *out = p.readAllStandardOutput();
    return ms;
#else
    Q_UNUSED(args);
    Q_UNUSED(out);
    return -1;
#endif
}

bool Fill(Archive& archive, const QString& busy) {
    for (int k = 0; k < kFiles; ++k)
        if (!AddToArchive(archive, QStringLiteral("survey/%1.cd5").arg(k), MakeFolder(k, kWorkers, 4, "Worker")))
            return false;
    if (!Amplify(archive.database()))
        return false;
    // Added after the copies: one worker with 40 logs on each of 250 days.
    for (int k = 0; k < kBusyLogs / kLogs; ++k)
        if (!AddToArchive(archive, QStringLiteral("busy/%1.cd5").arg(k), MakeFolder(k, 1, 40, busy)))
            return false;
    return true;
}

void RatioLine(const char* what, const std::vector<double>& with, const std::vector<double>& without,
               const std::vector<double>& cpuWith, const std::vector<double>& cpuWithout) {
    std::printf("%s: %.1f ms against %.1f ms without (CPU %.1f against %.1f ms); ratio %.2f (target <= 1.2)\n",
                what, Median(with), Median(without), Median(cpuWith), Median(cpuWithout),
                Median(with) / Median(without));
}

// The weekly table with and without its uncertainty, and the statistics of every worker of
// 250 days (each on their own) against reading their days.
int Uncertainty(Archive& archive, const QString& path, const QString& busy, const Criteria& criteria,
                int rounds) {
    QStringList workers;
    QSqlQuery q(archive.database());
    q.exec(QStringLiteral("SELECT DISTINCT employee FROM archive_logs ORDER BY employee"));
    while (q.next())
        if (q.value(0).toString() != busy)
            workers << q.value(0).toString();
    std::vector<double> weekWith, weekWithout, weekCpuWith, weekCpuWithout, statWith, statWithout, statCpuWith,
        statCpuWithout, cliWith, cliWithout;
    QString error;
    ExposurePeriod period;
    period.mode = ModeHAV;
    QElapsedTimer t;
    int rows = 0, days = 0;
    for (int r = 0; r < rounds; ++r) {
        for (bool with : {false, true}) {
            const double cpu = CpuMs();
            t.restart();
            QList<ExposureDay> list;
            ExposureNotes notes;
            if (!WorkerDays(archive, busy, period, criteria, list, notes, error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            const TypedTable table = WorkerWeeksTypedTable(WorkerWeeks(list, 1, criteria), with ? &criteria : nullptr);
            rows = int(table.rows.size());
            (with ? weekWith : weekWithout).push_back(Ms(t));
            (with ? weekCpuWith : weekCpuWithout).push_back(CpuMs() - cpu);
        }
        for (bool with : {false, true}) {
            const double cpu = CpuMs();
            t.restart();
            days = 0;
            for (const QString& w : workers) {
                ExposureNotes notes;
                if (with) {
                    GroupStatistics stats;
                    if (!GroupStatisticsOf(archive, {{w}, {}}, period, criteria, stats, notes, error)) {
                        std::fprintf(stderr, "%s\n", qPrintable(error));
                        return 1;
                    }
                    days += stats.figures.n;
                } else {
                    QList<ExposureDay> list;
                    if (!WorkerDays(archive, w, period, criteria, list, notes, error)) {
                        std::fprintf(stderr, "%s\n", qPrintable(error));
                        return 1;
                    }
                    days += int(list.size());
                }
            }
            (with ? statWith : statWithout).push_back(Ms(t));
            (with ? statCpuWith : statCpuWithout).push_back(CpuMs() - cpu);
        }
        QByteArray out;
        for (bool with : {false, true}) {
            QStringList args{QStringLiteral("exposure"), QStringLiteral("--employee"), busy, QStringLiteral("--weekly"),
                             QStringLiteral("--archive"), path};
            if (with)
                args << QStringLiteral("--uncertainty");
            (with ? cliWith : cliWithout).push_back(CliMs(args, &out));
        }
    }
    std::printf("%d weeks of %s; %lld workers, %d worker-days\n", rows, qPrintable(busy), qlonglong(workers.size()),
                days);
    RatioLine("exposure --uncertainty --weekly (in process)", weekWith, weekWithout, weekCpuWith,
              weekCpuWithout);
    if (Median(cliWith) >= 0)
        std::printf("exposure --uncertainty --weekly, whole tremora-cli command: %.0f ms against %.0f ms; ratio "
                    "%.2f\n",
                    Median(cliWith), Median(cliWithout), Median(cliWith) / Median(cliWithout));
    RatioLine("statistics of every worker, each on their own (against reading their days)",
              statWith, statWithout, statCpuWith, statCpuWithout);
    return 0;
}

// target: the quality bar the figure is held to, if any.
void Report(const char* what, bool target, const std::vector<double>& run, const std::vector<double>& cpu,
            const std::vector<double>& base, const std::vector<double>& cli) {
    std::printf("%s: %.1f ms (median of %d%s; CPU %.1f ms); bare rows: %.1f ms; ratio %.2f", what,
                Median(run), int(run.size()), target ? "; target <= 200" : "; no target", Median(cpu),
                Median(base), Median(run) / Median(base));
    if (!cli.empty() && Median(cli) >= 0)
        std::printf("; whole tremora-cli command: %.0f ms", Median(cli));
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--uncertainty") {
        const QString path = QString::fromLocal8Bit(argv[2]);
        const bool made = QFileInfo::exists(path);
        Archive archive;
        QString error;
        if (!archive.open(path, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        for (int k = 0; !made && k < kFiles; ++k)
            if (!AddToArchive(archive, QStringLiteral("survey/%1.cd5").arg(k), MakeFolder(k, kWorkers, 4, "Worker")))
                return 1;
        for (int k = 0; !made && k < kBusyLogs / kLogs; ++k)
            if (!AddToArchive(archive, QStringLiteral("busy/%1.cd5").arg(k), MakeFolder(k, 1, 40, "Busy Worker")))
                return 1;
        gPrefs.reset();
        return Uncertainty(archive, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                           Criteria::FromPreferences(gPrefs), argc > 4 ? std::max(3, std::atoi(argv[4])) : 5);
    }
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;
    // The command-line runs read default preferences from here, not the user's.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const QString path =
        argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("archive.sqlite"));
    const bool made = QFileInfo::exists(path);
    Archive archive;
    QString error;
    if (!archive.open(path, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QString busy = QStringLiteral("Busy Worker");
    if (!made && !Fill(archive, busy))
        return 1;
    QSqlQuery count(archive.database());
    count.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT employee) FROM archive_logs"));
    count.next();
    std::printf("SQLite archive: %lld logs of %lld workers\n", count.value(0).toLongLong(),
                count.value(1).toLongLong());

    gPrefs.reset();
    const Criteria criteria = Criteria::FromPreferences(gPrefs);
    std::vector<double> weekly, weeklyCpu, weeklyBase, weeklyCli, surv, survCpu, survBase, survCli, fresh,
        freshCpu, scan, scanCpu;
    int weeks = 0, rows = 0;
    bool same = true;
    QElapsedTimer t;
    for (int r = 0; r < rounds; ++r) {
        double cpu = CpuMs();
        t.restart();
        QList<ExposureDay> days;
        ExposureNotes notes;
        ExposurePeriod period;
        period.mode = ModeHAV;
        if (!WorkerDays(archive, busy, period, criteria, days, notes, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        weeks = int(WorkerWeeks(days, 1, criteria).size());
        weekly.push_back(Ms(t));
        weeklyCpu.push_back(CpuMs() - cpu);
        t.restart();
        BareRows(archive.database(), QStringLiteral("employee = ? AND mode = ? AND inc = 'Y'"),
                 {busy, int(ModeHAV)});
        weeklyBase.push_back(Ms(t));

        // The first query after a change of the logs computes and stores every day again.
        QSqlDatabase db = archive.database();
        if (!BumpArchiveRevision(db, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        QList<SurveillanceRow> list, scanned;
        for (auto* figures : {&fresh, &surv}) {
            cpu = CpuMs();
            t.restart();
            if (!SurveillanceList(archive, {}, criteria, list, notes, error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
            figures->push_back(Ms(t));
            (figures == &fresh ? freshCpu : survCpu).push_back(CpuMs() - cpu);
        }
        rows = int(list.size());
        // What computing the list from the logs alone takes, and whether it agrees.
        cpu = CpuMs();
        t.restart();
        ArchiveFilter all;
        all.includedOnly = true;
        int unusable = 0;
        if (!ScannedSurveillance(archive, all, criteria, scanned, unusable, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        scan.push_back(Ms(t));
        scanCpu.push_back(CpuMs() - cpu);
        // The stored days and the scan add the same squares in another order, so their
        // highest A(8) may differ in the last bits, and a stored verdict keeps only what its
        // text says (which value decided); everything shown must agree.
        const auto near = [](double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(std::abs(a), std::abs(b)); };
        for (qsizetype i = 0; i < list.size() && same; ++i) {
            same = list.size() == scanned.size() && list[i].employee == scanned[i].employee &&
                   list[i].mode == scanned[i].mode && list[i].days == scanned[i].days &&
                   near(list[i].highestA8, scanned[i].highestA8) &&
                   list[i].highestPoints == scanned[i].highestPoints && list[i].last == scanned[i].last &&
                   VerdictText(list[i].verdict) == VerdictText(scanned[i].verdict);
            if (!same && i < scanned.size())
                std::printf("first difference, row %lld: %s %d %d %.12g %lld %s %s | %s %d %d %.12g %lld %s %s\n",
                            (long long)i, qPrintable(list[i].employee), list[i].mode, list[i].days,
                            list[i].highestA8, (long long)list[i].highestPoints,
                            qPrintable(list[i].last.toString(Qt::ISODate)), qPrintable(VerdictText(list[i].verdict)),
                            qPrintable(scanned[i].employee), scanned[i].mode, scanned[i].days,
                            scanned[i].highestA8, (long long)scanned[i].highestPoints,
                            qPrintable(scanned[i].last.toString(Qt::ISODate)),
                            qPrintable(VerdictText(scanned[i].verdict)));
        }
        same = same && list.size() == scanned.size();
        t.restart();
        BareRows(archive.database(), QStringLiteral("inc = 'Y'"), {});
        survBase.push_back(Ms(t));

        QByteArray out;
        weeklyCli.push_back(CliMs({QStringLiteral("exposure"), QStringLiteral("--employee"), busy,
                                   QStringLiteral("--weekly"), QStringLiteral("--archive"), path},
                                  &out));
        survCli.push_back(CliMs({QStringLiteral("surveillance"), QStringLiteral("--archive"), path}, &out));
    }
    std::printf("%d weeks of %s, %d surveillance rows\n", weeks, qPrintable(busy), rows);
    Report("exposure --weekly, 10,000 logs over a year (WorkerDays + WorkerWeeks)", true, weekly, weeklyCpu,
           weeklyBase, weeklyCli);
    Report("surveillance, 1,000 workers with 1,000,000 logs (SurveillanceList, days stored)", true, surv,
           survCpu, survBase, survCli);
    Report("surveillance, first query after the logs changed (computes and stores every day)", false, fresh,
           freshCpu, survBase, {});
    Report("surveillance computed from the logs alone (no stored days, as a read-only archive)", false, scan,
           scanCpu, survBase, {});
    std::printf("stored days give the same rows as the scan of the logs: %s\n", same ? "yes" : "NO");
    return Uncertainty(archive, path, busy, criteria, rounds);
}
