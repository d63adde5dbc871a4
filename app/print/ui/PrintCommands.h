#pragma once
// The print commands of the main window: File > Print, the toolbar's Print and the
// "Print Current View" items of the group, location and octave menus. Each shows the
// print dialog and prints the current view's report.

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
