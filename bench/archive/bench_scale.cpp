// A team archive at scale: 1,000,000 or 10,000,000 logs (1,000 workers per million, over
// ten years), on SQLite or on a PostgreSQL server the benchmark starts. Made once into a
// kept folder (it takes minutes) and reused; then timed, each figure best and median of
// the rounds, against the bare read of the same rows:
//   a worker's weeks, archive list --employee, archive list --like --employee, the
//   surveillance list warm, after one 100-log file was added (by this program, which brings
//   the days it touches up to date as it adds, and by another client), and after a change of the
//   criteria, the tool statistics (by tool, and by tool and location), and the peak memory
//   of the whole tremora-cli tools command above that of a command that reads nothing.
// With --out DIR the command's tools, tools --by-location and surveillance outputs are
// written there, to compare them byte by byte between two builds.
//   bench_scale --keep DIR [--postgres] [--logs N] [--rounds N] [--out DIR]
#include "../BenchArchive.h"
#include "../BenchClock.h"
#include "PgServer.h"
#include "analysis/Calculations.h"
#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "core/Preferences.h"
#include "model/FolderTable.h"
#include "tools/ToolLogs.h"
#include "tools/ToolStatistics.h"
#include "worker/StoredExposureDays.h"
#include "worker/WorkerExposure.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
constexpr int kFiles = 100, kLogs = 1000, kWorkers = 1000, kDays = 25;
const QDate kFirstMonday(2016, 1, 4);

// 1000 logs of file k: worker n works 4 logs on each of 25 days of 2016 (Monday to Friday).
// Every tenth file is of whole-body logs.
Folder MakeFolder(int file, int logs, const QString& prefix, const QString& serial = QStringLiteral("S")) {
    std::mt19937 rng{uint32_t(file)};
    std::uniform_real_distribution<double> acc(0.5, 6.0);
    Folder f;
    f.sName = QStringLiteral("%1 %2").arg(prefix).arg(file);
    MeasurementGroup g;
    g.iMode = file % 10 == 9 ? ModeWBV : ModeHAV;
    g.sName = f.sName;
    for (int i = 0; i < logs; ++i) {
        const int n = file * kLogs + i;
        const int worker = n % kWorkers, slot = n / kWorkers; // 0..99: day slot / 4 logs a day
        const int day = (slot / 4) * 10 + worker % 10;        // spread over the year
        const QDate date = kFirstMonday.addDays(day / 5 * 7 + day % 5);
        Measurement m;
        m.sSerialNo = serial + QString::number(file % 7);
        m.sInstrument = QStringLiteral("Quivra 300");
        m.sRecord = QString::number(n);
        m.sEmployee = QStringLiteral("%1 %2").arg(prefix).arg(worker);
        m.sTool = QStringLiteral("Tool %1").arg(int(rng() % 50));
        m.sLocation = QStringLiteral("Site %1").arg(int(rng() % 13));
        m.iStartDay = int16_t(date.day()), m.iStartMonth = int16_t(date.month()),
        m.iStartYear = int16_t(date.year() % 100);
        m.iStartHour = int16_t(6 + slot % 4 * 2), m.iStartMinute = int16_t(i % 60);
        m.dX = acc(rng), m.dY = acc(rng), m.dZ = acc(rng);
        if (g.iMode == ModeWBV)
            m.dVdvX = acc(rng) * 3, m.dVdvY = acc(rng) * 3, m.dVdvZ = acc(rng) * 3;
        m.lExpMinutes = 10 + int(rng() % 80);
        m.iDurMinutes = 5;
        m.iIntegration = 2;
        m.sInclude = i % 25 ? QStringLiteral("Y") : QStringLiteral("N");
        g.aMeasurements.append(m);
    }
    AppendGroup(f, g);
    return f;
}

bool Fail(const QString& error) {
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

bool Exec(QSqlDatabase db, const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (values.isEmpty() ? q.exec(sql) : q.exec())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(SqlErrorText(q.lastError())));
    return false;
}

// 100,000 logs through the archive's own import, then copied under new keys: copy k is
// of worker set k % sets (names "Worker n-s") and k / sets years later.
bool Fill(Archive& archive, qint64 logs, bool postgres) {
    for (int k = 0; k < kFiles; ++k)
        if (!AddToArchive(archive, QStringLiteral("survey/%1.cd5").arg(k), MakeFolder(k, kLogs, "Worker")))
            return false;
    const int copies = int(logs / (kFiles * kLogs));
    const int sets = std::max(1, copies / 10);
    const QString cols = QStringLiteral(
        "file_id, folder_no, folder_name, group_no, group_name, log_no, instrument, serial_no, record, "
        "log_label, start_time, dur_hours, dur_minutes, dur_seconds, mode, units, integration, x, y, z, "
        "vdv_x, vdv_y, vdv_z, overload, version, tool, location, note, inc, exp_hours, exp_minutes");
    const QString year = postgres ? QStringLiteral("LPAD((CAST(SUBSTR(start_date, 1, 4) AS INTEGER) + "
                                                   "CAST(? AS INTEGER))::text, 4, '0')")
                                  : QStringLiteral("PRINTF('%04d', CAST(SUBSTR(start_date, 1, 4) AS "
                                                   "INTEGER) + ?)");
    QSqlDatabase db = archive.database();
    for (int k = 1; k < copies; ++k) {
        const int set = k % sets, shift = k / sets;
        QElapsedTimer t;
        t.start();
        QString error;
        const bool copied = archive.inTransaction(
            [&](QString&) {
                return Exec(
                    db,
                    QStringLiteral(
                        "INSERT INTO archive_logs (ident, employee, start_date, %1) SELECT ident || ?, "
                        "employee || ?, %2 || SUBSTR(start_date, 5), %1 FROM archive_logs WHERE "
                        "id <= ?")
                        .arg(cols, year),
                    {QStringLiteral("#%1").arg(k), set ? QStringLiteral("-%1").arg(set) : QStringLiteral(""),
                     shift, kFiles * kLogs});
            },
            error);
        if (!copied)
            return Fail(error);
        std::fprintf(stderr, "copy %d of %d: %.1f s\n", k, copies - 1, double(t.elapsed()) / 1e3);
    }
    QString error;
    if (!archive.inTransaction([&](QString& err) { return BumpArchiveRevision(db, err); }, error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    return Exec(db, postgres ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

double Ms(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

double Best(const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
}

// The commands are run by a process forked at the start, while the benchmark is still small:
// a command forked from the grown benchmark (a large archive's figures in its memory) would
// count the benchmark's own pages in its peak, which the system keeps across the exec.
class Launcher {
public:
    // Before anything else in main().
    void start() {
        int request[2], reply[2];
        if (pipe(request) != 0 || pipe(reply) != 0)
            return;
        const pid_t pid = fork();
        if (pid == 0) {
            close(request[1]);
            close(reply[0]);
            serve(request[0], reply[1]);
            _exit(0);
        }
        close(request[0]);
        close(reply[1]);
        m_request = request[1];
        m_reply = reply[0];
    }
    // Runs argv with its standard output into out (/dev/null when empty); false when it could
    // not be run. status as wait() gives it, peak in kB.
    bool run(const std::vector<QByteArray>& argv, const QByteArray& out, int& status, long& peakKb) const {
        if (m_request < 0)
            return false;
        QByteArray message = out + '\0'; // the output file first
        for (const QByteArray& part : argv)
            message += part + '\0';
        const quint32 size = quint32(message.size());
        long answer[2] = {0, 0};
        if (!WriteAll(m_request, &size, sizeof size) || !WriteAll(m_request, message.constData(), size) ||
            !ReadAll(m_reply, answer, sizeof answer))
            return false;
        status = int(answer[0]);
        peakKb = answer[1];
        return true;
    }

private:
    static bool WriteAll(int fd, const void* data, size_t n) {
        const char* p = static_cast<const char*>(data);
        while (n > 0) {
            const ssize_t w = write(fd, p, n);
            if (w <= 0)
                return false;
            p += w, n -= size_t(w);
        }
        return true;
    }
    static bool ReadAll(int fd, void* data, size_t n) {
        char* p = static_cast<char*>(data);
        while (n > 0) {
            const ssize_t r = read(fd, p, n);
            if (r <= 0)
                return false;
            p += r, n -= size_t(r);
        }
        return true;
    }
    static void serve(int request, int reply) {
        quint32 size = 0;
        while (ReadAll(request, &size, sizeof size)) {
            std::vector<char> message(size);
            if (!ReadAll(request, message.data(), size))
                return;
            std::vector<char*> parts;
            for (size_t at = 0; at < message.size(); at += strlen(message.data() + at) + 1)
                parts.push_back(message.data() + at);
            const char* out = parts.empty() || !*parts[0] ? "/dev/null" : parts[0];
            std::vector<char*> argv(parts.begin() + (parts.empty() ? 0 : 1), parts.end());
            argv.push_back(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
                (void)!freopen(out, "w", stdout);
                execv(argv[0], argv.data());
                _exit(127);
            }
            int status = 0;
            rusage use{};
            wait4(pid, &status, 0, &use);
            const long answer[2] = {status, use.ru_maxrss};
            if (!WriteAll(reply, answer, sizeof answer))
                return;
        }
    }

    int m_request = -1, m_reply = -1;
};
Launcher gLauncher;

// Runs tremora-cli; its wall time in ms (-1 on failure), its peak resident memory in MB,
// its standard output into out (when given).
double Cli(const QStringList& args, double* peakMb, const QString& out = {}) {
#ifdef TREMORA_CLI
    QElapsedTimer t;
    t.start();
    // TREMORA_CLI_BIN: another build's command, to compare outputs on the same archive.
    const QByteArray cli = qEnvironmentVariableIsSet("TREMORA_CLI_BIN") ? qgetenv("TREMORA_CLI_BIN")
                                                                        : QByteArray(TREMORA_CLI);
    std::vector<QByteArray> argv{cli};
    for (const QString& a : args)
        argv.push_back(a.toLocal8Bit());
    int status = 0;
    long peakKb = 0;
    if (!gLauncher.run(argv, QFile::encodeName(out), status, peakKb) || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "tremora-cli %s failed\n", qPrintable(args.join(' ')));
        return -1;
    }
    if (peakMb)
        *peakMb = double(peakKb) / 1024.0;
    return Ms(t);
#else
    Q_UNUSED(args);
    Q_UNUSED(peakMb);
    Q_UNUSED(out);
    return -1;
#endif
}

// Reads every row of a bare query over the columns given.
int BareRows(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    q.exec();
    int n = 0;
    double sink = 0;
    const int cols = q.record().count();
    while (q.next()) {
        ++n;
        for (int c = 0; c < cols; ++c)
            sink += q.value(c).toDouble();
    }
    return sink >= 0 ? n : -n;
}

void Report(const char* what, const std::vector<double>& run, const std::vector<double>& base,
            const char* target) {
    std::printf("%s: best %.1f ms, median %.1f ms of %d (target %s); baseline best %.1f ms; ratio %.2f\n",
                what, Best(run), Median(run), int(run.size()), target, Best(base), Best(run) / Best(base));
}

} // namespace

int main(int argc, char** argv) {
    gLauncher.start();
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    auto option = [&](const char* name, const QString& otherwise) {
        const qsizetype i = args.indexOf(QString::fromLatin1(name));
        return i > 0 && i + 1 < args.size() ? args[i + 1] : otherwise;
    };
    const bool postgres = args.contains(QStringLiteral("--postgres"));
    const qint64 logs = option("--logs", QStringLiteral("1000000")).toLongLong();
    const int rounds = std::max(3, option("--rounds", QStringLiteral("5")).toInt());
    const QString keep = option("--keep", QString());
    const QString out = option("--out", QString());
    if (keep.isEmpty() || logs < kFiles * kLogs) {
        std::fprintf(stderr,
                     "usage: bench_scale --keep DIR [--postgres] [--logs N] [--rounds N] [--out DIR]\n");
        return 2;
    }
    QDir().mkpath(keep);
    qputenv("XDG_CONFIG_HOME", QDir(keep).filePath(QStringLiteral("config")).toLocal8Bit());
    const QString name = QStringLiteral("scale%1").arg(logs);
    PgServer server(postgres ? QDir(keep).filePath(QStringLiteral("pg")) : QString());
    QString where, error;
    bool made = false;
    if (postgres) {
        QString skip;
        if (!server.start(&skip, &error))
            return Fail(skip + error), 1;
        const QString marker = QDir(keep).filePath(name + QStringLiteral(".made"));
        made = QFileInfo::exists(marker);
        where = made ? server.url(name) : server.newDatabase(name, &error);
        if (!error.isEmpty())
            return Fail(error), 1;
    } else {
        where = QDir(keep).filePath(name + QStringLiteral(".sqlite"));
        made = QFileInfo::exists(where);
    }
    Archive archive;
    if (!archive.open(where, error))
        return Fail(error), 1;
    const char* db = postgres ? "PostgreSQL" : "SQLite";
    if (!made) {
        QElapsedTimer t;
        t.start();
        if (!Fill(archive, logs, postgres))
            return 1;
        if (postgres)
            QFile(QDir(keep).filePath(name + QStringLiteral(".made"))).open(QIODevice::WriteOnly);
        std::printf("%s: made the archive in %.0f s\n", db, double(t.elapsed()) / 1e3);
    }
    {
        QSqlQuery count(archive.database());
        count.exec(QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT employee) FROM archive_logs"));
        count.next();
        std::printf("%s archive: %lld logs of %lld workers", db, count.value(0).toLongLong(),
                    count.value(1).toLongLong());
        if (!postgres)
            std::printf(", file %.0f MB", double(QFileInfo(where).size()) / 1e6);
        std::printf("\n");
    }
    // A kept PostgreSQL archive comes out of earlier runs with the dead rows of their
    // recomputations, which a running server's autovacuum would have cleared long since.
    if (postgres && !Exec(archive.database(), QStringLiteral("VACUUM ANALYZE")))
        return 1;
    // The first query computes whatever the archive keeps, once.
    gPrefs.reset();
    Criteria criteria = Criteria::FromPreferences(gPrefs);
    QList<SurveillanceRow> list;
    ExposureNotes notes;
    QElapsedTimer t;
    t.start();
    if (!SurveillanceList(archive, {}, criteria, list, notes, error))
        return Fail(error), 1;
    std::printf("first surveillance on opening (computes every day if stale): %.0f ms\n", Ms(t));

    const QString worker = QStringLiteral("Worker 417");
    std::vector<double> weeks, weeksBase, byName, byNameBase, like, likeBase, surv, survBase, tools, byLoc,
        toolsBase, added, addedByProgram, addUpdate, criteriaAll;
    int nWeeks = 0, nByName = 0, nLike = 0, nTools = 0;
    QSqlDatabase sql = archive.database();
    const QString survCols = QStringLiteral(
        "SELECT employee, mode, start_date, x, y, z, vdv_x, vdv_y, vdv_z, dur_hours, dur_minutes, "
        "dur_seconds, exp_hours, exp_minutes FROM archive_logs");
    for (int r = 0; r < rounds; ++r) {
        ExposurePeriod period;
        period.mode = ModeHAV;
        QList<ExposureDay> days;
        t.restart();
        if (!WorkerDays(archive, worker, period, criteria, days, notes, error))
            return Fail(error), 1;
        nWeeks = int(WorkerWeeks(days, 1, criteria).size());
        weeks.push_back(Ms(t));
        t.restart();
        BareRows(sql, survCols + QStringLiteral(" WHERE employee = ? AND mode = ? AND inc = 'Y'"),
                 {worker, int(ModeHAV)});
        weeksBase.push_back(Ms(t));

        ArchiveFilter f;
        f.employee = worker;
        QList<ArchiveLog> found;
        t.restart();
        if (!archive.logs(f, found, error))
            return Fail(error), 1;
        byName.push_back(Ms(t));
        nByName = int(found.size());
        t.restart();
        BareRows(sql, QStringLiteral("SELECT id FROM archive_logs WHERE employee = ?"), {worker});
        byNameBase.push_back(Ms(t));

        f.employee = QStringLiteral("rker 41");
        f.like = true;
        t.restart();
        if (!archive.logs(f, found, error))
            return Fail(error), 1;
        like.push_back(Ms(t));
        nLike = int(found.size());
        // The bare lookup of as many rows by their indexed name.
        t.restart();
        BareRows(sql, QStringLiteral("SELECT id FROM archive_logs WHERE employee IN (?, ?)"),
                 {worker, QStringLiteral("Worker 41")});
        likeBase.push_back(Ms(t));

        t.restart();
        if (!SurveillanceList(archive, {}, criteria, list, notes, error))
            return Fail(error), 1;
        surv.push_back(Ms(t));
        t.restart();
        BareRows(sql, QStringLiteral("SELECT employee FROM archive_days WHERE employee = ?"), {worker});
        survBase.push_back(Ms(t));

        for (bool location : {false, true}) {
            std::vector<ArchiveToolSum> sums;
            t.restart();
            if (!ArchiveToolSumsOf(archive, sums, error))
                return Fail(error), 1;
            nTools = int(ToolStatisticsOfSums(sums, 0, location).size());
            (location ? byLoc : tools).push_back(Ms(t));
        }
        t.restart();
        BareRows(sql, QStringLiteral("SELECT COUNT(*) FROM archive_logs WHERE employee = ?"), {worker});
        toolsBase.push_back(Ms(t));

        // One more file of 100 logs (of existing workers and a new day), then the list: added
        // as another client or an older program adds it, so that the list computes its days;
        // then as this program adds it (archive add, the window's job), which brings the days
        // it touches up to date before it returns.
        for (bool program : {false, true}) {
            const QString source = QStringLiteral("%1/%2.cd5").arg(program ? "again" : "added").arg(r);
            if (!AddToArchive(archive, source, MakeFolder(90 + r % 9, 100, "Worker", QStringLiteral("A"))))
                return 1;
            t.restart();
            if (program) {
                UpdateTouchedStoredDays(archive, criteria, 0);
                addUpdate.push_back(Ms(t));
                t.restart();
            }
            if (!SurveillanceList(archive, {}, criteria, list, notes, error))
                return Fail(error), 1;
            (program ? addedByProgram : added).push_back(Ms(t));
            int removed = 0;
            if (!archive.forget(source, removed, error))
                return Fail(error), 1;
            if (program)
                UpdateTouchedStoredDays(archive, criteria, 0);
            if (!SurveillanceList(archive, {}, criteria, list, notes, error))
                return Fail(error), 1;
        }

        // Another action value: every day again.
        criteria.action[0] = r % 2 ? 2.5 : 2.6;
        t.restart();
        if (!SurveillanceList(archive, {}, criteria, list, notes, error))
            return Fail(error), 1;
        criteriaAll.push_back(Ms(t));
    }
    // Bare read of every included log's figures, for the recomputation after the criteria.
    std::vector<double> bareAll;
    for (int r = 0; r < 3; ++r) {
        t.restart();
        BareRows(sql, survCols + QStringLiteral(" WHERE inc = 'Y'"), {});
        bareAll.push_back(Ms(t));
    }
    // Back to the default criteria for the command-line runs.
    criteria = Criteria::FromPreferences(gPrefs);
    if (!SurveillanceList(archive, {}, criteria, list, notes, error))
        return Fail(error), 1;

    std::printf("%s, %lld logs: %d weeks of %s, %d logs of them, %d logs like \"rker 41\", %d surveillance "
                "rows, %d tool rows by location\n",
                db, logs, nWeeks, qPrintable(worker), nByName, nLike, int(list.size()), nTools);
    Report("a worker's weeks (WorkerDays + WorkerWeeks)", weeks, weeksBase, logs > 1000000 ? "<= 50" : "-");
    Report("archive list --employee", byName, byNameBase, "<= 50");
    Report("archive list --like --employee \"rker 41\"", like, likeBase, "<= 100");
    Report("surveillance warm", surv, survBase, logs > 1000000 ? "<= 500" : "-");
    Report("tools", tools, toolsBase, logs > 1000000 ? "<= 500" : "<= 200");
    Report("tools --by-location", byLoc, toolsBase, logs > 1000000 ? "<= 500" : "<= 200");
    Report("first surveillance after adding a 100-log file as the program adds it (baseline: surveillance warm)",
           addedByProgram, surv, "ratio <= 2");
    std::printf("the adding's update of the days that file touches: best %.1f ms, median %.1f ms\n", Best(addUpdate),
                Median(addUpdate));
    Report("first surveillance after another client added a 100-log file (baseline: surveillance warm)", added, surv,
           "-");
    Report("surveillance after a change of the criteria (baseline: bare read of the included logs)",
           criteriaAll, bareAll, "ratio <= 1.0");

    // The whole command: wall time and memory above a command that reads no logs.
    double idle = 0, peak = 0, peakLoc = 0;
    Cli({QStringLiteral("archive"), QStringLiteral("list"), QStringLiteral("--employee"),
         QStringLiteral("nobody"), QStringLiteral("--archive"), where},
        &idle);
    const QString dir = out.isEmpty() ? QString() : (QDir().mkpath(out), out + QLatin1Char('/'));
    auto file = [&](const char* n) { return dir.isEmpty() ? QString() : dir + QString::fromLatin1(n); };
    const double wall =
        Cli({QStringLiteral("tools"), QStringLiteral("--archive"), where}, &peak, file("tools.tsv"));
    const double wallLoc =
        Cli({QStringLiteral("tools"), QStringLiteral("--by-location"), QStringLiteral("--archive"), where},
            &peakLoc, file("tools-by-location.tsv"));
    double survPeak = 0;
    const double wallSurv = Cli({QStringLiteral("surveillance"), QStringLiteral("--archive"), where},
                                &survPeak, file("surveillance.tsv"));
    std::printf(
        "tremora-cli tools: %.0f ms, %.0f MB above a command reading nothing (%.0f MB; target <= 50); "
        "--by-location %.0f ms, %.0f MB above; surveillance %.0f ms\n",
        wall, peak - idle, idle, wallLoc, peakLoc - idle, wallSurv);
    return 0;
}
