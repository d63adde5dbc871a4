#pragma once
// The employees the archive holds hand-arm or whole-body logs of, counted in the database,
// and the period the Exposure page opens an employee with.

#include "worker/WorkerExposure.h"

#include <QDate>
#include <QList>
#include <QString>

class Archive;

struct ArchiveWorker {
    QString name; // NoEmployeeLabel() for logs without an employee
    int havLogs = 0, wbvLogs = 0;
    QDate first, last; // of the dated logs; null when none has a date
};

// Every employee with HAV or WBV logs (included or not), by name, "(no employee)" first.
bool ArchiveWorkers(Archive& archive, QList<ArchiveWorker>& out, QString& error);

// The twelve calendar months that end with the month of the worker's last log (with no
// dated log, the twelve months up to today).
ExposurePeriod DefaultWorkerPeriod(const ArchiveWorker& worker, const QDate& today);
// The mode to open a worker in: HAV unless the worker has WBV logs only.
int DefaultWorkerMode(const ArchiveWorker& worker);
