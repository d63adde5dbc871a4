/*
 * Serves a results table to a grid view, producing the texts of a row on first request and keeping
 * them until the next setTable. Display, tool-tip and band colour all read through cellText, so
 * they agree with each other.
 */
#include "analysis/ui/ResultsTableModel.h"

#include "model/FolderTable.h"

#include <QColor>

ResultsTableModel::ResultsTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void ResultsTableModel::setTable(ResultsTable table, int folderIndex, int groupIndex) {
    beginResetModel();
    table_ = std::move(table);
    folderIndex_ = folderIndex;
    groupIndex_ = groupIndex;
    // Both vectors get one entry per row, the totals row included, and forget the former table's
    // texts.
    cache_.assign(static_cast<size_t>(table_.rowCount()), {});
    cached_.assign(static_cast<size_t>(table_.rowCount()), false);
    endResetModel();
}

void ResultsTableModel::clear() { setTable(ResultsTable{}, 0, 0); }

MeasurementGroup* ResultsTableModel::group() const {
    // The group is looked up by its numbers on each use, not held as a pointer, so a folder or
    // group that is gone gives null.
    if (!gWorkspace.gFolders.valid(folderIndex_))
        return nullptr;
    Folder& f = gWorkspace.gFolders.at(folderIndex_);
    return f.aGroups.valid(groupIndex_) ? &f.aGroups.at(groupIndex_) : nullptr;
}

const QStringList& ResultsTableModel::rowTexts(int row) const {
    static const QStringList kNone;
    if (row < 0 || row >= static_cast<int>(cache_.size()))
        return kNone;
    const auto r = static_cast<size_t>(row);
    if (!cached_[r]) {
        // Marked before the texts are made, so a row that fails is not tried again at each repaint
        // and its failed fields are reported once per table.
        cached_[r] = true;
        MeasurementGroup* g = group();
        if (!g)
            return cache_[r] = QStringList();
        QStringList failed;
        cache_[r] = ResultsRowTexts(table_, *g, row, &failed);
        // A slot must not reset the model during this signal, because the reference returned below
        // points into cache_.
        for (const QString& h : failed)
            emit fieldFailed(h);
    }
    return cache_[r];
}

// value() gives an empty string for a column beyond the row's texts.
QString ResultsTableModel::cellText(int row, int column) const { return rowTexts(row).value(column); }

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.rowCount();
}

int ResultsTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : table_.columnCount();
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        // The colour comes from the cell's displayed text and the table's limit threshold.
        if (index.column() == table_.pointsColumn)
            return QColor::fromRgb(
                ExposurePointsBandOfText(cellText(index.row(), index.column()), table_.limitThreshold));
        return {};
    case Qt::ToolTipRole: {
        const QString h = table_.headers.value(index.column());
        if (h == QLatin1String("Note")) // a long note is cut in its cell
            return cellText(index.row(), index.column());
        if (index.column() == 0 || unitToolTip_.isEmpty())
            return {};
        if (h == QLatin1String("X") || h == QLatin1String("Y") || h == QLatin1String("Z"))
            return unitToolTip_;
        return {};
    }
    default:
        return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return table_.headers.value(section);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}
