#pragma once
// A worker's days and weeks under several criteria profiles side by side, as tables of
// texts for the Exposure page's Compare view and tremora-cli exposure --profile: one
// column group per profile, its headers naming the profile ("A(8) uk", "Reached uk", and
// "Axis uk" for a per-axis profile, which names the axis that decided whole-body days).

#include "worker/WorkerTables.h"
#include "worker/ProfileDay.h"

// Date, Logs, Protected, then per profile A(8), Reached [, Axis]. days[i]: profile i's days
// (the same dates in each).
TextTable ProfileDaysTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days,
                           const QLocale& locale = DisplayNumberLocale());
// Week Start, Days, Protected, then per profile A(8)week, Reached [, Axis].
TextTable ProfileWeeksTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks,
                            const QLocale& locale = DisplayNumberLocale());

// The logs of a day in a mode: Time, Tool, Location, Magnitude (vector sum for hand-arm, the
// dominant axis for whole-body), Exp, then per profile "Log NAME": the log's own verdict
// ("short-period limit" when its magnitude reached the profile's short-period limit).
TextTable ProfileDayLogsTable(const QList<CriteriaProfile>& profiles, const QList<ArchiveLog>& logs, int mode,
                              const QLocale& locale = DisplayNumberLocale());

// The same for a workbook, a CSV file and the command line's TSV.
TypedTable ProfileDaysTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days);
TypedTable ProfileWeeksTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks);

// One line per profile for the foot of a table, a print or an export: its name, title,
// whole-body method and sources ("uk (United Kingdom): whole-body per axis; The Control ...").
QStringList ProfileLegend(const QList<CriteriaProfile>& profiles);
