#pragma once
// Teams and roles of a PostgreSQL archive, enforced by the server: row-level security on
// every table that holds logs, files, days or people, policies that read a membership table,
// and functions owned by the archive's owner for what a member may do beyond its rows
// (grant and revoke within its team, take an erased name out of the audit trail).
//
//   viewer     reads the team's files, logs and history
//   hygienist  also adds, updates and forgets the team's files
//   admin      also grants and revokes within the team, erases, reads the pseudonyms' secret
//   owner      (the database user who owns the tables) sees and does everything
//
// Tables with row-level security: archive_files, archive_logs, archive_appearances (by their
// file's team), archive_machine_logs (by their log's team), archive_audit, archive_days and
// archive_state (nobody but the owner: a team archive stores no days), archive_secret
// (admins), archive_members (each user its own rows), and the machines' names and zone
// classes (archive_machine_names, archive_machines: no logs nor people, every team's; read by
// all members, written by hygienists and admins).
// A database superuser passes every policy.

#include <QList>
#include <QString>
#include <QStringList>

class Archive;
class QSqlDatabase;

enum class ArchiveRole { None = 0, Viewer = 1, Hygienist = 2, Admin = 3 };

// "viewer", "hygienist", "admin"; None for any other text.
ArchiveRole ArchiveRoleNamed(const QString& name);
QString ArchiveRoleName(ArchiveRole role);

struct ArchiveMembership {
    QString team;
    ArchiveRole role = ArchiveRole::None;
};

// Makes the archive a team archive (idempotent); run by the owner of the database's tables.
bool InstallArchiveTeams(Archive& archive, QString& error);

// The connection's user: its teams, and whether it owns the archive (or is a superuser).
struct ArchiveMember {
    QString user;
    bool owner = false;
    QList<ArchiveMembership> teams;
    ArchiveRole roleIn(const QString& team) const;
};
bool ReadArchiveMember(Archive& archive, ArchiveMember& out, QString& error);

// The team a change of this user goes to: team when given, else the only team it belongs
// to; false with a message naming what the user may do when it lacks the role needed.
// Outside a team archive: empty, and true.
bool ArchiveTeamFor(Archive& archive, const QString& team, ArchiveRole needed, const QString& what,
                    QString& out, QString& error);

// Membership changes, by the owner or an admin of the team; each writes an audit entry.
bool GrantArchiveRole(Archive& archive, const QString& user, const QString& team, ArchiveRole role,
                      QString& error);
bool RevokeArchiveRole(Archive& archive, const QString& user, const QString& team, QString& error);

// Removes a person's logs and days (every spelling of the name), and the name from the
// audit trail and the logs' appearances, of team (empty:
// every team the user is admin of; the owner: all); one entry "erased: 1 person, N logs,
// by USER" stays. *logs counts the removed logs.
bool EraseArchivePerson(Archive& archive, const QString& employee, const QString& team, int& logs,
                        QString& error);

// Adds to spellings the spellings of the person named in table's employee column (as names
// are matched: NormalisedName), each once.
bool ArchiveSpellingsOf(QSqlDatabase& db, const QString& table, const QString& name, QStringList& spellings,
                        QString& error);
