#pragma once
// The download dialog without its widgets: the log list (columns, rows, ticks, sort
// order), the instrument label, the mode menus, the two check boxes and the handlers of
// OK, Cancel, the Select/Clear menus and column clicks. frmAcquireMain shows it; the
// download paths fill it and read the ticked rows back.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class AcquireDialogModel {
public:
    struct Column {
        QString title;
        double widthPercent = 0; // of the list's width; 0 = hidden
    };
    struct Row {
        QString key; // "k" and the log's number
        QStringList texts; // one per column
        bool checked = false;
    };
    enum class Result { Open, Accepted, Cancelled };

    QList<Column> columns;
    QList<Row> rows; // in the order shown
    int sortColumn = -1;
    bool sortAscending = true;

    QString instrumentLabel;
    bool instrumentLabelVisible = false;
    // Visible entries of "&Select All" and "&ClearAll", index 0..4.
    std::array<bool, 5> selectVisible{true, true, true, true, true};
    std::array<bool, 5> clearVisible{true, true, true, true, true};

    bool mergeFolders = true;
    bool combineLogs = true;
    Result result = Result::Open;

    // Loads the check boxes from the program-wide choices and resets the result.
    void Load();

    // Nine columns: Date, Time, File Name, Mode, then five hidden ones ending in TimeOrder.
    void SetSerialLayout();
    // Seven columns: the grouping key first, the other keys without it, then Mode.
    void SetUsbLayout(const QString& groupBy);
    // Hides the menu entries (1..4) of the modes the instrument cannot have.
    void HideModeEntries(std::initializer_list<int> modes);

    void AddRow(const QString& key, const QStringList& texts);
    int ColumnIndex(const QString& title, int from = 0) const;
    void SortBy(int column, bool ascending);

    // Puts ">" before the title equal to key (a ">" on key or titles is ignored).
    void MarkLogHeader(const QString& key);
    void ColumnClick(int column);
    // Menu index 0 = every row; 1..4 = the rows of that mode.
    void SelectMenu(int index, bool value);
    // False (after the message) when nothing is ticked.
    bool Ok();
    void Cancel();

    QList<Row> CheckedRows() const;
    // Mode number of a row: 1 HARM, 2 WBV, 3 Single, 4 Custom, 0 none.
    int RowMode(int row) const;
};
