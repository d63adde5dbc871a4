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

// Prints the table as TSV (header line, one line per row), or writes the asked files instead.
// The exit code: 0; 1 when a file could not be written; 2 when an output is one of the
// inputs (the data files or the archive file read), which it would replace. Messages on stderr.
int EmitTable(const TypedTable& table, const TableOutputs& out, const QStringList& inputs);
