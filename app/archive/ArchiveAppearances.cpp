#include "archive/ArchiveAppearances.h"

#include "archive/ArchiveSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

const char* const kAppearanceFields[kAppearanceFieldCount] = {
    "employee", "tool", "location", "note", "inc", "exp_hours", "exp_minutes", "folder_name", "group_name"};

namespace {
// Runs a statement with the file bound to its one mark, if it has one.
bool Run(QSqlQuery& q, const QString& sql, qint64 file, int* rows, QString& error) {
    const bool marked = sql.contains(QLatin1Char('?'));
    // A statement without a mark runs unprepared: PostgreSQL prepares no table creation.
    if (marked && !q.prepare(sql)) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    if (marked)
        q.addBindValue(file);
    if (!(marked ? q.exec() : q.exec(sql))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    if (rows)
        *rows = q.numRowsAffected();
    return true;
}
} // namespace

bool LeaveFile(QSqlQuery& q, qint64 file, const QString& logCondition, int& removed, int& changed,
               QString& error) {
    removed = changed = 0;
    const QString only =
        logCondition.isEmpty()
            ? QString()
            : QStringLiteral(" AND log_id IN (SELECT l.id FROM archive_logs l WHERE %1)").arg(logCondition);
    // The newest other file's value of a column; an appearance kept before the fields were
    // (NULL) leaves the log's own.
    const auto newest = [](const QString& column) {
        return QStringLiteral("%1 = COALESCE((SELECT a.%1 FROM archive_appearances a WHERE a.log_id = "
                              "archive_logs.id ORDER BY a.file_id DESC LIMIT 1), %1)")
            .arg(column);
    };
    QStringList sets;
    for (const char* c : {"folder_no", "group_no", "log_no"})
        sets << newest(QString::fromLatin1(c));
    for (const char* c : kAppearanceFields)
        sets << newest(QString::fromLatin1(c));
    sets << QStringLiteral("file_id = (SELECT MAX(a.file_id) FROM archive_appearances a WHERE a.log_id = "
                           "archive_logs.id)");
    const QString leaving = QStringLiteral("SELECT log_id FROM archive_appearances WHERE file_id = ?") + only;
    // Which logs were last seen in the file and lose it: before the appearances go.
    if (!Run(q,
             QStringLiteral("CREATE TEMPORARY TABLE IF NOT EXISTS archive_leaving (id BIGINT PRIMARY KEY)"),
             file, nullptr, error) ||
        !Run(q, QStringLiteral("DELETE FROM archive_leaving"), file, nullptr, error) ||
        !Run(q, QStringLiteral("INSERT INTO archive_leaving (id) ") + leaving, file, nullptr, error) ||
        !Run(q, QStringLiteral("DELETE FROM archive_appearances WHERE file_id = ?") + only, file, nullptr,
             error))
        return false;
    if (!Run(q,
             QStringLiteral(
                 "DELETE FROM archive_logs WHERE file_id = ? AND id IN (SELECT id FROM archive_leaving) "
                 "AND NOT EXISTS (SELECT 1 FROM archive_appearances a WHERE a.log_id = archive_logs.id)"),
             file, &removed, error))
        return false;
    return Run(q,
               QStringLiteral("UPDATE archive_logs SET %1 WHERE file_id = ? AND id IN (SELECT id FROM "
                              "archive_leaving)")
                   .arg(sets.join(QStringLiteral(", "))),
               file, &changed, error) &&
           Run(q, QStringLiteral("DELETE FROM archive_leaving"), file, nullptr, error);
}
