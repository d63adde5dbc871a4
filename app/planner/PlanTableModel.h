#pragma once
// The planner's table: one editable row per task (name, magnitude, time) with its figures,
// then the day's bold totals row. Every edit recomputes the whole plan at once; an edit that
// is not a magnitude or a time is refused with its message and changes nothing. Adding,
// removing and changing a task go through the model's undo stack.

#include "core/TextTableModel.h"
#include "planner/ExposurePlan.h"

#include <QMap>

class QUndoStack;

class PlanTableModel : public TextTableModel {
    Q_OBJECT
public:
    // The editable columns, as PlanColumn numbers them.
    enum Column { ColName = 0, ColMagnitude = 1, ColTime = 2 };

    explicit PlanTableModel(QObject* parent = nullptr);

    // A new plan: the undo history starts again.
    void setPlan(const ExposurePlan& plan);
    const ExposurePlan& plan() const { return plan_; }
    const PlanFigures& figures() const { return figures_; }
    void setMode(int mode);
    void setCriteria(const Criteria& criteria);
    // Tools that can be picked by name, with the magnitude a pick fills in.
    void setKnownTools(const QMap<QString, double>& energyAverages) { tools_ = energyAverages; }
    // The relative SD of the tools' magnitudes (tools of 3 or more logs), for a picked task's uncertainty.
    void setToolUncertainties(const QMap<QString, double>& relativeSds) { toolU_ = relativeSds; }
    const QMap<QString, double>& knownTools() const { return tools_; }

    void addTask(const PlanTask& task);
    void removeTask(int row);
    bool isTotalsRow(int row) const { return row == plan_.tasks.size(); }
    // The edits of the tasks since the plan was set.
    QUndoStack& undoStack() const { return *undo_; }

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

signals:
    // After every change of the plan (edits, rows, mode, criteria, undo and redo).
    void planChanged();
    // An edit was refused; the message says why.
    void inputRefused(const QString& message);

private:
    friend class PlanEdit;
    // Pushes the change from before to the present tasks on the undo stack.
    void recordEdit(const QString& text, const QVector<PlanTask>& before);
    // Undo and redo: the tasks of a state of the plan, shown anew.
    void restoreTasks(const QVector<PlanTask>& tasks);
    void recompute();
    TextTable planTable() const;

    ExposurePlan plan_;
    Criteria criteria_;
    PlanFigures figures_ = EvaluatePlan(plan_, criteria_);
    QMap<QString, double> tools_;
    QMap<QString, double> toolU_;
    QUndoStack* undo_ = nullptr;
};
