#include "archive/ArchiveSchema.h"

#include "archive/ArchiveColumns.h"
#include "archive/LogIdentity.h"
#include <QRandomGenerator>
#include <QSqlDriver>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {
const ArchiveDialect kSqlite{"QSQLITE",
                             "INTEGER PRIMARY KEY",
                             "BEGIN IMMEDIATE",
                             "",
                             "PRAGMA foreign_keys = ON;PRAGMA journal_mode = WAL;PRAGMA synchronous = NORMAL",
                             "BEGIN",
                             " WITHOUT ROWID",
                             "tremora_fold(%1)"};
const ArchiveDialect kPostgres{"QPSQL",
                               "BIGSERIAL PRIMARY KEY",
                               "BEGIN",
                               "SELECT pg_advisory_xact_lock(7283027)",
                               "SET client_min_messages = WARNING;SET statement_timeout = 60000",
                               "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY",
                               "",
                               "LOWER(%1)"};

// Version 1. Logs point at the file they were last seen in; appearances remember every file.
// Version 2 adds the days computed from the logs (one row per employee as stored, mode and
// day: the day's sums as the exposure lists add them) and the revision of the logs and the
// stamp of the criteria they were computed under.
const char* const kTables[] = {
    "CREATE TABLE IF NOT EXISTS archive_schema (version INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS archive_files (id %1, path TEXT NOT NULL UNIQUE, added TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS archive_logs ("
    " id %1, ident TEXT NOT NULL UNIQUE,"
    " file_id BIGINT NOT NULL REFERENCES archive_files(id),"
    " folder_no INTEGER NOT NULL, folder_name TEXT NOT NULL, group_no INTEGER NOT NULL,"
    " group_name TEXT NOT NULL, log_no INTEGER NOT NULL,"
    " instrument TEXT NOT NULL, serial_no TEXT NOT NULL, record TEXT NOT NULL, log_label TEXT NOT NULL,"
    " start_date TEXT, start_time TEXT,"
    " dur_hours INTEGER NOT NULL, dur_minutes INTEGER NOT NULL, dur_seconds INTEGER NOT NULL,"
    " mode INTEGER NOT NULL, units INTEGER NOT NULL, integration INTEGER NOT NULL,"
    " x DOUBLE PRECISION NOT NULL, y DOUBLE PRECISION NOT NULL, z DOUBLE PRECISION NOT NULL,"
    " vdv_x DOUBLE PRECISION NOT NULL, vdv_y DOUBLE PRECISION NOT NULL, vdv_z DOUBLE PRECISION NOT NULL,"
    " overload TEXT NOT NULL, version TEXT NOT NULL,"
    " employee TEXT NOT NULL, tool TEXT NOT NULL, location TEXT NOT NULL, note TEXT NOT NULL,"
    " inc TEXT NOT NULL, exp_hours INTEGER NOT NULL, exp_minutes INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS archive_appearances ("
    " log_id BIGINT NOT NULL REFERENCES archive_logs(id) ON DELETE CASCADE,"
    " file_id BIGINT NOT NULL REFERENCES archive_files(id) ON DELETE CASCADE,"
    " folder_no INTEGER NOT NULL, group_no INTEGER NOT NULL, log_no INTEGER NOT NULL,"
    " PRIMARY KEY (log_id, file_id))",
    "CREATE INDEX IF NOT EXISTS archive_logs_employee ON archive_logs (employee, start_date)",
    "CREATE INDEX IF NOT EXISTS archive_logs_tool ON archive_logs (tool, start_date)",
    "CREATE INDEX IF NOT EXISTS archive_logs_location ON archive_logs (location, start_date)",
    "CREATE INDEX IF NOT EXISTS archive_logs_date ON archive_logs (start_date)",
    "CREATE INDEX IF NOT EXISTS archive_logs_file ON archive_logs (file_id)",
    "CREATE INDEX IF NOT EXISTS archive_appearances_file ON archive_appearances (file_id)",
    "CREATE TABLE IF NOT EXISTS archive_state ("
    " revision BIGINT NOT NULL, days_revision BIGINT NOT NULL, days_stamp TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS archive_days ("
    " employee TEXT NOT NULL, day TEXT NOT NULL, mode INTEGER NOT NULL, logs INTEGER NOT NULL,"
    " a8_squares DOUBLE PRECISION NOT NULL, vdv4 DOUBLE PRECISION NOT NULL, points BIGINT NOT NULL,"
    " reached INTEGER NOT NULL, PRIMARY KEY (employee, mode, day))%2",
};

// Version 6: the periods in which a worker is protected (young or pregnant); to_day is empty
// for a period without an end. Nothing else refers to them, and the statement may run again
// on an archive that has them.
const char* const kWorkerTables[] = {
    "CREATE TABLE IF NOT EXISTS archive_protected ("
    " employee TEXT NOT NULL, from_day TEXT NOT NULL, to_day TEXT NOT NULL,"
    " PRIMARY KEY (employee, from_day))",
};

// Version 3: the machines. A copy of what the condition trend reads of each dated machine log
// (kept in key order, so that a machine's readings are read in date order without a sort),
// the machine name the user gave a tool and location, and each machine's zone class (row and
// column of its alarm table; 0 when not chosen) and baseline date. Every statement may run
// again on an archive that has them.
const char* const kMachineTables[] = {
    "CREATE TABLE IF NOT EXISTS archive_machine_logs ("
    " log_id BIGINT NOT NULL UNIQUE REFERENCES archive_logs(id) ON DELETE CASCADE,"
    " tool TEXT NOT NULL, location TEXT NOT NULL, start_date TEXT NOT NULL, start_time TEXT NOT NULL,"
    " application TEXT NOT NULL, units INTEGER NOT NULL, integration INTEGER NOT NULL,"
    " value DOUBLE PRECISION NOT NULL,"
    " PRIMARY KEY (tool, location, start_date, start_time, log_id))%2",
    "CREATE TABLE IF NOT EXISTS archive_machine_names ("
    " tool TEXT NOT NULL, location TEXT NOT NULL, machine TEXT NOT NULL, PRIMARY KEY (tool, location))",
    "CREATE TABLE IF NOT EXISTS archive_machines ("
    " machine TEXT NOT NULL PRIMARY KEY, zone_row INTEGER NOT NULL, zone_col INTEGER NOT NULL,"
    " baseline_from TEXT)",
};

// Version 8, one step of its own: the audit trail, the secret of the pseudonyms and the team
// columns. Every statement may run again on an archive that has them.
const char* const kAuditTables[] = {
    "CREATE TABLE IF NOT EXISTS archive_audit ("
    " id %1, at TEXT NOT NULL, db_user TEXT NOT NULL, team TEXT NOT NULL, action TEXT NOT NULL,"
    " file TEXT NOT NULL, employee TEXT NOT NULL, logs INTEGER NOT NULL, changes TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS archive_audit_employee ON archive_audit (employee)",
    "CREATE INDEX IF NOT EXISTS archive_audit_at ON archive_audit (at)",
    "CREATE TABLE IF NOT EXISTS archive_secret (secret TEXT NOT NULL)",
};

// On PostgreSQL the server, not the client, writes the time and the user of an entry, and
// refuses to change or delete one unless the archive's owner does (an erasure's function).
const char* const kPostgresAuditGuards[] = {
    "CREATE OR REPLACE FUNCTION archive_audit_guard() RETURNS trigger LANGUAGE plpgsql AS $$\n"
    "BEGIN\n"
    "  IF TG_OP = 'INSERT' THEN\n"
    "    NEW.at := to_char(now() AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"');\n"
    "    NEW.db_user := session_user;\n"
    "    RETURN NEW;\n"
    "  END IF;\n"
    "  IF current_user <> (SELECT pg_get_userbyid(relowner) FROM pg_class WHERE oid = TG_RELID) THEN\n"
    "    RAISE EXCEPTION 'The audit trail is append-only: only the archive''s owner may change or delete "
    "its entries.' USING ERRCODE = '42501';\n"
    "  END IF;\n"
    "  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;\n"
    "  RETURN NEW;\n"
    "END $$",
    "DROP TRIGGER IF EXISTS archive_audit_rows ON archive_audit",
    "CREATE TRIGGER archive_audit_rows BEFORE INSERT OR UPDATE OR DELETE ON archive_audit "
    "FOR EACH ROW EXECUTE FUNCTION archive_audit_guard()",
    "DROP TRIGGER IF EXISTS archive_audit_truncate ON archive_audit",
    "CREATE TRIGGER archive_audit_truncate BEFORE TRUNCATE ON archive_audit "
    "FOR EACH STATEMENT EXECUTE FUNCTION archive_audit_guard()",
    // An erasure takes the name out of the entries (of team t; of all when t is NULL) with
    // the owner's rights, and nothing else: the entries stay. Owner, superuser, or in a team
    // archive an admin of t. %S: the archive's schema, the only one these rights search.
    "CREATE OR REPLACE FUNCTION archive_erase_names(n TEXT, t TEXT) RETURNS VOID LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = %S, pg_temp AS $$\n"
    "DECLARE pattern TEXT := regexp_replace(n, '([.\\\\^$*+?()\\[\\]{}|-])', '\\\\\\1', 'g');\n"
    "BEGIN\n"
    "  IF session_user <> (SELECT pg_get_userbyid(relowner) FROM pg_class"
    " WHERE oid = 'archive_audit'::regclass)"
    " AND NOT (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) THEN\n"
    "    IF to_regclass('archive_members') IS NULL OR t IS NULL THEN\n"
    "      RAISE EXCEPTION 'Only the archive''s owner may erase a person.' USING ERRCODE = '42501';\n"
    "    END IF;\n"
    "    IF archive_role_in(t) < 3 THEN\n"
    "      RAISE EXCEPTION 'Only the archive''s owner or an admin of team % may erase a person.', t"
    " USING ERRCODE = '42501';\n"
    "    END IF;\n"
    "  END IF;\n"
    "  IF length(n) = 0 THEN RETURN; END IF;\n"
    "  UPDATE archive_audit SET employee = CASE WHEN LOWER(employee) = LOWER(n) THEN '' ELSE employee END,"
    " changes = regexp_replace(changes, pattern, '[erased]', 'gi')"
    " WHERE (t IS NULL OR team = t)"
    " AND (LOWER(employee) = LOWER(n) OR strpos(LOWER(changes), LOWER(n)) > 0);\n"
    // The changes the logs' trigger recorded, and the sums over them, name the person too.
    "  IF to_regclass('archive_changes') IS NOT NULL THEN\n"
    "    EXECUTE 'DELETE FROM archive_changes WHERE LOWER(employee) = LOWER($1)' USING n;\n"
    "  END IF;\n"
    "  IF to_regclass('archive_reached') IS NOT NULL THEN\n"
    "    EXECUTE 'DELETE FROM archive_reached WHERE LOWER(employee) = LOWER($1)' USING n;\n"
    "  END IF;\n"
    "END $$",
};
} // namespace

const char* const kSqliteAuditGuards[2] = {
    "CREATE TRIGGER IF NOT EXISTS archive_audit_no_update BEFORE UPDATE ON archive_audit "
    "BEGIN SELECT RAISE(ABORT, 'The audit trail is append-only.'); END",
    "CREATE TRIGGER IF NOT EXISTS archive_audit_no_delete BEFORE DELETE ON archive_audit "
    "BEGIN SELECT RAISE(ABORT, 'The audit trail is append-only.'); END",
};

namespace {
bool HasColumn(const QSqlDatabase& db, const char* table, const char* column) {
    return db.record(QString::fromLatin1(table)).contains(QString::fromLatin1(column));
}

// Version 5: where each log's exposure time comes from (set by the user; '' lets the
// program tell), and per day the sums its uncertainty is worked out from (per time source,
// the fourth powers of the logs' Ai(8) and the eighth powers of their VDV). Adds only the
// columns that are missing, so it may run over any archive of version 2 or later.
const char* const kTimeSourceColumns[][3] = {
    {"archive_logs", "time_source", "TEXT NOT NULL DEFAULT ''"},
    {"archive_days", "a8_spread_measured", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "a8_spread_observed", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "a8_spread_estimated", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "a8_spread_questionnaire", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "vdv_spread_measured", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "vdv_spread_observed", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "vdv_spread_estimated", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
    {"archive_days", "vdv_spread_questionnaire", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
};

bool AddTimeSources(QSqlDatabase& db, QString& error) {
    bool daysWidened = false;
    for (const auto& c : kTimeSourceColumns) {
        if (HasColumn(db, c[0], c[1]))
            continue;
        if (!ExecSql(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(c[0], c[1], c[2]), error))
            return false;
        daysWidened = daysWidened || QLatin1String(c[0]) == QLatin1String("archive_days");
    }
    // Days stored before hold no sums in the new columns: the next query computes them again.
    return !daysWidened || ExecSql(db, QStringLiteral("UPDATE archive_state SET days_stamp = ''"), error);
}

// The columns of a table that are missing, added with their types.
bool AddMissingColumns(QSqlDatabase& db, const QString& table,
                       std::initializer_list<std::pair<const char*, const char*>> columns, QString& why) {
    const QSqlRecord have = db.record(table);
    for (const auto& [name, type] : columns)
        if (!have.contains(QString::fromLatin1(name)) &&
            !ExecSql(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, name, type), why))
            return false;
    return true;
}

// Logs without the instrument's identity, once keyed on their file and place, keyed on
// their content: copies of one file become one log, with the appearances of all.
bool KeyLogsByContent(QSqlDatabase& db, QString& why) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT l.id, l.ident, %1 FROM archive_logs l WHERE %2 ORDER BY l.id")
                    .arg(QString::fromLatin1(kArchiveLogColumns), QString::fromLatin1(kContentKeyedLogs)))) {
        why = SqlErrorText(q.lastError());
        return false;
    }
    std::vector<std::pair<qint64, QString>> rekey; // (id, new key)
    while (q.next()) {
        ArchiveLog log;
        ReadArchiveLogValues(q, 2, log);
        const QString key = LogIdentityKey(log.toMeasurement(), log.mode);
        if (key != q.value(1).toString())
            rekey.push_back({q.value(0).toLongLong(), key});
    }
    q.finish();
    QSqlQuery find(db), move(db), drop(db), set(db);
    if (!find.prepare(QStringLiteral("SELECT id FROM archive_logs WHERE ident = ?")) ||
        !move.prepare(
            QStringLiteral("UPDATE archive_appearances SET log_id = ? WHERE log_id = ? AND file_id NOT IN "
                           "(SELECT file_id FROM archive_appearances WHERE log_id = ?)")) ||
        !drop.prepare(QStringLiteral("DELETE FROM archive_logs WHERE id = ?")) ||
        !set.prepare(QStringLiteral("UPDATE archive_logs SET ident = ? WHERE id = ?"))) {
        why = SqlErrorText(db.lastError());
        return false;
    }
    const auto run = [&why](QSqlQuery& s, std::initializer_list<QVariant> values) {
        for (const QVariant& v : values)
            s.addBindValue(v);
        if (s.exec())
            return true;
        why = SqlErrorText(s.lastError());
        return false;
    };
    for (const auto& [id, key] : rekey) {
        if (!run(find, {key}))
            return false;
        if (find.next()) {
            const qint64 keep = find.value(0).toLongLong();
            find.finish();
            if (!run(move, {keep, id, keep}) || !run(drop, {id}))
                return false;
        } else {
            find.finish();
            if (!run(set, {key, id}))
                return false;
        }
    }
    return true;
}

// Version 4: a day keeps the exact sum of its logs' points (points_sum), rounded up once
// where it is shown (the old rounded column stays), and the count of its logs left out as
// unusable; an appearance keeps the user's fields of its file (NULL for the appearances of
// before: the log's own stand for them); logs without the instrument's identity are keyed
// on their content. Each part does only what is not done yet, so the step can run on an
// archive of any earlier version, once or again. The stored days are computed again
// anyway: their stamp changes with the way they are summed.
bool UpgradeToVersion4(QSqlDatabase& db, QString& why) {
    return AddMissingColumns(db, QStringLiteral("archive_days"),
                             {{"points_sum", "DOUBLE PRECISION NOT NULL DEFAULT 0"},
                              {"unusable", "INTEGER NOT NULL DEFAULT 0"}},
                             why) &&
           AddMissingColumns(db, QStringLiteral("archive_appearances"),
                             {{"employee", "TEXT"},
                              {"tool", "TEXT"},
                              {"location", "TEXT"},
                              {"note", "TEXT"},
                              {"inc", "TEXT"},
                              {"exp_hours", "INTEGER"},
                              {"exp_minutes", "INTEGER"},
                              {"folder_name", "TEXT"},
                              {"group_name", "TEXT"}},
                             why) &&
           KeyLogsByContent(db, why) &&
           ExecSql(db, QStringLiteral("UPDATE archive_state SET revision = revision + 1"), why);
}

// Version 7: the archive keeps what changed in its logs since the stored figures were
// computed (archive_changes, written by triggers on archive_logs, so that no writer can
// forget it), the per-tool sums of the tool statistics (archive_tool_sums, by mode, tool
// and location as stored), each employee's reached days summed up (archive_reached), the
// state of these (archive_figures), and an index of the trigrams of the names for searches
// inside them. Each statement may run again.
const char* const kTrackedTables[] = {
    "CREATE TABLE IF NOT EXISTS archive_changes ("
    " id %1, sign INTEGER NOT NULL, employee TEXT NOT NULL, day TEXT, mode INTEGER NOT NULL,"
    " tool TEXT NOT NULL, location TEXT NOT NULL, inc TEXT NOT NULL,"
    " x DOUBLE PRECISION NOT NULL, y DOUBLE PRECISION NOT NULL, z DOUBLE PRECISION NOT NULL,"
    " days_done INTEGER NOT NULL DEFAULT 0, tools_done INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS archive_changes_days ON archive_changes (days_done)",
    "CREATE INDEX IF NOT EXISTS archive_changes_tools ON archive_changes (tools_done)",
    // A tool sum that loses its lowest or highest log is summed again from its own logs.
    "CREATE INDEX IF NOT EXISTS archive_logs_tool_place ON archive_logs (tool, location, mode)",
    "CREATE TABLE IF NOT EXISTS archive_tool_sums ("
    " mode INTEGER NOT NULL, tool TEXT NOT NULL, location TEXT NOT NULL, logs BIGINT NOT NULL,"
    " n BIGINT NOT NULL, sum_a DOUBLE PRECISION NOT NULL, sum_a_low DOUBLE PRECISION NOT NULL,"
    " sum_a2 DOUBLE PRECISION NOT NULL, sum_a2_low DOUBLE PRECISION NOT NULL,"
    " min_a DOUBLE PRECISION NOT NULL, max_a DOUBLE PRECISION NOT NULL, first_day TEXT, last_day TEXT,"
    " unusable BIGINT NOT NULL,"
    " PRIMARY KEY (mode, tool, location))",
    // Per employee (as stored) and mode, over all their stored days that reached a level:
    // the surveillance list of the whole archive, kept with the days.
    "CREATE TABLE IF NOT EXISTS archive_reached ("
    " employee TEXT NOT NULL, mode INTEGER NOT NULL, days BIGINT NOT NULL,"
    " highest_a8_squares DOUBLE PRECISION NOT NULL, highest_points DOUBLE PRECISION NOT NULL,"
    " last_day TEXT NOT NULL,"
    " highest_reached INTEGER NOT NULL, PRIMARY KEY (employee, mode))",
    "INSERT INTO archive_reached (employee, mode, days, highest_a8_squares, highest_points, last_day, "
    "highest_reached) SELECT employee, mode, COUNT(*), MAX(a8_squares), MAX(points_sum), MAX(day), MAX(reached) "
    "FROM archive_days WHERE reached > 0 AND NOT EXISTS (SELECT 1 FROM archive_reached) GROUP BY employee, "
    "mode",
    // changes_since: the revision from which every change is in archive_changes (the
    // revision at the upgrade); figures computed before it are computed again in full.
    "CREATE TABLE IF NOT EXISTS archive_figures (tools_revision BIGINT NOT NULL, changes_since BIGINT NOT "
    "NULL)",
    "INSERT INTO archive_figures (tools_revision, changes_since) SELECT -1, "
    "COALESCE((SELECT MAX(revision) FROM archive_state), 1) WHERE NOT EXISTS (SELECT 1 FROM archive_figures)",
};

// The columns a change keeps of a log: what the days and the tool sums are keyed by, and
// what the tool statistics' magnitude is computed from.
const char* const kChangeColumns = "sign, employee, day, mode, tool, location, inc, x, y, z";
// The columns whose change changes a day or a tool's figures.
const char* const kFigureColumns = "employee, start_date, mode, tool, location, inc, x, y, z, vdv_x, vdv_y, "
                                   "vdv_z, dur_hours, dur_minutes, dur_seconds, exp_hours, exp_minutes";

// The statement of a trigger that records the row (NEW or OLD) as a change of that sign.
QString RecordChange(const char* row, int sign) {
    return QStringLiteral("INSERT INTO archive_changes (%1) VALUES (%3, %2.employee, %2.start_date, %2.mode, "
                          "%2.tool, %2.location, %2.inc, %2.x, %2.y, %2.z); ")
        .arg(QLatin1String(kChangeColumns), QLatin1String(row))
        .arg(sign);
}

// The statements of a SQLite trigger that add the row's names to the trigram table, or
// take them out of it.
QString IndexNames(const char* row) {
    return QStringLiteral("INSERT INTO archive_names (rowid, employee, tool, location) VALUES (%1.id, "
                          "%1.employee, %1.tool, %1.location); ")
        .arg(QLatin1String(row));
}
QString UnindexNames(const char* row) {
    return QStringLiteral("INSERT INTO archive_names (archive_names, rowid, employee, tool, location) VALUES "
                          "('delete', %1.id, %1.employee, %1.tool, %1.location); ")
        .arg(QLatin1String(row));
}

QStringList SqliteTracking() {
    const QString begin = QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER %2 ON archive_logs BEGIN ");
    return {begin.arg(QStringLiteral("archive_logs_added"), QStringLiteral("INSERT")) +
                RecordChange("NEW", 1) + IndexNames("NEW") + QStringLiteral("END"),
            begin.arg(QStringLiteral("archive_logs_removed"), QStringLiteral("DELETE")) +
                RecordChange("OLD", -1) + UnindexNames("OLD") + QStringLiteral("END"),
            begin.arg(QStringLiteral("archive_logs_changed"),
                      QStringLiteral("UPDATE OF ") + QLatin1String(kFigureColumns)) +
                RecordChange("OLD", -1) + RecordChange("NEW", 1) + UnindexNames("OLD") + IndexNames("NEW") +
                QStringLiteral("END")};
}

QStringList PostgresTracking() {
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION archive_log_changed() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN IF TG_OP <> 'INSERT' THEN %1END IF; IF TG_OP <> 'DELETE' THEN %2END IF; "
                       "RETURN NULL; END $$")
            .arg(RecordChange("OLD", -1), RecordChange("NEW", 1)),
        QStringLiteral("DROP TRIGGER IF EXISTS archive_logs_changed ON archive_logs"),
        QStringLiteral("CREATE TRIGGER archive_logs_changed AFTER INSERT OR DELETE OR UPDATE OF %1 ON "
                       "archive_logs FOR EACH ROW EXECUTE FUNCTION archive_log_changed()")
            .arg(QLatin1String(kFigureColumns))};
}

// The trigram index over the names: FTS5 in SQLite (its own table, filled once here and
// then by the triggers above); pg_trgm's GIN indexes of the lowered names in PostgreSQL,
// which serve the LIKE of the searches as they are. pg_trgm is an extension the server
// may not offer or the user may not be allowed to add: the archive works without it, only
// the searches stay scans.
bool PrepareNameIndex(QSqlDatabase& db, const ArchiveDialect& dialect, QString& error) {
    if (&dialect == &SqliteDialect()) {
        if (db.tables().contains(QStringLiteral("archive_names")))
            return true;
        return ExecSql(db,
                    QStringLiteral("CREATE VIRTUAL TABLE archive_names USING fts5(employee, tool, location, "
                                   "content='archive_logs', content_rowid='id', tokenize='trigram')"),
                    error) &&
               ExecSql(db, QStringLiteral("INSERT INTO archive_names (archive_names) VALUES ('rebuild')"),
                    error);
    }
    QString ignored;
    if (!ExecSql(db, QStringLiteral("SAVEPOINT name_index"), error))
        return false;
    bool ok = ExecSql(db, QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"), ignored);
    for (const char* column : {"employee", "tool", "location"})
        ok = ok && ExecSql(db,
                        QStringLiteral("CREATE INDEX IF NOT EXISTS archive_logs_%1_trigrams ON archive_logs "
                                       "USING gin (LOWER(%1) gin_trgm_ops)")
                            .arg(QLatin1String(column)),
                        ignored);
    return ExecSql(db,
                QString::fromLatin1(ok ? "RELEASE SAVEPOINT name_index" : "ROLLBACK TO SAVEPOINT name_index"),
                error);
}

// The upgrade to version 7, on its own: tables, triggers and the name index. Runs inside
// the schema's transaction, after the tables of the versions before; harmless when run again.
bool PrepareTrackedFigures(QSqlDatabase& db, const ArchiveDialect& dialect, QString& error) {
    // Indexing the logs of a large archive once takes longer than any query may.
    if (&dialect == &PostgresDialect() && !ExecSql(db, QStringLiteral("SET LOCAL statement_timeout = 0"), error))
        return false;
    for (const char* t : kTrackedTables)
        if (!ExecSql(db, QString::fromLatin1(t).replace(QLatin1String("%1"), QString::fromLatin1(dialect.rowId)),
                  error))
            return false;
    // The SQLite triggers write into the name index: it comes first there.
    const bool sqlite = &dialect == &SqliteDialect();
    if (sqlite && !PrepareNameIndex(db, dialect, error))
        return false;
    for (const QString& t : sqlite ? SqliteTracking() : PostgresTracking())
        if (!ExecSql(db, t, error))
            return false;
    return sqlite || PrepareNameIndex(db, dialect, error);
}

// -1: no schema table; -2: the table cannot be read (why says why); otherwise the stored
// version (0 when the table is empty).
int StoredVersion(QSqlDatabase& db, QString& why) {
    if (!db.tables().contains(QStringLiteral("archive_schema")))
        return -1;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(version) FROM archive_schema")) || !q.next()) {
        why = SqlErrorText(q.lastError());
        return q.lastError().nativeErrorCode() == QLatin1String("42501") ? -2 : -1;
    }
    return q.value(0).toInt();
}

// The audit trail, the secret and the team columns (version 3), inside the schema's transaction.
bool AddAuditStep(QSqlDatabase& db, const ArchiveDialect& dialect, QString& why) {
    const bool pg = &dialect == &PostgresDialect();
    for (const char* t : kAuditTables)
        if (!ExecSql(db, QString::fromLatin1(t).replace(QLatin1String("%1"), QString::fromLatin1(dialect.rowId)),
                  why))
            return false;
    for (const char* table : {"archive_files", "archive_logs", "archive_protected"})
        if (!AddMissingColumns(db, QString::fromLatin1(table), {{"team", "TEXT NOT NULL DEFAULT ''"}}, why))
            return false;
    if (!ExecSql(db, QStringLiteral("CREATE INDEX IF NOT EXISTS archive_logs_team ON archive_logs (team)"), why))
        return false;
    if (pg) {
        QSqlQuery schema(db);
        if (!schema.exec(QStringLiteral("SELECT current_schema()")) || !schema.next()) {
            why = SqlErrorText(schema.lastError());
            return false;
        }
        const QString name = db.driver()->escapeIdentifier(schema.value(0).toString(), QSqlDriver::TableName);
        for (const char* s : kPostgresAuditGuards)
            if (!ExecSql(db, QString::fromLatin1(s).replace(QLatin1String("%S"), name), why))
                return false;
    } else {
        for (const char* s : kSqliteAuditGuards)
            if (!ExecSql(db, QString::fromLatin1(s), why))
                return false;
    }
    // 256 bits from the system's random source: the pseudonyms cannot be worked out without it.
    QByteArray secret(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(secret.data()), secret.size() / 4);
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO archive_secret (secret) SELECT ? WHERE NOT EXISTS (SELECT 1 FROM archive_secret)"));
    q.addBindValue(QString::fromLatin1(secret.toHex()));
    if (!q.exec()) {
        why = SqlErrorText(q.lastError());
        return false;
    }
    return true;
}

// The database user of the connection, as the server knows it.
QString CurrentUser(QSqlDatabase& db) {
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT current_user")) && q.next())
        return q.value(0).toString();
    return db.userName();
}
} // namespace

const ArchiveDialect& SqliteDialect() {
    return kSqlite;
}
const ArchiveDialect& PostgresDialect() {
    return kPostgres;
}

// Prefers the database's own words, then the driver's, then the combined text, and folds line
// breaks and repeated spaces so that the message fits on one line.
QString SqlErrorText(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text.simplified();
}

bool PrepareArchiveSchema(QSqlDatabase& db, const ArchiveDialect& dialect, QString& error) {
    const QStringList tables = db.tables();
    if (tables.isEmpty() && db.lastError().isValid()) {
        error = SqlErrorText(db.lastError());
        return false;
    }
    QString unreadable;
    const int stored = StoredVersion(db, unreadable);
    if (stored == -2) {
        error = QStringLiteral("The database user %1 has no right to read the archive's tables; the database's "
                               "owner can grant it (%2).")
                    .arg(CurrentUser(db), unreadable);
        return false;
    }
    if (stored > kArchiveSchemaVersion) {
        error =
            QStringLiteral("The archive was written by a newer version of Tremora (archive version %1; this "
                           "version reads up to %2). Use the newer program.")
                .arg(stored)
                .arg(kArchiveSchemaVersion);
        return false;
    }
    if (stored == kArchiveSchemaVersion)
        return true;
    if (stored < 0 && !tables.isEmpty()) {
        error = QStringLiteral("The database holds tables of another program; it is not a Tremora archive.");
        return false;
    }
    // An archive of an older version that cannot be written now still opens as it is.
    const bool mayStayOld = stored >= 1;
    QString why;
    if (!ExecSql(db, QString::fromLatin1(dialect.begin), why)) {
        error = why;
        return mayStayOld;
    }
    bool ok = !*dialect.lockSchema || ExecSql(db, QString::fromLatin1(dialect.lockSchema), why);
    std::vector<const char*> statements(std::begin(kTables), std::end(kTables));
    statements.insert(statements.end(), std::begin(kMachineTables), std::end(kMachineTables));
    statements.insert(statements.end(), std::begin(kWorkerTables), std::end(kWorkerTables));
    for (const char* t : statements) {
        if (!ok)
            break;
        ok = ExecSql(db,
                  QString::fromLatin1(t)
                      .replace(QLatin1String("%1"), QString::fromLatin1(dialect.rowId))
                      .replace(QLatin1String("%2"), QString::fromLatin1(dialect.daysTable)),
                  why);
    }
    ok = ok && UpgradeToVersion4(db, why);
    ok = ok && AddTimeSources(db, why);
    ok = ok && PrepareTrackedFigures(db, dialect, why);
    ok = ok && AddAuditStep(db, dialect, why);
    // Version 10: only the few days with unusable logs, for their count.
    ok = ok && ExecSql(db,
                       QStringLiteral("CREATE INDEX IF NOT EXISTS archive_days_unusable ON archive_days (day, unusable) "
                                      "WHERE unusable > 0"),
                       why);
    // Days a program before version 9 stored may miss a change of time sources it did not
    // record: they are computed again in full, once.
    ok = ok && (stored < 1 || stored >= 9 ||
                ExecSql(db, QStringLiteral("UPDATE archive_state SET days_revision = -1"), why));
    for (const char* s : {"UPDATE archive_schema SET version = ?",
                          "INSERT INTO archive_schema (version) SELECT ? WHERE NOT EXISTS "
                          "(SELECT 1 FROM archive_schema)"}) {
        if (!ok)
            break;
        QSqlQuery q(db);
        q.prepare(QString::fromLatin1(s));
        q.addBindValue(kArchiveSchemaVersion);
        ok = q.exec();
        if (!ok)
            why = SqlErrorText(q.lastError());
    }
    // Nothing computed yet: the first query computes the days.
    ok = ok && ExecSql(db,
                    QStringLiteral("INSERT INTO archive_state (revision, days_revision, days_stamp) "
                                   "SELECT 1, 0, '' WHERE NOT EXISTS (SELECT 1 FROM archive_state)"),
                    why);
    QString ignored;
    if (ok && ExecSql(db, QStringLiteral("COMMIT"), why))
        return true;
    ExecSql(db, QStringLiteral("ROLLBACK"), ignored);
    error = why;
    return mayStayOld;
}

bool ArchiveHasMachines(const QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("archive_machine_logs"));
}

bool ArchiveHasStoredDays(const QSqlDatabase& db) {
    // An archive of an older version that could not be upgraded has days without their
    // exact points or uncertainty sums.
    // A team archive keeps none (days summed over every team's logs would show one team another's).
    return db.tables().contains(QStringLiteral("archive_state")) && !ArchiveHasTeams(db) &&
           HasColumn(db, "archive_days", "unusable") && HasColumn(db, "archive_days", "a8_spread_measured");
}

bool ArchiveHasTimeSources(const QSqlDatabase& db) {
    return HasColumn(db, "archive_logs", "time_source");
}

bool ArchiveTracksChanges(const QSqlDatabase& db) {
    // A team archive keeps no sums over every team's logs, as it keeps no stored days.
    return db.tables().contains(QStringLiteral("archive_figures")) && !ArchiveHasTeams(db);
}

bool ArchiveHasNameTrigrams(const QSqlDatabase& db) {
    return db.driverName() == QLatin1String("QSQLITE") && db.tables().contains(QStringLiteral("archive_names"));
}

bool ArchiveHasTeams(const QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("archive_members"));
}

bool BumpArchiveRevision(QSqlDatabase& db, QString& error) {
    return !ArchiveHasStoredDays(db) ||
           ExecSql(db, QStringLiteral("UPDATE archive_state SET revision = revision + 1"), error);
}

bool BumpArchiveRevisionUnrecorded(QSqlDatabase& db, QString& error) {
    return !ArchiveHasStoredDays(db) ||
           ExecSql(db, QStringLiteral("UPDATE archive_state SET revision = revision + 1, days_revision = -1"), error);
}

bool SqlFailed(const QSqlQuery& q, QString& error) {
    error = SqlErrorText(q.lastError());
    return false;
}

bool ExecSql(QSqlDatabase& db, const QString& sql, QString& error) {
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    return SqlFailed(q, error);
}
