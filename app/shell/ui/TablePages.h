#pragma once
// Puts the "Tools" and "Planner" pages into the main window: a View menu item and a home
// tile each, the toolbar's Copy and File > Print while one of them shows, and a table
// report printed through the program's report printer.

class WindowView;
class QWidget;
struct TableReport;

void InstallExposurePages(WindowView& window);

// The print dialog, then the table report on the printer chosen; false when cancelled or
// abandoned.
bool PrintTableWithDialog(QWidget* parent, const TableReport& report);
