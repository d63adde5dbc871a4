// The exposure archive: adding 100 folders of 1000 logs each to a new archive, against a
// baseline that inserts the same rows (logs and their file appearances) with bare prepared
// statements, one transaction per folder; then listing one employee's logs out of
// 1,000,000, against the bare indexed lookup of their row ids. SQLite by default; with
// --postgres the same against a PostgreSQL server the benchmark starts (as the tests do).
#include "../BenchClock.h"
#include "PgServer.h"
#include "archive/Archive.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/LogIdentity.h"
#include "model/FolderTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdio>
#include <random>

namespace {
constexpr int kFiles = 100, kLogs = 1000, kEmployees = 1000;

std::vector<Folder> MakeFolder(int file) {
    // Seeded with the folder number: the folders differ from one another, yet every run makes the
    // same ones.
    std::mt19937 rng{uint32_t(file)};
    std::uniform_real_distribution<double> acc(0.1, 8.0);
    Folder f;
    f.sName = QStringLiteral("Survey %1").arg(file);
    MeasurementGroup g;
    g.iMode = ModeHAV;
    g.sName = f.sName;
    for (int i = 0; i < kLogs; ++i) {
        Measurement m;
        m.sSerialNo = QStringLiteral("SN%1").arg(file % 7);
        m.sInstrument = QStringLiteral("Quivra 300");
        m.sRecord = QString::number(i);
        // Names are drawn from 1000 workers, so the 100,000 logs of all folders hold about 100 for
        // each, spread over many folders.
        m.sEmployee = QStringLiteral("Worker %1").arg(int(rng() % kEmployees));
        m.sTool = QStringLiteral("Tool %1").arg(int(rng() % 50));
        m.sLocation = QStringLiteral("Site %1").arg(file % 13);
        // Twelve folders fill a year: folder 0 falls in month 1 of year 20, folder 99 in month 4
        // (1 + 99 % 12) of year 28 (20 + 99 / 12).
        m.iStartDay = int16_t(1 + i % 28), m.iStartMonth = int16_t(1 + file % 12),
        m.iStartYear = int16_t(20 + file / 12);
        m.iStartHour = int16_t(i % 24), m.iStartMinute = int16_t(i % 60);
        m.dX = acc(rng), m.dY = acc(rng), m.dZ = acc(rng);
        m.lExpHours = i % 4, m.lExpMinutes = 15;
        m.iIntegration = 2;
        m.sInclude = QStringLiteral("Y");
        g.aMeasurements.append(m);
    }
    AppendGroup(f, g);
    return {f};
}

// The same rows as the archive writes, bound to bare prepared statements.
double Baseline(QSqlDatabase db, const std::vector<std::vector<Folder>>& data) {
    // One mark for each of the seven columns named in the INSERT below and for each column in
    // kArchiveLogColumns; the counts must agree or the statement fails.
    QString marks;
    for (int i = 0; i < 7 + kArchiveLogColumnCount; ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    QSqlQuery file(db), log(db), seen(db);
    file.prepare(QStringLiteral("INSERT INTO archive_files (path, added) VALUES (?, '') RETURNING id"));
    log.prepare(QStringLiteral(
                    "INSERT INTO archive_logs (ident, file_id, folder_no, folder_name, group_no, group_name, "
                    "log_no, %1) VALUES (%2) RETURNING id")
                    .arg(QString::fromLatin1(kArchiveLogColumns), marks));
    seen.prepare(
        QStringLiteral("INSERT INTO archive_appearances (log_id, file_id, folder_no, group_no, log_no) "
                       "VALUES (?, ?, ?, ?, ?)"));
    // Keys and records made before the clock starts: the baseline only writes.
    std::vector<std::vector<std::pair<QString, ArchiveLog>>> rows;
    std::vector<QString> names; // the folder's and its group's
    for (size_t k = 0; k < data.size(); ++k) {
        rows.emplace_back();
        const MeasurementGroup& g = data[k][0].aGroups.at(1);
        names.push_back(g.sName);
        for (int i = 1; i <= g.iMeasurementCount(); ++i)
            rows.back().push_back({LogIdentityKey(g.aMeasurements.at(i), g.iMode, {}),
                                   ArchiveLogOf(g.aMeasurements.at(i), g.iMode)});
    }
    QElapsedTimer t;
    t.start();
    for (size_t k = 0; k < rows.size(); ++k) {
        // One transaction for a whole folder, so the cost of a commit is paid 100 times and not
        // for each of the 100,000 logs.
        QSqlQuery(db).exec(QStringLiteral("BEGIN"));
        file.addBindValue(QStringLiteral("base/%1").arg(k));
        if (!file.exec() || !file.next()) {
            std::fprintf(stderr, "baseline: %s\n", qPrintable(SqlErrorText(file.lastError())));
            return -1;
        }
        const qint64 fileId = file.value(0).toLongLong();
        // Ends the statement's open result before it is run again; SQLite also refuses to commit
        // while a writing statement is still active.
        file.finish();
        int no = 0;
        for (const auto& [key, l] : rows[k]) {
            ++no;
            // Values are bound by position, so this list follows the column order of the INSERT:
            // key, file, folder number and name, group number and name, log number. Folder and
            // group number are 1 because MakeFolder gives one folder with one group.
            for (const QVariant& v : {QVariant(key), QVariant(fileId), QVariant(1), ArchiveText(names[k]),
                                      QVariant(1), ArchiveText(names[k]), QVariant(no)})
                log.addBindValue(v);
            BindArchiveLogValues(log, l);
            if (!log.exec() || !log.next()) {
                std::fprintf(stderr, "baseline: %s\n", qPrintable(SqlErrorText(log.lastError())));
                return -1;
            }
            const qint64 id = log.value(0).toLongLong();
            log.finish();
            for (const QVariant& v : {QVariant(id), QVariant(fileId), QVariant(1), QVariant(1), QVariant(no)})
                seen.addBindValue(v);
            seen.exec();
        }
        QSqlQuery(db).exec(QStringLiteral("COMMIT"));
    }
    return double(t.nsecsElapsed()) / 1e6;
}

// Copies every log nine times under new keys: 100,000 logs become 1,000,000.
bool Amplify(QSqlDatabase db) {
    const QString cols = QString::fromLatin1(kArchiveLogColumns);
    for (int k = 1; k <= 9; ++k) {
        QSqlQuery q(db);
        // Only keys without a dash are copied, so each pass takes the original logs and leaves out
        // the copies of earlier passes: 9 passes add 9 x 100,000. Without the condition each pass
        // would double the table. It relies on the original keys holding no dash.
        q.prepare(
            QStringLiteral(
                "INSERT INTO archive_logs (ident, file_id, folder_no, folder_name, group_no, group_name, "
                "log_no, %1) SELECT ident || ?, file_id, folder_no, folder_name, group_no, group_name, "
                "log_no, %1 FROM archive_logs WHERE ident NOT LIKE '%-%'")
                .arg(cols));
        // In pass 3 the key K becomes K-3, which keeps the copies' keys apart from the originals
        // and from each other.
        q.addBindValue(QStringLiteral("-%1").arg(k));
        if (!q.exec()) {
            std::fprintf(stderr, "%s\n", qPrintable(SqlErrorText(q.lastError())));
            return false;
        }
    }
    // Refreshes the planner's statistics, which would otherwise not reflect the tenfold growth.
    return QSqlQuery(db).exec(QStringLiteral("ANALYZE"));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool postgres = app.arguments().contains(QStringLiteral("--postgres"));
    // Declared before the archives and so destroyed after them: the directory and the server
    // object outlive the databases opened in them.
    QTemporaryDir dir;
    PgServer server;
    // Gives the place of a new database: a file path in the temporary directory, or the URL of a
    // database made on the server. An error is printed here and the URL is returned all the same.
    auto where = [&](const QString& name) {
        if (!postgres)
            return dir.filePath(name + QStringLiteral(".sqlite"));
        QString error;
        const QString url = server.newDatabase(name, &error);
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return url;
    };
    if (postgres) {
        QString skip, error;
        if (!server.start(&skip, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(skip + error));
            return 1;
        }
    }
    // All folders are made before either clock starts, so neither figure includes generating them.
    std::vector<std::vector<Folder>> data;
    for (int k = 0; k < kFiles; ++k)
        data.push_back(MakeFolder(k));

    QString error;
    // Opened through Archive as well, so the bare inserts find the archive's own tables and differ
    // only in how the rows are written.
    Archive base;
    if (!base.open(where(QStringLiteral("baseline")), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double baseMs = Baseline(base.database(), data);
    if (baseMs < 0)
        return 1;

    Archive archive;
    if (!archive.open(where(QStringLiteral("archive")), error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < kFiles; ++k) {
        ArchiveAddCounts n;
        if (!archive.addFolders(QStringLiteral("survey/%1.cd5").arg(k), data[size_t(k)], n, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const double addMs = double(t.nsecsElapsed()) / 1e6;
    const char* db = postgres ? "PostgreSQL" : "SQLite";
    std::printf("%s: add %d folders x %d logs: %.0f ms; bare inserts of the same rows: %.0f ms; ratio %.2f "
                "(target <= 1.5)\n",
                db, kFiles, kLogs, addMs, baseMs, addMs / baseMs);

    // Runs after the adding has been timed, since it changes the table that the listing below
    // searches.
    if (!Amplify(archive.database()))
        return 1;
    std::vector<double> list, listCpu, bare;
    for (int r = 0; r < 9; ++r) {
        ArchiveFilter f;
        // A different worker in each round (0, 97, 194 up to 776), so no round repeats the query
        // of an earlier one.
        f.employee = QStringLiteral("Worker %1").arg(r * 97 % kEmployees);
        QList<ArchiveLog> logs;
        const double cpu = CpuMs();
        t.restart();
        archive.logs(f, logs, error);
        list.push_back(double(t.nsecsElapsed()) / 1e6);
        // Counts this process only: with PostgreSQL the server's own work shows in the elapsed
        // time but not here.
        listCpu.push_back(CpuMs() - cpu);
        QSqlQuery q(archive.database());
        q.setForwardOnly(true);
        t.restart();
        q.prepare(QStringLiteral("SELECT id FROM archive_logs WHERE employee = ?"));
        q.addBindValue(f.employee);
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        bare.push_back(double(t.nsecsElapsed()) / 1e6);
        // About 1000 logs are to be expected: some 100 from the folders, times ten after Amplify.
        if (r == 0)
            std::printf("%s: %d logs of %s among 1,000,000\n", db, int(logs.size()), qPrintable(f.employee));
    }
    std::printf(
        "%s: archive list --employee over 1,000,000 logs: %.1f ms (median of 9; target <= 50; CPU %.1f "
        "ms); bare indexed id lookup: %.1f ms; ratio %.2f\n",
        db, Median(list), Median(listCpu), Median(bare), Median(list) / Median(bare));
    return 0;
}
