#pragma once
// A worker's days and weeks and the surveillance list as tables of texts, for the
// Exposure page (screen, clipboard, print) and tremora-cli: A(8) and VDV as the results
// grid shows its totals (two decimals), points as whole numbers, dates year first.

#include "core/TextTableModel.h"
#include "worker/WorkerExposure.h"

#include "core/Format.h"
#include "export/TypedTable.h"

#include <QLocale>
#include <QStringList>
#include <QVariantList>
#include <QVector>

// Date, Logs, A(8), Points, [VDV,] Reached: one row per day.
TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv,
                          const QLocale& locale = DisplayNumberLocale());
// Week Start, Days, A(8)week, Reached: one row per week.
TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale = DisplayNumberLocale());
// The logs behind days (WorkerLogs): Date, Time, Tool, Location, Magnitude (the grid's
// magnitude of the mode, m/s²), Exp, Ai(8), Exposure Points, Inc ("No" for a log that does
// not count in its day), File (the path), Folder. Figures are the results grid's texts.
TextTable WorkerLogsTable(const QList<ArchiveLog>& logs, const Criteria& criteria,
                          const QLocale& locale = DisplayNumberLocale());
// The rows of logs that do not count in their day, which the page shows marked.
QVector<bool> ExcludedRows(const QList<ArchiveLog>& logs);
// Employee, Mode, Days, Highest A(8), Highest Points, Last Date, Reached.
TextTable SurveillanceTable(const QList<SurveillanceRow>& rows,
                            const QLocale& locale = DisplayNumberLocale());

// The same tables for a workbook or a CSV file (and the command line's TSV): texts in
// ExportLocale(), each column with its kind (dates, whole numbers, magnitudes, words).
TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv);
TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks);
TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows);
TypedTable WorkerLogsTypedTable(const QList<ArchiveLog>& logs, const Criteria& criteria);

// "N log(s) without a date left out", or empty when every log had a date.
QString UndatedNote(const ExposureNotes& notes);
// The note line under a table: the undated note with a full stop, else otherwise.
QString NoteLine(const ExposureNotes& notes, const QString& otherwise);
