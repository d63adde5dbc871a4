// Reading logs out of the archive: the filter becomes bound WHERE terms over indexed
// columns; nothing is computed here.
#include "archive/Archive.h"
#include "archive/ArchiveCase.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchiveSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// A user's text as a LIKE pattern that matches it anywhere, its own % and _ taken literally.
QString ContainsPattern(const QString& text) {
    // The pattern is folded like the column it is compared with, and "!" is the escape character
    // AddText names in its LIKE. So "5%" becomes %5!%%: the user's percent sign is literal, the
    // outer two match anything. A "!" in the text has to be escaped as well.
    QString p;
    for (QChar c : ArchiveFoldCase(text)) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('!'))
            p += QLatin1Char('!');
        p += c;
    }
    return QLatin1Char('%') + p + QLatin1Char('%');
}

// The trigram table's query for the logs whose column holds the text: one quoted phrase
// (its own quotes doubled), which the table matches as a substring, folding case as it
// indexes. Empty when the text is too short to have a trigram.
QString TrigramPhrase(const char* column, const QString& text) {
    // Counted in whole characters: one that takes two QChars counts once, as a trigram is three
    // characters.
    if (text.toUcs4().size() < 3)
        return {};
    // For the column tool, the text 3" disc gives tool : "3"" disc". Without the doubling the
    // user's quote would end the phrase early.
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QStringLiteral("%1 : \"%2\"").arg(QLatin1String(column), quoted);
}

// Adds the terms for one text column, none for an empty text. The placeholders are bound by
// position, so each term and its value are appended together and in the same order, here and in
// ArchiveFilterTerms.
void AddText(const ArchiveDialect& dialect, QStringList& where, QVariantList& values, const char* column,
             const QString& text, bool like, bool trigrams) {
    if (text.isEmpty())
        return;
    const QString c = QString::fromLatin1(column);
    if (like) {
        // The trigram table narrows the rows to those that may match; the comparison below
        // decides, so the case rules are the search's own whatever the table folds.
        const QString phrase = trigrams ? TrigramPhrase(column, text) : QString();
        if (!phrase.isEmpty()) {
            where << QStringLiteral("l.id IN (SELECT rowid FROM archive_names WHERE archive_names MATCH ?)");
            values << phrase;
        }
        where << ArchiveFoldSql(dialect, QStringLiteral("l.") + c) + QStringLiteral(" LIKE ? ESCAPE '!'");
        values << ContainsPattern(text);
    } else {
        where << QStringLiteral("l.%1 = ?").arg(c);
        // Without like, the text must equal the stored one exactly, case included.
        values << text;
    }
}
} // namespace

// The terms name the logs table by the alias l, which the caller's statement must give it. They
// are meant to be joined by AND, so each one narrows the result further.
void ArchiveFilterTerms(const ArchiveDialect& dialect, const ArchiveFilter& f, QStringList& where,
                        QVariantList& values, bool nameTrigrams) {
    AddText(dialect, where, values, "employee", f.employee, f.like, nameTrigrams);
    if (!f.employees.isEmpty()) {
        QStringList marks;
        for (const QString& name : f.employees) {
            marks << QStringLiteral("?");
            values << name;
        }
        where << QStringLiteral("l.employee IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    if (!f.employeeDates.empty()) {
        // Name and date alternate, in the order of the two columns given to ArchiveKeysTerm below.
        for (const auto& [name, date] : f.employeeDates)
            values << name << date.toString(Qt::ISODate);
        where << ArchiveKeysTerm(&dialect == &SqliteDialect(), {QStringLiteral("l.employee"), QStringLiteral("l.start_date")},
                                 {}, qsizetype(f.employeeDates.size()));
    }
    AddText(dialect, where, values, "tool", f.tool, f.like, nameTrigrams);
    AddText(dialect, where, values, "location", f.location, f.like, nameTrigrams);
    // Dates are stored as ISO text, whose alphabetical order is the order of the days. Logs
    // without a date have NULL there and drop out as soon as either bound is set.
    if (f.from) {
        where << QStringLiteral("l.start_date >= ?");
        values << f.from->toString(Qt::ISODate);
    }
    if (f.to) {
        where << QStringLiteral("l.start_date <= ?");
        values << f.to->toString(Qt::ISODate);
    }
    // A mode of 0 sets no condition, and neither does an id of 0 below.
    if (f.mode) {
        where << QStringLiteral("l.mode = ?");
        values << f.mode;
    }
    if (f.includedOnly)
        where << QStringLiteral("l.inc = 'Y'");
    if (f.noEmployee)
        where << QStringLiteral("l.employee = ''");
    if (f.undatedOnly)
        where << QStringLiteral("l.start_date IS NULL");
    if (f.id) {
        where << QStringLiteral("l.id = ?");
        values << f.id;
    }
}

// Builds a condition that matches any of several key rows. For columns a and b and two rows,
// SQLite gets ((a = ? AND b = ?) OR (a = ? AND b = ?)), PostgreSQL (a, b) IN (VALUES (?, ?), (?,
// ?)). There the integer columns need the CAST, as a bare parameter inside VALUES is taken for
// text. rows must be at least 1, since an empty list gives no valid SQL; ArchiveFilterTerms tests
// for that first.
QString ArchiveKeysTerm(bool sqlite, const QStringList& columns, const QStringList& integers, qsizetype rows) {
    QStringList one;
    for (const QString& c : columns)
        one << (sqlite ? c + QStringLiteral(" = ?")
                       : integers.contains(c) ? QStringLiteral("CAST(? AS INTEGER)") : QStringLiteral("?"));
    const QString key = sqlite ? QLatin1Char('(') + one.join(QStringLiteral(" AND ")) + QLatin1Char(')')
                               : QLatin1Char('(') + one.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (qsizetype i = 0; i < rows; ++i)
        all << key;
    if (sqlite)
        return QLatin1Char('(') + all.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return QStringLiteral("(%1) IN (VALUES %2)").arg(columns.join(QStringLiteral(", ")), all.join(QStringLiteral(", ")));
}

QString TimeSourceColumn(const Archive& archive) {
    // The constant keeps the number and order of the selected columns the same for archives
    // without that column.
    return archive.hasTimeSources() ? QStringLiteral("l.time_source") : QStringLiteral("''");
}

QString ArchiveWhereClause(const QStringList& where) {
    return where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
}

bool ExecArchiveQuery(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error) {
    // Must be set before the query runs; the rows can then be read once, from first to last,
    // without Qt keeping those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (q.exec())
        return true;
    error = SqlErrorText(q.lastError());
    return false;
}

bool Archive::logs(const ArchiveFilter& f, QList<ArchiveLog>& out, QString& error) {
    // Emptied even when the reading then fails; after a failure out may hold the logs read up to
    // that point.
    out.clear();
    return forEachLog(
        f, [&out](const ArchiveLog& l) { out.append(l); }, error);
}

// Hands over the logs one at a time, in date order. A false return does not mean that each was
// never called: the reading can fail after some rows. A limit of 0 or less means no limit.
bool Archive::forEachLog(const ArchiveFilter& f, const std::function<void(const ArchiveLog&)>& each,
                         QString& error, int limit) {
    QStringList where;
    QVariantList values;
    if (!isOpen()) {
        error = QStringLiteral("The archive is not open.");
        return false;
    }
    ArchiveFilterTerms(*m_dialect, f, where, values, searchesNameTrigrams());
    // The replacement puts the alias before every name of the shared column list: "a, b" becomes
    // "a, l.b" and then "l.a, l.b". It is needed because the joined files table has an id of its
    // own, among others.
    QString sql = QStringLiteral("SELECT l.id, p.path, l.folder_no, l.folder_name, l.group_no, l.group_name, "
                                 "l.log_no, %1, %2 FROM archive_logs l JOIN archive_files p ON p.id = l.file_id")
                      .arg(QString::fromLatin1(kArchiveLogColumns)
                               .replace(QLatin1String(", "), QLatin1String(", l."))
                               .prepend(QLatin1String("l.")),
                           TimeSourceColumn(*this));
    sql += ArchiveWhereClause(where);
    // Logs without a date last, in both dialects.
    sql += QStringLiteral(
        " ORDER BY CASE WHEN l.start_date IS NULL THEN 1 ELSE 0 END, l.start_date, l.start_time, l.id");
    if (limit > 0)
        sql += QStringLiteral(" LIMIT %1").arg(limit);

    // Stays in scope until the last row is read, so the limit covers the reading as well as the
    // start of the query. Once it has expired, its message replaces the driver's.
    const ArchiveWait wait(database(), kArchiveAnswerLimitMs);
    QSqlQuery q(database());
    if (!ExecArchiveQuery(q, sql, values, error)) {
        if (wait.expired())
            error = wait.message();
        return false;
    }
    // The same object is filled again for every row: a callback that keeps a log must copy it, as
    // logs() does.
    ArchiveLog l;
    while (q.next()) {
        l.id = q.value(0).toLongLong();
        l.file = q.value(1).toString();
        l.folderNo = q.value(2).toInt();
        l.folderName = q.value(3).toString();
        l.groupNo = q.value(4).toInt();
        l.groupName = q.value(5).toString();
        l.logNo = q.value(6).toInt();
        // Columns 0 to 6 are read above; the shared list starts at 7 and the time source follows
        // right after it.
        ReadArchiveLogValues(q, 7, l);
        l.timeSource = q.value(7 + kArchiveLogColumnCount).toString();
        each(l);
    }
    // next() returns false at the end of the rows and on an error alike, so the error has to be
    // asked for.
    if (wait.expired() || q.lastError().isValid()) {
        error = wait.expired() ? wait.message() : SqlErrorText(q.lastError());
        return false;
    }
    return true;
}
