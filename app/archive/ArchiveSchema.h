#pragma once
// The archive's schema, written once for SQLite and PostgreSQL: the few statements where
// the two dialects differ live in one table (ArchiveDialect), everything else is shared.

#include <QSqlDatabase>
#include <QString>

// The schema this program writes; an archive with a newer one is refused.
constexpr int kArchiveSchemaVersion = 1;

struct ArchiveDialect {
    const char* driver;     // Qt SQL driver name
    const char* rowId;      // column type of a generated row id
    const char* begin;      // starts a write transaction
    const char* lockSchema; // serialises schema creation between clients (inside the transaction)
    const char* onOpen;     // per-connection settings; statements separated by ';'
};

const ArchiveDialect& SqliteDialect();
const ArchiveDialect& PostgresDialect();

// Creates the tables and indexes of an empty archive, or upgrades an older schema, in one
// transaction. False with a message when the database is another program's, or was made by
// a newer program, or cannot be written.
bool PrepareArchiveSchema(QSqlDatabase& db, const ArchiveDialect& dialect, QString& error);

// The SQL error text of the last failure of a query or database, one line.
QString SqlErrorText(const class QSqlError& e);
