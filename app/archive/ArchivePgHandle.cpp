/*
 * Drives the libpq connection inside Qt's PostgreSQL driver directly, for COPY streams in text
 * format and for single statements with bound values. PgCopyIn and PgCopyOut both open with
 * StartCopy and close with EndResults, which reads the results to the end so that the connection
 * can take its next command. Incoming rows pass through SplitCopyRow into views that last for one
 * callback. PgExec numbers the placeholders, sends the values as text and turns the answer's cells
 * back into variants. A failure leaves the server's or the connection's message in the caller's
 * error.
 */
#include "archive/ArchivePgHandle.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <libpq-fe.h>

pg_conn* PgHandle(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver())
        return nullptr;
    // The variant holds the pointer itself, so data() is the address of a PGconn* and is
    // dereferenced once below. The type name is compared first because the cast checks nothing.
    const QVariant h = db.driver()->handle();
    // The driver names the type by libpq's struct tag.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.data());
}

// Only these four characters have a meaning in the format: an unescaped TAB would start a new
// field, a line end a new row, and a backslash a sequence. The rest goes through byte by byte, so
// UTF-8 stays whole.
void AppendCopyText(QByteArray& line, QByteArrayView text) {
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

namespace {
// Prefers the message of the result; a null result, or one without a text, falls back to the
// connection's last message. simplified() puts the server's several lines into one.
QString ServerMessage(PGconn* conn, const PGresult* r = nullptr) {
    const char* text = r ? PQresultErrorMessage(r) : nullptr;
    if (!text || !*text)
        text = PQerrorMessage(conn);
    return QString::fromUtf8(text).simplified();
}

// Reads the results left of a command: false (error set once) when one of them failed.
bool EndResults(PGconn* conn, bool ok, QString& error) {
    // Runs until PQgetResult gives null, even after a failure: libpq accepts no new command while
    // results are left. The first failure sets the error and the later ones do not replace it.
    while (PGresult* r = PQgetResult(conn)) {
        const ExecStatusType s = PQresultStatus(r);
        if (ok && s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) {
            error = ServerMessage(conn, r);
            ok = false;
        }
        PQclear(r);
    }
    if (!ok && error.isEmpty())
        error = ServerMessage(conn);
    return ok;
}


// Runs a COPY statement up to its rows; false (its results read) when the server refused it.
bool StartCopy(PGconn* conn, const QByteArray& sql, ExecStatusType wanted, QString& error) {
    // PQexec returns as soon as the server is ready for the rows or about to send them, which the
    // wanted status (COPY_IN or COPY_OUT) confirms.
    PGresult* r = PQexec(conn, sql.constData());
    const bool started = PQresultStatus(r) == wanted;
    if (!started)
        error = ServerMessage(conn, r);
    PQclear(r);
    return started || EndResults(conn, false, error);
}
} // namespace

void SplitCopyRow(QByteArrayView line, PgCopyRow& fields, QByteArray& scratch) {
    fields.clear();
    if (line.endsWith('\n'))
        line.chop(1);
    // Decoded fields are never longer than their text: scratch never moves while in use.
    scratch.resize(line.size());
    char* out = scratch.data();
    const char* p = line.data();
    const char* const end = p + line.size();
    for (;;) {
        const char* start = p;
        // Stops at the end of the field or at its first backslash; a field without one needs no
        // copy.
        while (p < end && *p != '\t' && *p != '\\')
            ++p;
        if (p == end || *p == '\t') {
            fields.push_back(QByteArrayView(start, p - start)); // plain text: a view into the line
        } else if (p == start && p + 1 < end && p[1] == 'N' && (p + 2 == end || p[2] == '\t')) {
            fields.push_back(QByteArrayView()); // "\N" alone is a NULL
            p += 2;
        } else {
            // The part before the first backslash is copied too, since a view needs the whole
            // field in one piece.
            char* const first = out;
            for (const char* s = start; s < p; ++s)
                *out++ = *s;
            while (p < end && *p != '\t') {
                // A backslash that ends the line has nothing to escape and is kept as it is.
                if (*p != '\\' || p + 1 == end) {
                    *out++ = *p++;
                    continue;
                }
                const char c = p[1];
                p += 2;
                switch (c) {
                case 'b': *out++ = '\b'; break;
                case 'f': *out++ = '\f'; break;
                case 'n': *out++ = '\n'; break;
                case 'r': *out++ = '\r'; break;
                case 't': *out++ = '\t'; break;
                case 'v': *out++ = '\v'; break;
                case 'x': { // up to two hex digits
                    unsigned v = 0;
                    // At most two digits are read, and never past the line: \x41 gives 0x41, "A".
                    // Without a digit, next stays at p and only the "x" is written.
                    const auto [next, fault] = std::from_chars(p, std::min(p + 2, end), v, 16);
                    *out++ = fault == std::errc() ? char(v) : 'x';
                    p = next;
                    break;
                }
                default:
                    if (c >= '0' && c <= '7') { // up to three octal digits, this one the first
                        unsigned v = 0;
                        // p is already behind the first digit, hence p - 1: \101 reads 101 in
                        // octal, 65, "A".
                        const auto next = std::from_chars(p - 1, std::min(p + 2, end), v, 8).ptr;
                        *out++ = char(v);
                        p = next;
                    } else {
                        *out++ = c; // a backslash before any other character stands for it
                    }
                }
            }
            fields.push_back(QByteArrayView(first, out - first));
        }
        if (p == end)
            return;
        // After a TAB at the very end the loop runs once more and adds the empty last field.
        ++p; // the TAB
    }
}

bool PgCopyIn(pg_conn* conn, const QByteArray& sql, const std::function<bool(QByteArray& rows)>& more,
              QString& error) {
    if (!StartCopy(conn, sql, PGRES_COPY_IN, error))
        return false;
    QByteArray rows;
    bool ok = true, going = true;
    while (ok && going) {
        rows.clear();
        // more may add its last rows and return false in the same call, so the buffer is sent
        // before going is looked at. An empty batch is skipped, not taken for the end.
        going = more(rows);
        ok = rows.isEmpty() || PQputCopyData(conn, rows.constData(), int(rows.size())) == 1;
    }
    if (!ok)
        error = ServerMessage(conn);
    // PQputCopyEnd comes first in the condition so that it is called after a failed send as well:
    // its text then makes the server fail the COPY, and no part of the rows is kept.
    ok = PQputCopyEnd(conn, ok ? nullptr : "the rows could not be sent") == 1 && ok;
    return EndResults(conn, ok, error);
}

bool PgCopyOut(pg_conn* conn, const QByteArray& sql, const std::function<void(const PgCopyRow&)>& each,
               QString& error) {
    if (!StartCopy(conn, sql, PGRES_COPY_OUT, error))
        return false;
    PgCopyRow fields;
    QByteArray scratch;
    char* buffer = nullptr;
    int n;
    while ((n = PQgetCopyData(conn, &buffer, 0)) > 0) {
        // The fields point into buffer and scratch, so the buffer is freed only after each has
        // returned.
        SplitCopyRow(QByteArrayView(buffer, n), fields, scratch);
        each(fields);
        PQfreemem(buffer);
        buffer = nullptr;
    }
    // -1 is the regular end of the rows, and an error of the server during the query shows in the
    // results EndResults reads; -2 is a failure of the reading itself.
    const bool broken = n == -2;
    if (broken)
        error = ServerMessage(conn);
    return EndResults(conn, !broken, error);
}

// Copies the text and tracks whether it is inside quotes: a = ? AND b = '?' AND c = ? becomes a =
// $1 AND b = '?' AND c = $2. A doubled quote inside a text closes it and opens it again at once,
// which leaves the state right.
QString PgPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + sql.size() / 4);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

namespace {
// A number as the server writes it ('.' whatever the locale, the shortest exact text).
template <typename T>
QVariant Parsed(const char* p, int n) {
    T x = 0;
    // x stays 0 when the text holds no number.
    std::from_chars(p, p + n, x);
    return QVariant::fromValue(x);
}
} // namespace

bool PgExec(pg_conn* conn, const QString& sql, const QList<QVariant>& values,
            const std::function<void(const std::vector<QVariant>&)>& row, QString& error) {
    // Both vectors get their full size before the loop: params points into the bytes texts owns,
    // which must stay in place until PQexecParams has returned.
    std::vector<QByteArray> texts(size_t(values.size()));
    std::vector<const char*> params(size_t(values.size()));
    char number[32];
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        QByteArray& t = texts[size_t(i)];
        switch (v.typeId()) {
        case QMetaType::Double: {
            // The shortest text that reads back as the same value.
            const auto end = std::to_chars(number, number + sizeof number, v.toDouble()).ptr;
            t = QByteArray(number, end - number);
            break;
        }
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            t = QByteArray::number(v.toLongLong());
            break;
        default:
            t = v.toString().toUtf8();
        }
        // A null pointer is how libpq is told of a NULL; an empty text is sent as an empty text.
        params[size_t(i)] = v.isNull() ? nullptr : t.constData();
    }
    // No parameter types are given, so the server infers each from its place in the statement. The
    // last 0 asks for the results as text, which Parsed relies on.
    PGresult* r = PQexecParams(conn, PgPlaceholders(sql).toUtf8().constData(), int(params.size()), nullptr,
                               params.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok) {
        error = ServerMessage(conn, r);
    } else if (status == PGRES_TUPLES_OK && row) {
        constexpr Oid kInt2 = 21, kInt4 = 23, kInt8 = 20, kFloat4 = 700, kFloat8 = 701;
        const int columns = PQnfields(r);
        // One vector serves all rows: the callback must copy what it wants to keep.
        std::vector<QVariant> cells(static_cast<size_t>(columns));
        for (int i = 0; i < PQntuples(r); ++i) {
            for (int c = 0; c < columns; ++c) {
                QVariant& v = cells[size_t(c)];
                if (PQgetisnull(r, i, c)) {
                    // Cleared explicitly, or the cell would still show the value of the row
                    // before.
                    v = QVariant();
                    continue;
                }
                const char* p = PQgetvalue(r, i, c);
                const int n = PQgetlength(r, i, c);
                switch (PQftype(r, c)) {
                case kInt2:
                case kInt4:
                case kInt8:
                    v = Parsed<qint64>(p, n);
                    break;
                case kFloat4:
                case kFloat8:
                    v = Parsed<double>(p, n);
                    break;
                default:
                    // Types not listed above arrive as text, numeric among them, which is what
                    // PostgreSQL's SUM over a BIGINT column gives.
                    v = QString::fromUtf8(p, n);
                }
            }
            row(cells);
        }
    }
    PQclear(r);
    return ok;
}
