#pragma once
// The worker's days and the surveillance list computed straight from the logs, one scan
// over them: what the stored days (StoredExposureDays.h) are computed with, and what the
// lists fall back to in an archive that cannot store them.

#include "worker/WorkerExposure.h"

#include <vector>

struct ArchiveFilter;

// Included logs of the filter's employee and modes that have no date.
bool CountUndated(Archive& archive, ArchiveFilter f, int& undated, QString& error);

// The days of the filter's logs (one employee), by date then mode: working days that start
// dayStart minutes after midnight (WorkingDay), those of the filter's period.
bool ScannedWorkerDays(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                       QList<ExposureDay>& out, QString& error, int dayStart = 0);

// The surveillance list of the filter's logs, employees by their shown name; the unusable
// logs of its days counted into unusable.
bool ScannedSurveillance(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                         QList<SurveillanceRow>& out, int& unusable, QString& error, int dayStart = 0);

// Every day of every employee (by NormalisedName; empty for logs without one) in the
// archive's included HAV and WBV logs.
bool ScannedArchiveDays(Archive& archive, const Criteria& criteria, std::vector<ArchiveDay>& out,
                        QString& error, int dayStart = 0);
// The same days of the filter's logs only (its included logs, its period's working days).
bool ScannedArchiveDaysOf(Archive& archive, const ArchiveFilter& f, const Criteria& criteria,
                          std::vector<ArchiveDay>& out, QString& error, int dayStart = 0);

// Adds a day that reached a level to the list: to its last row when that is the same
// employee and mode, else as a new row (days come by employee, mode, then date).
void CountReachedDay(QList<SurveillanceRow>& rows, const QString& employee, const ExposureDay& day);
