#pragma once
// The employees the archive holds hand-arm or whole-body logs of, counted in the database,
// and the period the Exposure page opens an employee with. An employee is one person
// whatever the spelling: names are matched by NormalisedName, and logs without one are
// no worker at all.

#include "worker/WorkerExposure.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class Archive;

struct ArchiveWorker {
    QString name;          // the spelling of the most logs
    QStringList spellings; // every spelling stored, by name; one when nothing was merged
    int havLogs = 0, wbvLogs = 0;
    QDate first, last; // of the dated logs; null when none has a date
};

// Every employee with HAV or WBV logs (included or not), by name; the logs without an
// employee into *none when given.
bool ArchiveWorkers(Archive& archive, QList<ArchiveWorker>& out, QString& error,
                    LogsWithoutEmployee* none = nullptr);

// The same workers by shown name and spellings only (no counts, no dates; a worker of one
// spelling is taken without checking that it has HAV or WBV logs), found without reading
// every log: what the surveillance list needs to name its rows.
bool ArchiveWorkerNames(Archive& archive, QList<ArchiveWorker>& out, QString& error,
                        LogsWithoutEmployee* none = nullptr);
// The worker an employee's name is one of the spellings of, by name and spellings as
// ArchiveWorkers gives them; found false when no spelling of it has HAV or WBV logs.
bool ArchiveWorkerNamed(Archive& archive, const QString& employee, ArchiveWorker& out, bool& found,
                        QString& error);

// Every spelling stored (of any mode's logs) by NormalisedName, each list in name order; the
// blank ones (and the empty one) apart.
bool SpellingsByName(Archive& archive, QMap<QString, QStringList>& byKey, QStringList& blanks, QString& error);
// Every name the logs are stored under (kept between queries while the logs are unchanged).
bool StoredSpellings(Archive& archive, QStringList& out, QString& error);
// The same from the names kept at an earlier revision and the names of every log changed
// since: each of those looked up, the rest as kept; kept in turn for the next queries.
bool StoredSpellingsAfter(Archive& archive, const QStringList& kept, const QStringList& changed, QStringList& out,
                          QString& error);
// ArchiveWorkerNames from the spellings SpellingsByName read (in the same transaction).
bool ArchiveWorkerNamesOf(Archive& archive, const QMap<QString, QStringList>& byKey, const QStringList& blanks,
                          QList<ArchiveWorker>& out, QString& error, LogsWithoutEmployee* none = nullptr);

// The workers' shown names by their NormalisedName.
QHash<QString, QString> WorkerNames(const QList<ArchiveWorker>& workers);

// Workers by shown name as the lists show them: case folded, then as written.
void SortWorkersByName(QList<ArchiveWorker>& workers);
// Surveillance rows by the name shown (case folded), then mode; rows alike keep their order.
void SortSurveillanceRows(QList<SurveillanceRow>& rows);

// "Logs without an employee: N, in files a, b" (empty for none).
QString NoEmployeeNote(const LogsWithoutEmployee& none);
// "Spellings merged: Smith, smith, SMITH" (empty when there was one).
QString MergedSpellingsNote(const QStringList& spellings);

// The twelve calendar months that end with the month of the worker's last log (with no
// dated log, the twelve months up to today).
ExposurePeriod DefaultWorkerPeriod(const ArchiveWorker& worker, const QDate& today);
// The mode to open a worker in: HAV unless the worker has WBV logs only.
int DefaultWorkerMode(const ArchiveWorker& worker);
