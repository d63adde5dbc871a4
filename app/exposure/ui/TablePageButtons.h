#pragma once
// The Copy and Print... buttons of a page that shows a table (Tools, Planner, Exposure),
// added to its button row: Copy puts text() on the clipboard, Print... calls print.
//
//   AddCopyPrintButtons(this, buttonRow, [this] { return tableText(); },
//                       [this] { emit printRequested(); });

#include <QString>
#include <functional>

class QBoxLayout;
class QWidget;

// The buttons get the object names "cmdCopy" and "cmdPrint".
void AddCopyPrintButtons(QWidget* page, QBoxLayout* buttons, std::function<QString()> text,
                         std::function<void()> print);

// Puts a table's TAB text on the clipboard (the page's Copy, and the toolbar's).
void CopyTableText(const QString& text);
