#pragma once
// A worker's days and weeks and the surveillance list as described tables, for the
// Exposure page (screen, clipboard, print, export) and tremora-cli: A(8) and VDV as the
// results grid shows its totals (two decimals), points as whole numbers, dates year first.

#include "core/TableDescription.h"
#include "worker/WorkerExposure.h"

#include "core/Format.h"
#include "export/TypedTable.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// The columns of each table: Date, Logs, A(8), Points, [VDV,] Reached per day; Week Start,
// Days, A(8)week, Reached per week; Employee, Mode, Days at or above (the action value),
// Highest A(8), Highest Points, Last day at or above, Reached per employee.
TableDescription<ExposureDay> WorkerDayColumns(bool withVdv);
TableDescription<ExposureWeek> WorkerWeekColumns();
TableDescription<SurveillanceRow> SurveillanceColumns();
// The logs behind days (WorkerLogs): Date, Time, Tool, Location, Magnitude (the grid's
// magnitude of the mode, m/s²), Exp, Ai(8), Exposure Points, Inc ("No" for a log that does
// not count in its day), File (the path), Folder. Figures are the results grid's texts.
TableDescription<ArchiveLog> WorkerLogColumns(const Criteria& criteria);

// The tables of texts, one row per day, week or employee. A day's row carries its band.
TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv,
                          const QLocale& locale = DisplayNumberLocale());
TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale = DisplayNumberLocale());
TextTable SurveillanceTable(const QList<SurveillanceRow>& rows,
                            const QLocale& locale = DisplayNumberLocale());
// Excluded logs' rows are grey.
TextTable WorkerLogsTable(const QList<ArchiveLog>& logs, const Criteria& criteria,
                          const QLocale& locale = DisplayNumberLocale());

// The same tables for a workbook or a CSV file (and the command line's TSV): texts in
// ExportLocale(), each column of its kind.
TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv);
TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks);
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

// "N log(s) without a date left out", or empty when every log had a date.
QString UndatedNote(const ExposureNotes& notes);
// The note line under a table: the undated note with a full stop, else otherwise.
QString NoteLine(const ExposureNotes& notes, const QString& otherwise);
