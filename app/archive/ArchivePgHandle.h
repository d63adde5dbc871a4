#pragma once
// The Qt PostgreSQL driver's own connection: for the archive's bulk reads and writes (the
// full scan of the logs, COPY of the stored days), several times faster than value by value
// through Qt SQL in the same connection and transaction, and for bounding waits.

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>
#include <QVariant>
#include <libpq-fe.h>

// Null when the archive is not a PostgreSQL database.
inline PGconn* PgHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant h = db.driver()->handle();
    // The driver registers it under the struct's own name.
    if (!h.isValid() || (qstrcmp(h.typeName(), "pg_conn*") != 0 && qstrcmp(h.typeName(), "PGconn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// Appends text as a field of COPY's text format (its backslashes, TABs and line ends escaped).
inline void AppendCopyText(QByteArray& line, const QByteArray& text) {
    for (const char c : text) {
        switch (c) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        default:
            line += c;
        }
    }
}

// Runs "COPY ... FROM STDIN" with the rows (each ended by a line feed); false with the
// server's message.
inline bool PgCopyIn(PGconn* conn, const QByteArray& sql, const QByteArray& rows, QString& error) {
    PGresult* r = PQexec(conn, sql.constData());
    const bool started = PQresultStatus(r) == PGRES_COPY_IN;
    PQclear(r);
    bool ok = started && PQputCopyData(conn, rows.constData(), int(rows.size())) == 1;
    if (started)
        ok = PQputCopyEnd(conn, ok ? nullptr : "failed") == 1 && ok;
    while ((r = PQgetResult(conn))) {
        ok = ok && PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    if (!ok)
        error = QString::fromUtf8(PQerrorMessage(conn)).simplified();
    return ok;
}
