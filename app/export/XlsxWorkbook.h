#pragma once
// Writes tables as the sheets of one workbook through libxlsxwriter: a bold, frozen
// header row with units, an autofilter over the rows (not the totals row), numbers with
// their decimals, dates, times and durations as the spreadsheet's own values, fills; a
// table longer than a sheet holds continues on further sheets. NaN and infinite numbers
// become empty cells.

#include "export/ExportTable.h"

#include <QString>
#include <QStringList>
#include <QVector>

struct WorkbookProperties {
    QString title;
    QString subject;
    QString program; // "Tremora"
    QString version; // "1.0.0"
};

// Data rows of one sheet below its header.
constexpr int64_t kSheetDataRows = 1048576 - 1;
// Sheets a workbook may have: the library counts them in 16 bits.
constexpr int kMaxWorkbookSheets = 65535;

// The limits a workbook is written under (smaller ones let tests reach them).
struct SheetLimits {
    int64_t rowsPerSheet = kSheetDataRows;
    int64_t maxSheets = kMaxWorkbookSheets;
};

// The sheet names the tables will get, one list per table (more than one name when it
// continues: "Drill History", "Drill History 2", ...): cut, cleaned and unique.
QVector<QStringList> PlanSheetNames(const QVector<ExportTable>& tables, const SheetLimits& limits = {});

// Writes the workbook to path (a new file: callers go through the safe save). False with
// error when it cannot be written, would have too many sheets, or progress said stop.
bool WriteXlsxWorkbook(const QString& path, const QVector<ExportTable>& tables,
                       const WorkbookProperties& properties, const ExportProgress& progress, QString& error,
                       const SheetLimits& limits = {});
