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

// A table of texts with the kind of each column, for workbooks and CSV files.
struct KindedTable : TextTable {
    QVector<FieldKind> kinds;
};

// The columns of uncertainty after a day's or week's A(8), when asked for:
// lower, upper (one-sided 95 % bounds), u_r % (relative standard uncertainty),
// P(AV) %, P(LV) % (probability that the value has reached the action, the limit value).
QStringList UncertaintyHeaders();
// The same for a narrow screen: "bounds" (lower–upper), P(AV) %, P(LV) %; u_r % goes to the
// print, the copy and the export, which use the whole columns.
QStringList CompactUncertaintyHeaders();

// Date, Logs, A(8), [uncertainty,] Points, [VDV,] Reached: one row per day. With
// uncertainty (the criteria in force), its columns.
KindedTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv,
                          const QLocale& locale = DisplayNumberLocale(), const Criteria* uncertainty = nullptr,
                          bool compact = false);
// Week Start, Days, A(8)week, [uncertainty,] Reached: one row per week.
KindedTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale = DisplayNumberLocale(),
                           const Criteria* uncertainty = nullptr);
// Employee, Mode, Days, Highest A(8), Highest Points, Last Date, Reached.
KindedTable SurveillanceTable(const QList<SurveillanceRow>& rows,
                            const QLocale& locale = DisplayNumberLocale());

// A table for a workbook or a CSV file: its texts, headers and kinds, under a sheet name.
TypedTable TypedTableOf(const KindedTable& t, const QString& name);

// The same tables for a workbook or a CSV file (and the command line's TSV): texts in
// ExportLocale(), each column with its kind (dates, whole numbers, magnitudes, words).
TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv,
                                const Criteria* uncertainty = nullptr);
TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks, const Criteria* uncertainty = nullptr);
TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows);

// What a list left out or took as one, one sentence each without its full stop: "N log(s)
// without a date left out", "N log(s) with unusable values ... left out", the spellings
// merged, the logs without an employee; empty when there is nothing to say.
QStringList LeftOutNotes(const ExposureNotes& notes);
// The note line under a table: rule, then LeftOutNotes, each ended by a full stop.
QString NoteLine(const ExposureNotes& notes, const QString& rule);
