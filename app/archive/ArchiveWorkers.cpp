/*
 * Keeps date ranges per worker in the table archive_protected and converts them to and from text.
 * Days are stored as ISO strings, with an empty string for an open end, and a write replaces the
 * row of the same employee and start day. Names are stored as given; reading and clearing compare
 * them through NormalisedName, while a replacement looks for the name as it is spelt. An archive
 * without the table reads as having no periods and refuses to store one.
 */
#include "archive/ArchiveWorkers.h"

#include "archive/Archive.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchiveSchema.h"
#include "analysis/Judgement.h"

#include <QSqlQuery>
#include <QVariant>

namespace {
// The table itself is the test, asked of the database on each call, so no version number has to be
// kept in step.
bool HasPeriods(const QSqlDatabase& db) {
    return db.tables().contains(QStringLiteral("archive_protected"));
}

QString Iso(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// The values are bound to the question marks in order. affected is written only when the statement
// succeeded.
bool Exec(Archive& archive, const QString& sql, const QVariantList& values, QString& error, int* affected = nullptr) {
    QSqlQuery q(archive.database());
    if (!ExecArchiveQuery(q, sql, values, error))
        return false;
    if (affected)
        *affected = q.numRowsAffected();
    return true;
}

bool Writable(Archive& archive, QString& error) {
    if (HasPeriods(archive.database()))
        return true;
    error = QStringLiteral("The archive %1 is of an older version that could not be upgraded; it cannot keep "
                           "protected periods.")
                .arg(archive.description());
    return false;
}
} // namespace

// period.from has to be a valid date: ProtectedPeriods leaves out rows whose start does not parse.
bool SetProtectedPeriod(Archive& archive, const ProtectedPeriod& period, QString& error) {
    if (!Writable(archive, error))
        return false;
    return archive.inTransaction(
        [&](QString& e) {
            // Deleting first makes room for the new row, and finding nothing to delete is no
            // failure. Both statements share a transaction so that a failed insert does not cost
            // the worker the old period.
            const QVariantList key{period.employee, Iso(period.from)};
            return Exec(archive, QStringLiteral("DELETE FROM archive_protected WHERE employee = ? AND from_day = ?"),
                        key, e) &&
                   Exec(archive,
                        QStringLiteral("INSERT INTO archive_protected (employee, from_day, to_day) VALUES (?, ?, ?)"),
                        key + QVariantList{period.to ? Iso(*period.to) : QStringLiteral("")}, e);
        },
        error);
}

bool ClearProtectedPeriods(Archive& archive, const QString& employee, int& removed, QString& error) {
    removed = 0;
    QList<ProtectedPeriod> periods;
    // An empty employee matches every worker here, so it clears the periods of all of them.
    if (!ProtectedPeriods(archive, employee, periods, error))
        return false;
    if (periods.isEmpty())
        return true;
    // Every spelling of the worker's name that a period was given under.
    return archive.inTransaction(
        [&](QString& e) {
            for (const ProtectedPeriod& p : periods) {
                int n = 0;
                // The key is the spelling found in the row, not the one asked for, since SQL
                // compares the text as stored.
                if (!Exec(archive, QStringLiteral("DELETE FROM archive_protected WHERE employee = ? AND from_day = ?"),
                          {p.employee, Iso(p.from)}, e, &n))
                    return false;
                removed += n;
            }
            return true;
        },
        error);
}

bool ProtectedPeriods(Archive& archive, const QString& employee, QList<ProtectedPeriod>& out, QString& error) {
    out.clear();
    if (!HasPeriods(archive.database()))
        return true;
    QSqlQuery q(archive.database());
    // ISO days sort as text in date order, so from_day needs no conversion.
    if (!ExecArchiveQuery(q, QStringLiteral("SELECT employee, from_day, to_day FROM archive_protected ORDER BY "
                                            "employee, from_day"),
                          {}, error))
        return false;
    // Names match as workers do, whatever the spelling a period was given under.
    const QString worker = NormalisedName(employee);
    // Names are filtered here rather than in the query because the comparison goes through
    // NormalisedName.
    while (q.next()) {
        if (!employee.isEmpty() && NormalisedName(q.value(0).toString()) != worker)
            continue;
        ProtectedPeriod p;
        p.employee = q.value(0).toString();
        p.from = QDate::fromString(q.value(1).toString(), Qt::ISODate);
        // The empty string of an open end parses to an invalid date, which leaves p.to unset:
        // "2024-03-01" with "" is a period from 1 March onwards.
        const QDate to = QDate::fromString(q.value(2).toString(), Qt::ISODate);
        if (to.isValid())
            p.to = to;
        if (p.from.isValid())
            out << p;
    }
    return true;
}

// Both ends count: a period from 2024-03-01 to 2024-03-31 covers each of those two days. An empty
// list covers nothing.
bool IsProtectedOn(const QList<ProtectedPeriod>& periods, const QString& employee, const QDate& day) {
    const QString worker = NormalisedName(employee);
    for (const ProtectedPeriod& p : periods)
        if (NormalisedName(p.employee) == worker && p.covers(day))
            return true;
    return false;
}

QString ProtectedPeriodText(const ProtectedPeriod& p) {
    // An open period is written without a colon, because ParseProtectedPeriod takes a colon as the
    // promise of an end date.
    return p.to ? Iso(p.from) + QLatin1Char(':') + Iso(*p.to) : Iso(p.from);
}

bool ParseProtectedPeriod(const QString& text, ProtectedPeriod& out, QString& error) {
    // "2024-03-01:" splits into two parts and fails on the empty second one, and an empty text
    // gives one empty part that fails as a date.
    const QStringList parts = text.split(QLatin1Char(':'));
    const auto date = [&](const QString& s, QDate& d) {
        d = QDate::fromString(s.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid())
            error = QStringLiteral("\"%1\" is not a date (YYYY-MM-DD)").arg(s);
        return d.isValid();
    };
    if (parts.size() > 2) {
        error = QStringLiteral("a protected period is FROM or FROM:TO (YYYY-MM-DD), not \"%1\"").arg(text);
        return false;
    }
    // Work goes on in a copy, so out stays untouched on failure and the employee it already names
    // is kept on success.
    ProtectedPeriod p = out;
    if (!date(parts[0], p.from))
        return false;
    p.to.reset();
    if (parts.size() == 2) {
        QDate to;
        if (!date(parts[1], to))
            return false;
        // Equal days pass, which makes a period of one day.
        if (to < p.from) {
            error = QStringLiteral("the period \"%1\" ends before it starts").arg(text);
            return false;
        }
        p.to = to;
    }
    out = p;
    return true;
}
