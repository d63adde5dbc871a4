/*
 * Reads and marks the recorded changes of the logs for two takers, each with its own done column
 * in archive_changes. A taker counts or takes the rows its column still has at 0, and a row can be
 * dropped once both columns are 1. Everything runs on the caller's connection, so a rollback there
 * also gives back the changes taken.
 */
#include "archive/ArchiveChanges.h"

#include "archive/ArchiveSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {
QString DoneColumn(ChangeTaker taker) {
    return taker == ChangeTaker::Days ? QStringLiteral("days_done") : QStringLiteral("tools_done");
}
} // namespace

bool ReadFiguresState(const QSqlDatabase& db, ArchiveFiguresState& s, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT s.revision, f.tools_revision, f.changes_since FROM archive_state s, "
                               "archive_figures f")))
        return SqlFailed(q, error);
    // The two tables are joined without a condition, so an empty one of either leaves no row at
    // all.
    if (!q.next()) {
        error = QStringLiteral("The archive's state row is missing.");
        return false;
    }
    s.revision = q.value(0).toLongLong();
    s.toolsRevision = q.value(1).toLongLong();
    s.changesSince = q.value(2).toLongLong();
    return true;
}

bool WriteToolsRevision(const QSqlDatabase& db, qint64 revision, QString& error) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE archive_figures SET tools_revision = ?"));
    q.addBindValue(revision);
    return q.exec() || SqlFailed(q, error);
}

bool CountChanges(const QSqlDatabase& db, ChangeTaker taker, qint64& count, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM archive_changes WHERE %1 = 0").arg(DoneColumn(taker))) ||
        !q.next())
        return SqlFailed(q, error);
    count = q.value(0).toLongLong();
    return true;
}

bool TakeChanges(const QSqlDatabase& db, ChangeTaker taker,
                 const std::function<void(const ArchiveChange&)>& each, QString& error) {
    // One statement marks and returns them: a change another client commits meanwhile is
    // either among them or left for the next time, never lost.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The column's name fills both %1, so for the days a row goes from days_done 0 to 1 while
    // tools_done stays as it was.
    if (!q.exec(
            QStringLiteral("UPDATE archive_changes SET %1 = 1 WHERE %1 = 0 RETURNING sign, employee, day, "
                           "mode, tool, location, inc, x, y, z")
                .arg(DoneColumn(taker))))
        return SqlFailed(q, error);
    // Reused for every row: the callback must copy what it wants to keep beyond its call.
    ArchiveChange c;
    while (q.next()) {
        c.sign = q.value(0).toInt();
        c.employee = q.value(1).toString();
        c.row.date = q.value(2).toString();
        c.row.mode = q.value(3).toInt();
        c.row.tool = q.value(4).toString();
        c.row.location = q.value(5).toString();
        c.row.included = q.value(6).toString() == QLatin1String("Y");
        c.row.x = q.value(7).toDouble();
        c.row.y = q.value(8).toDouble();
        c.row.z = q.value(9).toDouble();
        each(c);
    }
    // The loop also ends on an error, after some changes were already handed out, so a false
    // result means that the caller's figures are incomplete.
    return q.lastError().type() == QSqlError::NoError || SqlFailed(q, error);
}

bool TakeAllChanges(const QSqlDatabase& db, ChangeTaker taker, QString& error) {
    QSqlQuery q(db);
    return q.exec(QStringLiteral("UPDATE archive_changes SET %1 = 1 WHERE %1 = 0").arg(DoneColumn(taker))) ||
           SqlFailed(q, error);
}

bool DropTakenChanges(const QSqlDatabase& db, QString& error) {
    QSqlQuery q(db);
    // A change with days_done 1 and tools_done 0 stays until the tool sums have taken it too.
    return q.exec(QStringLiteral("DELETE FROM archive_changes WHERE days_done = 1 AND tools_done = 1")) ||
           SqlFailed(q, error);
}
