/*
 * Opens an archive held in a SQLite file or on a PostgreSQL server and runs work on it in
 * transactions. open() picks the dialect from the form of the address, checks the address or file
 * into a small target struct, lets that struct configure a named Qt connection, then runs the
 * opening statements and prepares the schema; a failure on the way removes the connection again.
 * Later calls find the connection by its name and use the dialect that a successful open() stored.
 * Failures come back as text, where an expired ArchiveWait takes precedence over the driver's own
 * words. forget() combines these parts: lookup, team check, deletion and audit share one
 * transaction, so a step returning false keeps the commit from being sent.
 */
#include "archive/Archive.h"

#include "archive/ArchiveAppearances.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchiveCase.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"
#include "archive/ArchiveTeams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace {
// Numbers the connection names. Qt keeps connections in a table by name, and adding a name twice
// replaces the first, so two Archive objects must not share one.
std::atomic<int> gConnectionCounter{0};
// How long connecting to a PostgreSQL archive may take before the server counts as not answering.
constexpr int kArchiveConnectTimeoutS = 10;

// Case-sensitive and anchored at the start, so callers trim first. Text that does not match is
// handled as a SQLite path.
bool IsPostgresUrl(const QString& s) {
    return s.startsWith(QLatin1String("postgresql://")) || s.startsWith(QLatin1String("postgres://"));
}

// SQLite's own words for a file another connection is writing to, and for one this user
// cannot write, said plainly; empty for any other failure.
QString SqliteTrouble(const QString& why) {
    // The driver gives no separate code here, so the cause is recognised by its English wording.
    // The result is a sentence part that callers put after "it" or after the archive's name.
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

// The handle is passed by value, but a copy of a QSqlDatabase still refers to the same connection.
// error is written only on failure, so an earlier text survives a statement that succeeds.
bool ExecOn(QSqlDatabase db, const QString& sql, QString& error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    error = SqlErrorText(q.lastError());
    return false;
}

QString NoArchiveMessage(const QString& where) {
    return QStringLiteral("No archive at %1").arg(where);
}

// A PostgreSQL archive address taken apart: what libpq gets, checked here so that a wrong
// part is named instead of being dropped.
struct PgTarget {
    // An empty text or port 0 means that the address did not give the part.
    QString host, database, user;
    int port = 0;
    QStringList options; // further libpq settings of the address, checked

    // Parts that were not given are left unset, so that libpq falls back to its own environment
    // variables and defaults.
    void configure(QSqlDatabase& db) const {
        if (!host.isEmpty())
            db.setHostName(host);
        if (port > 0)
            db.setPort(port);
        db.setDatabaseName(database);
        if (!user.isEmpty())
            db.setUserName(user);
        // A server that stops answering (stopped, cut off) fails the connection instead of
        // holding it for ever: 10 s to connect, and keepalives to notice a dead link.
        QStringList o{QStringLiteral("connect_timeout=%1").arg(kArchiveConnectTimeoutS),
                      QStringLiteral("keepalives=1"), QStringLiteral("keepalives_idle=30"),
                      QStringLiteral("keepalives_interval=10"), QStringLiteral("keepalives_count=3")};
        // Qt separates connection options with semicolons. A value containing one would split into
        // two settings, which is why ParsePostgresUrl restricts the characters of the values it
        // puts into options.
        db.setConnectOptions((o + options).join(QLatin1Char(';')));
    }
    // "host H, port P" as libpq reaches it.
    QString server() const {
        // For messages only: this repeats the fallback to the environment for parts the address
        // left out. With host "db", no port and PGPORT unset it gives "host db, port 5432".
        const QString h = !host.isEmpty() ? host : qEnvironmentVariable("PGHOST", QStringLiteral("localhost"));
        const QString p = port > 0 ? QString::number(port) : qEnvironmentVariable("PGPORT", QStringLiteral("5432"));
        return QStringLiteral("host %1, port %2").arg(h, p);
    }
    // False when the failure is the server not answering in time.
    static bool answered(const QString& why) {
        return !why.contains(QLatin1String("timeout expired")) &&
               !why.contains(QLatin1String("did not answer"));
    }
    QString silentMessage(const QString& why) const {
        return QStringLiteral("Cannot open the archive: the server (%1) did not answer within %2 s (%3).")
            .arg(server())
            .arg(kArchiveConnectTimeoutS)
            .arg(why);
    }
};

// 1 to 65535, digits only.
bool PortNumber(const QString& text, int& port) {
    // isDigit() also accepts digits of other scripts, hence the ASCII test. A number too long for
    // an int makes toInt() clear ok, and "70000" converts but fails the range check. port may
    // therefore hold an unusable number when the result is false.
    bool ok = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
    port = ok ? text.toInt(&ok) : 0;
    return ok && port >= 1 && port <= 65535;
}

// The settings of an address's query that reach libpq as they are; their values may not
// carry anything that would read as another setting.
const char* const kPassedSettings[] = {"sslmode", "sslrootcert", "sslcert", "sslkey", "application_name"};

// Fills t from the address, with query settings overriding the parts before them. On false, error
// names the problem and t may be partly filled, so it must not be used to connect.
bool ParsePostgresUrl(const QString& where, PgTarget& t, QString& error) {
    const QString shown = ArchiveUrlForMessages(where);
    const auto refuse = [&](const QString& why) {
        error = QStringLiteral("The archive address \"%1\" cannot be used: %2.").arg(shown, why);
        return false;
    };
    // Tested before the parts are taken apart, so an address with a password gets this explanation
    // even when something else in it is wrong too.
    if (ArchiveUrlHasPassword(where)) {
        error = ArchivePasswordMessage();
        return false;
    }
    // The port as written: QUrl only says that the whole address is invalid.
    const qsizetype from = where.indexOf(QLatin1String("://")) + 3;
    qsizetype to = where.size();
    for (const char c : {'/', '?', '#'}) {
        const qsizetype i = where.indexOf(QLatin1Char(c), from);
        if (i >= 0)
            to = std::min(to, i);
    }
    QString hostPort = where.mid(from, to - from);
    // Drops the user part: "ann@db:5433" becomes "db:5433". Without an '@' lastIndexOf() gives -1,
    // so mid(0) keeps the whole text.
    hostPort = hostPort.mid(hostPort.lastIndexOf(QLatin1Char('@')) + 1);
    // An IPv6 host has colons of its own, so the bracketed part goes before the search for the
    // port: "[::1]:5433" leaves ":5433".
    if (hostPort.startsWith(QLatin1Char('[')))
        hostPort = hostPort.mid(hostPort.indexOf(QLatin1Char(']')) + 1);
    if (const qsizetype colon = hostPort.indexOf(QLatin1Char(':')); colon >= 0) {
        // A colon with nothing after it is refused as well, because PortNumber rejects empty text.
        const QString port = hostPort.mid(colon + 1);
        if (!PortNumber(port, t.port))
            return refuse(QStringLiteral("port %1 is not a number from 1 to 65535").arg(port));
    }
    const QUrl url(where);
    // The path includes its leading slash, so fewer than two characters means no database name.
    // This holds even if the query has a dbname: the path must name a database, which dbname may
    // then replace.
    if (!url.isValid() || url.path().size() < 2) {
        error = QStringLiteral("The archive address \"%1\" is not of the form postgresql://user@host:port/database.")
                    .arg(shown);
        return false;
    }
    t.host = url.host();
    t.database = url.path().mid(1);
    t.user = url.userName();
    const QUrlQuery query(url);
    // Items are taken in order, so a setting given twice keeps its last value. They are decoded
    // first so that the character check below sees "%3B" as the semicolon it stands for.
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        // Named copies, not a structured binding: lambdas below take them, which clang 14 refuses.
        const QString& key = item.first;
        const QString& value = item.second;
        if (key == QLatin1String("host")) {
            t.host = value;
        } else if (key == QLatin1String("port")) {
            if (!PortNumber(value, t.port))
                return refuse(QStringLiteral("port %1 is not a number from 1 to 65535").arg(value));
        } else if (key == QLatin1String("user")) {
            t.user = value;
        } else if (key == QLatin1String("dbname")) {
            t.database = value;
        } else if (std::any_of(std::begin(kPassedSettings), std::end(kPassedSettings),
                               [&](const char* k) { return key == QLatin1String(k); })) {
            // Spaces, semicolons, quotes and equals signs all fail this test, so one value stays
            // one setting in the joined option string. An empty value is refused too.
            const bool plain = !value.isEmpty() && std::all_of(value.begin(), value.end(), [](QChar c) {
                return c.unicode() < 128 && (c.isLetterOrNumber() || QStringLiteral("._/~:-").contains(c));
            });
            if (!plain)
                return refuse(QStringLiteral("the value of %1 holds characters other than letters, digits and ._/~:-")
                                  .arg(key));
            t.options << key + QLatin1Char('=') + value;
        } else {
            // The list in the message is built from kPassedSettings, so a setting added there
            // appears here without further work.
            QStringList taken{QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("user"),
                              QStringLiteral("dbname")};
            for (const char* k : kPassedSettings)
                taken << QString::fromLatin1(k);
            return refuse(QStringLiteral("%1 is not a setting the archive takes (it takes %2)")
                              .arg(key, taken.join(QStringLiteral(", "))));
        }
    }
    // The path check above does not cover this case: an empty dbname in the query replaces the
    // name taken from the path.
    if (t.database.isEmpty())
        return refuse(QStringLiteral("it names no database"));
    return true;
}

// A SQLite archive file: refused when it is no regular file (a device, a FIFO, a folder),
// opened read-only when this user cannot write it or its folder.
struct SqliteTarget {
    QString path;
    bool readOnly = false;
    bool immutable = false; // not even a journal can be made: nobody writes it meanwhile

    // Chooses among three ways of opening: read and write, read-only with SQLite's normal locking,
    // and read-only as an immutable file.
    void configure(QSqlDatabase& db) const {
        // Another client adding at the same time makes this one wait instead of failing.
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kArchiveBusyTimeoutMs);
        if (!readOnly) {
            db.setDatabaseName(path);
        } else if (!immutable) {
            db.setDatabaseName(path);
            options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        } else {
            // immutable=1 can only be passed in a URI, and makes SQLite skip locking and change
            // detection. The path is fully encoded so that a '?' or '#' in a file name is not read
            // as the start of the URI's query.
            db.setDatabaseName(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
            options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        }
        db.setConnectOptions(options);
    }
};

// Fills in the two flags of t. A file that does not exist is accepted unless access is MustExist,
// and both flags then stay false so that it can be created.
bool CheckSqliteFile(SqliteTarget& t, Archive::Access access, QString& error) {
    const QFileInfo info(t.path); // follows links
    if (!info.exists()) {
        if (access == Archive::Access::MustExist) {
            error = NoArchiveMessage(t.path);
            return false;
        }
        return true;
    }
    if (!info.isFile()) {
        error = QStringLiteral("Cannot open the archive %1: it is not a regular file.").arg(t.path);
        return false;
    }
    // The folder is that of the real file, not of a link to it. encodeName() gives the bytes the
    // system call expects.
    const QByteArray file = QFile::encodeName(info.canonicalFilePath());
    const QByteArray folder = QFile::encodeName(QFileInfo(info.canonicalFilePath()).absolutePath());
    // SQLite creates its journal beside the database, so a writable file in a folder that is not
    // writable still counts as read-only.
    const bool folderWritable = ::access(folder.constData(), W_OK) == 0;
    t.readOnly = ::access(file.constData(), W_OK) != 0 || !folderWritable;
    // An immutable open ignores a "-wal" file, and changes committed there but not yet copied into
    // the main file would be missed, so its presence rules this mode out. A read-only file in a
    // writable folder gets readOnly alone.
    t.immutable = t.readOnly && !folderWritable && !QFileInfo::exists(info.canonicalFilePath() + QStringLiteral("-wal"));
    return true;
}
} // namespace

bool ArchiveUrlHasPassword(const QString& urlOrPath) {
    const QString where = urlOrPath.trimmed();
    if (!IsPostgresUrl(where))
        return false;
    const QUrl url(where);
    if (!url.password().isEmpty())
        return true;
    // An address QUrl cannot read may still spell one out.
    const QString authority = where.mid(where.indexOf(QLatin1String("://")) + 3).section(QLatin1Char('/'), 0, 0);
    // Looks for a colon before the last '@'. "ann:x@db:70000" leaves "ann:x" and counts as holding
    // a password, while "ann@db:5432" leaves "ann" and does not: the colon of the port is no sign
    // of one.
    if (authority.contains(QLatin1Char('@')) && authority.section(QLatin1Char('@'), 0, -2).contains(QLatin1Char(':')))
        return true;
    // The plain text search is wider than the query lookup: it ignores case and also finds names
    // that end in the word, such as "sslpassword=".
    return QUrlQuery(url.query()).hasQueryItem(QStringLiteral("password")) ||
           where.contains(QLatin1String("password="), Qt::CaseInsensitive);
}

QString ArchiveUrlForMessages(const QString& urlOrPath) {
    QString shown = urlOrPath.trimmed();
    if (!IsPostgresUrl(shown))
        return shown;
    // The user's password after "user:" and any "password=" value, whatever else the address holds.
    static const QRegularExpression userPassword(QStringLiteral("^([a-z]+://[^/?#@:]*):[^/?#@]*@"));
    static const QRegularExpression queryPassword(QStringLiteral("(password=)[^&#]*"),
                                                  QRegularExpression::CaseInsensitiveOption);
    shown.replace(userPassword, QStringLiteral("\\1:***@"));
    // The value is masked up to the next '&' or '#', so the settings after it stay readable:
    // "password=x&sslmode=require" becomes "password=***&sslmode=require".
    shown.replace(queryPassword, QStringLiteral("\\1***"));
    return shown;
}

QString ArchivePasswordMessage() {
    return QStringLiteral("The archive address holds a password, which is never taken from an address (it "
                          "would show in the process list and in messages): put it into ~/.pgpass or the "
                          "PGPASSWORD environment variable instead, and leave it out of the address.");
}

QString DefaultArchivePath() {
    // The generic data folder does not depend on the application's name, so programs of the same
    // user get the same default file. Only the path is made here; open() creates the folder.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Tremora/archive.sqlite");
}

// A PostgreSQL address always counts as existing, since no server is asked here. Whether an
// archive is really there shows in open() with MustExist.
bool ArchiveExists(const QString& urlOrPath) {
    const QString where = Location(urlOrPath);
    return IsPostgresUrl(where) || QFileInfo::exists(Archive::SqliteFileOf(where));
}

// Resolves links, so one file reached by two paths gets one name in the archive.
// canonicalFilePath() is empty for a file that does not exist, and the absolute path then takes
// its place.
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

// Only the name is fixed here; the connection itself is registered in open().
Archive::Archive() : m_connection(QStringLiteral("tremora-archive-%1").arg(++gConnectionCounter)) {}

Archive::~Archive() {
    close();
}

// Can be called at any time, also when nothing was opened; open() and the destructor rely on that.
void Archive::close() {
    if (QSqlDatabase::contains(m_connection)) {
        // The handle is a temporary that is gone before the next line, because Qt wants no handle
        // in use when a connection is removed. The false keeps the lookup from opening the
        // connection.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
    m_dialect = nullptr;
    m_keepsNames = false;
    keepStoredNames(-1, {});
}

QSqlDatabase Archive::database() const {
    return QSqlDatabase::database(m_connection, false);
}

// Closes what was open before, so after a failed call the object is closed and does not fall back
// to the earlier archive. With MustExist an archive without tables is reported as absent and
// nothing is created in it.
bool Archive::open(const QString& urlOrPath, QString& error, Access access) {
    close();
    const QString where = Location(urlOrPath);
    const ArchiveDialect* dialect = IsPostgresUrl(where) ? &PostgresDialect() : &SqliteDialect();
    if (!QSqlDatabase::isDriverAvailable(QString::fromLatin1(dialect->driver))) {
        error = QStringLiteral("The archive needs Qt's %1 database driver, which is not installed.")
                    .arg(QString::fromLatin1(dialect->driver));
        return false;
    }
    PgTarget pg;
    SqliteTarget lite;
    if (dialect == &PostgresDialect()) {
        if (!ParsePostgresUrl(where, pg, error))
            return false;
        // The masked form is kept, as the description goes into later error messages.
        m_description = ArchiveUrlForMessages(where);
    } else {
        lite.path = SqliteFileOf(where);
        m_description = lite.path;
        if (!CheckSqliteFile(lite, access, error))
            return false;
        // SQLite creates a missing file but not its folder. The result of mkpath() is not needed,
        // since a folder that could not be made shows up when the database is opened.
        if (access == Access::CreateIfMissing)
            QDir().mkpath(QFileInfo(lite.path).absolutePath());
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(dialect->driver), m_connection);
    if (dialect == &PostgresDialect())
        pg.configure(db);
    else
        lite.configure(db);
    QString why;
    bool ok = db.open();
    if (!ok)
        why = SqlErrorText(db.lastError());
    // Optional because the limit can only be set on an open connection. Connecting has its own
    // time limit for PostgreSQL in the connection options.
    std::optional<ArchiveWait> wait;
    if (ok)
        wait.emplace(db, kArchiveAnswerLimitMs);
    for (const QString& s :
         QString::fromLatin1(dialect->onOpen).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A read-only file keeps the journal it has.
        if (!ok || (lite.readOnly && s.contains(QLatin1String("journal_mode"))))
            continue;
        // After a failure the loop skips the remaining statements, so why keeps the text of the
        // first one that failed.
        ok = ExecOn(db, s, why);
    }
    if (ok && !RegisterArchiveFold(db)) {
        ok = false;
        why = QStringLiteral("cannot add the case folding of names to the connection");
    }
    bool missing = false;
    if (ok && access == Access::MustExist) {
        const QStringList tables = db.tables();
        // An empty table list counts as "no archive" only if reading the list raised no error.
        // missing then also keeps PrepareArchiveSchema from running on a database that was only
        // meant to be looked at.
        missing = tables.isEmpty() && !db.lastError().isValid();
    }
    if (ok && !missing)
        ok = PrepareArchiveSchema(db, *dialect, why);
    // The order of the cases matters: the more specific causes come first, and the driver's bare
    // text is used only when none of them fits.
    if (!ok || missing) {
        const QString trouble = SqliteTrouble(why);
        if (missing)
            error = NoArchiveMessage(m_description);
        else if (wait && wait->expired())
            error = QStringLiteral("Cannot open the archive %1: %2").arg(m_description, wait->message());
        else if (dialect == &PostgresDialect() && !pg.answered(why))
            error = pg.silentMessage(why);
        else if (!trouble.isEmpty())
            error =
                QStringLiteral("Cannot open the archive %1: it %2 (%3).").arg(m_description, trouble, why);
        else
            error = QStringLiteral("Cannot open the archive %1: %2").arg(m_description, why);
        // The wait was built on this connection and db is a handle to it. Both go before close()
        // removes the connection, or Qt would warn that it is still in use.
        wait.reset();
        db = QSqlDatabase();
        close();
        return false;
    }
    // Set only after all steps have succeeded; until then it stays null from the close() at the
    // start.
    m_dialect = dialect;
    m_nameTrigrams = ArchiveHasNameTrigrams(db);
    m_timeSources = ArchiveHasTimeSources(db);
    m_keepsNames = db.tables().contains(QStringLiteral("archive_state")) && !ArchiveHasTeams(db);
    return true;
}

// Runs work between the dialect's begin statement and COMMIT. work reports failure by returning
// false with its text in error. limitMs covers the whole span, including the commit.
bool Archive::inTransaction(const std::function<bool(QString&)>& work, QString& error, int limitMs) {
    if (!isOpen()) {
        error = QStringLiteral("The archive is not open.");
        return false;
    }
    QSqlDatabase db = database();
    const ArchiveWait wait(db, limitMs);
    if (!ExecOn(db, QString::fromLatin1(m_dialect->begin), error) || !work(error) ||
        !ExecOn(db, QStringLiteral("COMMIT"), error)) {
        // Once the time has run out no further statement is sent, not even a ROLLBACK, and the
        // wait's message replaces what the interrupted statement left in error.
        if (wait.expired()) {
            error = wait.message();
            return false;
        }
        // A failing ROLLBACK, for instance after a begin that itself failed, must not overwrite
        // the error that caused it.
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

// Like inTransaction, but starts with the dialect's statement for reading and passes the driver's
// error on without rewording it for SQLite locks.
bool Archive::inReadTransaction(const std::function<bool(QString&)>& work, QString& error, int limitMs) {
    if (!isOpen()) {
        error = QStringLiteral("The archive is not open.");
        return false;
    }
    QSqlDatabase db = database();
    const ArchiveWait wait(db, limitMs);
    const auto failed = [&] {
        if (wait.expired())
            error = wait.message();
        return false;
    };
    if (!ExecOn(db, QString::fromLatin1(m_dialect->readBegin), error))
        return failed();
    QString ignored;
    if (!work(error)) {
        if (!wait.expired())
            ExecOn(db, QStringLiteral("ROLLBACK"), ignored);
        return failed();
    }
    // failed() always returns false, so the result is that of the COMMIT; it is called here to put
    // in the time limit's message.
    return ExecOn(db, QStringLiteral("COMMIT"), error) || failed();
}

bool Archive::files(QList<ArchiveFile>& out, QString& error) {
    out.clear();
    const ArchiveWait wait(database(), kArchiveAnswerLimitMs);
    QSqlQuery q(database());
    q.setForwardOnly(true);
    // The LEFT JOIN keeps files that no log appears in. COUNT(a.log_id) skips the NULL such a row
    // carries, so they are listed with 0, where COUNT(*) would say 1.
    if (!q.exec(QStringLiteral("SELECT f.path, f.added, COUNT(a.log_id) FROM archive_files f LEFT JOIN "
                               "archive_appearances a ON a.file_id = f.id GROUP BY f.id, f.path, f.added "
                               "ORDER BY f.path"))) {
        error = wait.expired() ? wait.message() : SqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()});
    // next() returns false at the end of the rows and also on an error, so the two are told apart
    // here. On failure out may already hold some of the files.
    if (wait.expired() || q.lastError().isValid()) {
        error = wait.expired() ? wait.message() : SqlErrorText(q.lastError());
        return false;
    }
    return true;
}

bool Archive::fileId(const QString& path, qint64& id, QString& error) {
    // The file as the archive keeps it, or the text as given (a download, a moved file).
    QSqlQuery q(database());
    // The resolved path goes first. A name such as "(unsaved) Floor 2" is no file, so SourcePath
    // turns it into an absolute path that finds nothing, and the second pass matches the text as
    // given.
    for (const QString& p : {SourcePath(path), path}) {
        q.prepare(QStringLiteral("SELECT id FROM archive_files WHERE path = ?"));
        q.addBindValue(p);
        if (!q.exec()) {
            error = SqlErrorText(q.lastError());
            return false;
        }
        if (q.next()) {
            id = q.value(0).toLongLong();
            return true;
        }
    }
    // Not finding the file is an error here, and id is left as it was.
    error = QStringLiteral("The archive holds nothing of %1.").arg(path);
    return false;
}

// Stands in for a path where there is no file. The same folder name gives the same source, so a
// later download can find the earlier one.
QString Archive::DownloadSource(const QString& folderName) {
    return QStringLiteral("(unsaved) %1").arg(folderName);
}

// A source the archive does not hold counts as success, unlike in forget(). The comparison is with
// the path exactly as stored, so source must already be in that form.
bool Archive::forgetIfKnown(const QString& source, QString& error) {
    QList<ArchiveFile> known;
    if (!files(known, error))
        return false;
    int removed = 0;
    for (const ArchiveFile& f : known)
        if (f.path == source)
            return forget(source, removed, error);
    return true;
}

// Removes a file and the logs that no other file holds. It begins its own transaction and so must
// not be called from inside another.
bool Archive::forget(const QString& path, int& removed, QString& error) {
    removed = 0;
    QSqlDatabase db = database();
    // Outside the transaction: a prepared statement is freed only after a failed one's rollback.
    QSqlQuery q(db), step(db);
    return inTransaction(
        [&](QString& err) {
            qint64 file = 0;
            if (!fileId(path, file, err))
                return false;
            // The file's path as kept and its team.
            q.prepare(QStringLiteral("SELECT path, team FROM archive_files WHERE id = ?"));
            q.addBindValue(file);
            if (!q.exec() || !q.next()) {
                err = SqlErrorText(q.lastError());
                return false;
            }
            const QString kept = q.value(0).toString();
            QString team;
            // The team comes from the stored row, not from the caller. A refusal ends the work
            // before anything has been changed.
            if (!ArchiveTeamFor(*this, q.value(1).toString(), ArchiveRole::Hygienist,
                                QStringLiteral("forget its files"), team, err))
                return false;
            // Per employee, the logs that go with the file, for the audit trail.
            QList<ArchiveAuditEntry> entries;
            // Must run before LeaveFile, while the logs are still there to be counted. If an
            // employee has three logs under this file and one of them also appears in another
            // file, the entry says 2.
            step.prepare(
                QStringLiteral("SELECT employee, COUNT(*) FROM archive_logs l WHERE file_id = ? AND NOT "
                               "EXISTS (SELECT 1 FROM archive_appearances a WHERE a.log_id = l.id AND "
                               "a.file_id <> ?) GROUP BY employee ORDER BY employee"));
            step.addBindValue(file);
            step.addBindValue(file);
            if (!step.exec()) {
                err = SqlErrorText(step.lastError());
                return false;
            }
            while (step.next())
                entries.append({{},
                                {},
                                team,
                                QStringLiteral("forget"),
                                kept,
                                step.value(0).toString(),
                                step.value(1).toInt(),
                                {}});
            // A file that takes no logs with it still leaves one audit entry, with no employee and
            // a count of 0.
            if (entries.isEmpty())
                entries.append({{}, {}, team, QStringLiteral("forget"), kept, {}, 0, {}});
            // Logs another file also holds stay, with the place and fields of the newest of
            // those files.
            int changed = 0;
            if (!LeaveFile(step, file, {}, removed, changed, err))
                return false;
            step.prepare(QStringLiteral("DELETE FROM archive_files WHERE id = ?"));
            step.addBindValue(file);
            if (!step.exec()) {
                err = SqlErrorText(step.lastError());
                return false;
            }
            // A row the server's policies keep is not deleted, and says nothing: refuse.
            if (step.numRowsAffected() != 1) {
                // Returning false here also rolls back what LeaveFile did to the logs, which makes
                // "nothing was changed" true.
                err = QStringLiteral("The archive refused to forget %1 (the file is another team's, or this "
                                     "user may not change it); nothing was changed.")
                          .arg(path);
                return false;
            }
            // The audit entries are written in the same transaction as the deletion, so one is not
            // kept without the other. The revision moves only if logs were removed or changed, so
            // forgetting a file without effect on the logs leaves it alone.
            return WriteArchiveAudit(db, entries, err) &&
                   (removed + changed == 0 || BumpArchiveRevision(db, err));
        },
        error);
}
