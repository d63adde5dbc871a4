#pragma once
// Compliance statistics of a worker or of a similar exposure group (a named list of
// employees, or every employee who used a tool in the period) over the archive: each
// worker's daily A(8) in the period is one day of the sample (analysis/ComplianceStatistics).

#include "analysis/ComplianceStatistics.h"
#include "worker/WorkerExposure.h"
#include "worker/WorkerTables.h"

#include <QStringList>

struct ExposureGroup {
    QStringList employees; // named employees (matched as WorkerDays matches them), or
    QString tool;          // every worker with an included log of this tool in the period
};

struct GroupStatistics {
    int mode = ModeHAV;
    int workers = 0; // with days in the period
    QList<double> days; // the sample: daily A(8) of every worker, each above 0
    ComplianceFigures figures;
};

// The statistics of the group in the period's mode (HAV when none is given). False with a
// message when the archive fails, or knows none of the employees, or no log of the tool.
bool GroupStatisticsOf(Archive& archive, const ExposureGroup& group, const ExposurePeriod& period,
                       const Criteria& criteria, GroupStatistics& out, ExposureNotes& notes, QString& error);

// The statistics of one worker's (or several workers') days of a mode: the days above 0.
GroupStatistics StatisticsOfDays(const QList<ExposureDay>& days, int mode, const Criteria& criteria);
// The statistics in one sentence, for the Exposure page's note and report: "Repeated days
// (n = 6): GM 2.58, ..., action value: not compliant, limit value: compliant."
QString StatisticsSentence(const GroupStatistics& s, const QLocale& locale = DisplayNumberLocale());

// The same as a narrow block of short lines (the Exposure page's side panel), with the
// decision rule and the uncertainty inputs the days were judged under.
QString StatisticsBlock(const GroupStatistics& s, const Criteria& criteria,
                        const QLocale& locale = DisplayNumberLocale());

// Whether a value has reached a criterion, by the one comparison of every verdict.
bool ValueReaches(double value, double criterion);

// Mode, Workers, Days, GM, GSD, P95, UTL95,70, K, Exceedance AV %, Exceedance LV %,
// Compliance AV, Compliance LV: one row.
TextTable GroupStatisticsTable(const GroupStatistics& s, const QLocale& locale = DisplayNumberLocale());
TypedTable GroupStatisticsTypedTable(const GroupStatistics& s);
// An exceedance share as a percentage text: whole from 10 %, one decimal below, "<0.1" at the end.
QString ExceedanceText(double share, const QLocale& locale = DisplayNumberLocale());
