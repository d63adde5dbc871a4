#pragma once
// The "Export..." button of a page that shows a table (Tools, Planner, Exposure): it asks
// for a file name, writes the page's table there as a workbook or a CSV file (by the name's
// extension) through the safe save, and says how it went.
//
//   AddExportButton(this, buttonRow, [this] { return myTypedTable(); });

#include "export/TypedTable.h"

#include <functional>

class QBoxLayout;
class QPushButton;
class QWidget;

// Adds the button (object name "cmdExport") at the end of buttons; table() is asked for
// the table when the user has chosen where it goes.
QPushButton* AddExportButton(QWidget* page, QBoxLayout* buttons, std::function<TypedTable()> table);

// What the button does: the save dialog, then the export. False when cancelled or failed.
bool ExportTableWithDialog(const std::function<TypedTable()>& table);

// Says how an export to out ended: "Exported to OUT" in the status bar, or a message box
// with the reason.
void ShowExportOutcome(bool ok, const QString& out, const QString& error);
