// A PostgreSQL archive under a server that misbehaves or a user it gives few rights: the
// server stops answering, a role without grants, a read-only role, passwords in addresses.
// The test starts and stops its own server.
#include "ArchiveFixture.h"
#include "CliRun.h"
#include "PgServer.h"

#include "archive/Archive.h"
#include "archive/ArchiveQueryJob.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestArchiveServer : public QObject {
    Q_OBJECT
    PgServer m_pg;
    QTemporaryDir m_dir;
    QString m_url, m_file;

    CliRun run(const QStringList& args, const QString& archive) {
        return RunCli(m_dir.filePath(QStringLiteral("config")), args + QStringList{"--archive", archive}, 90000);
    }
    QString urlAs(const QString& user) const {
        QString url = m_url;
        return url.replace(QLatin1String("postgresql://tremora@"), QStringLiteral("postgresql://%1@").arg(user));
    }
    void admin(const QStringList& statements) {
        QString error;
        m_pg.adminExec(QStringLiteral("server"), statements, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A server that answers again, whatever a test did to it.
    struct Resume {
        PgServer& pg;
        ~Resume() { pg.pause(false); }
    };

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        START_SERVER_OR_SKIP(m_pg);
        QString error;
        m_url = m_pg.newDatabase(QStringLiteral("server"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        m_file = WriteArchFile(m_dir.filePath(QStringLiteral("a.cd5")),
                               ArchFolder(QStringLiteral("A"), {ArchLog("S1", 2, 8, 3.0, "Smith"),
                                                                ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        QCOMPARE(run({"archive", "add", m_file}, m_url).code, 0);
        admin({QStringLiteral("CREATE ROLE reader LOGIN"), QStringLiteral("CREATE ROLE stranger LOGIN"),
               QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader")});
    }
    void cleanupTestCase() { m_pg.stop(); }

    // Connecting to a server that does not answer ends after the connect timeout, with a
    // message that names the server; it used to wait for as long as the server was stopped.
    void connectingToAServerThatDoesNotAnswer() {
        const Resume resume{m_pg};
        m_pg.pause(true);
        const CliRun r = run({"archive", "list"}, m_url);
        m_pg.pause(false);
        QVERIFY2(r.code != -1, "the command waited for the stopped server");
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QLatin1String("did not answer")) &&
                     err.contains(QStringLiteral("host %1, port").arg(m_pg.socketDir())),
                 r.err.constData());
    }

    // A query in progress when the server stops: closing the page (the program's exit)
    // cuts it after a short wait instead of hanging; the query fails with the server named.
    void closingWhileTheServerDoesNotAnswer() {
        const Resume resume{m_pg};
        auto error = std::make_shared<QString>();
        auto started = std::make_shared<std::atomic<bool>>(false);
        PgServer* pg = &m_pg;
        auto* job = new ArchiveQueryJob(m_url, [pg, error, started](Archive& a, QString& err) {
            pg->pause(true);
            *started = true;
            QList<ArchiveLog> logs;
            const bool ok = a.logs({}, logs, err);
            *error = err;
            return ok;
        });
        job->start();
        QTRY_VERIFY_WITH_TIMEOUT(started->load(), 30000);
        QTest::qWait(300); // the query is waiting for the server now
        QElapsedTimer timer;
        timer.start();
        delete job; // waits for the worker
        m_pg.pause(false);
        // Bounded by the 2 s of the exit and the cancel; a hang would have waited for ever.
        QVERIFY2(timer.elapsed() < 30000, qPrintable(QString::number(timer.elapsed())));
        QVERIFY2(error->contains(QLatin1String("did not answer")) &&
                     error->contains(QStringLiteral("host %1").arg(m_pg.socketDir())),
                 qPrintable(*error));
        // The archive still answers afterwards.
        QCOMPARE(run({"archive", "files"}, m_url).code, 0);
    }

    // A role the tables were never granted to is told so by its name, not that the
    // database is another program's.
    void roleWithoutGrants() {
        const CliRun r = run({"archive", "list"}, urlAs(QStringLiteral("stranger")));
        QCOMPARE(r.code, 1);
        const QString err = QString::fromUtf8(r.err);
        QVERIFY2(err.contains(QLatin1String("The database user stranger has no right to read the archive's tables")),
                 r.err.constData());
        QVERIFY2(!err.contains(QLatin1String("another program")), r.err.constData());
    }

    // A read-only role: reads work, writes fail with the server's reason, and no command
    // prints the database layer's own warnings (statements freed after their transaction
    // failed, connections removed while still in use).
    void readOnlyRolePrintsOnlyItsOwnMessages_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("add") << QStringList{"archive", "add", "FILE"} << 1;
        QTest::newRow("forget") << QStringList{"archive", "forget", "FILE"} << 1;
        QTest::newRow("list") << QStringList{"archive", "list", "--like", "--employee", "smi"} << 0;
        QTest::newRow("files") << QStringList{"archive", "files"} << 0;
        QTest::newRow("exposure") << QStringList{"exposure", "--employee", "Smith"} << 0;
        QTest::newRow("surveillance") << QStringList{"surveillance"} << 0;
        QTest::newRow("tools") << QStringList{"tools"} << 0;
    }
    void readOnlyRolePrintsOnlyItsOwnMessages() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        args.replaceInStrings(QStringLiteral("FILE"), m_file);
        const CliRun r = run(args, urlAs(QStringLiteral("reader")));
        QCOMPARE(r.code, code);
        for (const char* noise : {"Unable to free statement", "removeDatabase", "still in use", "QSql", "QPSQL"})
            QVERIFY2(!r.err.contains(noise), r.err.constData());
        if (code != 0)
            QVERIFY2(r.err.contains("permission denied"), r.err.constData());
    }

    // A password is never taken from an address (it would show in the process list) and
    // never printed: the address is refused with where to put it instead.
    void passwordsInAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("after the user") << "postgresql://tremora:Secret77@/server?host=SOCKET";
        QTest::newRow("in the query") << "postgresql://tremora@/server?host=SOCKET&password=Secret77";
        QTest::newRow("in the query, bad port too") << "postgresql://tremora@:99999/server?password=Secret77";
    }
    void passwordsInAddresses() {
        QFETCH(QString, url);
        url.replace(QLatin1String("SOCKET"), m_pg.socketDir());
        const CliRun r = run({"archive", "list"}, url);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(!r.err.contains("Secret77"), r.err.constData());
        QVERIFY2(r.err.contains("PGPASSWORD") && r.err.contains(".pgpass"), r.err.constData());
    }

    // ?dbname=, ?user= and ?port= of an address are used, not dropped.
    void querySettingsAreHonoured_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stderrHas");
        QTest::newRow("dbname and user") << "postgresql://nobody@/elsewhere?host=SOCKET&dbname=server&user=tremora" << 0 << "";
        QTest::newRow("user without grants") << "postgresql://tremora@/server?host=SOCKET&user=stranger" << 1 << "user stranger";
        QTest::newRow("port") << "postgresql://tremora@/server?host=SOCKET&port=5999" << 1 << ".s.PGSQL.5999";
    }
    void querySettingsAreHonoured() {
        QFETCH(QString, url);
        QFETCH(int, code);
        QFETCH(QString, stderrHas);
        url.replace(QLatin1String("SOCKET"), m_pg.socketDir());
        const CliRun r = run({"archive", "files"}, url);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(stderrHas), r.err.constData());
        if (code == 0)
            QVERIFY(r.out.contains("a.cd5"));
    }

    // The preferences' address with a password: the password is dropped with a warning
    // that does not show it, and the archive is read without it.
    void passwordInThePreferences() {
        QTemporaryDir config;
        QDir().mkpath(config.filePath(QStringLiteral("Tremora")));
        QFile ini(config.filePath(QStringLiteral("Tremora/Tremora.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Preferences]\nArchiveUrl=" + (m_url + QStringLiteral("&password=Secret77")).toUtf8() + "\n");
        ini.close();
        const CliRun r = RunCli(config.path(), {"archive", "files"});
        QCOMPARE(r.code, 0);
        QVERIFY2(!r.err.contains("Secret77") && !r.out.contains("Secret77"), r.err.constData());
        QVERIFY2(r.err.contains("PGPASSWORD"), r.err.constData());
        QVERIFY(r.out.contains("a.cd5"));
    }
};

QTEST_GUILESS_MAIN(TestArchiveServer)
#include "tst_archive_server.moc"
