#pragma once
// A plain table printed in the page frame every report has: the title in the frame, a
// heading centred under it, the column headers, the rows (a new page repeats the headers),
// any further tables each under its own heading, and lines of text under the tables. For
// the pages whose content is tables.

#include "print/ReportPrinter.h"

#include <QStringList>
#include <QVector>

struct TextTable;
class PrintManager;
class Prompter;
class ReportPrinter;

// A further table under the first, with a bold line of its own above its headers.
struct TableSection {
    QString heading;
    QStringList headers;
    QVector<QStringList> rows;
    QVector<bool> figures; // per column: figures, printed against the column's right edge
};

struct TableReport {
    QString title;   // in the frame, as "HARM Data - Calculator"
    QString heading; // centred under the frame, as a group's name
    QStringList headers;
    QVector<QStringList> rows;
    QVector<bool> figures;          // per column, as a section's
    QVector<TableSection> sections; // printed after the rows, in order
    QStringList notes;              // lines under the tables
    // Charts and calendars printed across the first page under the heading, one under the
    // other, before the tables.
    QVector<ReportPicture> pictures;
};

// A described table as a section under its heading: its headers, rows and figure columns.
TableSection TableSectionOf(const QString& heading, const TextTable& table);
// A report of one described table (as shown: the rows in the view's order).
TableReport TableReportOf(const QString& title, const QString& heading, const TextTable& table);

// Column widths (cm) that hold each column's widest text, shrunk in proportion when the
// table is wider than the space (then *shrunk is set), in the printer's current font.
QVector<double> TableReportWidths(ReportPrinter& p, const TableSection& t, double space,
                                  bool* shrunk = nullptr);

// Prints the report in the frame of pm (its company, logo and contact line) and ends the
// document; false, after the message, when an error abandoned it.
bool PrintTableReport(PrintManager& pm, ReportPrinter& p, const TableReport& t, Prompter& prompts);
