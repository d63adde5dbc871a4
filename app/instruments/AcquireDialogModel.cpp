/*
 * Keeps the state of the file selection dialog apart from its widgets: columns, rows, sort order,
 * check marks and the result. A layout must be set before rows are added, because a row's texts
 * are matched to columns by position and setting a layout empties the rows. The two download
 * options come from gApp in Load and go back to it only when Ok succeeds.
 */
#include "instruments/AcquireDialogModel.h"

#include "core/Prompter.h"
#include "core/AppState.h"

#include <algorithm>

namespace {
// Removes one leading ">", the mark MarkLogHeader puts on the sorted column.
QString Unmarked(QString title) {
    if (title.startsWith(QLatin1Char('>')))
        title.remove(0, 1);
    return title;
}
} // namespace

void AcquireDialogModel::Load() {
    mergeFolders = gApp.MergeFoldersChoice;
    combineLogs = gApp.CombineLogsChoice;
    result = Result::Open;
}

void AcquireDialogModel::SetSerialLayout() {
    // Columns of width 0 still hold texts: TimeOrder, at index 8, supplies the sort key for Date.
    columns = {{QStringLiteral("Date"), 20},     {QStringLiteral("Time"), 20},   {QStringLiteral("File Name"), 20},
               {QStringLiteral("Mode"), 30},     {QStringLiteral("Employee"), 0}, {QStringLiteral("Record"), 0},
               {QStringLiteral("Tool"), 0},      {QStringLiteral("Location"), 0}, {QStringLiteral("TimeOrder"), 0}};
    rows.clear();
    sortColumn = -1;
    sortAscending = true;
}

// The grouping column comes first and is left out of the later titles, so it does not appear
// twice. Widths go by position: grouped by Date, Time gets 11 and Employee 10; grouped by a title
// not in the list, Date gets 11 and Time 10.
void AcquireDialogModel::SetUsbLayout(const QString& groupBy) {
    static const double widths[] = {18, 11, 10, 18, 11, 18, 11};
    columns.clear();
    columns.append({groupBy, widths[0]});
    for (const char* t : {"Date", "Time", "Employee", "Record", "Tool", "Location"}) {
        const QString title = QString::fromLatin1(t);
        if (title != groupBy)
            columns.append({title, columns.size() < 7 ? widths[columns.size()] : 11});
    }
    columns.append({QStringLiteral("Mode"), 11});
    rows.clear();
    sortColumn = -1;
    sortAscending = true;
}

// The numbers are those RowMode returns, 1 to 4; others are ignored, so entry 0 cannot be hidden
// here.
void AcquireDialogModel::HideModeEntries(std::initializer_list<int> modes) {
    for (int m : modes)
        if (m >= 1 && m <= 4) {
            selectVisible[static_cast<size_t>(m)] = false;
            clearVisible[static_cast<size_t>(m)] = false;
        }
}

void AcquireDialogModel::AddRow(const QString& key, const QStringList& texts) {
    Row r;
    r.key = key;
    r.texts = texts;
    // Short rows are filled up with empty texts so that there is one for each column.
    while (r.texts.size() < columns.size())
        r.texts.append(QString());
    rows.append(r);
}

// Compares titles without the sort mark. Callers pass 1 to leave out the first column; -1 means
// not found.
int AcquireDialogModel::ColumnIndex(const QString& title, int from) const {
    for (int c = from; c < columns.size(); ++c)
        if (Unmarked(columns[c].title) == title)
            return c;
    return -1;
}

void AcquireDialogModel::SortBy(int column, bool ascending) {
    if (column < 0 || column >= columns.size())
        return;
    sortColumn = column;
    sortAscending = ascending;
    // The sort is stable, so sorting by Date and then by Employee keeps the dates in order within
    // an employee. Values compare as text, which puts "10" before "9". Descending order uses its
    // own strict comparison, so equal rows keep their order there too.
    std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
        const int c = a.texts.value(column).compare(b.texts.value(column), Qt::CaseInsensitive);
        return ascending ? c < 0 : c > 0;
    });
}

// Clears the mark from the other columns; a key that matches no title leaves none marked.
void AcquireDialogModel::MarkLogHeader(const QString& key) {
    const QString k = Unmarked(key);
    for (Column& c : columns) {
        c.title = Unmarked(c.title);
        if (c.title == k)
            c.title.prepend(QLatin1Char('>'));
    }
}

void AcquireDialogModel::ColumnClick(int column) {
    if (column < 0 || column >= columns.size())
        return;
    const QString clicked = columns[column].title;
    const int timeOrder = ColumnIndex(QStringLiteral("TimeOrder"), 1);
    // A click on Date sorts by TimeOrder where the layout has that column, and by the Date text
    // otherwise.
    const int sortBy = (Unmarked(clicked) == QLatin1String("Date") && timeOrder >= 0) ? timeOrder : column;
    // Compares with the column really sorted: in the serial layout a first click on Date stores 8
    // and sorts ascending, a second finds 8 and reverses.
    if (sortColumn == sortBy)
        SortBy(sortBy, !sortAscending);
    else
        SortBy(sortBy, true);
    // The mark goes on the header that was clicked, even when TimeOrder did the sorting.
    MarkLogHeader(clicked);
}

int AcquireDialogModel::RowMode(int row) const {
    QString mode;
    // A visible instrument label decides the mode for the whole list, and the row number then
    // plays no part.
    if (instrumentLabelVisible) {
        if (instrumentLabel.startsWith(QLatin1String("HAV")))
            mode = QStringLiteral("HARM");
        else if (instrumentLabel.startsWith(QLatin1String("Single")))
            mode = QStringLiteral("Single");
    } else {
        const int c = ColumnIndex(QStringLiteral("Mode"), 1);
        if (c >= 0 && row >= 0 && row < rows.size())
            mode = rows[row].texts.value(c);
    }
    if (mode == QLatin1String("HARM"))
        return 1;
    if (mode == QLatin1String("WBV"))
        return 2;
    if (mode == QLatin1String("Single"))
        return 3;
    if (mode == QLatin1String("Custom"))
        return 4;
    // An unknown or empty mode gives 0, which no single-mode menu entry matches.
    return 0;
}

// Index 0 takes in all rows; with 1 to 4, rows of other modes keep their check marks.
void AcquireDialogModel::SelectMenu(int index, bool value) {
    for (int r = 0; r < rows.size(); ++r)
        if (index == 0 || RowMode(r) == index)
            rows[r].checked = value;
}

// With nothing checked, the result and gApp stay as they were and the dialog can go on.
bool AcquireDialogModel::Ok() {
    const bool any = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.checked; });
    if (!any) {
        prompter().message(QStringLiteral("At least one file must be selected to download."), Prompter::Buttons::OK,
                           Prompter::Icon::Exclamation, QStringLiteral("Error"));
        return false;
    }
    gApp.MergeFoldersChoice = mergeFolders;
    gApp.CombineLogsChoice = combineLogs;
    gApp.CancelRequested = false;
    result = Result::Accepted;
    return true;
}

// Leaves the merge and combine choices in gApp untouched, so changes made in the dialog are
// dropped.
void AcquireDialogModel::Cancel() {
    gApp.CancelRequested = true;
    result = Result::Cancelled;
}

// Returns copies in the present sort order.
QList<AcquireDialogModel::Row> AcquireDialogModel::CheckedRows() const {
    QList<Row> out;
    for (const Row& r : rows)
        if (r.checked)
            out.append(r);
    return out;
}
