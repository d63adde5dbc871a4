#pragma once
// A worker's days and weeks and the surveillance list as described tables, for the
// Exposure page (screen, clipboard, print, export) and tremora-cli: A(8) and VDV as the results
// grid shows its totals (two decimals), points as whole numbers, dates year first; with the
// uncertainty when asked for, after A(8).

#include "core/TableDescription.h"
#include "worker/WorkerExposure.h"

#include "core/Format.h"
#include "export/TypedTable.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// How a table shows the uncertainty of its A(8): not at all; as lower, upper (one-sided 95 %
// bounds), u_r % (relative standard uncertainty), P(AV) %, P(LV) % (the probabilities that
// the action and the limit value have been reached); or, for a narrow screen, as bounds
// (lower–upper), P(AV) %, P(LV) %.
enum class UncertaintyColumns { None, Full, Compact };
QStringList UncertaintyHeaders();

// The columns of each table: Date, Logs, A(8), [uncertainty,] Points, [VDV,] Reached per day;
// Week Start, Days, A(8)week, [uncertainty,] Reached per week; Employee, Mode, Days at or above
// (the action value), Highest A(8), Highest Points, Last day at or above, Reached per employee. The uncertainty's probabilities are
// of the criteria's action and limit values.
TableDescription<ExposureDay> WorkerDayColumns(bool withVdv, const Criteria& criteria = {},
                                               UncertaintyColumns u = UncertaintyColumns::None);
TableDescription<ExposureWeek> WorkerWeekColumns(const Criteria& criteria = {},
                                                 UncertaintyColumns u = UncertaintyColumns::None);
TableDescription<SurveillanceRow> SurveillanceColumns();
// The logs behind days (WorkerLogs): Date, Time, Tool, Location, Magnitude (the grid's
// magnitude of the mode, m/s²), Exp, Ai(8), Exposure Points, Inc ("No" for a log that does
// not count in its day), File (the path), Folder. Figures are the results grid's texts.
TableDescription<ArchiveLog> WorkerLogColumns(const Criteria& criteria);

// The tables of texts, one row per day, week or employee. A day's row carries its band.
// With uncertainty (the criteria in force), its columns.
TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv,
                          const QLocale& locale = DisplayNumberLocale(), const Criteria* uncertainty = nullptr,
                          UncertaintyColumns u = UncertaintyColumns::Full);
TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale = DisplayNumberLocale(),
                           const Criteria* uncertainty = nullptr);
TextTable SurveillanceTable(const QList<SurveillanceRow>& rows,
                            const QLocale& locale = DisplayNumberLocale());
// Excluded logs' rows are grey.
TextTable WorkerLogsTable(const QList<ArchiveLog>& logs, const Criteria& criteria,
                          const QLocale& locale = DisplayNumberLocale());

// The same tables for a workbook or a CSV file (and the command line's TSV): texts in
// ExportLocale(), each column of its kind.
TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv,
                                const Criteria* uncertainty = nullptr);
TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks, const Criteria* uncertainty = nullptr);
TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows);
TypedTable WorkerLogsTypedTable(const QList<ArchiveLog>& logs, const Criteria& criteria);

// Whose data a copy, print or export holds: the employee (none for an empty name), the mode, the period ("all dates"
// when open) and the criteria of the mode, as label and text per line.
QVector<std::pair<QString, QString>> WorkerAbout(const QString& employee, const ExposurePeriod& period,
                                                 const Criteria& criteria);
// The lines as Copy puts them above the table: "label<TAB>text" each, then an empty line.
QString AboutText(const QVector<std::pair<QString, QString>>& about, const QString& eol);
// The texts joined for a printed report's heading: "Ada - Hand-Arm Vibration - 2026-01-01 to ...".
QString AboutHeading(const QVector<std::pair<QString, QString>>& about);
// The days with the header block and, on a second sheet of a workbook, the weeks.
TypedTable WorkerReportTypedTable(const QList<ExposureDay>& days, bool withVdv, const QString& employee,
                                  const ExposurePeriod& period, const Criteria& criteria);

// What a list left out or took as one, one sentence each without its full stop: "N log(s)
// without a date left out", "N log(s) with unusable values ... left out", the spellings
// merged, the logs without an employee; empty when there is nothing to say.
QStringList LeftOutNotes(const ExposureNotes& notes);
// The note line under a table: rule, then LeftOutNotes, each ended by a full stop.
QString NoteLine(const ExposureNotes& notes, const QString& rule);
