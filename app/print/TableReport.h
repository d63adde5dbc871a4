#pragma once
// A plain table printed in the page frame every report has: the title in the frame, a
// heading centred under it, the column headers, the rows (a new page repeats the headers)
// and lines of text under the table. For the pages whose content is one table.

#include <QStringList>
#include <QVector>

class PrintManager;
class Prompter;
class ReportPrinter;

struct TableReport {
    QString title;   // in the frame, as "HARM Data - Calculator"
    QString heading; // centred under the frame, as a group's name
    QStringList headers;
    QVector<QStringList> rows;
    QStringList notes; // lines under the table
};

// Column widths (cm) that hold each column's widest text, shrunk in proportion when the
// table is wider than the space (then *shrunk is set), in the printer's current font.
QVector<double> TableReportWidths(ReportPrinter& p, const TableReport& t, double space,
                                  bool* shrunk = nullptr);

// Prints the report in the frame of pm (its company, logo and contact line) and ends the
// document; false, after the message, when an error abandoned it.
bool PrintTableReport(PrintManager& pm, ReportPrinter& p, const TableReport& t, Prompter& prompts);
