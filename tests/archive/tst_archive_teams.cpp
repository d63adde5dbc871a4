// A team archive on a PostgreSQL server the test starts: three users in two teams (alice a
// hygienist and bob a viewer of team A, carol the admin of team B), the owner who made it.
// What a role may not do is refused by the server, also to hand-written SQL through the
// user's own connection; every change leaves an audit entry nobody but the owner can alter;
// an erased person's name is in no text column of any table afterwards; pseudonyms are
// stable within one archive and differ between two. The audit trail, erasure and
// pseudonyms of a SQLite archive are tested here too.
#include "ArchiveFixture.h"
#include "CliRun.h"
#include "MachineFixtures.h"
#include "PgServer.h"

#include "archive/Archive.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchivePseudonym.h"
#include "archive/ArchiveSchema.h"

#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Where a name is in the text columns of every table: "table.column" of each hit.
QStringList TextColumnsHolding(QSqlDatabase& db, const QString& name, bool postgres) {
    QStringList columns, hits;
    QSqlQuery q(db);
    if (postgres) {
        q.exec(QStringLiteral(
            "SELECT table_name, column_name FROM information_schema.columns WHERE table_schema = "
            "'public' AND data_type IN ('text', 'character varying', 'character')"));
        while (q.next())
            columns << q.value(0).toString() + QLatin1Char('.') + q.value(1).toString();
    } else {
        QStringList tables;
        q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        while (q.next())
            tables << q.value(0).toString();
        for (const QString& t : tables) {
            QSqlQuery info(db);
            info.exec(QStringLiteral("PRAGMA table_info(%1)").arg(t));
            while (info.next())
                columns << t + QLatin1Char('.') + info.value(1).toString();
        }
    }
    if (columns.isEmpty())
        hits << QStringLiteral("(no columns found)");
    for (const QString& c : columns) {
        const QString table = c.section(QLatin1Char('.'), 0, 0), column = c.section(QLatin1Char('.'), 1);
        QSqlQuery s(db);
        s.prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE LOWER(CAST(%2 AS TEXT)) LIKE ?")
                      .arg(table, column));
        s.addBindValue(QLatin1Char('%') + name.toLower() + QLatin1Char('%'));
        if (!s.exec() || !s.next())
            hits << c + QStringLiteral(" (unreadable: ") + s.lastError().text() + QLatin1Char(')');
        else if (s.value(0).toInt() > 0)
            hits << c;
    }
    return hits;
}

QStringList Column(const QByteArray& tsv, const QString& header) {
    QStringList lines = QString::fromUtf8(tsv).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return {};
    const int at = int(lines.takeFirst().split(QLatin1Char('\t')).indexOf(header));
    QStringList out;
    for (const QString& l : lines)
        out << (at < 0 ? QString() : l.split(QLatin1Char('\t')).value(at));
    return out;
}
} // namespace

class TestArchiveTeams : public QObject {
    Q_OBJECT
    PgServer m_pg;
    QTemporaryDir m_dir;
    QString m_fileA, m_fileB;

    CliRun as(const QString& user, const QStringList& args,
              const QString& database = QStringLiteral("teams")) {
        return RunCli(m_dir.filePath(QStringLiteral("config")),
                      args + QStringList{"--archive", urlAs(user, database)}, 90000);
    }
    QString urlAs(const QString& user, const QString& database = QStringLiteral("teams")) const {
        return m_pg.url(database).replace(QLatin1String("postgresql://tremora@"),
                                          QStringLiteral("postgresql://%1@").arg(user));
    }
    void admin(const QStringList& statements, const QString& database = QStringLiteral("postgres")) {
        QString error;
        m_pg.adminExec(database, statements, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A connection of the user's own, for SQL written by hand.
    QSqlDatabase connect(const QString& user) {
        const QString name = QStringLiteral("hand-") + user;
        if (QSqlDatabase::contains(name))
            return QSqlDatabase::database(name);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(m_pg.socketDir());
        db.setUserName(user);
        db.setDatabaseName(QStringLiteral("teams"));
        if (!db.open())
            qWarning("cannot connect as %s: %s", qPrintable(user), qPrintable(db.lastError().text()));
        return db;
    }
    // The number of rows a statement changed, or -1 when the server refused it.
    static int changed(QSqlDatabase db, const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) ? q.numRowsAffected() : -1;
    }
    static int count(QSqlDatabase db, const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        START_SERVER_OR_SKIP(m_pg);
        admin({QStringLiteral("CREATE ROLE keeper LOGIN"), QStringLiteral("CREATE ROLE alice LOGIN"),
               QStringLiteral("CREATE ROLE bob LOGIN"), QStringLiteral("CREATE ROLE carol LOGIN"),
               QStringLiteral("CREATE DATABASE teams OWNER keeper"),
               QStringLiteral("CREATE DATABASE other OWNER keeper")});
        CliRun r = as(QStringLiteral("keeper"), {"archive", "init", "--teams"});
        QVERIFY2(r.code == 0, r.err.constData());
        // Installing again changes nothing.
        r = as(QStringLiteral("keeper"), {"archive", "init", "--teams"});
        QVERIFY2(r.code == 0, r.err.constData());
        for (const auto& [user, team, role] :
             {std::tuple{"alice", "A", "hygienist"}, std::tuple{"bob", "A", "viewer"},
              std::tuple{"carol", "B", "admin"}}) {
            r = as(QStringLiteral("keeper"), {"archive", "grant", user, "--team", team, "--role", role});
            QVERIFY2(r.code == 0, r.err.constData());
        }
        m_fileA = WriteArchFile(m_dir.filePath(QStringLiteral("site1.cd5")),
                                ArchFolder(QStringLiteral("A"), {ArchLog("S1", 2, 8, 3.0, "Smith"),
                                                                 ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        m_fileB = WriteArchFile(m_dir.filePath(QStringLiteral("site2.cd5")),
                                ArchFolder(QStringLiteral("B"), {ArchLog("S2", 2, 9, 4.0, "Okafor"),
                                                                 ArchLog("S2", 4, 9, 1.0, "Lindqvist")}));
        r = as(QStringLiteral("alice"), {"archive", "add", m_fileA});
        QVERIFY2(r.code == 0, r.err.constData());
        r = as(QStringLiteral("carol"), {"archive", "add", m_fileB});
        QVERIFY2(r.code == 0, r.err.constData());
    }
    void cleanupTestCase() {
        for (const QString& name : QSqlDatabase::connectionNames()) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
        m_pg.stop();
    }

    // Each user reads its own team's logs only; the owner reads all.
    void eachTeamReadsItsOwnLogs() {
        const struct {
            const char* user;
            QStringList employees;
        } cases[] = {
            {"alice", {"Smith", "Jones"}},
            {"bob", {"Smith", "Jones"}},
            {"carol", {"Okafor", "Lindqvist"}},
            {"keeper", {"Smith", "Jones", "Okafor", "Lindqvist"}},
        };
        for (const auto& c : cases) {
            const CliRun r = as(QString::fromLatin1(c.user), {"archive", "list"});
            QVERIFY2(r.code == 0, r.err.constData());
            QStringList got = Column(r.out, QStringLiteral("Employee")), want = c.employees;
            got.sort(), want.sort();
            QCOMPARE(got, want);
        }
        // The exposure lists too (a team archive stores no days: they come from the logs each
        // user may read).
        QCOMPARE(as(QStringLiteral("carol"), {"exposure", "--employee", "Okafor"}).code, 0);
        QCOMPARE(as(QStringLiteral("alice"), {"exposure", "--employee", "Okafor"}).code, 1);
    }

    // A viewer reads but cannot add, forget or erase: a plain message and exit 1.
    void aViewerCannotChangeAnything() {
        const QList<QStringList> commands{{"archive", "add", m_fileA},
                                          {"archive", "forget", m_fileA},
                                          {"archive", "erase", "--employee", "Smith"}};
        for (const QStringList& c : commands) {
            const CliRun r = as(QStringLiteral("bob"), c);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("bob") &&
                         (r.err.contains("viewer") || r.err.contains("admin of no team")),
                     r.err.constData());
        }
        QCOMPARE(Column(as(QStringLiteral("keeper"), {"archive", "list", "--employee", "Smith"}).out,
                        QStringLiteral("Employee")),
                 QStringList{"Smith"});
    }

    // Team B cannot read, forget or update team A's files through the program...
    void anotherTeamCannotTouchAFileThroughTheProgram() {
        CliRun r = as(QStringLiteral("carol"), {"archive", "forget", m_fileA});
        QCOMPARE(r.code, 1);
        r = as(QStringLiteral("carol"), {"archive", "add", m_fileA});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("another team"), r.err.constData());
        r = as(QStringLiteral("carol"), {"archive", "files"});
        QVERIFY(!r.out.contains("site1"));
        QCOMPARE(
            Column(as(QStringLiteral("keeper"), {"archive", "list"}).out, QStringLiteral("Employee")).size(),
            4);
    }

    // ...nor with SQL written by hand through its own connection: the server's policies
    // hide the rows or refuse the statement.
    void anotherTeamCannotTouchAFileWithHandWrittenSql() {
        QSqlDatabase carol = connect(QStringLiteral("carol")), bob = connect(QStringLiteral("bob")),
                     alice = connect(QStringLiteral("alice"));
        QVERIFY(carol.isOpen() && bob.isOpen() && alice.isOpen());
        // Team A's machine readings too.
        const QString machines =
            WriteArchFile(m_dir.filePath(QStringLiteral("fans.cd5")),
                          MachineFolder(QStringLiteral("Fans"),
                                        WeeklyMachineLogs(QStringLiteral("Machine"), 1,
                                                          QStringLiteral("Fan 2"), QStringLiteral("Hall A"),
                                                          QDate(2026, 1, 5), {1.0, 1.5, 2.0}, 100)));
        const CliRun added = as(QStringLiteral("alice"), {"archive", "add", machines});
        QVERIFY2(added.code == 0, added.err.constData());
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_machine_logs")), 3);
        QCOMPARE(count(carol, QStringLiteral("SELECT COUNT(*) FROM archive_machine_logs")), 0);
        QVERIFY(!as(QStringLiteral("carol"), {"machines"}).out.contains("Fan 2"));
        QVERIFY(as(QStringLiteral("bob"), {"machines"}).out.contains("Fan 2"));
        QCOMPARE(count(carol, QStringLiteral("SELECT COUNT(*) FROM archive_logs WHERE team = 'A'")), 0);
        QCOMPARE(count(carol, QStringLiteral("SELECT COUNT(*) FROM archive_files WHERE path LIKE '%site1%'")),
                 0);
        QCOMPARE(count(carol, QStringLiteral("SELECT COUNT(*) FROM archive_appearances")), 2);
        const struct {
            const char* user;
            const char* sql;
        } refused[] = {
            {"carol", "UPDATE archive_logs SET employee = 'X' WHERE team = 'A'"},
            {"carol", "UPDATE archive_logs SET employee = 'X' WHERE employee = 'Smith'"},
            {"carol", "DELETE FROM archive_logs WHERE team = 'A'"},
            {"carol", "DELETE FROM archive_machine_logs"},
            {"carol", "UPDATE archive_machine_logs SET value = 0"},
            {"bob", "DELETE FROM archive_machine_logs"},
            {"bob",
             "INSERT INTO archive_machine_names (tool, location, machine) VALUES ('Fan 2', 'Hall A', 'X')"},
            {"bob", "INSERT INTO archive_machines (machine, zone_row, zone_col) VALUES ('X', 1, 1)"},
            {"carol", "DELETE FROM archive_files WHERE path LIKE '%site1%'"},
            {"carol", "DELETE FROM archive_appearances WHERE file_id IN (SELECT id FROM archive_files)"
                      " AND file_id NOT IN (SELECT id FROM archive_files WHERE team = 'B')"},
            // Moving its own rows into team A, or writing rows for it.
            {"carol", "UPDATE archive_logs SET team = 'A'"},
            {"carol", "UPDATE archive_files SET team = 'A'"},
            {"carol", "INSERT INTO archive_files (path, added, team) VALUES ('/forged', '', 'A')"},
            {"carol", "INSERT INTO archive_members (db_user, team, role) VALUES ('carol', 'A', 'admin')"},
            {"carol", "SELECT archive_grant('carol', 'A', 'admin')"},
            {"alice", "SELECT archive_grant('alice', 'A', 'admin')"},
            {"alice", "SELECT archive_erase_names('Smith', 'A')"},
            // A viewer changes nothing of its own team either.
            {"bob", "UPDATE archive_logs SET employee = 'X'"},
            {"bob", "DELETE FROM archive_logs"},
            {"bob", "DELETE FROM archive_files"},
            {"bob", "INSERT INTO archive_audit (at, db_user, team, action, file, employee, logs, changes)"
                    " VALUES ('', '', 'A', 'add', '', '', 0, '')"},
            // Nothing but the owner touches the stored days or the state.
            {"alice", "INSERT INTO archive_days VALUES ('X', '2026-03-02', 1, 1, 1, 1, 1, 1)"},
            {"alice", "UPDATE archive_state SET revision = 0"},
        };
        for (const auto& c : refused) {
            const int n = changed(connect(QString::fromLatin1(c.user)), QString::fromLatin1(c.sql));
            QVERIFY2(n <= 0, c.sql);
        }
        // A hygienist names a machine, which every team shares.
        QCOMPARE(changed(alice,
                         QStringLiteral("INSERT INTO archive_machine_names (tool, location, machine) VALUES "
                                        "('Fan 2', 'Hall A', 'Supply fan')")),
                 1);
        QCOMPARE(count(bob, QStringLiteral("SELECT COUNT(*) FROM archive_machine_names")), 1);
        // Nothing of team A changed.
        const CliRun r = as(QStringLiteral("keeper"), {"archive", "list", "--mode", "hav"});
        QStringList employees = Column(r.out, QStringLiteral("Employee"));
        employees.sort();
        QCOMPARE(employees, (QStringList{"Jones", "Lindqvist", "Okafor", "Smith"}));
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_appearances")), 5);
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_machine_logs WHERE value > 0")),
                 3);
        // The secret is an admin's: a hygienist and a viewer see no row of it.
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_secret")), 0);
        QCOMPARE(count(bob, QStringLiteral("SELECT COUNT(*) FROM archive_secret")), 0);
        QCOMPARE(count(carol, QStringLiteral("SELECT COUNT(*) FROM archive_secret")), 1);
    }

    // An admin grants within its own team only.
    void anAdminGrantsInItsOwnTeamOnly() {
        CliRun r = as(QStringLiteral("carol"), {"archive", "grant", "bob", "--team", "A", "--role", "admin"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("admin of team A"), r.err.constData());
        r = as(QStringLiteral("carol"), {"archive", "grant", "bob", "--team", "B", "--role", "viewer"});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(Column(as(QStringLiteral("bob"), {"archive", "list", "--employee", "Okafor"}).out,
                        QStringLiteral("Employee")),
                 QStringList{"Okafor"});
        r = as(QStringLiteral("carol"), {"archive", "revoke", "bob", "--team", "B"});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(Column(as(QStringLiteral("bob"), {"archive", "list", "--employee", "Okafor"}).out,
                       QStringLiteral("Employee"))
                    .isEmpty());
        r = as(QStringLiteral("alice"), {"archive", "revoke", "bob", "--team", "A"});
        QCOMPARE(r.code, 1);
    }

    // Every change is an entry: who, team, action, file, employee, logs, and an update's
    // fields old and new. The server writes the user, whatever the client sends.
    void theAuditTrailRecordsEveryChange() {
        // Alice changes Smith's name in the file and adds it again: an update.
        WriteArchFile(m_fileA, ArchFolder(QStringLiteral("A"), {ArchLog("S1", 2, 8, 3.0, "Smyth"),
                                                                ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        CliRun r = as(QStringLiteral("alice"), {"archive", "add", m_fileA});
        QVERIFY2(r.code == 0, r.err.constData());
        r = as(QStringLiteral("keeper"), {"archive", "history"});
        QVERIFY2(r.code == 0, r.err.constData());
        const QStringList actions = Column(r.out, QStringLiteral("Action")),
                          users = Column(r.out, QStringLiteral("User")),
                          teams = Column(r.out, QStringLiteral("Team")),
                          files = Column(r.out, QStringLiteral("File")),
                          changes = Column(r.out, QStringLiteral("Changes")),
                          employees = Column(r.out, QStringLiteral("Employee")),
                          logs = Column(r.out, QStringLiteral("Logs"));
        const auto find = [&](const QString& action, const QString& user, const QString& employee) {
            for (int i = 0; i < actions.size(); ++i)
                if (actions[i] == action && users[i] == user && employees[i] == employee)
                    return i;
            return -1;
        };
        QVERIFY(find("grant", "keeper", "") >= 0);
        QVERIFY(find("grant", "carol", "") >= 0);
        QVERIFY(find("revoke", "carol", "") >= 0);
        const int added = find("add", "alice", "Smith");
        QVERIFY2(added >= 0, r.out.constData());
        QCOMPARE(teams[added], QStringLiteral("A"));
        QVERIFY(files[added].endsWith(QLatin1String("site1.cd5")));
        QCOMPARE(logs[added], QStringLiteral("1"));
        const int updated = find("update", "alice", "Smyth");
        QVERIFY2(updated >= 0, r.out.constData());
        QVERIFY2(changes[updated].contains(QLatin1String("employee \"Smith\" -> \"Smyth\"")),
                 qPrintable(changes[updated]));
        QVERIFY(find("add", "carol", "Okafor") >= 0);

        // A team sees its own entries; --employee and --file select.
        r = as(QStringLiteral("carol"), {"archive", "history"});
        QVERIFY(!Column(r.out, QStringLiteral("Team")).contains(QStringLiteral("A")));
        r = as(QStringLiteral("bob"), {"archive", "history", "--employee", "smyth"});
        QCOMPARE(Column(r.out, QStringLiteral("Action")), QStringList{"update"});
        r = as(QStringLiteral("keeper"), {"archive", "history", "--file", m_fileB});
        QCOMPARE(Column(r.out, QStringLiteral("File")).size(), 2);
        r = as(QStringLiteral("keeper"), {"archive", "history", "--since", "2999-01-01"});
        QVERIFY(Column(r.out, QStringLiteral("Action")).isEmpty());

        // A time source is an entry, of the hygienist; a viewer cannot change one.
        r = as(QStringLiteral("alice"), {"archive", "time-source", m_fileA, "--log", "1", "observed"});
        QVERIFY2(r.code == 0, r.err.constData());
        r = as(QStringLiteral("bob"), {"archive", "time-source", m_fileA, "estimated"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("viewer"), r.err.constData());
        r = as(QStringLiteral("alice"), {"archive", "history", "--file", m_fileA});
        {
            const QStringList acts = Column(r.out, QStringLiteral("Action"));
            const int at = int(acts.indexOf(QStringLiteral("time-source")));
            QVERIFY2(at >= 0 && acts.count(QStringLiteral("time-source")) == 1, r.out.constData());
            QCOMPARE(Column(r.out, QStringLiteral("User"))[at], QStringLiteral("alice"));
            QCOMPARE(Column(r.out, QStringLiteral("Logs"))[at], QStringLiteral("1"));
            QVERIFY(Column(r.out, QStringLiteral("Changes"))[at].contains(QLatin1String("observed")));
        }

        // So is a protected period; it is the team's, and a viewer cannot mark one.
        r = as(QStringLiteral("alice"), {"archive", "worker", "Jones", "--protected", "2026-01-01"});
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(as(QStringLiteral("bob"), {"archive", "worker", "Jones", "--clear-protected"}).code, 1);
        QCOMPARE(
            count(connect(QStringLiteral("carol")), QStringLiteral("SELECT COUNT(*) FROM archive_protected")),
            0);
        r = as(QStringLiteral("bob"), {"archive", "history", "--employee", "jones"});
        QVERIFY2(Column(r.out, QStringLiteral("Action")).contains(QStringLiteral("protect")),
                 r.out.constData());

        // Forgetting is an entry too.
        const QString extra =
            WriteArchFile(m_dir.filePath(QStringLiteral("site3.cd5")),
                          ArchFolder(QStringLiteral("C"), {ArchLog("S3", 5, 8, 1.0, "Jones")}));
        QCOMPARE(as(QStringLiteral("alice"), {"archive", "add", extra}).code, 0);
        r = as(QStringLiteral("alice"), {"archive", "forget", extra});
        QVERIFY2(r.code == 0, r.err.constData());
        r = as(QStringLiteral("alice"), {"archive", "history", "--file", extra});
        QCOMPARE(Column(r.out, QStringLiteral("Action")), (QStringList{"add", "forget"}));

        // A hygienist's hand-written entry is its own, and none can be changed or removed.
        QSqlDatabase alice = connect(QStringLiteral("alice"));
        QVERIFY(changed(alice, QStringLiteral(
                                   "INSERT INTO archive_audit (at, db_user, team, action, file, employee, "
                                   "logs, changes) VALUES ('1999', 'bob', 'A', 'note', '', '', 0, '')")) ==
                1);
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_audit WHERE action = 'note' AND "
                                             "db_user = 'alice' AND at <> '1999'")),
                 1);
        for (const char* sql : {"UPDATE archive_audit SET action = 'none'", "DELETE FROM archive_audit",
                                "TRUNCATE archive_audit"})
            QCOMPARE(changed(alice, QString::fromLatin1(sql)), -1);
        // Given the rights by mistake, the policies still leave every entry as it was; without
        // teams (no policies) the trigger refuses.
        const int entries = count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_audit"));
        admin({QStringLiteral("GRANT UPDATE, DELETE ON archive_audit TO alice")}, QStringLiteral("teams"));
        QVERIFY(changed(alice, QStringLiteral("UPDATE archive_audit SET action = 'none'")) <= 0);
        QVERIFY(changed(alice, QStringLiteral("DELETE FROM archive_audit")) <= 0);
        QCOMPARE(count(alice, QStringLiteral("SELECT COUNT(*) FROM archive_audit WHERE action <> 'none'")),
                 entries);
        QCOMPARE(as(QStringLiteral("keeper"), {"archive", "add", m_fileB}, QStringLiteral("other")).code, 0);
        admin({QStringLiteral("GRANT SELECT, UPDATE, DELETE ON archive_audit TO alice")},
              QStringLiteral("other"));
        {
            QSqlDatabase other =
                QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("alice-other"));
            other.setHostName(m_pg.socketDir());
            other.setUserName(QStringLiteral("alice"));
            other.setDatabaseName(QStringLiteral("other"));
            QVERIFY(other.open());
            for (const char* sql :
                 {"UPDATE archive_audit SET action = 'none'", "DELETE FROM archive_audit"}) {
                QSqlQuery q(other);
                QVERIFY(!q.exec(QString::fromLatin1(sql)));
                QVERIFY2(q.lastError().text().contains(QLatin1String("append-only")),
                         qPrintable(q.lastError().text()));
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("alice-other"));
        admin({QStringLiteral("REVOKE UPDATE, DELETE ON archive_audit FROM alice")}, QStringLiteral("teams"));
    }

    // Pseudonyms: the same code for a name in two exports of one archive, another in another
    // archive; only an admin (or the owner) may make them.
    void pseudonymsAreStableWithinAnArchiveOnly() {
        const CliRun first = as(QStringLiteral("carol"), {"archive", "list", "--pseudonymise"});
        const CliRun second = as(QStringLiteral("carol"), {"archive", "list", "--pseudonymise"});
        QVERIFY2(first.code == 0, first.err.constData());
        const QStringList codes = Column(first.out, QStringLiteral("Employee"));
        QCOMPARE(codes.size(), 2);
        for (const QString& c : codes)
            QVERIFY2(QRegularExpression(QStringLiteral("^W-[0-9a-f]{8}$")).match(c).hasMatch(),
                     qPrintable(c));
        QVERIFY(codes[0] != codes[1]);
        QCOMPARE(Column(second.out, QStringLiteral("Employee")), codes);
        QVERIFY(!first.out.contains("Okafor") && !first.out.contains("Lindqvist"));
        // The owner sees the same code for the same name.
        const CliRun owner =
            as(QStringLiteral("keeper"), {"archive", "list", "--pseudonymise", "--employee", "Okafor"});
        QCOMPARE(Column(owner.out, QStringLiteral("Employee")).size(), 1);
        QVERIFY(codes.contains(Column(owner.out, QStringLiteral("Employee")).first()));
        // Another archive holding the same worker (added in the audit test) gives another code.
        const CliRun other =
            as(QStringLiteral("keeper"), {"archive", "list", "--pseudonymise", "--employee", "Okafor"},
               QStringLiteral("other"));
        QCOMPARE(Column(other.out, QStringLiteral("Employee")).size(), 1);
        QVERIFY(Column(other.out, QStringLiteral("Employee")) !=
                Column(owner.out, QStringLiteral("Employee")));
        // A hygienist or viewer may not read the secret.
        for (const char* user : {"alice", "bob"}) {
            const CliRun r = as(QString::fromLatin1(user), {"archive", "list", "--pseudonymise"});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains("secret") && r.out.isEmpty(), r.err.constData());
        }
    }

    // An admin erases a person of its team: no text column of any table holds the name
    // afterwards, and the entry that says so stays. Runs last: it changes team B.
    void erasureLeavesTheNameNowhere() {
        QSqlDatabase::database(QStringLiteral("hand-alice")).close();
        CliRun r = as(QStringLiteral("carol"),
                      {"archive", "worker", "Okafor", "--protected", "2026-02-01:2026-08-01"});
        QVERIFY2(r.code == 0, r.err.constData());
        r = as(QStringLiteral("carol"), {"archive", "erase", "--employee", "okafor"});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.out.contains("erased: 1 person, 1 logs"), r.out.constData());
        QSqlDatabase super = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("super"));
        super.setHostName(m_pg.socketDir());
        super.setUserName(QStringLiteral("tremora"));
        super.setDatabaseName(QStringLiteral("teams"));
        QVERIFY(super.open());
        QCOMPARE(TextColumnsHolding(super, QStringLiteral("Okafor"), true), QStringList{});
        // Others are still there, and the erasure is in the trail without the name.
        QCOMPARE(TextColumnsHolding(super, QStringLiteral("Lindqvist"), true).isEmpty(), false);
        r = as(QStringLiteral("keeper"), {"archive", "history"});
        QVERIFY2(Column(r.out, QStringLiteral("Changes"))
                     .contains(QStringLiteral("erased: 1 person, 1 logs, by carol")),
                 r.out.constData());
        super.close();
        // Team A's Jones is not team B's to erase.
        r = as(QStringLiteral("carol"), {"archive", "erase", "--employee", "Jones", "--team", "A"});
        QCOMPARE(r.code, 1);
        QCOMPARE(Column(as(QStringLiteral("keeper"), {"archive", "list", "--employee", "Jones"}).out,
                        QStringLiteral("Employee"))
                     .size(),
                 1);
    }

    // A SQLite archive: the audit trail, erasure and pseudonyms work the same without teams.
    void aSqliteArchiveKeepsTheTrailErasesAndPseudonymises() {
        const QString path = m_dir.filePath(QStringLiteral("solo.sqlite"));
        const auto solo = [&](const QStringList& args) {
            return RunCli(m_dir.filePath(QStringLiteral("config")), args + QStringList{"--archive", path});
        };
        QCOMPARE(solo({"archive", "add", m_fileB}).code, 0);
        CliRun r = solo({"archive", "history"});
        QCOMPARE(Column(r.out, QStringLiteral("Action")), (QStringList{"add", "add"}));
        const CliRun p1 = solo({"archive", "list", "--pseudonymise"}),
                     p2 = solo({"archive", "list", "--pseudonymise"});
        QCOMPARE(Column(p1.out, QStringLiteral("Employee")), Column(p2.out, QStringLiteral("Employee")));
        QVERIFY(!p1.out.contains("Okafor"));
        r = solo({"archive", "forget", m_fileB});
        QCOMPARE(r.code, 0);
        QCOMPARE(solo({"archive", "add", m_fileB}).code, 0);
        // Another spelling of the same person, as names are matched.
        const QString spelt =
            WriteArchFile(m_dir.filePath(QStringLiteral("spelt.cd5")),
                          ArchFolder(QStringLiteral("S"), {ArchLog("S9", 6, 9, 2.0, "  OKAFOR ")}));
        QCOMPARE(solo({"archive", "add", spelt}).code, 0);
        r = solo({"archive", "erase", "--employee", "okafor"});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY2(r.out.contains("erased: 1 person, 2 logs"), r.out.constData());
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("solo"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QCOMPARE(TextColumnsHolding(db, QStringLiteral("Okafor"), false), QStringList{});
            QVERIFY(!TextColumnsHolding(db, QStringLiteral("Lindqvist"), false).isEmpty());
            // Append-only: the triggers are back after the erasure.
            QCOMPARE(changed(db, QStringLiteral("UPDATE archive_audit SET action = 'none'")), -1);
            QCOMPARE(changed(db, QStringLiteral("DELETE FROM archive_audit")), -1);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("solo"));
        r = solo({"archive", "history"});
        QCOMPARE(Column(r.out, QStringLiteral("Action")),
                 (QStringList{"add", "add", "forget", "forget", "add", "add", "add", "erase"}));
        QVERIFY(Column(r.out, QStringLiteral("Changes"))
                    .last()
                    .startsWith(QLatin1String("erased: 1 person, 2 logs, by ")));
        // Teams need a server.
        r = solo({"archive", "init", "--teams"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("PostgreSQL"), r.err.constData());
    }

    // The other outputs: surveillance, exposure and the export of a data file give the same
    // code as the archive's list, and no name.
    void everyOutputGivesTheSameCodes() {
        const QString path = m_dir.filePath(QStringLiteral("codes.sqlite"));
        const auto solo = [&](const QStringList& args) {
            return RunCli(m_dir.filePath(QStringLiteral("config")), args + QStringList{"--archive", path});
        };
        const QString high =
            WriteArchFile(m_dir.filePath(QStringLiteral("high.cd5")),
                          ArchFolder(QStringLiteral("H"),
                                     {ArchHav("Novak", 2, 6.0, 8, 0), ArchHav("Adeyemi", 3, 7.0, 8, 0)}));
        QCOMPARE(solo({"archive", "add", high}).code, 0);
        const CliRun list = solo({"archive", "list", "--pseudonymise", "--employee", "Novak"});
        const QString novak = Column(list.out, QStringLiteral("Employee")).value(0);
        QVERIFY(novak.startsWith(QLatin1String("W-")));
        const CliRun surveillance = solo({"surveillance", "--pseudonymise"});
        QVERIFY2(surveillance.code == 0, surveillance.err.constData());
        QVERIFY(Column(surveillance.out, QStringLiteral("Employee")).contains(novak));
        QVERIFY(!surveillance.out.contains("Novak") && !surveillance.out.contains("Adeyemi"));
        // The worker found by the code: the same days as by the name.
        const CliRun byName = solo({"exposure", "--employee", "Novak"});
        const CliRun byCode = solo({"exposure", "--employee", novak, "--pseudonymise"});
        QVERIFY2(byCode.code == 0, byCode.err.constData());
        QCOMPARE(byCode.out, byName.out);
        // The file's header block names the code, not the worker.
        const QString days = m_dir.filePath(QStringLiteral("novak-days.csv"));
        QCOMPARE(solo({"exposure", "--employee", novak, "--pseudonymise", "--csv", days}).code, 0);
        {
            QFile f(days);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray text = f.readAll();
            QVERIFY2(text.contains(novak.toUtf8()) && !text.contains("Novak"), text.constData());
        }
        CliRun r = solo({"exposure", "--employee", "W-00000000", "--pseudonymise"});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("W-00000000"), r.err.constData());
        // A data file's export under the archive's secret: its folders get the same codes
        // (the export's columns are the user's choice, so the folders are looked at).
        const QString out = m_dir.filePath(QStringLiteral("high-export"));
        r = RunCli(m_dir.filePath(QStringLiteral("config")),
                   {"export", high, "--out", out, "--pseudonymise", "--archive", path});
        QVERIFY2(r.code == 0, r.err.constData());
        {
            Archive archive;
            QString error;
            QVERIFY2(archive.open(path, error, Archive::Access::MustExist), qPrintable(error));
            ArchivePseudonyms pseudonyms;
            QVERIFY2(pseudonyms.load(archive, error), qPrintable(error));
            DataFileContents contents;
            QVERIFY2(LoadDataFile(high, contents, error), qPrintable(error));
            PseudonymiseFolders(pseudonyms, contents.folders);
            QStringList employees;
            for (int mi = 1; mi <= contents.folders[0].aGroups.at(1).iMeasurementCount(); ++mi)
                employees << contents.folders[0].aGroups.at(1).aMeasurements.at(mi).sEmployee;
            QVERIFY2(employees.contains(novak) && !employees.contains(QStringLiteral("Adeyemi")),
                     qPrintable(employees.join(QLatin1Char(','))));
            QCOMPARE(pseudonyms.code(QStringLiteral("  NOVAK ")), novak);
            QCOMPARE(pseudonyms.code(QString()), QString());
            // The window's Export: the same codes through the archive's location.
            QVERIFY2(LoadDataFile(high, contents, error), qPrintable(error));
            QVERIFY2(PseudonymiseWithArchive(path, contents.folders, error), qPrintable(error));
            QCOMPARE(contents.folders[0].aGroups.at(1).aMeasurements.at(1).sEmployee, employees[0]);
            const QString none = m_dir.filePath(QStringLiteral("no-archive.sqlite"));
            QVERIFY(!PseudonymiseWithArchive(none, contents.folders, error));
            QVERIFY2(error.contains(QLatin1String("No archive at")), qPrintable(error));
            QVERIFY(!QFile::exists(none));
        }
        const QString csv = m_dir.filePath(QStringLiteral("high.csv"));
        // --archive belongs to --pseudonymise.
        r = RunCli(m_dir.filePath(QStringLiteral("config")),
                   {"export", high, "--out", csv, "--archive", path});
        QCOMPARE(r.code, 2);
        // A missing archive is not made for its secret.
        const QString none = m_dir.filePath(QStringLiteral("none.sqlite"));
        r = RunCli(m_dir.filePath(QStringLiteral("config")),
                   {"export", high, "--out", csv, "--pseudonymise", "--archive", none});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("No archive at"), r.err.constData());
        QVERIFY(!QFile::exists(none));
    }

    // An archive of the version before gets the audit trail, the secret and the team columns
    // on opening, its logs kept; the step run again changes nothing, the secret least of all
    // (the codes would change).
    void olderArchiveIsUpgraded_data() {
        QTest::addColumn<bool>("postgres");
        QTest::newRow("sqlite") << false;
        QTest::newRow("postgres") << true;
    }
    void olderArchiveIsUpgraded() {
        QFETCH(bool, postgres);
        QString url = m_dir.filePath(QStringLiteral("older.sqlite"));
        if (postgres) {
            QString error;
            url = m_pg.newDatabase(QStringLiteral("older"), &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        QString error, code;
        {
            Archive a;
            QVERIFY2(a.open(url, error), qPrintable(error));
            ArchiveAddCounts n;
            QVERIFY2(a.addFile(m_fileB, n, error), qPrintable(error));
            QSqlQuery q(a.database());
            for (const char* s : {"DROP INDEX archive_logs_team", "ALTER TABLE archive_logs DROP COLUMN team",
                                  "ALTER TABLE archive_files DROP COLUMN team", "DROP TABLE archive_audit",
                                  "DROP TABLE archive_secret", "UPDATE archive_schema SET version = 3"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
        }
        for (int round = 0; round < 2; ++round) {
            Archive a;
            QVERIFY2(a.open(url, error), qPrintable(error));
            QSqlQuery q(a.database());
            QVERIFY(q.exec(QStringLiteral("SELECT MAX(version) FROM archive_schema")) && q.next());
            QCOMPARE(q.value(0).toInt(), kArchiveSchemaVersion);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM archive_logs WHERE team = ''")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            q.finish();
            ArchivePseudonyms pseudonyms;
            QVERIFY2(pseudonyms.load(a, error), qPrintable(error));
            if (round == 0)
                code = pseudonyms.code(QStringLiteral("Okafor"));
            QCOMPARE(pseudonyms.code(QStringLiteral("Okafor")), code);
            int removed = 0;
            QVERIFY2(a.forget(m_fileB, removed, error), qPrintable(error));
            ArchiveAddCounts n;
            QVERIFY2(a.addFile(m_fileB, n, error), qPrintable(error));
            QList<ArchiveAuditEntry> entries;
            QVERIFY2(ReadArchiveHistory(a, {}, entries, error), qPrintable(error));
            QCOMPARE(entries.size(), 4 * (round + 1)); // a forget and an add per employee
            // The step again over an archive that has what it makes.
            QVERIFY(q.exec(QStringLiteral("UPDATE archive_schema SET version = 3")));
        }
    }

    // sslmode reaches the connection (over the test's Unix socket libpq uses no SSL, so
    // only a value it does not know shows that it got there).
    void sslmodeReachesTheConnection() {
        const QString url = urlAs(QStringLiteral("keeper"));
        CliRun r = RunCli(m_dir.filePath(QStringLiteral("config")),
                          {"archive", "files", "--archive", url + QStringLiteral("&sslmode=prefer")});
        QVERIFY2(r.code == 0, r.err.constData());
        r = RunCli(m_dir.filePath(QStringLiteral("config")),
                   {"archive", "files", "--archive", url + QStringLiteral("&sslmode=sometimes")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("sslmode"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestArchiveTeams)
#include "tst_archive_teams.moc"
