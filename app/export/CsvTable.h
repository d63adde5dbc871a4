#pragma once
// Writes one table as CSV that any program reads: RFC 4180 quoting, UTF-8, CR LF line
// ends, '.' decimals and no digit grouping; a header line with units, then the rows.
// Dates are written year first (2026-03-07), times and durations as h:mm[:ss]; NaN and
// infinite numbers leave their field empty.

#include "export/ExportTable.h"

#include <QByteArray>

class QIODevice;

// A text as a spreadsheet shows it as text: one that begins with =, +, -, @, TAB or CR (which
// a spreadsheet would run as a formula) gets an apostrophe in front. Only for text cells:
// numbers stay numbers.
QString SpreadsheetSafeText(const QString& text);

// The text of one cell in a CSV field (before quoting); text cells are spreadsheet-safe.
QByteArray CsvCellText(const ExportCell& c);
// A field quoted where RFC 4180 asks for it (a comma, quote, CR or LF inside).
QByteArray CsvField(const QByteArray& text);

bool WriteCsvTable(QIODevice& out, const ExportTable& t, const ExportProgress& progress, int64_t& done,
                   QString& error);
