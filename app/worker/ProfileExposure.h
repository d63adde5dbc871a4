#pragma once
// A worker's days and the surveillance list over the archive judged under criteria
// profiles, with the archive's protected periods: each log's stored axis values go to
// ProfileDayAccumulator, one per profile and day.

#include "archive/ArchiveWorkers.h"
#include "worker/ProfileDay.h"

#include <QList>

// The days of an employee (matched as WorkerDays matches them) under each profile, in
// the order of profiles: out[i] holds profile i's days, by date then mode, the same days
// for every profile. False with a message when the archive fails.
bool WorkerProfileDays(Archive& archive, const QString& employee, const ExposurePeriod& period,
                       const QList<CriteriaProfile>& profiles, const Criteria& settings,
                       QList<QList<ProfileDay>>& out, QString& error);

// The surveillance list under one profile: every employee with a day that reached the
// action or limit value under it, by name then mode.
bool ProfileSurveillanceList(Archive& archive, const ExposurePeriod& period, const CriteriaProfile& profile,
                             const Criteria& settings, QList<SurveillanceRow>& out, QString& error);
