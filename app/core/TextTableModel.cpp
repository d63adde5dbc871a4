/*
 * Feeds Qt views from one stored copy of a table: cell texts, sort keys, colours, fonts and
 * tooltips. Each change to that copy is followed by the signal views need to redraw. A proxy
 * orders the rows by their sort keys, and ShownTable reads that order back into a plain table.
 */
#include "core/TextTableModel.h"

#include <QBrush>
#include <QColor>
#include <QFont>

void TextTableModel::setTable(const TextTable& table) {
    beginResetModel();
    table_ = table;
    cellColours_.clear();
    endResetModel();
}

// Row and column are the model's own, not those of a sorted view. A second colour for the same
// cell replaces the first, and colours survive changeCells.
void TextTableModel::setCellColour(int row, int column, QRgb colour) {
    cellColours_.insert({row, column}, colour);
    emit dataChanged(index(row, column), index(row, column), {Qt::BackgroundRole});
}

void TextTableModel::changeCells(const TextTable& table) {
    table_ = table;
    // An empty table has no first or last cell to name in the signal.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// A cell has no children, so a valid parent counts none.
int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.cells.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.columns.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row(), column = index.column();
    // A row may hold fewer cells than there are columns: with 3 cells under 5 columns, columns 3
    // and 4 come back empty.
    if (!index.isValid() || row >= table_.cells.size() || column >= table_.cells[row].size() ||
        column >= table_.columns.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return table_.cells[row][column];
    case kSortRole:
        // value() gives an empty key where the keys are shorter than the cells.
        return table_.sortKeys.value(row).value(column);
    case Qt::TextAlignmentRole:
        return int(table_.columns[column].align);
    case Qt::BackgroundRole:
        // A cell's own colour wins over its row's band.
        if (const auto it = cellColours_.constFind({row, column}); it != cellColours_.cend())
            return QBrush(QColor::fromRgb(*it));
        if (const auto band = table_.look(row).band;
            band && (table_.columns[column].kind == ColumnKind::Points || table_.columns[column].kind == ColumnKind::Zone))
            return QBrush(QColor::fromRgb(*band));
        return {};
    case Qt::ForegroundRole:
        if (table_.look(row).muted)
            return QBrush(QColor(0x80, 0x80, 0x80));
        return {};
    case Qt::FontRole:
        if (table_.look(row).bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case Qt::ToolTipRole:
        if (const QString tip = table_.look(row).tip; !tip.isEmpty())
            return tip;
        return {};
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < table_.columns.size())
        return table_.columns[section].header;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// The parent owns the proxy; the model stays with its owner and must outlive its use here.
QSortFilterProxyModel* SortingProxy(QObject* parent, TextTableModel* model) {
    auto* p = new QSortFilterProxyModel(parent);
    p->setSourceModel(model);
    p->setSortRole(TextTableModel::kSortRole);
    return p;
}

TextTable ShownTable(const QSortFilterProxyModel& proxy, const TextTableModel& model) {
    TextTable t;
    t.name = model.table().name;
    t.columns = model.table().columns;
    for (int r = 0; r < proxy.rowCount(); ++r) {
        // If the proxy shows source row 4 first, r = 0 gives row = 4.
        const int row = proxy.mapToSource(proxy.index(r, 0)).row();
        t.cells << model.table().cells[row];
        t.sortKeys << model.table().sortKeys.value(row);
        t.looks << model.table().look(row);
    }
    return t;
}
