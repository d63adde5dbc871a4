#pragma once
// A list the program shows or prints as text (the archive's logs, a worker's days, the tool
// statistics, a plan) on its way to a spreadsheet: the headers, each column's kind and the
// rows' texts exactly as printed. Each text becomes a cell of its column's kind (numbers
// with their decimals, dates, clock times, durations); a text that does not read as its
// kind (">24 hrs") stays text, and "nan" or "inf" in a number column leaves the cell empty.

#include "core/TableDescription.h"
#include "export/ExportTable.h"
#include "export/FieldCells.h"
#include "export/SurveyExport.h"

#include <QStringList>
#include <QVector>

struct TypedTable {
    QString name;    // the sheet's name, and the suggested file name
    QString subject; // a workbook's subject (the criteria profile it was judged under)
    QStringList headers;
    QVector<FieldKind> kinds; // one per header; missing ones are text
    QVector<QStringList> rows;
    // Whose data it is (a worker, a mode, a period, the criteria): label and text per line.
    // A workbook puts them on a "Report" sheet before the table's, a CSV file in its first
    // lines, a blank line before the table's header. Empty: the table alone.
    QVector<std::pair<QString, QString>> about;
    // Further tables of a workbook, each on a sheet of its own after this one's (a CSV file
    // holds the first table only).
    QVector<TypedTable> more;
    // What the table was judged by (a decision rule, uncertainty inputs): a workbook keeps
    // them on a sheet "Notes" after the table's; a CSV file holds the table alone.
    QStringList notes;

    // Kinds by the results grid's field names ("X" a number, "Exp" a duration, ...).
    static QVector<FieldKind> KindsOfFields(const QStringList& headers);

    // The typed cells: one header row (no units), then the rows.
    ExportTable cells() const;
};

// Per column, whether it holds figures (numbers, clock times, durations), which a printed
// table ends at the column's right edge, as the results grid lines them up.
QVector<bool> FigureColumns(const QVector<FieldKind>& kinds);

// The kind the export writes the cells of a described column as: points as numbers,
// verdicts as words.
FieldKind FieldKindOfColumn(ColumnKind kind);
// A described table on its way to a spreadsheet: its name, headers, kinds and texts.
TypedTable TypedTableOf(const TextTable& table);

// The cell of one text of a column of that kind.
ExportCell TypedCell(FieldKind kind, const QString& text);

// Writes the table as one workbook of one sheet (a bold frozen header row, an autofilter)
// or as one CSV file, through the safe save: an existing file is replaced only by a whole
// export, and a target that is no regular file is refused. False with the reason.
// format: Xlsx or Csv.
bool WriteTypedTable(const TypedTable& table, ExportFormat format, const QString& out, QString& error);

// Where a table goes for the file name the user chose, and in which format: a ".csv" name
// a CSV file, a ".xlsx" name a workbook, any other name a workbook with ".xlsx" added.
QString TypedTableTarget(const QString& chosen, ExportFormat& format);
