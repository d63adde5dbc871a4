/*
 * Makes a PostgreSQL archive a team archive, settles which team a user acts in, grants and revokes
 * roles, and erases a person. The server enforces the rights: InstallArchiveTeams creates SQL
 * functions that rank the session's user, and row policies that call them. ArchiveTeamFor checks
 * the same roles in the program, through ReadArchiveMember, so that a refusal can say what is
 * lacking. Granting, revoking and erasing each run inside one transaction and leave an entry in
 * the audit trail. Without teams, the team is an empty text throughout.
 */
#include "archive/ArchiveTeams.h"

#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchiveCase.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveSchema.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {
// Binds the values by position, so the query must already be prepared with one mark for each
// value, in the same order. Qt counts positions anew after each exec, which lets EraseNamesSqlite
// prepare its update once and run it for many rows.
bool Run(QSqlQuery& q, const QVariantList& values, QString& error) {
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    error = SqlErrorText(q.lastError());
    return false;
}

// Compares addresses, not contents: the archive has to hold the very object PostgresDialect()
// returns, as a copy of it would not be recognised.
bool IsPostgres(const Archive& archive) {
    return archive.dialect() == &PostgresDialect();
}

// %S is the archive's schema, which the functions that run with the owner's rights search
// alone (a member's own schema could otherwise put a look-alike table in front).
const char* const kTeamStatements[] = {
    "CREATE TABLE IF NOT EXISTS archive_teams (name TEXT PRIMARY KEY)",
    "CREATE TABLE IF NOT EXISTS archive_members (db_user TEXT NOT NULL,"
    " team TEXT NOT NULL REFERENCES archive_teams(name),"
    " role TEXT NOT NULL CHECK (role IN ('viewer', 'hygienist', 'admin')), PRIMARY KEY (db_user, team))",
    // The caller's role in a team as a rank: 0 none, 1 viewer, 2 hygienist, 3 admin.
    "CREATE OR REPLACE FUNCTION archive_role_in(t TEXT) RETURNS INTEGER LANGUAGE sql STABLE SECURITY DEFINER"
    " SET search_path = %S, pg_temp AS $$"
    " SELECT COALESCE(MAX(CASE role WHEN 'viewer' THEN 1 WHEN 'hygienist' THEN 2 WHEN 'admin' THEN 3 END), 0)"
    " FROM archive_members WHERE db_user = session_user AND team = t $$",
    "CREATE OR REPLACE FUNCTION archive_is_owner() RETURNS BOOLEAN LANGUAGE sql STABLE SECURITY DEFINER"
    " SET search_path = %S, pg_temp AS $$"
    " SELECT session_user = (SELECT pg_get_userbyid(relowner) FROM pg_class"
    " WHERE oid = 'archive_logs'::regclass)"
    " OR (SELECT rolsuper FROM pg_roles WHERE rolname = session_user) $$",
    "CREATE OR REPLACE FUNCTION archive_is_admin() RETURNS BOOLEAN LANGUAGE sql STABLE SECURITY DEFINER"
    " SET search_path = %S, pg_temp AS $$"
    " SELECT EXISTS (SELECT 1 FROM archive_members WHERE db_user = session_user AND role = 'admin') $$",
    "CREATE OR REPLACE FUNCTION archive_is_writer() RETURNS BOOLEAN LANGUAGE sql STABLE SECURITY DEFINER"
    " SET search_path = %S, pg_temp AS $$"
    " SELECT EXISTS (SELECT 1 FROM archive_members WHERE db_user = session_user AND role <> 'viewer') $$",
    // Grants: membership rows, and the table rights every member has (the policies decide
    // which rows). Only the owner makes teams.
    "CREATE OR REPLACE FUNCTION archive_grant(who TEXT, t TEXT, r TEXT) RETURNS VOID LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = %S, pg_temp AS $$\n"
    "BEGIN\n"
    "  IF NOT archive_is_owner() AND archive_role_in(t) < 3 THEN\n"
    "    RAISE EXCEPTION 'Only the archive''s owner or an admin of team % may grant roles in it.', t"
    " USING ERRCODE = '42501';\n"
    "  END IF;\n"
    "  IF NOT EXISTS (SELECT 1 FROM archive_teams WHERE name = t) AND NOT archive_is_owner() THEN\n"
    "    RAISE EXCEPTION 'There is no team % in the archive; only its owner makes teams.', t"
    " USING ERRCODE = '42501';\n"
    "  END IF;\n"
    "  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = who) THEN\n"
    "    RAISE EXCEPTION 'There is no database user %; the server''s administrator makes users.', who;\n"
    "  END IF;\n"
    "  INSERT INTO archive_teams (name) VALUES (t) ON CONFLICT DO NOTHING;\n"
    "  INSERT INTO archive_members (db_user, team, role) VALUES (who, t, r)"
    " ON CONFLICT (db_user, team) DO UPDATE SET role = excluded.role;\n"
    "  EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON archive_files, archive_logs,"
    " archive_appearances, archive_machine_logs, archive_machine_names, archive_machines, archive_protected"
    " TO %I', who);\n"
    "  EXECUTE format('GRANT SELECT, INSERT ON archive_audit TO %I', who);\n"
    // The logs' trigger records their changes; members write them but read none.
    "  EXECUTE format('GRANT INSERT ON archive_changes TO %I', who);\n"
    "  EXECUTE format('GRANT SELECT ON archive_schema, archive_secret, archive_members, archive_teams,"
    " archive_state, archive_days TO %I', who);\n"
    "  EXECUTE format('GRANT USAGE ON ALL SEQUENCES IN SCHEMA %S TO %I', who);\n"
    "  INSERT INTO archive_audit (at, db_user, team, action, file, employee, logs, changes)"
    " VALUES ('', '', t, 'grant', who, '', 0, 'role ' || r);\n"
    "END $$",
    "CREATE OR REPLACE FUNCTION archive_revoke(who TEXT, t TEXT) RETURNS VOID LANGUAGE plpgsql"
    " SECURITY DEFINER SET search_path = %S, pg_temp AS $$\n"
    "BEGIN\n"
    "  IF NOT archive_is_owner() AND archive_role_in(t) < 3 THEN\n"
    "    RAISE EXCEPTION 'Only the archive''s owner or an admin of team % may revoke roles in it.', t"
    " USING ERRCODE = '42501';\n"
    "  END IF;\n"
    "  DELETE FROM archive_members WHERE db_user = who AND team = t;\n"
    "  IF NOT FOUND THEN\n"
    "    RAISE EXCEPTION '% has no role in team %.', who, t;\n"
    "  END IF;\n"
    "  IF NOT EXISTS (SELECT 1 FROM archive_members WHERE db_user = who) THEN\n"
    "    EXECUTE format('REVOKE ALL ON archive_files, archive_logs, archive_appearances,"
    " archive_machine_logs, archive_machine_names, archive_machines, archive_protected, archive_audit,"
    " archive_schema,"
    " archive_secret, archive_members, archive_teams, archive_state, archive_days FROM %I', who);\n"
    "    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %S FROM %I', who);\n"
    "  END IF;\n"
    "  INSERT INTO archive_audit (at, db_user, team, action, file, employee, logs, changes)"
    " VALUES ('', '', t, 'revoke', who, '', 0, '');\n"
    "END $$",
    "REVOKE ALL ON archive_teams, archive_members, archive_secret FROM PUBLIC",
    // The stored days and sums of a team archive would sum every team's logs: none are kept.
    "DELETE FROM archive_days",
    "DELETE FROM archive_reached",
    "DELETE FROM archive_tool_sums",
    "DELETE FROM archive_changes",
};

// Each policy is made again (DROP first), so that installing twice leaves one of each.
struct Policy {
    const char* table;
    const char* name;
    // Everything that follows the table's name in CREATE POLICY: the command, then USING for the
    // rows already there and WITH CHECK for the rows as written.
    const char* rule;
};
// PostgreSQL lets a row through when any policy for the command does, and refuses a command that
// has none. A viewer (rank 1) passes the read rules and fails those that ask for 2; a hygienist
// passes both. The change rules test the old and the new row, so a log cannot be moved into a team
// where the user may not write. The audit trail has rules for reading and adding alone, which
// leaves members no way to alter an entry.
const Policy kPolicies[] = {
    {"archive_files", "archive_files_read", "FOR SELECT USING (archive_role_in(team) >= 1)"},
    {"archive_files", "archive_files_add", "FOR INSERT WITH CHECK (archive_role_in(team) >= 2)"},
    {"archive_files", "archive_files_change",
     "FOR UPDATE USING (archive_role_in(team) >= 2) WITH CHECK (archive_role_in(team) >= 2)"},
    {"archive_files", "archive_files_remove", "FOR DELETE USING (archive_role_in(team) >= 2)"},
    {"archive_logs", "archive_logs_read", "FOR SELECT USING (archive_role_in(team) >= 1)"},
    {"archive_logs", "archive_logs_add", "FOR INSERT WITH CHECK (archive_role_in(team) >= 2)"},
    {"archive_logs", "archive_logs_change",
     "FOR UPDATE USING (archive_role_in(team) >= 2) WITH CHECK (archive_role_in(team) >= 2)"},
    {"archive_logs", "archive_logs_remove", "FOR DELETE USING (archive_role_in(team) >= 2)"},
    {"archive_appearances", "archive_appearances_read",
     "FOR SELECT USING (EXISTS (SELECT 1 FROM archive_files f WHERE f.id = file_id))"},
    // A log appears only in a file of its own team.
    {"archive_appearances", "archive_appearances_write",
     "FOR ALL USING (EXISTS (SELECT 1 FROM archive_files f"
     " WHERE f.id = file_id AND archive_role_in(f.team) >= 2))"
     " WITH CHECK (EXISTS (SELECT 1 FROM archive_files f JOIN archive_logs l ON l.team = f.team"
     " WHERE f.id = file_id AND l.id = log_id AND archive_role_in(f.team) >= 2))"},
    // A machine reading is a copy of a log's values: it goes with its log.
    {"archive_machine_logs", "archive_machine_logs_read",
     "FOR SELECT USING (EXISTS (SELECT 1 FROM archive_logs l WHERE l.id = log_id))"},
    {"archive_machine_logs", "archive_machine_logs_write",
     "FOR ALL USING (EXISTS (SELECT 1 FROM archive_logs l"
     " WHERE l.id = log_id AND archive_role_in(l.team) >= 2))"
     " WITH CHECK (EXISTS (SELECT 1 FROM archive_logs l"
     " WHERE l.id = log_id AND archive_role_in(l.team) >= 2))"},
    // A worker's protected periods are the team's that marked them.
    {"archive_protected", "archive_protected_read", "FOR SELECT USING (archive_role_in(team) >= 1)"},
    {"archive_protected", "archive_protected_write",
     "FOR ALL USING (archive_role_in(team) >= 2) WITH CHECK (archive_role_in(team) >= 2)"},
    // The machines' names and zone classes are every team's; viewers only read them.
    {"archive_machine_names", "archive_machine_names_read", "FOR SELECT USING (true)"},
    {"archive_machine_names", "archive_machine_names_write",
     "FOR ALL USING (archive_is_writer()) WITH CHECK (archive_is_writer())"},
    {"archive_machines", "archive_machines_read", "FOR SELECT USING (true)"},
    {"archive_machines", "archive_machines_write",
     "FOR ALL USING (archive_is_writer()) WITH CHECK (archive_is_writer())"},
    // The changes the logs' trigger records: written by hygienists and admins, read by the
    // owner only (a team archive keeps no sums over every team's logs).
    {"archive_changes", "archive_changes_add", "FOR INSERT WITH CHECK (archive_is_writer())"},
    {"archive_audit", "archive_audit_read", "FOR SELECT USING (archive_role_in(team) >= 1)"},
    {"archive_audit", "archive_audit_add", "FOR INSERT WITH CHECK (archive_role_in(team) >= 2)"},
    {"archive_secret", "archive_secret_read", "FOR SELECT USING (archive_is_admin())"},
    {"archive_members", "archive_members_read", "FOR SELECT USING (db_user = session_user)"},
};
// archive_days and archive_state have no entry in kPolicies: with row security on and no policy,
// PostgreSQL shows members no rows of them, although archive_grant lets them select. The tables'
// owner is exempt from row security, which the SQL functions that run with the owner's rights
// depend on.
const char* const kRowSecureTables[] = {"archive_files",         "archive_logs",     "archive_appearances",
                                        "archive_audit",         "archive_days",     "archive_state",
                                        "archive_secret",        "archive_members",  "archive_machine_logs",
                                        "archive_machine_names", "archive_machines", "archive_protected"};

// ArchiveTeamFor compares these numbers, so the enumerators must rise with the rights: None,
// Viewer, Hygienist, Admin.
int Rank(ArchiveRole r) {
    return int(r);
}
} // namespace

// Looks the text up through ArchiveRoleName, so the spellings stand in one place. The match is
// exact: an unknown text, an empty one or one in other capitals gives None, which carries no
// rights.
ArchiveRole ArchiveRoleNamed(const QString& name) {
    for (ArchiveRole r : {ArchiveRole::Viewer, ArchiveRole::Hygienist, ArchiveRole::Admin})
        if (name == ArchiveRoleName(r))
            return r;
    return ArchiveRole::None;
}

// These texts are stored in archive_members.role and compared inside the SQL functions and the
// column's CHECK, so a change here needs the same change there. None gives an empty text, which
// that column refuses.
QString ArchiveRoleName(ArchiveRole role) {
    switch (role) {
    case ArchiveRole::Viewer:
        return QStringLiteral("viewer");
    case ArchiveRole::Hygienist:
        return QStringLiteral("hygienist");
    case ArchiveRole::Admin:
        return QStringLiteral("admin");
    case ArchiveRole::None:
        break;
    }
    return {};
}

// Team names are compared exactly. The table's primary key allows a user one role per team, so the
// first match is the only one. An owner without a membership gets None here; callers test the
// owner flag beside it.
ArchiveRole ArchiveMember::roleIn(const QString& team) const {
    for (const ArchiveMembership& m : teams)
        if (m.team == team)
            return m.role;
    return ArchiveRole::None;
}

// Can be run again on a team archive: tables are made only if absent, functions are replaced and
// policies dropped and remade. One transaction covers it all, so no other client meets a table
// whose row security is on while its policies are still to come.
bool InstallArchiveTeams(Archive& archive, QString& error) {
    if (!IsPostgres(archive)) {
        error = QStringLiteral("Teams need a PostgreSQL archive: a SQLite archive is a single user's file.");
        return false;
    }
    QSqlDatabase db = archive.database();
    return archive.inTransaction(
        [&](QString& err) {
            // The functions run with the rights of whoever creates them, so the tables' owner has
            // to be the one: only then can they read archive_members past its own policy. A
            // superuser who is not the owner is refused here too, though archive_is_owner()
            // accepts one.
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT current_schema(), pg_get_userbyid(relowner) = current_user "
                                       "FROM pg_class WHERE oid = 'archive_logs'::regclass")) ||
                !q.next()) {
                err = SqlErrorText(q.lastError());
                return false;
            }
            if (!q.value(1).toBool()) {
                err = QStringLiteral("Only the owner of the archive's tables can make it a team archive.");
                return false;
            }
            // Quoted as an identifier, since it goes into the statement text: a schema lab gives
            // SET search_path = "lab", pg_temp.
            const QString schema =
                db.driver()->escapeIdentifier(q.value(0).toString(), QSqlDriver::TableName);
            // Taken before the first change, so that two clients installing at once do so one
            // after the other.
            const char* lock = archive.dialect()->lockSchema;
            if (!ExecSql(db, QString::fromLatin1(lock), err))
                return false;
            for (const char* s : kTeamStatements)
                if (!ExecSql(db, QString::fromLatin1(s).replace(QLatin1String("%S"), schema), err))
                    return false;
            for (const char* t : kRowSecureTables)
                if (!ExecSql(db,
                          QStringLiteral("ALTER TABLE %1 ENABLE ROW LEVEL SECURITY").arg(QLatin1String(t)),
                          err))
                    return false;
            for (const Policy& p : kPolicies) {
                // PostgreSQL has no CREATE OR REPLACE for policies, hence the drop; inside the
                // transaction nobody sees the gap.
                if (!ExecSql(db,
                          QStringLiteral("DROP POLICY IF EXISTS %1 ON %2")
                              .arg(QLatin1String(p.name), QLatin1String(p.table)),
                          err) ||
                    !ExecSql(db,
                          QStringLiteral("CREATE POLICY %1 ON %2 %3")
                              .arg(QLatin1String(p.name), QLatin1String(p.table), QLatin1String(p.rule)),
                          err))
                    return false;
            }
            return true;
        },
        error);
}

// The result is cleared first, so nothing of an earlier call remains after a failure. On SQLite
// the system user counts as the owner and has no teams, which lets callers treat both kinds of
// archive alike.
bool ReadArchiveMember(Archive& archive, ArchiveMember& out, QString& error) {
    out = {};
    QSqlDatabase db = archive.database();
    if (!IsPostgres(archive)) {
        out.user = ArchiveSystemUser();
        out.owner = true;
        return true;
    }
    QSqlQuery q(db);
    // The same test as archive_is_owner(), written out because that function is made only when
    // teams are installed, and this must also work in a PostgreSQL archive without them.
    if (!q.exec(QStringLiteral(
            "SELECT session_user, session_user = (SELECT pg_get_userbyid(relowner) FROM pg_class "
            "WHERE oid = 'archive_logs'::regclass) OR (SELECT rolsuper FROM pg_roles WHERE "
            "rolname = session_user)")) ||
        !q.next()) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    out.user = q.value(0).toString();
    out.owner = q.value(1).toBool();
    if (!ArchiveHasTeams(db))
        return true;
    // The policy shows a member only their own rows, but the owner sees everyone's; the condition
    // keeps the result to the user's own teams for both.
    if (!q.exec(QStringLiteral(
            "SELECT team, role FROM archive_members WHERE db_user = session_user ORDER BY team"))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    while (q.next())
        out.teams.append({q.value(0).toString(), ArchiveRoleNamed(q.value(1).toString())});
    return true;
}

// Settles the team a command works in and whether the user may do it. An archive without teams
// succeeds with an empty out, unless a team was named. Use out only after true: a refusal for want
// of rights comes when it is already filled.
bool ArchiveTeamFor(Archive& archive, const QString& team, ArchiveRole needed, const QString& what,
                    QString& out, QString& error) {
    out.clear();
    if (!IsPostgres(archive) || !ArchiveHasTeams(archive.database())) {
        if (!team.isEmpty()) {
            error = QStringLiteral(
                        "The archive %1 has no teams (only a PostgreSQL archive made with archive init "
                        "--teams has).")
                        .arg(archive.description());
            return false;
        }
        return true;
    }
    ArchiveMember me;
    if (!ReadArchiveMember(archive, me, error))
        return false;
    if (team.isEmpty()) {
        // Without a name the choice must be unambiguous: one membership is taken, none or several
        // need --team. This holds for the owner as well, who could otherwise be writing into a
        // team nobody named.
        if (me.teams.size() != 1) {
            error =
                me.teams.isEmpty()
                    ? (me.owner
                           ? QStringLiteral("The archive's owner %1 belongs to no team: name the team with "
                                            "--team.")
                                 .arg(me.user)
                           : QStringLiteral("The database user %1 belongs to no team of the archive; its "
                                            "owner or a team's admin can grant it a role (archive grant).")
                                 .arg(me.user))
                    : QStringLiteral("The database user %1 belongs to several teams: name one with --team.")
                          .arg(me.user);
            return false;
        }
        out = me.teams.first().team;
    } else {
        out = team;
    }
    const ArchiveRole role = me.roleIn(out);
    // The owner passes without a role in the team. For others a higher role includes the lower
    // ones: an admin may do what takes a hygienist, a viewer may not.
    if (me.owner || Rank(role) >= Rank(needed))
        return true;
    // The texts go in through one arg call, which replaces all places at once; in a chain of
    // calls, a user name containing %2 would be filled in again.
    error = role == ArchiveRole::None
                ? QStringLiteral("The database user %1 has no role in team %2 and cannot %3.")
                      .arg(me.user, out, what)
                : QStringLiteral("The database user %1 is a %2 of team %3 and cannot %4: that takes a %5.")
                      .arg(me.user, ArchiveRoleName(role), out, what, ArchiveRoleName(needed));
    return false;
}

// Whether the caller may grant is decided in archive_grant on the server, not here. It also makes
// the team when the owner names a new one, gives the user the table rights and writes the audit
// entry. Granting again in the same team replaces the role: a viewer granted hygienist holds only
// the latter.
bool GrantArchiveRole(Archive& archive, const QString& user, const QString& team, ArchiveRole role,
                      QString& error) {
    // Tested first because archive_grant exists only once teams are installed; the user gets
    // advice instead of an SQL error.
    if (!IsPostgres(archive) || !ArchiveHasTeams(archive.database())) {
        error = QStringLiteral(
                    "The archive %1 has no teams: make it a team archive first (archive init --teams).")
                    .arg(archive.description());
        return false;
    }
    QSqlDatabase db = archive.database();
    return archive.inTransaction(
        [&](QString& err) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT archive_grant(?, ?, ?)"));
            return Run(q, {user, team, ArchiveRoleName(role)}, err);
        },
        error);
}

// As with granting, the server's function checks the caller. A user with roles in two teams keeps
// the table rights after the first is revoked, as the policies already hide that team's rows; they
// are withdrawn with the last role. Revoking a role the user does not have is an error.
bool RevokeArchiveRole(Archive& archive, const QString& user, const QString& team, QString& error) {
    if (!IsPostgres(archive) || !ArchiveHasTeams(archive.database())) {
        error = QStringLiteral("The archive %1 has no teams.").arg(archive.description());
        return false;
    }
    QSqlDatabase db = archive.database();
    return archive.inTransaction(
        [&](QString& err) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT archive_revoke(?, ?)"));
            return Run(q, {user, team}, err);
        },
        error);
}

namespace {
// The name taken out of a SQLite archive's entries, in a transaction that drops the
// append-only triggers and makes them again.
bool EraseNamesSqlite(QSqlDatabase& db, const QString& name, QString& error) {
    // The triggers would refuse the update below. This must run inside the caller's transaction:
    // an early return on failure leaves them dropped, and only undoing the transaction brings them
    // back.
    if (!ExecSql(db, QStringLiteral("DROP TRIGGER IF EXISTS archive_audit_no_update"), error) ||
        !ExecSql(db, QStringLiteral("DROP TRIGGER IF EXISTS archive_audit_no_delete"), error))
        return false;
    QSqlQuery read(db), write(db);
    read.prepare(
        QStringLiteral("SELECT id, employee, changes FROM archive_audit WHERE tremora_fold(employee) = ? "
                       "OR instr(tremora_fold(changes), ?) > 0"));
    // The column side is folded by tremora_fold in SQL and the name by ArchiveFoldCase; the two
    // must fold alike, or entries would be missed.
    const QString folded = ArchiveFoldCase(name);
    if (!Run(read, {folded, folded}, error))
        return false;
    write.prepare(QStringLiteral("UPDATE archive_audit SET employee = ?, changes = ? WHERE id = ?"));
    while (read.next()) {
        // An entry may be found only through its changes text and name someone else as employee,
        // so that field is emptied only when it is exactly this name. Another spelling of the
        // person has its own call from EraseArchivePerson.
        const QString employee = read.value(1).toString() == name ? QString() : read.value(1).toString();
        QString changes = read.value(2).toString();
        changes.replace(name, QStringLiteral("[erased]"), Qt::CaseInsensitive);
        if (!Run(write, {ArchiveText(employee), ArchiveText(changes), read.value(0)}, error))
            return false;
    }
    // Made again before the transaction ends, so no other client ever sees the trail without its
    // guards.
    for (const char* s : kSqliteAuditGuards)
        if (!ExecSql(db, QString::fromLatin1(s), error))
            return false;
    return true;
}
} // namespace

// Works in two stages: first the name and the teams are settled, with nothing written, then one
// transaction removes logs, protected periods, stored sums and the name in appearances and audit
// entries. logs tells how many logs were deleted and may be 0 on success.
bool EraseArchivePerson(Archive& archive, const QString& employee, const QString& team, int& logs,
                        QString& error) {
    logs = 0;
    const QString name = employee.simplified();
    // An empty name has to stop here: it would become the first of the spellings and match the
    // logs that have no employee.
    if (name.isEmpty()) {
        error = QStringLiteral("Name the person to erase (--employee).");
        return false;
    }
    QSqlDatabase db = archive.database();
    const bool teams = IsPostgres(archive) && ArchiveHasTeams(db);
    ArchiveMember me;
    if (!ReadArchiveMember(archive, me, error))
        return false;
    // The teams erased in: the one named, the user's admin teams, or (the owner) all.
    QStringList inTeams;
    // An admin of one team who is a viewer in another erases in the first only. After this block
    // an empty inTeams means no limit: either the archive has no teams, or its owner named none.
    if (teams) {
        if (!team.isEmpty()) {
            QString t;
            if (!ArchiveTeamFor(archive, team, ArchiveRole::Admin, QStringLiteral("erase a person"), t,
                                error))
                return false;
            inTeams << t;
        } else if (!me.owner) {
            for (const ArchiveMembership& m : me.teams)
                if (m.role == ArchiveRole::Admin)
                    inTeams << m.team;
            if (inTeams.isEmpty()) {
                error = QStringLiteral("The database user %1 is admin of no team and cannot erase a person.")
                            .arg(me.user);
                return false;
            }
        }
    } else if (!team.isEmpty()) {
        error = QStringLiteral("The archive %1 has no teams.").arg(archive.description());
        return false;
    }
    QSqlQuery q(db);
    return archive.inTransaction(
        [&](QString& err) {
            // Every spelling of the person the archive holds, as names are matched.
            QStringList spellings{name};
            // Collected before anything is deleted, since the rows about to go are where the
            // spellings are found. Each table is searched because one may hold a spelling the
            // others lack. The stored days are left out where teams keep none or the schema is
            // older.
            for (const char* table :
                 {"archive_logs", "archive_appearances", "archive_days", "archive_audit"}) {
                if (QString::fromLatin1(table) == QLatin1String("archive_days") &&
                    (teams || !ArchiveHasStoredDays(db)))
                    continue;
                if (!ArchiveSpellingsOf(db, QString::fromLatin1(table), name, spellings, err))
                    return false;
            }
            QStringList marks;
            for (int i = 0; i < spellings.size(); ++i)
                marks << QStringLiteral("?");
            // Spellings are bound, never written into the statement: three of them give employee
            // IN (?, ?, ?).
            const QString among = QStringLiteral("employee IN (%1)").arg(marks.join(QStringLiteral(", ")));
            QVariantList values;
            for (const QString& spelling : spellings)
                values << spelling;
            QString teamTerm;
            QVariantList teamValues = values;
            // Values are bound by position, so the teams follow the spellings as their marks do:
            // two spellings and one team give employee IN (?, ?) AND team IN (?) with three
            // values. Without teams the term stays empty and teamValues equals values.
            if (!inTeams.isEmpty()) {
                QStringList teamMarks;
                for (const QString& t : inTeams) {
                    teamMarks << QStringLiteral("?");
                    teamValues << t;
                }
                teamTerm = QStringLiteral(" AND team IN (%1)").arg(teamMarks.join(QStringLiteral(", ")));
            }
            // The files that held only this person's logs are left empty, not removed: they
            // are still the files that were read.
            q.prepare(QStringLiteral("DELETE FROM archive_logs WHERE %1%2").arg(among, teamTerm));
            if (!Run(q, teamValues, err))
                return false;
            // Read before the query is prepared again, which would lose the count.
            logs = q.numRowsAffected();
            q.prepare(QStringLiteral("DELETE FROM archive_protected WHERE %1%2").arg(among, teamTerm));
            if (!Run(q, teamValues, err))
                return false;
            // Other logs' appearances that named the person in a file (the log's own fields
            // say otherwise now): the name goes from them too.
            q.prepare(QStringLiteral("UPDATE archive_appearances SET employee = '' WHERE %1").arg(among));
            if (!Run(q, values, err))
                return false;
            if (!teams && ArchiveHasStoredDays(db)) {
                q.prepare(QStringLiteral("DELETE FROM archive_days WHERE %1").arg(among));
                if (!Run(q, values, err))
                    return false;
            }
            // The sums kept beside the logs hold the name too (the owner's, in a team archive).
            for (const char* table : {"archive_changes", "archive_reached"}) {
                // An older archive may lack these tables, and a member who is not the owner has no
                // right to delete from them, so an attempt would fail the whole erasure.
                if (!db.tables().contains(QString::fromLatin1(table)) || (teams && !me.owner))
                    continue;
                q.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QLatin1String(table), among));
                if (!Run(q, values, err))
                    return false;
            }
            for (const QString& spelling : spellings) {
                if (IsPostgres(archive)) {
                    // Without a team the list holds one empty entry, so that the loop still runs
                    // once; the empty entry is passed as a NULL of text type, not as an empty team
                    // name.
                    for (const QString& t : inTeams.isEmpty() ? QStringList{QString()} : inTeams) {
                        q.prepare(QStringLiteral("SELECT archive_erase_names(?, ?)"));
                        if (!Run(q,
                                 {spelling,
                                  t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t)},
                                 err))
                            return false;
                    }
                } else if (!EraseNamesSqlite(db, spelling, err)) {
                    return false;
                }
            }
            QList<ArchiveAuditEntry> entries;
            // Tells the number of logs and who erased them but not the person, whose name would
            // otherwise return to the trail just cleared of it.
            const QString said = QStringLiteral("erased: 1 person, %1 logs, by %2").arg(logs).arg(me.user);
            // One entry for each team, as members read only their own teams' entries; every one
            // carries the total over all the teams.
            for (const QString& t : inTeams.isEmpty() ? QStringList{QString()} : inTeams)
                entries.append({{}, {}, t, QStringLiteral("erase"), {}, {}, logs, said});
            // The erasure is recorded even when no log was found. The revision moves only when
            // logs went, so stored days are not computed again for nothing.
            return WriteArchiveAudit(db, entries, err) && (logs == 0 || BumpArchiveRevision(db, err));
        },
        error);
}

// Adds to spellings what the table holds of the same person and keeps what is already there, so
// several tables can be gathered into one list. The table's name becomes part of the statement
// text and must be a fixed name from the code, never user input.
bool ArchiveSpellingsOf(QSqlDatabase& db, const QString& table, const QString& name, QStringList& spellings,
                        QString& error) {
    const QString wanted = NormalisedName(name);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT DISTINCT employee FROM %1 WHERE employee IS NOT NULL").arg(table))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    while (q.next()) {
        const QString spelling = q.value(0).toString();
        // Names are compared normalised in the program, while the list keeps the text exactly as
        // stored, because the deletes match employee by equality.
        if (!spelling.isEmpty() && NormalisedName(spelling) == wanted && !spellings.contains(spelling))
            spellings << spelling;
    }
    return true;
}
