#pragma once
// The Qt PostgreSQL driver's own libpq connection, for the archive's bulk reads and writes:
// COPY moves the rows of a full scan and of the stored days several times faster than
// values one by one through Qt SQL, in the same connection and transaction.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class QSqlDatabase;
struct pg_conn; // libpq's PGconn

// Null when the archive is not an open PostgreSQL database.
pg_conn* PgHandle(const QSqlDatabase& db);

// Appends text as a field of COPY's text format (its backslashes, TABs and line ends escaped).
void AppendCopyText(QByteArray& line, QByteArrayView text);

// Runs "COPY ... FROM STDIN" with rows as they are made: more appends some rows (each ended
// by a line feed) to its buffer and says whether there are more to come; each batch is sent
// at once, so that the server stores rows while the next are made. False with the server's
// message.
bool PgCopyIn(pg_conn* conn, const QByteArray& sql, const std::function<bool(QByteArray& rows)>& more,
              QString& error);

// The fields of one row of COPY's text format, unescaped; a NULL is a null view (isNull()),
// an empty text an empty one. Valid only during the call it is handed to.
using PgCopyRow = std::vector<QByteArrayView>;

// Runs "COPY (query) TO STDOUT" and hands each row to each; false with the server's
// message (or the connection's, when it was cut).
bool PgCopyOut(pg_conn* conn, const QByteArray& sql, const std::function<void(const PgCopyRow&)>& each,
               QString& error);

// One row's text as COPY writes it split into its fields (backslash sequences decoded into
// scratch); exposed for the tests of the format.
void SplitCopyRow(QByteArrayView line, PgCopyRow& fields, QByteArray& scratch);

// One statement with its bound values (the archive's "?" placeholders) straight through
// libpq, in one round trip: the Qt driver's own binding formats every value into the text
// of an EXECUTE, which for a statement of a thousand values takes longer than running it.
// Each row's values come as the driver would give them (text, integer or double by the
// column's type; a NULL as a null QVariant). False with the server's message.
bool PgExec(pg_conn* conn, const QString& sql, const QList<QVariant>& values,
            const std::function<void(const std::vector<QVariant>&)>& row, QString& error);
// The statement with its "?" placeholders numbered as PostgreSQL's $1, $2, ... (none inside
// quoted texts or names).
QString PgPlaceholders(const QString& sql);
