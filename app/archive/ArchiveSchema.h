#pragma once
// The archive's schema, written once for SQLite and PostgreSQL: the few statements where
// the two dialects differ live in one table (ArchiveDialect), everything else is shared.

#include <QSqlDatabase>
#include <QString>

// The schema this program writes; an archive with a newer one is refused.
// 2 added the stored days (archive_days) and the revision they were computed at (archive_state).
// 3 added the machines: readings of machine logs, names the user gave, zone classes, baselines.
// 4 the days' exact sums of points and unusable counts, the appearances' user fields, and the
// logs without a serial number keyed on their content. 5 the logs' time sources and the days'
// uncertainty sums. 6 the protected periods of workers (archive_protected).
// 7 added the changes of the logs since (archive_changes), the tool sums (archive_tool_sums),
// each employee's reached days summed up (archive_reached),
// their state (archive_figures) and the trigram index of the names.
// 8 added the audit trail (archive_audit), the pseudonyms' secret (archive_secret) and the
// team of each file and log (empty outside a team archive, see ArchiveTeams.h).
// 9 computes again only the stored days a recorded change touches; an older program, which
// does not tell the days of a change of time sources, must not write it.
// 10 indexes the stored days that hold unusable logs, so that the lists count them without
// a pass over every day.
constexpr int kArchiveSchemaVersion = 10;

struct ArchiveDialect {
    const char* driver;     // Qt SQL driver name
    const char* rowId;      // column type of a generated row id
    const char* begin;      // starts a write transaction
    const char* lockSchema; // serialises schema creation between clients (inside the transaction)
    const char* onOpen;     // per-connection settings; statements separated by ';'
    const char* readBegin;  // starts a read transaction that sees one snapshot throughout
    const char* daysTable;  // options of a table kept in key order (archive_days, archive_machine_logs)
    const char* fold;       // a text expression (%1) in lower case, see ArchiveCase.h
};

const ArchiveDialect& SqliteDialect();
const ArchiveDialect& PostgresDialect();

// Creates the tables and indexes of an empty archive, or upgrades an older schema, in one
// transaction. False with a message when the database is another program's, or was made by
// a newer program, or (empty) cannot be written. An older archive that cannot be upgraded
// (read-only, locked) is left as it is and still opens: it only lacks the stored days.
bool PrepareArchiveSchema(QSqlDatabase& db, const ArchiveDialect& dialect, QString& error);

// Whether the archive keeps the machines' readings and settings (schema 3 and later).
bool ArchiveHasMachines(const QSqlDatabase& db);

// Whether the archive has the stored days, their revision and uncertainty sums (schema 5 and later).
// A team archive keeps none: days summed over every team's logs would show one team another's.
bool ArchiveHasStoredDays(const QSqlDatabase& db);
// Whether the logs keep their time sources (schema 5 and later; an older archive that could
// not be upgraded has every log's source unset).
bool ArchiveHasTimeSources(const QSqlDatabase& db);

// Whether the archive records the changes of its logs and keeps tool sums (schema 3 and later).
bool ArchiveTracksChanges(const QSqlDatabase& db);
// Whether a search inside names can use the SQLite archive's trigram table (archive_names).
bool ArchiveHasNameTrigrams(const QSqlDatabase& db);

// Whether the archive is a team archive (archive init --teams on PostgreSQL).
bool ArchiveHasTeams(const QSqlDatabase& db);

// The statements that make the audit trail append-only on SQLite (its triggers), which an
// erasure drops and makes again inside its transaction to take a name out of the entries.
extern const char* const kSqliteAuditGuards[2];

// Marks the logs changed, inside the transaction that changes them: stored days computed
// before no longer count. Nothing to do in an archive without stored days.
bool BumpArchiveRevision(QSqlDatabase& db, QString& error);
// The same for a change of the logs their triggers do not record (a time source): the days
// computed before are computed again in full, not only those of the recorded changes.
bool BumpArchiveRevisionUnrecorded(QSqlDatabase& db, QString& error);

// The SQL error text of the last failure of a query or database, one line.
QString SqlErrorText(const class QSqlError& e);
// The text of the query's last error into error; always false, for `return SqlFailed(q, error);`.
bool SqlFailed(const class QSqlQuery& q, QString& error);
// Runs one statement on db; false with its error text when it fails.
bool ExecSql(class QSqlDatabase& db, const QString& sql, QString& error);
