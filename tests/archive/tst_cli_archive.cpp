// tremora-cli archive add/list/files/forget against a SQLite archive in a scratch folder.
#include "CliRun.h"
#include "ArchiveFixture.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

// Each slot runs the command line tool through run() or RunCli and checks its exit code, stdout
// and stderr. The two data files are written once by initTestCase and then only read, while each
// test fills archives of its own, so no count depends on which test ran before.
class TestCliArchive : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // The first log of m_b repeats the first log of m_a; the added, unchanged and removed counts
    // below rest on that one shared log.
    QString m_a, m_b;
    int m_archives = 0;

    // Gives a path only: cli1.sqlite, then cli2.sqlite and so on. The file does not exist until an
    // add makes it.
    QString newArchive() { return m_dir.filePath(QStringLiteral("cli%1.sqlite").arg(++m_archives)); }
    // Puts the caller's words between "archive" and the --archive option, so {"files"} becomes
    // archive files --archive <path>. The list is taken by value because it is changed here.
    CliRun run(const QString& archive, QStringList args, const QStringList& prefix = {}) {
        args.prepend(QStringLiteral("archive"));
        args << QStringLiteral("--archive") << archive;
        return RunCli(m_dir.filePath(QStringLiteral("config")), args, 60000, prefix);
    }
    // The same, as a user without root's power over file modes (nobody) when run as root.
    CliRun runAsUser(const QString& archive, const QStringList& args) {
        // Without root the file modes already bind the child, and switching to another user would
        // itself need root.
        if (::geteuid() != 0)
            return run(archive, args);
        // QTemporaryDir makes its folder for the owner alone, so the other user could neither
        // enter it nor read the data files. The bits are added to those already set and give no
        // write access.
        const auto others = QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
        for (const QString& path : {m_dir.path(), m_a, m_b})
            QFile::setPermissions(path, QFile::permissions(path) | others);
        // Clearing the supplementary groups matters as much as the two ids: a group kept from root
        // could still grant access through the group bits.
        return run(archive, args,
                   {QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                    QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")});
    }
    // Skipping empty parts drops the piece after the last newline, so the size is the number of
    // non-empty lines, a header included.
    static QStringList lines(const QByteArray& out) {
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_a = WriteArchFile(m_dir.filePath(QStringLiteral("a.cd5")),
                            ArchFolder(QStringLiteral("A"),
                                       {ArchLog("S1", 2, 8, 3.0, "Smith"), ArchLog("S1", 2, 9, 4.0, "Smith"),
                                        ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        // S1 on day 2 at hour 8 is the log already in m_a; S2 is the only one new to an archive
        // that holds m_a.
        m_b = WriteArchFile(
            m_dir.filePath(QStringLiteral("b.cd5")),
            ArchFolder(QStringLiteral("B"),
                       {ArchLog("S1", 2, 8, 3.0, "Smith"), ArchLog("S2", 4, 8, 0.5, "Driver")}, ModeHAV));
    }

    void addPrintsCountsPerFileAndGoesOnAfterABadOne() {
        const QString archive = newArchive();
        const QString missing = m_dir.filePath(QStringLiteral("missing.cd5"));
        // The missing file stands between two good ones, so a line for m_b proves that the command
        // went on past the failure.
        CliRun r = run(archive, {QStringLiteral("add"), m_a, missing, m_b});
        QCOMPARE(r.code, 1);
        // One line per file read, in argument order. With m_a's three logs stored, m_b brings S2
        // as new and the shared log as unchanged; the missing file shows only on stderr.
        QCOMPARE(lines(r.out), (QStringList{m_a + QStringLiteral(": added 3, updated 0, unchanged 0"),
                                            m_b + QStringLiteral(": added 1, updated 0, unchanged 1")}));
        QVERIFY2(r.err.contains("missing.cd5"), r.err.constData());
        // Adding the same file again is no failure: its three logs are all found unchanged and the
        // exit code is 0.
        r = run(archive, {QStringLiteral("add"), m_a});
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out), QStringList{m_a + QStringLiteral(": added 0, updated 0, unchanged 3")});
    }

    // Adding or forgetting a file brings the stored days it touches up to date before the
    // command returns: the archive's days are at its revision with no list in between, and
    // the next list shows what one computed from scratch shows.
    void addAndForgetBringTheStoredDaysUpToDate() {
        const QString config = m_dir.filePath(QStringLiteral("config"));
        // surveillance is a command of its own, so run(), which puts "archive" in front, does not
        // fit. A failure comes back as text starting with "failed: ", which the last check of this
        // test looks for.
        const auto surveillance = [&](const QString& archive) {
            const CliRun r = RunCli(config, {QStringLiteral("surveillance"), QStringLiteral("--archive"), archive}, 60000);
            return r.code == 0 ? r.out : QByteArray("failed: ") + r.err;
        };
        // Reads the two revisions straight from the database, since asking the tool could itself
        // change what is being checked. A database that does not open or has no row counts as not
        // up to date.
        const auto upToDate = [](const QString& archive) {
            const QString name = QStringLiteral("days-state");
            bool equal = false;
            {
                // The inner block ends the life of db and q before removeDatabase, which needs a
                // connection nobody uses any more; the name is then free for the next call.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(archive);
                QSqlQuery q(db);
                equal = db.open() && q.exec(QStringLiteral("SELECT revision, days_revision FROM archive_state")) &&
                        q.next() && q.value(0).toLongLong() == q.value(1).toLongLong();
            }
            QSqlDatabase::removeDatabase(name);
            return equal;
        };
        // One archive grows file by file, the other gets both files in one command and gives the
        // result to compare with.
        const QString archive = newArchive(), both = newArchive();
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a}).code, 0);
        const QByteArray onlyA = surveillance(archive);
        QVERIFY(upToDate(archive));
        QCOMPARE(run(archive, {QStringLiteral("add"), m_b}).code, 0);
        QVERIFY(upToDate(archive));
        QCOMPARE(run(both, {QStringLiteral("add"), m_a, m_b}).code, 0);
        QCOMPARE(surveillance(archive), surveillance(both));
        // Forgetting m_b takes S2 away but must keep the shared log, which m_a still holds, so the
        // output has to return to onlyA byte for byte.
        QCOMPARE(run(archive, {QStringLiteral("forget"), m_b}).code, 0);
        QVERIFY(upToDate(archive));
        QCOMPARE(surveillance(archive), onlyA);
        // Without this, two runs failing with the same message would compare as equal above.
        QVERIFY(!onlyA.startsWith("failed"));
    }

    void listIsTsvWithTheGridsValues() {
        const QString archive = newArchive();
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a, m_b}).code, 0);
        CliRun r =
            run(archive, {QStringLiteral("list"), QStringLiteral("--employee"), QStringLiteral("Smith")});
        QCOMPARE(r.code, 0);
        const QStringList rows = lines(r.out);
        // The header and Smith's two logs of day 2. The first is in both files and its File column
        // names m_b, the one added last. Its figures: sqrt(3² + 1.5² + 0.75²) = 3.44, times
        // sqrt(1/8) gives 1.22, and (1.215 / 2.5)² × 100 gives 24 points after rounding.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringLiteral(
                              "Date\tTime\tEmployee\tTool\tLocation\tMode\tX\tY\tZ\tUnit\tVector Sum\tExp\tAi(8)\t"
                              "Exposure Points\tInc\tFile"));
        // 3, 1.5, 0.75 m/s² for 1 hour: vector sum 3.44, Ai(8) 1.22, 24 points.
        QCOMPARE(
            rows[1],
            QStringLiteral("2026-03-02\t08:05:00\tSmith\tDrill\tBay 1\tHAV\t3.00\t1.50\t0.75\tms-2\t3.44\t01:00\t"
                           "1.22\t24\tYes\t") +
                m_b);
        // "SAW" has to find the stored "Saw", so --like ignores case: the header and Jones's one
        // log.
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--tool"), QStringLiteral("SAW"),
                          QStringLiteral("--like")});
        QCOMPARE(lines(r.out).size(), 2);
        // Both ends of the period count: Jones's log on the 3rd, Driver's on the 4th and the
        // header make three lines.
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-03-03"),
                          QStringLiteral("--to"), QStringLiteral("2026-03-04")});
        QCOMPARE(lines(r.out).size(), 3);
        // The mode is accepted in lower case, and a list that finds nothing still prints its
        // header.
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--mode"), QStringLiteral("wbv")});
        QCOMPARE(lines(r.out).size(), 1);
    }

    void badOptionsAreUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("date") << QStringList{"list", "--from", "2026-13-01"};
        QTest::newRow("mode") << QStringList{"list", "--mode", "octave"};
        QTest::newRow("unknown option") << QStringList{"list", "--colour", "red"};
        QTest::newRow("forget two") << QStringList{"forget", "x", "y"};
        QTest::newRow("add nothing") << QStringList{"add"};
    }
    void badOptionsAreUsageErrors() {
        QFETCH(QStringList, args);
        // Exit code 2 is for a command line that is wrong, 1 for a correct one whose work failed.
        // run() adds a valid --archive, so the fault lies in the row's own words.
        QCOMPARE(run(newArchive(), args).code, 2);
    }

    void filesAndForget() {
        const QString archive = newArchive();
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a, m_b}).code, 0);
        CliRun r = run(archive, {QStringLiteral("files")});
        // A shared log counts under each file that holds it: 3 + 2 here, though the archive has
        // four distinct logs.
        QCOMPARE(lines(r.out), (QStringList{QStringLiteral("File\tLogs"), m_a + QStringLiteral("\t3"),
                                            m_b + QStringLiteral("\t2")}));
        r = run(archive, {QStringLiteral("forget"), m_a});
        QCOMPARE(r.code, 0);
        // Only two of m_a's three logs go, because m_b still holds the shared one. Two of the four
        // remain, which with the header gives the three lines checked next.
        QCOMPARE(lines(r.out), QStringList{m_a + QStringLiteral(": removed 2")});
        QCOMPARE(lines(run(archive, {QStringLiteral("list")}).out).size(), 3);
        r = run(archive, {QStringLiteral("forget"), m_a});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("a.cd5"), r.err.constData());
    }

    // An archive this user cannot write, or one another connection is writing to: the add
    // names the archive and why, adds nothing, and the archive works again afterwards.
    void archiveThatCannotBeWritten_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "file"
                                        << "is read-only for this user";
        QTest::newRow("read-only folder") << "folder"
                                          << "is read-only for this user";
        QTest::newRow("locked by another connection") << "locked"
                                                      << "is locked by another program";
    }
    void archiveThatCannotBeWritten() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        // A folder for each row, as the modes set below must not reach the other tests' files.
        const QString folder = m_dir.filePath(QStringLiteral("guarded-") + how);
        QVERIFY(QDir().mkpath(folder));
        const QString archive = folder + QStringLiteral("/archive.sqlite");
        // Filled while it can still be written, so that the refused add has something it must
        // leave intact.
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a}).code, 0);
        CliRun r;
        if (how == QLatin1String("locked")) {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            db.setDatabaseName(archive);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write, and holds
            // it while the child runs.
            QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            r = run(archive, {QStringLiteral("add"), m_b});
            q.exec(QStringLiteral("ROLLBACK"));
            // The query and the handle must let go of the connection before its name is removed.
            q = QSqlQuery();
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        } else {
            const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
            const auto open = readOnly | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther |
                              QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
            // The file is read-only in both rows. The folder row takes write access from the
            // folder too; the file row leaves it open to all, so there the file's own mode is the
            // only obstacle.
            QFile::setPermissions(archive, readOnly);
            QFile::setPermissions(folder, how == QLatin1String("folder")
                                              ? readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther
                                              : open);
            r = runAsUser(archive, {QStringLiteral("add"), m_b});
            // Restored before the checks, because a failing QCOMPARE leaves the function at once
            // and a folder without write access could not be emptied at the end.
            QFile::setPermissions(folder, open);
            QFile::setPermissions(archive, readOnly | QFile::WriteOwner);
        }
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.contains(archive.toUtf8()) && r.err.contains(reason.toUtf8()), r.err.constData());
        QCOMPARE(lines(run(archive, {QStringLiteral("list")}).out).size(), 4); // a.cd5's logs only
        QCOMPARE(run(archive, {QStringLiteral("add"), m_b}).code, 0);
    }

    void unusableArchivesGiveAMessage_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("message");
        // The socket folder does not exist, so the connection fails on this machine without any
        // server. The expected text ends before the query part of the address.
        QTest::newRow("no server") << QStringLiteral(
                                          "postgresql://nobody@/archive?host=/nonexistent-socket-dir")
                                   << QStringLiteral("Cannot open the archive postgresql://nobody@/archive");
        QTest::newRow("no database name")
            << QStringLiteral("postgresql://nobody@localhost") << QStringLiteral("is not of the form");
        QTest::newRow("not a database")
            << QStringLiteral("TEXTFILE") << QStringLiteral("Cannot open the archive");
    }
    void unusableArchivesGiveAMessage() {
        QFETCH(QString, archive);
        QFETCH(QString, message);
        if (archive == QLatin1String("TEXTFILE")) {
            archive = m_dir.filePath(QStringLiteral("notes.txt"));
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The content matters: SQLite takes an empty file for a new database, but refuses one
            // whose header is not its own. Leaving the block closes the file, so the bytes are on
            // disk before the command runs.
            f.write(QByteArray(4096, 'x'));
        }
        const CliRun r = run(archive, {QStringLiteral("files")});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below it.
QTEST_GUILESS_MAIN(TestCliArchive)
#include "tst_cli_archive.moc"
