#include "worker/WorkerList.h"

#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

bool ArchiveWorkers(Archive& archive, QList<ArchiveWorker>& out, QString& error) {
    out.clear();
    const ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    // One pass over the employee index; the names come sorted, the empty one first.
    if (!q.prepare(QStringLiteral("SELECT employee, mode, COUNT(*), MIN(start_date), MAX(start_date) "
                                  "FROM archive_logs WHERE mode IN (?, ?) GROUP BY employee, mode "
                                  "ORDER BY employee, mode"))) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    q.addBindValue(int(ModeHAV));
    q.addBindValue(int(ModeWBV));
    if (!q.exec()) {
        error = SqlErrorText(q.lastError());
        return ArchiveQueryFailed(wait, error);
    }
    while (q.next()) {
        const QString stored = q.value(0).toString();
        const QString name = stored.isEmpty() ? NoEmployeeLabel() : stored;
        if (out.isEmpty() || out.last().name != name)
            out.append(ArchiveWorker{name, 0, 0, {}, {}});
        ArchiveWorker& w = out.last();
        (q.value(1).toInt() == ModeWBV ? w.wbvLogs : w.havLogs) = q.value(2).toInt();
        const QDate first = QDate::fromString(q.value(3).toString(), Qt::ISODate);
        const QDate last = QDate::fromString(q.value(4).toString(), Qt::ISODate);
        if (first.isValid() && (!w.first.isValid() || first < w.first))
            w.first = first;
        if (last.isValid() && (!w.last.isValid() || last > w.last))
            w.last = last;
    }
    return ArchiveRowsEnded(wait, q, error);
}

ExposurePeriod DefaultWorkerPeriod(const ArchiveWorker& worker, const QDate& today) {
    const QDate end = worker.last.isValid() ? worker.last : today;
    const QDate monthStart(end.year(), end.month(), 1);
    ExposurePeriod p;
    p.from = monthStart.addMonths(-11);
    p.to = monthStart.addMonths(1).addDays(-1);
    p.mode = DefaultWorkerMode(worker);
    return p;
}

int DefaultWorkerMode(const ArchiveWorker& worker) {
    return worker.havLogs == 0 && worker.wbvLogs > 0 ? ModeWBV : ModeHAV;
}
