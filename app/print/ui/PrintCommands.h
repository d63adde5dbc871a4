#pragma once
// The print commands of the main window: File > Print, the toolbar's Print and the
// "Print Current View" items of the group, location and octave menus. Each shows the
// print dialog and prints the current view's report.

#include "print/PdfReport.h"

class WindowView;
class QPrinter;
class QWidget;
struct ReportSelection;

void InstallPrintCommands(WindowView& w);

// The selection of the current view with the history choices the result tabs show.
ReportSelection CurrentViewSelection();
// Prints the current view on a ready printer (no dialog); false when nothing was printed.
bool PrintCurrentViewTo(QPrinter& printer);
// The command: the print dialog (landscape preset), then the report.
void PrintCurrentView(QWidget* parent);

// The print dialog of the print commands, preset to landscape unless tall; false when
// cancelled.
bool ChoosePrinter(QPrinter& printer, QWidget* parent, bool tall);
// Prints a report on the chosen printer: a PDF file through a save file (replaced only by a
// whole report), on a device a job that is withdrawn when the report fails.
bool PrintReportOn(QPrinter& printer, const ReportBody& body);
