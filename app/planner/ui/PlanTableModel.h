#pragma once
// The planner's table: one editable row per task (name, magnitude, time) with its figures,
// then the day's totals row. Every edit recomputes the whole plan at once; an edit that is
// not a magnitude or a time is refused with its message and changes nothing.

#include "planner/ExposurePlan.h"

#include <QAbstractTableModel>
#include <QMap>

class PlanTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColMagnitude, ColTime };

    using QAbstractTableModel::QAbstractTableModel;

    void setPlan(const ExposurePlan& plan);
    const ExposurePlan& plan() const { return plan_; }
    const PlanFigures& figures() const { return figures_; }
    void setMode(int mode);
    void setCriteria(const Criteria& criteria);
    // Tools that can be picked by name, with the magnitude a pick fills in.
    void setKnownTools(const QMap<QString, double>& energyAverages) { tools_ = energyAverages; }
    const QMap<QString, double>& knownTools() const { return tools_; }

    void addTask(const PlanTask& task);
    void removeTask(int row);
    bool isTotalsRow(int row) const { return row == plan_.tasks.size(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // After every change of the plan (edits, rows, mode, criteria).
    void planChanged();
    // An edit was refused; the message says why.
    void inputRefused(const QString& message);

private:
    void recompute();

    ExposurePlan plan_;
    Criteria criteria_;
    PlanFigures figures_ = EvaluatePlan(plan_, criteria_);
    QMap<QString, double> tools_;
};
