/*
 * Sets the time_source column of archive_logs, for a whole file, for chosen places in it, or for
 * one row. Both entry points check the source text and the archive first and then work in one
 * transaction. Inside it, Update counts the rows that are to change, changes them and compares the
 * two counts, while the audit entries gather in a list that is written after the last update. The
 * archive's revision moves only if a row really changed, so setting a source that is already there
 * leaves stored figures valid.
 */
#include "archive/ArchiveTimeSource.h"

#include "analysis/Uncertainty.h"
#include "archive/Archive.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveTeams.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
// Both callers run this before their transaction. Update relies on it: it dereferences
// TimeSourceFromText(source) without a test, which holds only because an unknown text has been
// refused here. An empty source passes, as it clears the setting.
bool Usable(const Archive& archive, const QString& source, QString& error) {
    if (!source.isEmpty() && !TimeSourceFromText(source)) {
        error = QStringLiteral("Unknown time source \"%1\" (one of %2).")
                    .arg(source, TimeSourceTexts().join(QStringLiteral(", ")));
        return false;
    }
    if (!archive.hasTimeSources()) {
        error = QStringLiteral("The archive %1 is of an older version that keeps no time sources; open it once "
                               "where it can be written to upgrade it.")
                    .arg(archive.description());
        return false;
    }
    return true;
}

// Runs an update of time_source bound to the source then the values; adds the rows it changed,
// and per employee an entry of the audit trail (file: the file named, or empty).
bool Update(Archive& archive, const QString& where, const QVariantList& values, const QString& source,
            const QString& file, int& changed, QList<ArchiveAuditEntry>& entries, QString& error) {
    QSqlDatabase db = archive.database();
    // Kept in the one spelling the program reads; an empty text binds as '', not NULL.
    const QString stored = source.isEmpty() ? QStringLiteral("") : TimeSourceText(*TimeSourceFromText(source));
    // What will change, by employee and team: each team's role is checked, and a row the
    // server's policies keep unchanged is refused rather than passed over.
    QSqlQuery q(db);
    // Rows that already have the source are left out: of 5 logs with 2 already set, the groups add
    // up to 3. Comparing with NULL is never true in SQL, so a NULL bound for an empty source would
    // select nothing. The where text is pasted into the statement and must be fixed text with
    // placeholders; its values are bound after the source, in the order of those placeholders.
    q.prepare(
        QStringLiteral("SELECT employee, team, COUNT(*) FROM archive_logs WHERE time_source <> ? AND ") +
        where + QStringLiteral(" GROUP BY employee, team ORDER BY employee"));
    q.addBindValue(stored);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    int expected = 0;
    QList<ArchiveAuditEntry> these;
    while (q.next()) {
        QString team;
        // Runs for each group before anything is updated, so one team in which the user lacks the
        // role stops the whole change.
        if (!ArchiveTeamFor(archive, q.value(1).toString(), ArchiveRole::Hygienist,
                            QStringLiteral("change time sources"), team, error))
            return false;
        expected += q.value(2).toInt();
        these.append({{},
                      {},
                      team,
                      QStringLiteral("time-source"),
                      file,
                      q.value(0).toString(),
                      q.value(2).toInt(),
                      QStringLiteral("time source -> \"%1\"").arg(stored)});
    }
    // The condition must stay the same as in the SELECT above, or the two counts can't be
    // compared. The source is bound twice, once to set and once to compare.
    q.prepare(QStringLiteral("UPDATE archive_logs SET time_source = ? WHERE time_source <> ? AND ") + where);
    q.addBindValue(stored);
    q.addBindValue(stored);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    // Row-level security makes an UPDATE skip rows it may not touch without raising an error, so
    // only the count shows it: 3 expected and 1 changed returns false, and the transaction undoes
    // that 1.
    if (q.numRowsAffected() != expected) {
        error = QStringLiteral(
            "The archive refused to change the time source of some logs; nothing was changed.");
        return false;
    }
    // Added to, not assigned, because the caller runs this once per place. A place listed twice
    // adds nothing the second time, since its log no longer differs from the source.
    changed += q.numRowsAffected();
    entries += these;
    return true;
}

// Whether the file has a log at the place.
bool HasPlace(QSqlDatabase& db, qint64 file, const ArchiveLogPlace& p, bool& found, QString& error) {
    // Update can't tell a missing place from a log that already has the source, as both change 0
    // rows; this query lets the caller refuse the first and accept the second.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM archive_appearances WHERE file_id = ? AND folder_no = ? AND "
                             "group_no = ? AND log_no = ?"));
    for (const QVariant& v : {QVariant(file), QVariant(p.folderNo), QVariant(p.groupNo), QVariant(p.logNo)})
        q.addBindValue(v);
    if (!q.exec()) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    found = q.next();
    return true;
}
} // namespace

bool SetArchiveTimeSource(Archive& archive, const QString& file, const QList<ArchiveLogPlace>& places,
                          const QString& source, int& changed, QString& error) {
    changed = 0;
    if (!Usable(archive, source, error))
        return false;
    QSqlDatabase db = archive.database();
    return archive.inTransaction(
        [&](QString& err) {
            qint64 id = 0;
            if (!archive.fileId(file, id, err))
                return false;
            // The file as the archive keeps it, for the audit trail.
            QSqlQuery path(db);
            path.prepare(QStringLiteral("SELECT path FROM archive_files WHERE id = ?"));
            path.addBindValue(id);
            if (!path.exec() || !path.next()) {
                err = SqlErrorText(path.lastError());
                return false;
            }
            const QString kept = path.value(0).toString();
            // The bracket is left open on purpose: the whole-file case closes it at once, the
            // other adds the place's conditions first. The source belongs to the log's row, so a
            // log that also appears in another file changes there too.
            const QString inFile = QStringLiteral(
                "id IN (SELECT log_id FROM archive_appearances WHERE file_id = ?");
            QList<ArchiveAuditEntry> entries;
            if (places.isEmpty()) {
                if (!Update(archive, inFile + QLatin1Char(')'), {id}, source, kept, changed, entries, err))
                    return false;
            }
            for (const ArchiveLogPlace& p : places) {
                bool found = false;
                if (!HasPlace(db, id, p, found, err))
                    return false;
                if (!found) {
                    err = QStringLiteral("The archive holds no log of %1 at folder %2, group %3, log %4.")
                              .arg(file)
                              .arg(p.folderNo)
                              .arg(p.groupNo)
                              .arg(p.logNo);
                    return false;
                }
                // The values follow the placeholders: file, folder, group, log. Places are handled
                // one at a time, and a failure at the third also undoes the first two.
                if (!Update(archive,
                            inFile + QStringLiteral(" AND folder_no = ? AND group_no = ? AND log_no = ?)"),
                            {id, p.folderNo, p.groupNo, p.logNo}, source, kept, changed, entries, err))
                    return false;
            }
            // A log's source changes its day's uncertainty: the stored days no longer count.
            return WriteArchiveAudit(db, entries, err) && (changed == 0 || BumpArchiveRevisionUnrecorded(db, err));
        },
        error);
}

bool SetArchiveLogTimeSource(Archive& archive, qint64 logId, const QString& source, QString& error) {
    if (!Usable(archive, source, error))
        return false;
    QSqlDatabase db = archive.database();
    return archive.inTransaction(
        [&](QString& err) {
            int changed = 0;
            QList<ArchiveAuditEntry> entries;
            // No file is named in the audit entry, as the log is reached by its row. When nothing
            // differs from the source, the list of entries is empty, the revision stays and the
            // call succeeds.
            return Update(archive, QStringLiteral("id = ?"), {logId}, source, {}, changed, entries, err) &&
                   WriteArchiveAudit(db, entries, err) && (changed == 0 || BumpArchiveRevisionUnrecorded(db, err));
        },
        error);
}
