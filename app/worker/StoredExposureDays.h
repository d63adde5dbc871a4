#pragma once
// The worker's days and the surveillance list read from the days the archive stores
// (ArchiveDays.h), computed and stored first by the scan of the logs (ExposureDayScan.h)
// whenever the logs or the criteria changed since.

#include "archive/ArchiveDays.h"
#include "worker/WorkerExposure.h"

// The criteria (and the working day's start) as the stamp of days computed under them:
// every value the day sums and levels depend on.
QString CriteriaStamp(const Criteria& criteria, int dayStart = 0);

// The days of an employee by NormalisedName, by date then mode.
StoredDays StoredWorkerDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                            const Criteria& criteria, QList<ExposureDay>& out, QString& error);

// The surveillance list, as SurveillanceList gives it, and the unusable logs of the period.
StoredDays StoredSurveillance(Archive& archive, const ExposurePeriod& period, const Criteria& criteria,
                              QList<SurveillanceRow>& out, int& unusable, QString& error);

// After a change of the logs (a file added or forgotten): the stored days it touches are
// computed now, when the days were stored under these criteria and day start and the
// archive recorded every change since, so that the next list reads them as they are;
// anything else (days stored under other criteria, a change that touches too much) is left
// to the next list. Nothing is changed when it cannot be done.
void UpdateTouchedStoredDays(Archive& archive, const Criteria& criteria, int dayStart);
