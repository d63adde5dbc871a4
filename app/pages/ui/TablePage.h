#pragma once
// What the Tools, Planner and Exposure pages share: a table that the toolbar's Copy (and
// the page's own Copy button) puts on the clipboard as TAB text with CR LF lines, and that
// File > Print (and the page's Print... button) prints through the report printer; and a
// refresh whenever the page is shown, so it follows the criteria in force.

#include "print/TableReport.h"

#include <QWidget>
#include <functional>

class QBoxLayout;
class QComboBox;
class QSortFilterProxyModel;
class QTableView;

class TablePage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

    // Recomputes the page from its sources and the criteria in force.
    virtual void refresh() = 0;
    virtual QString tableText() const = 0;
    virtual TableReport report() const = 0;
    void copyToClipboard() const;

signals:
    void printRequested();

protected:
    // Adds the page's "Copy" and "Print..." buttons at the end of a row of buttons (where
    // a further table command, such as an export, goes beside them).
    void addCopyAndPrint(QBoxLayout* row);
};

// A mode as the results grid's "Mode" field names it ("Hand-Arm Vibration", ...).
QString ModeTitle(int mode);
// Adds the HAV and WBV choices (their mode as item data).
void AddModeChoices(QComboBox* box);
// A read-only table of whole rows over a sorting proxy: sorted by a click on a header,
// moved through with the keyboard, rows in alternating colours, columns fit to their texts.
QTableView* MakeSortedTable(QWidget* parent, const QString& name, QSortFilterProxyModel* proxy);
// Calls chosen with the row (of the view's model) that is double-clicked, or that is
// current when Enter or Return is pressed, whatever the style's notion of activation.
void OnRowChosen(QTableView* view, std::function<void(int row)> chosen);
