#include "core/TextTableModel.h"

#include <QBrush>
#include <QColor>

void TextTableModel::setTable(const TextTable& table, int bandColumn,
                              const QVector<std::optional<QRgb>>& bands) {
    beginResetModel();
    table_ = table;
    bandColumn_ = bandColumn;
    bands_ = bands;
    endResetModel();
}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.cells.size());
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(table_.headers.size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    const int row = index.row(), column = index.column();
    if (!index.isValid() || row >= table_.cells.size() || column >= table_.cells[row].size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return table_.cells[row][column];
    case kSortRole:
        return table_.sortKeys.value(row).value(column);
    case Qt::TextAlignmentRole:
        return textColumns_.contains(column) ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (column == bandColumn_ && row < bands_.size() && bands_[row])
            return QBrush(QColor::fromRgb(*bands_[row]));
        return {};
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < table_.headers.size())
        return table_.headers[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

QSortFilterProxyModel* SortingProxy(QObject* parent, TextTableModel* model) {
    auto* p = new QSortFilterProxyModel(parent);
    p->setSourceModel(model);
    p->setSortRole(TextTableModel::kSortRole);
    return p;
}

TextTable ShownTable(const QSortFilterProxyModel& proxy, const TextTableModel& model) {
    TextTable t;
    t.headers = model.table().headers;
    for (int r = 0; r < proxy.rowCount(); ++r) {
        const int row = proxy.mapToSource(proxy.index(r, 0)).row();
        t.cells << model.table().cells[row];
        t.sortKeys << model.table().sortKeys.value(row);
    }
    return t;
}
