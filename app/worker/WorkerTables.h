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
// Days, A(8)week, Reached per week; Employee, Mode, Days, Highest A(8), Highest Points, Last
// Date, Reached per employee.
TableDescription<ExposureDay> WorkerDayColumns(bool withVdv);
TableDescription<ExposureWeek> WorkerWeekColumns();
TableDescription<SurveillanceRow> SurveillanceColumns();

// The tables of texts, one row per day, week or employee. A day's row carries its band.
TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv,
                          const QLocale& locale = DisplayNumberLocale());
TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale = DisplayNumberLocale());
TextTable SurveillanceTable(const QList<SurveillanceRow>& rows,
                            const QLocale& locale = DisplayNumberLocale());

// The same tables for a workbook or a CSV file (and the command line's TSV): texts in
// ExportLocale(), each column of its kind.
TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv);
TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks);
TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows);

// What a list left out or took as one, one sentence each without its full stop: "N log(s)
// without a date left out", "N log(s) with unusable values ... left out", the spellings
// merged, the logs without an employee; empty when there is nothing to say.
QStringList LeftOutNotes(const ExposureNotes& notes);
// The note line under a table: rule, then LeftOutNotes, each ended by a full stop.
QString NoteLine(const ExposureNotes& notes, const QString& rule);
