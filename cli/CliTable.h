#pragma once
// What the list commands (archive list, exposure, surveillance, tools) share: the table as
// TSV on stdout, or with --xlsx OUT / --csv OUT written to a workbook or a CSV file instead.

#include <QString>
#include <QStringList>

struct TypedTable;

struct TableOutputs {
    QString xlsx, csv; // empty: not asked for
    bool any() const { return !xlsx.isEmpty() || !csv.isEmpty(); }
};

// Takes "--xlsx OUT" and "--csv OUT" out of args. False (message on stderr) for a missing or
// empty value, one that is the next option, or an option given twice: usage errors.
bool TakeTableOutputs(QStringList& args, TableOutputs& out);

class Archive;

// Prints the table as TSV (header line, one line per row), or writes the asked files instead.
// A text cell that a spreadsheet would take for a formula (=, +, -, @ first) is written with
// an apostrophe in front, in the TSV as in the CSV file; TAB, CR and LF inside a cell of the
// TSV become blanks, so that every row keeps its columns.
// The exit code: 0; 1 when a file could not be written; 2 when an output is one of the
// inputs (the data files read, or a file of the archive read: the database and the journals
// SQLite keeps beside it), which it would replace. Messages on stderr.
int EmitTable(const TypedTable& table, const TableOutputs& out, const QStringList& dataFiles,
              const Archive* archive = nullptr);
