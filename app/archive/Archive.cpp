#include "archive/Archive.h"

#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

namespace {
std::atomic<int> gConnectionCounter{0};

bool IsPostgresUrl(const QString& s) {
    return s.startsWith(QLatin1String("postgresql://")) || s.startsWith(QLatin1String("postgres://"));
}

// SQLite's own words for a file another connection is writing to, and for one this user
// cannot write, said plainly; empty for any other failure.
QString SqliteTrouble(const QString& why) {
    if (why.contains(QLatin1String("database is locked")) || why.contains(QLatin1String("table is locked")))
        return QStringLiteral("is locked by another program or user writing to it; try again when that has "
                              "finished");
    if (why.contains(QLatin1String("readonly database")))
        return QStringLiteral("is read-only for this user, who cannot write the file or its folder");
    return {};
}

// Where the archive is: the address or path given, or the default file.
QString Location(const QString& urlOrPath) {
    return urlOrPath.trimmed().isEmpty() ? DefaultArchivePath() : urlOrPath.trimmed();
}

bool ExecOn(QSqlDatabase db, const QString& sql, QString& error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = SqlErrorText(q.lastError());
    return false;
}
} // namespace

QString DefaultArchivePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tremora/archive.sqlite");
}

bool ArchiveExists(const QString& urlOrPath) {
    const QString where = Location(urlOrPath);
    return IsPostgresUrl(where) || QFileInfo::exists(Archive::SqliteFileOf(where));
}

QString Archive::SourcePath(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

QString Archive::SqliteFileOf(const QString& urlOrPath) {
    const QString where = Location(urlOrPath);
    if (IsPostgresUrl(where))
        return {};
    return where.startsWith(QLatin1String("file://")) ? QUrl(where).toLocalFile() : where;
}

Archive::Archive() : m_connection(QStringLiteral("tremora-archive-%1").arg(++gConnectionCounter)) {}

Archive::~Archive() {
    close();
}

void Archive::close() {
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_dialect = nullptr;
}

QSqlDatabase Archive::database() const {
    return QSqlDatabase::database(m_connection, false);
}

bool Archive::open(const QString& urlOrPath, QString& error) {
    close();
    const QString where = Location(urlOrPath);
    const ArchiveDialect* dialect = IsPostgresUrl(where) ? &PostgresDialect() : &SqliteDialect();
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(dialect->driver))) {
        error = QStringLiteral("The archive needs Qt's %1 database driver, which is not installed.")
                    .arg(QString::fromLatin1(dialect->driver));
        return false;
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect->driver), m_connection);
    if (dialect == &PostgresDialect()) {
        const QUrl url(where);
        if (!url.isValid() || url.path().size() < 2) {
            error = QStringLiteral(
                        "The archive address \"%1\" is not of the form postgresql://user@host:port/database.")
                        .arg(url.toString(QUrl::RemovePassword));
            QSqlDatabase::removeDatabase(m_connection);
            return false;
        }
        m_description = url.toString(QUrl::RemovePassword);
        const QUrlQuery query(url);
        const QString host = query.hasQueryItem(QStringLiteral("host"))
                                 ? query.queryItemValue(QStringLiteral("host"))
                                 : url.host();
        if (!host.isEmpty())
            db.setHostName(host);
        if (url.port() > 0)
            db.setPort(url.port());
        db.setDatabaseName(url.path().mid(1));
        if (!url.userName().isEmpty())
            db.setUserName(url.userName());
        if (!url.password().isEmpty())
            db.setPassword(url.password());
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
    } else {
        const QString path = SqliteFileOf(where);
        m_description = path;
        QDir().mkpath(QFileInfo(path).absolutePath());
        db.setDatabaseName(path);
        // Another client adding at the same time makes this one wait instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kArchiveBusyTimeoutMs));
    }
    QString why;
    bool ok = db.open();
    if (!ok)
        why = SqlErrorText(db.lastError());
    for (const QString& s :
         QString::fromLatin1(dialect->onOpen).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!ok)
            break;
        ok = ExecOn(db, s, why);
    }
    if (ok)
        ok = PrepareArchiveSchema(db, *dialect, why);
    if (!ok) {
        const QString trouble = SqliteTrouble(why);
        error =
            trouble.isEmpty()
                ? QStringLiteral("Cannot open the archive %1: %2").arg(m_description, why)
                : QStringLiteral("Cannot open the archive %1: it %2 (%3).").arg(m_description, trouble, why);
        db = QSqlDatabase();
        close();
        return false;
    }
    m_dialect = dialect;
    m_nameTrigrams = ArchiveHasNameTrigrams(db);
    return true;
}

bool Archive::inTransaction(const std::function<bool(QString&)>& work, QString& error) {
    if (!isOpen()) {
        error = QStringLiteral("The archive is not open.");
        return false;
    }
    QSqlDatabase db = database();
    if (!ExecOn(db, QString::fromLatin1(m_dialect->begin), error) || !work(error) ||
        !ExecOn(db, QStringLiteral("COMMIT"), error)) {
        QString ignored;
        ExecOn(db, QStringLiteral("ROLLBACK"), ignored);
        const QString trouble = SqliteTrouble(error);
        if (!trouble.isEmpty())
            error = QStringLiteral("the archive %1 %2; nothing was changed (%3).")
                        .arg(m_description, trouble, error);
        return false;
    }
    return true;
}

bool Archive::inReadTransaction(const std::function<bool(QString&)>& work, QString& error) {
    if (!isOpen()) {
        error = QStringLiteral("The archive is not open.");
        return false;
    }
    QSqlDatabase db = database();
    if (!ExecOn(db, QString::fromLatin1(m_dialect->readBegin), error))
        return false;
    QString ignored;
    if (!work(error)) {
        ExecOn(db, QStringLiteral("ROLLBACK"), ignored);
        return false;
    }
    return ExecOn(db, QStringLiteral("COMMIT"), error);
}

bool Archive::files(QList<ArchiveFile>& out, QString& error) {
    out.clear();
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT f.path, f.added, COUNT(a.log_id) FROM archive_files f LEFT JOIN "
                               "archive_appearances a ON a.file_id = f.id GROUP BY f.id, f.path, f.added "
                               "ORDER BY f.path"))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    return true;
}

bool Archive::forget(const QString& path, int& removed, QString& error) {
    removed = 0;
    QSqlDatabase db = database();
    return inTransaction(
        [&](QString& err) {
            // The file as the archive keeps it, or the text as given (a download, a moved file).
            QSqlQuery q(db);
            bool found = false;
            for (const QString& p : {SourcePath(path), path}) {
                q.prepare(QStringLiteral("SELECT id FROM archive_files WHERE path = ?"));
                q.addBindValue(p);
                if (!q.exec()) {
                    err = SqlErrorText(q.lastError());
                    return false;
                }
                if ((found = q.next()))
                    break;
            }
            if (!found) {
                err = QStringLiteral("The archive holds nothing of %1.").arg(path);
                return false;
            }
            const qint64 file = q.value(0).toLongLong();
            // Logs another file also holds stay, pointing at the newest of those files.
            const char* const steps[] = {
                "DELETE FROM archive_appearances WHERE file_id = ?",
                "DELETE FROM archive_logs WHERE file_id = ? AND NOT EXISTS "
                "(SELECT 1 FROM archive_appearances a WHERE a.log_id = archive_logs.id)",
                "UPDATE archive_logs SET"
                " folder_no = (SELECT a.folder_no FROM archive_appearances a WHERE a.log_id = archive_logs.id"
                " ORDER BY a.file_id DESC LIMIT 1),"
                " group_no = (SELECT a.group_no FROM archive_appearances a WHERE a.log_id = archive_logs.id"
                " ORDER BY a.file_id DESC LIMIT 1),"
                " log_no = (SELECT a.log_no FROM archive_appearances a WHERE a.log_id = archive_logs.id"
                " ORDER BY a.file_id DESC LIMIT 1),"
                " file_id = (SELECT MAX(a.file_id) FROM archive_appearances a WHERE a.log_id = "
                "archive_logs.id)"
                " WHERE file_id = ?",
                "DELETE FROM archive_files WHERE id = ?",
            };
            for (const char* s : steps) {
                QSqlQuery step(db);
                step.prepare(QString::fromLatin1(s));
                step.addBindValue(file);
                if (!step.exec()) {
                    err = SqlErrorText(step.lastError());
                    return false;
                }
                if (s == steps[1])
                    removed = step.numRowsAffected();
            }
            return removed == 0 || BumpArchiveRevision(db, err);
        },
        error);
}
