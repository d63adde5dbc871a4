#pragma once
// The tool statistics as a table model: texts from the widget-free table, sorting by the
// columns' numbers, rows with few logs in grey.

#include "tools/ToolStatistics.h"

#include <QAbstractTableModel>

class ToolsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria);
    const QVector<ToolStats>& rows() const { return rows_; }
    bool byLocation() const { return byLocation_; }
    const Criteria& criteria() const { return criteria_; }
    QVector<ToolColumn> columns() const { return columns_; }

    static constexpr int kSortRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<ToolStats> rows_;
    QVector<ToolColumn> columns_ = ToolColumns(false);
    bool byLocation_ = false;
    Criteria criteria_;
};
