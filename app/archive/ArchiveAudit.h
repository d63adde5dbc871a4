#pragma once
// The archive's audit trail: one append-only entry per change, per file and employee it
// touched (an addition of a file of three workers writes three entries). Entries are never
// changed nor deleted, except that an erasure takes the erased person's name out of them.
// On PostgreSQL the server writes an entry's time and user itself, whatever the client sends.

#include "core/TableDescription.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class Archive;
class QSqlDatabase;

struct ArchiveAuditEntry {
    QString at;     // ISO 8601 UTC
    QString user;   // the database user (SQLite: the system user)
    QString team;   // empty outside a team archive
    QString action; // add, update, forget, grant, revoke, erase, ...
    QString file;   // the file or download, or the user a grant names
    QString employee;
    int logs = 0;
    QString changes; // an update's fields: field "old" -> "new", one log after the other
};

struct ArchiveHistoryFilter {
    std::optional<QDate> since; // entries of that day and later
    QString file;               // as the archive keeps it
    QString employee;           // compared without regard to case
};

// Writes entries inside the transaction of the change they record.
bool WriteArchiveAudit(QSqlDatabase& db, const QList<ArchiveAuditEntry>& entries, QString& error);

// The entries the filter selects, oldest first.
bool ReadArchiveHistory(Archive& archive, const ArchiveHistoryFilter& filter, QList<ArchiveAuditEntry>& out,
                        QString& error);

// The system user, who writes a SQLite archive's entries.
QString ArchiveSystemUser();

// The entries as a table "History": Time, User, Team, Action, File, Employee, Logs, Changes
// (tremora-cli archive history, and a worker's history on the Exposure page).
TableDescription<ArchiveAuditEntry> ArchiveHistoryColumns();
TextTable ArchiveHistoryTable(const QList<ArchiveAuditEntry>& entries);
