#pragma once
// A throw-away PostgreSQL server for the archive tests: initdb and pg_ctl from Debian's
// postgresql package, a Unix socket in a scratch folder, no TCP, stopped at the end.
// initdb refuses root, so as root the server runs as the package's "postgres" user.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <csignal>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "StartOrSkip.h"

class PgServer {
public:
    // keep: a folder of the server's own that outlives it (a benchmark's large archive made
    // once); empty: a scratch folder removed at the end.
    explicit PgServer(QString keep = {}) : m_keep(std::move(keep)) {}
    ~PgServer() { stop(); }

    // False with *skip set when the server binaries are missing, or with *error on failure.
    bool start(QString* skip, QString* error) {
        const QStringList versions = QDir(QStringLiteral("/usr/lib/postgresql"))
                                         .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString& v : versions)
            if (QFile::exists(QStringLiteral("/usr/lib/postgresql/%1/bin/initdb").arg(v)))
                m_bin = QStringLiteral("/usr/lib/postgresql/%1/bin/").arg(v);
        if (m_bin.isEmpty()) {
            *skip = QStringLiteral("PostgreSQL server binaries are not installed");
            return false;
        }
        if (!m_keep.isEmpty())
            QDir().mkpath(m_keep);
        if (m_keep.isEmpty() && !m_dir.isValid()) {
            *error = QStringLiteral("no scratch folder");
            return false;
        }
        if (::geteuid() == 0) {
            const passwd* pw = ::getpwnam("postgres");
            if (!pw) {
                *error = QStringLiteral("running as root and there is no user postgres to run the server");
                return false;
            }
            m_asUser = QStringLiteral("postgres");
            if (::chown(QFile::encodeName(path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
                *error = QStringLiteral("cannot give the scratch folder to postgres");
                return false;
            }
        }
        const QString data = path() + QStringLiteral("/data");
        if (!QFile::exists(data + QStringLiteral("/PG_VERSION")) &&
            !run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-A"), QStringLiteral("trust"),
                  QStringLiteral("-U"), QStringLiteral("tremora"), QStringLiteral("-E"),
                  QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
                 error))
            return false;
        const QString options =
            QStringLiteral("-k %1 -c listen_addresses='' -F -c full_page_writes=off").arg(path());
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-w"),
                  QStringLiteral("-l"), path() + QStringLiteral("/server.log"), QStringLiteral("start")},
                 error))
            return false;
        m_running = true;
        return true;
    }

    void stop() {
        if (!m_running)
            return;
        QString ignored;
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), path() + QStringLiteral("/data"), QStringLiteral("-m"),
             m_keep.isEmpty() ? QStringLiteral("immediate") : QStringLiteral("fast"), QStringLiteral("-w"),
             QStringLiteral("stop")},
            &ignored);
        m_running = false;
    }

    // Makes a new empty database and returns the archive URL of it.
    QString newDatabase(const QString& name, QString* error) {
        adminExec(QStringLiteral("postgres"), {QStringLiteral("CREATE DATABASE %1").arg(name)}, error);
        return url(name);
    }

    // Empties a database made by newDatabase (much faster than making another one).
    QString emptyDatabase(const QString& name, QString* error) {
        adminExec(name,
                  {QStringLiteral("DROP SCHEMA public CASCADE"), QStringLiteral("CREATE SCHEMA public")},
                  error);
        return url(name);
    }

    QString url(const QString& name) const {
        return QStringLiteral("postgresql://tremora@/%1?host=%2").arg(name, path());
    }

    QString socketDir() const { return path(); }

    // Stops (true) or continues the server and all its processes, as SIGSTOP and SIGCONT
    // do: a server that is there but answers nothing.
    void pause(bool stopped) {
        QFile pidFile(m_dir.filePath(QStringLiteral("data/postmaster.pid")));
        if (!pidFile.open(QIODevice::ReadOnly))
            return;
        const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toInt());
        if (postmaster <= 0)
            return;
        QList<pid_t> pids{postmaster};
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // pid (comm) state ppid ...: the parent comes after the closing parenthesis.
            const QByteArray line = stat.readAll();
            const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
            if (rest.size() > 1 && rest[1].toInt() == postmaster)
                pids << pid_t(entry.toInt());
        }
        for (pid_t pid : pids)
            ::kill(pid, stopped ? SIGSTOP : SIGCONT);
    }

    // Runs statements as the server's owner on a database; the first failure in *error.
    void adminExec(const QString& database, const QStringList& statements, QString* error) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("pg-admin"));
            db.setHostName(path());
            db.setUserName(QStringLiteral("tremora"));
            db.setDatabaseName(database);
            if (!db.open())
                *error = db.lastError().text();
            for (const QString& sql : statements) {
                QSqlQuery q(db);
                if (error->isEmpty() && !q.exec(sql))
                    *error = q.lastError().text();
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("pg-admin"));
    }

private:
    bool run(const QString& tool, const QStringList& args, QString* error) {
        QProcess p;
        QStringList all = args;
        QString program = m_bin + tool;
        if (!m_asUser.isEmpty()) {
            all = QStringList{QStringLiteral("-u"), m_asUser, QStringLiteral("--"), program} + args;
            program = QStringLiteral("runuser");
        }
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.setWorkingDirectory(path());
        p.start(program, all);
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            *error = tool + QStringLiteral(" failed: ") + QString::fromLocal8Bit(p.readAll());
            return false;
        }
        return true;
    }

    QString path() const { return m_keep.isEmpty() ? m_dir.path() : m_keep; }

    QString m_keep;
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/tremora-pg-XXXXXX")};
    QString m_bin;
    QString m_asUser;
    bool m_running = false;
};
