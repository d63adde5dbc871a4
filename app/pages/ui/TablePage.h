#pragma once
// What the Tools, Planner and Exposure pages (and the Exposure page's surveillance view)
// share: a described table that Copy (the toolbar's and the page's own button) puts on the
// clipboard as TAB text with CR LF lines, that Print... (and File > Print while the page
// shows) prints through the report printer and that Export... writes as a workbook or a CSV
// file; the archive read off the UI thread; and a refresh whenever the page is shown or the
// archive changes, so it follows the criteria in force.

#include "core/TableDescription.h"
#include "export/TypedTable.h"
#include "print/TableReport.h"

#include <QWidget>
#include <functional>
#include <initializer_list>

class ArchiveQueries;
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
    // The open folders changed while the page stays shown: a page that counts their logs
    // takes them again (the archive's part waits for the next refresh).
    virtual void foldersChanged() {}
    // The table as the page shows it (the rows in the view's order).
    virtual TextTable shownTable() const = 0;
    // What Copy copies: the shown table as TAB text; a page may add lines under it.
    virtual QString tableText() const;
    virtual TableReport report() const = 0;
    // What Export... writes (texts in ExportLocale()).
    virtual TypedTable exportTable() const = 0;

    void copyToClipboard() const;
    // The one handler of the page's Print... button and of File > Print: the print dialog,
    // then the report. False when cancelled or abandoned.
    bool print();
    // Still reading the archive.
    virtual bool busy() const;

protected:
    // Adds the page's "Copy", "Print..." and "Export..." buttons at the end of a row of buttons.
    void addTableButtons(QBoxLayout* row);
    // The archive read off the UI thread: each run of a line supersedes the line's run before
    // (whose result is dropped), done() is called on the UI thread. A page keeps one line per
    // kind of read (the workers, a worker's days, ...).
    ArchiveQueries& queries(int line = 0);
    // Drops the results of the reads going on in those lines.
    void cancelQueries(std::initializer_list<int> lines);

private:
    QList<ArchiveQueries*> queries_;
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

// The print dialog, then the table report on the printer chosen; false when cancelled or
// abandoned.
bool PrintTableWithDialog(QWidget* parent, const TableReport& report);
