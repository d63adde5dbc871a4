#pragma once
// The read-only table model of every described table (worker days, weeks, surveillance,
// tools, plan): the texts, what each cell sorts by (kSortRole, for a QSortFilterProxyModel),
// each column's alignment, and each row's look (the band of its Points cells as the results
// grid colours exposure points, grey text, a bold totals row, a tooltip).

#include "core/TableDescription.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSortFilterProxyModel>

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    static constexpr int kSortRole = Qt::UserRole;

    void setTable(const TextTable& table);
    const TextTable& table() const { return table_; }
    // Colours one more cell (a table of several verdict columns); setTable clears them.
    void setCellColour(int row, int column, QRgb colour);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

protected:
    // For a model that changes its own table: new texts of the same rows and columns, shown in
    // place (the view's current cell stays), or the table inside begin/endInsertRows and the like.
    void changeCells(const TextTable& table);
    void replaceTable(const TextTable& table) { table_ = table; }

private:
    TextTable table_;
    QHash<std::pair<int, int>, QRgb> cellColours_;
};

// A proxy that sorts the model's rows by what their cells sort by.
QSortFilterProxyModel* SortingProxy(QObject* parent, TextTableModel* model);
// The table as a view over the proxy shows it: the rows in the proxy's order.
TextTable ShownTable(const QSortFilterProxyModel& proxy, const TextTableModel& model);
