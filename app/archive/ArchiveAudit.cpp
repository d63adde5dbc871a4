/*
 * Writes audit entries as rows of archive_audit and reads them back, filtered, as a text table.
 * The writer works on a connection whose transaction the caller already holds, while the reader
 * opens its own read transaction through the archive. Texts pass through ArchiveText on their way
 * in, so an unset string is stored as '' and not as NULL. The table is built from one column
 * description, so its columns follow the order listed there.
 */
#include "archive/ArchiveAudit.h"

#include "archive/Archive.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveTeams.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <pwd.h>
#include <unistd.h>

QString ArchiveSystemUser() {
    // The effective user counts, not the one who logged in. A user id without a passwd entry gives
    // a null pointer, and the id itself, such as "1001", then stands in for the name.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    return QString::number(::geteuid());
}

bool WriteArchiveAudit(QSqlDatabase& db, const QList<ArchiveAuditEntry>& entries, QString& error) {
    if (entries.isEmpty())
        return true;
    // Prepared once and run for each entry; after an exec, addBindValue starts again at the first
    // placeholder.
    QSqlQuery q(db);
    if (!q.prepare(
            QStringLiteral("INSERT INTO archive_audit (at, db_user, team, action, file, employee, logs, "
                           "changes) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    // Taken once before the loop, so that the entries of one call carry the same time and user.
    const QString at = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
    const QString user = ArchiveSystemUser();
    for (const ArchiveAuditEntry& e : entries) {
        // The order here must be that of the INSERT's column list, since the values are bound by
        // position.
        for (const QVariant& v :
             {QVariant(at), ArchiveText(user), ArchiveText(e.team), ArchiveText(e.action),
              ArchiveText(e.file), ArchiveText(e.employee), QVariant(e.logs), ArchiveText(e.changes)})
            q.addBindValue(v);
        // Entries before the failed one are already inserted, so the caller has to roll back its
        // transaction on false.
        if (!q.exec()) {
            error = SqlErrorText(q.lastError());
            return false;
        }
    }
    return true;
}

bool ReadArchiveHistory(Archive& archive, const ArchiveHistoryFilter& filter, QList<ArchiveAuditEntry>& out,
                        QString& error) {
    out.clear();
    QStringList where;
    QVariantList values;
    // Times are compared as text. "2024-03-05T08:15:00Z" sorts after its own beginning
    // "2024-03-05", so the whole of that day is included, counted from midnight UTC.
    if (filter.since) {
        where << QStringLiteral("at >= ?");
        values << filter.since->toString(Qt::ISODate);
    }
    // Matches the name both as a source path and exactly as given, because the column can also
    // hold a download or a user's name.
    if (!filter.file.isEmpty()) {
        where << QStringLiteral("(file = ? OR file = ?)");
        values << Archive::SourcePath(filter.file) << filter.file;
    }
    return archive.inReadTransaction(
        [&](QString& err) {
            QSqlDatabase db = archive.database();
            // The person under every spelling, as names are matched.
            if (!filter.employee.trimmed().isEmpty()) {
                QStringList spellings;
                if (!ArchiveSpellingsOf(db, QStringLiteral("archive_audit"), filter.employee, spellings, err))
                    return false;
                // Nobody of that name has an entry: the answer is an empty list and no error, and
                // no IN () without values is built.
                if (spellings.isEmpty())
                    return true;
                QStringList marks;
                for (const QString& spelling : spellings) {
                    marks << QStringLiteral("?");
                    values << spelling;
                }
                where << QStringLiteral("employee IN (%1)").arg(marks.join(QStringLiteral(", ")));
            }
            QSqlQuery q(db);
            q.setForwardOnly(true);
            q.prepare(QStringLiteral("SELECT at, db_user, team, action, file, employee, logs, changes FROM "
                                     "archive_audit") +
                      (where.isEmpty() ? QString()
                                       : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))) +
                      QStringLiteral(" ORDER BY id"));
            // Values go in as their conditions were added. A date, a file and two spellings make
            // five: the date, the file's two forms, then the spellings.
            for (const QVariant& v : values)
                q.addBindValue(v);
            if (!q.exec()) {
                err = SqlErrorText(q.lastError());
                return false;
            }
            while (q.next())
                out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                            q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                            q.value(6).toInt(), q.value(7).toString()});
            // next() returns false at the end and on a failure alike; only the error tells them
            // apart, and out may then hold some of the rows.
            if (q.lastError().isValid()) {
                err = SqlErrorText(q.lastError());
                return false;
            }
            return true;
        },
        error);
}

TableDescription<ArchiveAuditEntry> ArchiveHistoryColumns() {
    using E = ArchiveAuditEntry;
    // Makes a text column from a pointer to a member of the entry. Its last part, which gives a
    // cell's raw value, stays empty; only Logs fills it, with the number.
    const auto text = [](const char* id, const char* header, QString E::*member) {
        return ColumnOf<E>{
            {QString::fromLatin1(id), QString::fromLatin1(header), ColumnKind::Text, kAlignName},
            [member](const E& e, const QLocale&) { return e.*member; },
            {}};
    };
    return {
        text("time", "Time", &E::at),
        text("user", "User", &E::user),
        text("team", "Team", &E::team),
        text("action", "Action", &E::action),
        text("file", "File", &E::file),
        text("employee", "Employee", &E::employee),
        ColumnOf<E>{{QStringLiteral("logs"), QStringLiteral("Logs"), ColumnKind::Number,
                     Qt::AlignRight | Qt::AlignVCenter},
                    [](const E& e, const QLocale&) { return QString::number(e.logs); },
                    [](const E& e) { return QVariant(e.logs); }},
        text("changes", "Changes", &E::changes),
    };
}

TextTable ArchiveHistoryTable(const QList<ArchiveAuditEntry>& entries) {
    return DescribedTable(QStringLiteral("History"), ArchiveHistoryColumns(), entries, QLocale::c());
}
