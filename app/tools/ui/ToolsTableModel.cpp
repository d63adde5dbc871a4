/*
 * Serves tool statistics to a view as a flat, read-only table. setRows() replaces the rows, the
 * column list and the criteria together, and data() then works out each cell on request from those
 * three, so nothing is cached per cell.
 */
#include "tools/ui/ToolsTableModel.h"

#include <QBrush>
#include <QColor>

void ToolsTableModel::setRows(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria) {
    // The column list depends on byLocation, so it changes inside the same reset as the rows;
    // otherwise a view could ask for cells of the old layout.
    beginResetModel();
    rows_ = rows;
    byLocation_ = byLocation;
    columns_ = ToolColumns(byLocation);
    criteria_ = criteria;
    endResetModel();
}

int ToolsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ToolsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ToolsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    const ToolStats& s = rows_[index.row()];
    const ToolColumn c = columns_[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return ToolCellText(s, c, criteria_);
    case kSortRole:
        // A key apart from the displayed text, for a sorting proxy that is set to this role.
        return ToolCellSortKey(s, c, criteria_);
    case Qt::TextAlignmentRole:
        return c == ToolColumn::Tool || c == ToolColumn::Location ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                                                  : int(Qt::AlignCenter);
    case Qt::ForegroundRole:
        if (s.few())
            return QBrush(QColor(0x80, 0x80, 0x80));
        return {};
    case Qt::ToolTipRole:
        if (s.few())
            return tr("Fewer than %1 logs: measure this tool again before planning with it.")
                .arg(ToolStats::kEnoughLogs);
        return {};
    default:
        return {};
    }
}

QVariant ToolsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return ToolColumnHeader(columns_[section]);
    // Row numbers down the side come from the base class, as does a section out of range.
    return QAbstractTableModel::headerData(section, orientation, role);
}
