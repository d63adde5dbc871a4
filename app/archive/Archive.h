#pragma once
// The exposure archive: every measurement log of every data file and download the user
// added, in one database (a SQLite file by default, or a shared PostgreSQL database).
//
// Query API for the areas above it (worker exposure, tool statistics, planner, export):
//   Archive a; QString err;
//   if (!a.open(ArchiveLocationFromPreferences(store), err)) ...   // ArchiveSettings.h
//   QList<ArchiveLog> logs;
//   ArchiveFilter f; f.employee = "Smith"; f.from = QDate(2026, 1, 1);
//   a.logs(f, logs, err);          // one ArchiveLog per log, in start order
//   Measurement m = logs[0].toMeasurement();  // then FieldValueOf / PartialA8 / ExposurePoints
// Qt SQL connections belong to the thread that opened them: open one Archive per thread
// (work off the UI thread opens its own; see ArchiveJob.h).

#include "archive/ArchiveLog.h"
#include "archive/ArchiveWait.h"

#include <QList>
class QSqlDatabase;
#include <QString>
#include <atomic>
#include <functional>
#include <vector>

struct ArchiveDialect;
struct DataFileContents;

// Progress and Cancel of a long addition: step(done, total) after each log; a set cancel
// flag rolls the addition back.
struct ArchiveProgress {
    const std::atomic<bool>* cancel = nullptr;
    std::function<void(int done, int total)> step;
};

class Archive {
public:
    Archive();
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Whether opening may make a new archive: only adding does; every read or change of an
    // archive that is not there fails with "No archive at PATH".
    enum class Access { CreateIfMissing, MustExist };

    // "postgresql://user@host:port/db" (libpq takes the password from ~/.pgpass or
    // PGPASSWORD; "?host=/dir" names a Unix socket folder, ?port=, ?user= and ?dbname= the
    // others), a SQLite file path, or empty for DefaultArchivePath(). Creates or upgrades
    // the schema. A SQLite file this user cannot write (or whose folder it cannot write) is
    // opened read-only: it reads, and writes fail plainly. False with a message on failure.
    bool open(const QString& urlOrPath, QString& error, Access access = Access::CreateIfMissing);
    void close();
    bool isOpen() const { return m_dialect != nullptr; }
    // The archive for messages: the file path, or the URL without any password.
    QString description() const { return m_description; }

    // Adds every log of a data file in one transaction (nothing of it when it cannot be
    // read or the addition fails or is cancelled).
    bool addFile(const QString& path, ArchiveAddCounts& counts, QString& error,
                 const ArchiveProgress& progress = {});
    // The same for folders already in memory; source names them in the archive: a data
    // file's path, or a download's name.
    bool addFolders(const QString& source, const std::vector<Folder>& folders, ArchiveAddCounts& counts,
                    QString& error, const ArchiveProgress& progress = {});

    // The logs the filter selects, ordered by start date and time.
    bool logs(const ArchiveFilter& filter, QList<ArchiveLog>& out, QString& error);
    // The same, one at a time without keeping them (limit > 0: at most that many).
    bool forEachLog(const ArchiveFilter& filter, const std::function<void(const ArchiveLog&)>& each,
                    QString& error, int limit = 0);
    // Every file with the number of logs seen in it, by path.
    bool files(QList<ArchiveFile>& out, QString& error);
    // Removes the file and every log no other file holds; *removed counts those logs.
    // False with a message when the archive does not know the file.
    bool forget(const QString& path, int& removed, QString& error);
    // The archive's row of a file (by its kept path, or the text as given); false with a
    // message when the archive does not know it.
    bool fileId(const QString& path, qint64& id, QString& error);

    // Whether the logs keep their time sources (ArchiveTimeSource.h); an older archive that
    // could not be upgraded reads every log's as unset.
    bool hasTimeSources() const { return m_timeSources; }
    // The same for a source kept under exactly this name, if the archive has it.
    bool forgetIfKnown(const QString& source, QString& error);

    // The team the next additions go to in a team archive (ArchiveTeams.h); empty: the only
    // team the user belongs to.
    void setTeam(const QString& team) { m_team = team; }
    QString team() const { return m_team; }

    // The connection, for queries of the areas above (on this object's thread only).
    QSqlDatabase database() const;
    const ArchiveDialect* dialect() const { return m_dialect; }
    // Whether searches inside names (ArchiveFilter::like) can look up the SQLite archive's
    // trigram table first; a PostgreSQL archive's trigram indexes serve them as they are.
    bool searchesNameTrigrams() const { return m_nameTrigrams; }

    // Runs work in one write transaction: committed when it returns true, else rolled back
    // (error then names a locked or read-only archive plainly). Whatever changes the logs
    // calls BumpArchiveRevision (ArchiveSchema.h) in it.
    // A PostgreSQL server that does not answer within limitMs ends it (ArchiveWait.h).
    bool inTransaction(const std::function<bool(QString&)>& work, QString& error,
                       int limitMs = kArchiveAnswerLimitMs);
    // Runs work in a read transaction that sees one state of the archive throughout.
    bool inReadTransaction(const std::function<bool(QString&)>& work, QString& error,
                           int limitMs = kArchiveAnswerLimitMs);

    // The names the logs are stored under as last read at this revision of the logs (every
    // change of the logs moves it on, ArchiveSchema.h): the worker lists need them on every
    // query and a large archive takes a while to list them. Null when not kept. Only an
    // archive with a revision keeps them, and no team archive (whose memberships change what
    // a user sees without a change of the logs).
    bool keepsStoredNames() const { return m_keepsNames; }
    const QStringList* storedNames(qint64 revision) const {
        return m_keepsNames && revision >= 0 && revision == m_namesRevision ? &m_names : nullptr;
    }
    // The same kept at this revision or a later one (since >= 0), and the revision.
    const QStringList* storedNamesSince(qint64 since, qint64& at) const {
        at = m_namesRevision;
        return m_keepsNames && since >= 0 && m_namesRevision >= since ? &m_names : nullptr;
    }
    void keepStoredNames(qint64 revision, const QStringList& names) {
        m_namesRevision = m_keepsNames ? revision : -1;
        m_names = m_keepsNames ? names : QStringList();
    }

    // The SQLite file an archive location names (empty for DefaultArchivePath()); empty for
    // a PostgreSQL URL.
    static QString SqliteFileOf(const QString& urlOrPath);

    // The path the archive keeps for a data file: absolute, with symbolic links resolved.
    static QString SourcePath(const QString& path);
    // The name under which the archive keeps a download not saved yet.
    static QString DownloadSource(const QString& folderName);

private:
    QString m_connection;
    QString m_description;
    QString m_team;
    const ArchiveDialect* m_dialect = nullptr;
    bool m_nameTrigrams = false;
    bool m_timeSources = false;
    bool m_keepsNames = false;
    qint64 m_namesRevision = -1;
    QStringList m_names;
};

// Whether an archive address carries a password (after the user's name or as ?password=),
// which the program never takes from an address, and the address with it masked, for messages.
bool ArchiveUrlHasPassword(const QString& urlOrPath);
QString ArchiveUrlForMessages(const QString& urlOrPath);
// The message for an address that holds a password: where to put it instead.
QString ArchivePasswordMessage();

// $XDG_DATA_HOME/Tremora/archive.sqlite.
QString DefaultArchivePath();
// False when urlOrPath (empty: the default) names a SQLite file that is not there yet, so
// that looking at the archive need not create one; a PostgreSQL address counts as there.
bool ArchiveExists(const QString& urlOrPath);
