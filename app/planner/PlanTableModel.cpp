/*
 * Keeps the plan, the criteria and the figures worked out from them, and shows them as a table
 * that can be edited. Every change evaluates the whole plan again, because one task's time or
 * magnitude alters the totals and the time left for the other tasks. Edits of the tasks go on the
 * undo stack as the full list before and after. Mode and criteria changes are not recorded there,
 * and loading a plan empties the stack.
 */
#include "planner/PlanTableModel.h"

#include "planner/PlanText.h"
#include "tools/ToolStatistics.h"

#include <QUndoStack>

// The table's cells are laid out by PlanColumn, while flags() and setData() go by the model's own
// column numbers. If the two drifted apart, an edit would land in the wrong field, so the build
// stops instead.
static_assert(int(PlanTableModel::ColName) == int(PlanColumn::Task) &&
              int(PlanTableModel::ColMagnitude) == int(PlanColumn::Magnitude) &&
              int(PlanTableModel::ColTime) == int(PlanColumn::Time));

// One edit of the tasks: the tasks before and after it. The first redo is the edit itself,
// already done.
class PlanEdit : public QUndoCommand {
public:
    // Whole lists are kept, not row numbers, so a step can be restored whatever kind of edit it
    // was. The model must outlive the command; it owns the stack that holds it.
    PlanEdit(PlanTableModel& model, const QString& text, QVector<PlanTask> before, QVector<PlanTask> after)
        : QUndoCommand(text), model_(model), before_(std::move(before)), after_(std::move(after)) {}

    void undo() override { model_.restoreTasks(before_); }
    // QUndoStack::push() calls redo() at once, when the model already shows the edit; without the
    // flag each edit would reset the table a second time.
    void redo() override {
        if (first_)
            first_ = false;
        else
            model_.restoreTasks(after_);
    }

private:
    PlanTableModel& model_;
    QVector<PlanTask> before_, after_;
    bool first_ = true;
};

PlanTableModel::PlanTableModel(QObject* parent) : TextTableModel(parent), undo_(new QUndoStack(this)) {
    setTable(planTable());
}

TextTable PlanTableModel::planTable() const {
    return PlanTextTable(plan_, figures_);
}

void PlanTableModel::setPlan(const ExposurePlan& plan) {
    plan_ = plan;
    figures_ = EvaluatePlan(plan_, criteria_);
    setTable(planTable());
    // The old steps hold tasks of the previous plan, and undoing one would put them into this
    // plan.
    undo_->clear();
    emit planChanged();
}

void PlanTableModel::setMode(int mode) {
    if (mode == plan_.mode)
        return;
    plan_.mode = mode;
    recompute();
}

void PlanTableModel::setCriteria(const Criteria& criteria) {
    criteria_ = criteria;
    recompute();
}

void PlanTableModel::addTask(const PlanTask& task) {
    const QVector<PlanTask> before = plan_.tasks;
    const int row = static_cast<int>(plan_.tasks.size());
    beginInsertRows({}, row, row);
    plan_.tasks.append(task);
    figures_ = EvaluatePlan(plan_, criteria_);
    // The figures are evaluated first, so that the table put in place between the begin and end
    // calls already has the new row.
    replaceTable(planTable());
    endInsertRows();
    // The insertion announces only the new row; this updates the totals and the other rows' time
    // left.
    recompute();
    recordEdit(tr("Add Task"), before);
}

void PlanTableModel::removeTask(int row) {
    if (row < 0 || row >= plan_.tasks.size())
        return;
    const QVector<PlanTask> before = plan_.tasks;
    beginRemoveRows({}, row, row);
    plan_.tasks.removeAt(row);
    figures_ = EvaluatePlan(plan_, criteria_);
    replaceTable(planTable());
    endRemoveRows();
    recompute();
    recordEdit(tr("Remove Task"), before);
}

void PlanTableModel::recordEdit(const QString& text, const QVector<PlanTask>& before) {
    // An edit that ends with the same tasks leaves no step, so Undo never appears to do nothing.
    if (before != plan_.tasks)
        undo_->push(new PlanEdit(*this, text, before, plan_.tasks));
}

// Used by undo and redo, so it must not record an edit itself. The number of rows may differ from
// the one shown, hence setTable() and not changeCells(). Mode and criteria stay as they are now.
void PlanTableModel::restoreTasks(const QVector<PlanTask>& tasks) {
    plan_.tasks = tasks;
    figures_ = EvaluatePlan(plan_, criteria_);
    setTable(planTable());
    emit planChanged();
}

// For changes that leave the number of rows as it is; adding or removing a task must announce its
// row first.
void PlanTableModel::recompute() {
    figures_ = EvaluatePlan(plan_, criteria_);
    changeCells(planTable());
    emit planChanged();
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !isTotalsRow(index.row()) && index.column() <= ColTime)
        f |= Qt::ItemIsEditable;
    return f;
}

bool PlanTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !index.isValid() || isTotalsRow(index.row()))
        return false;
    const QString text = value.toString();
    // An editor closed on the text the cell shows changes nothing: a magnitude picked from the
    // tool statistics keeps its full precision, not the two decimals shown.
    if (text.trimmed() == index.data(Qt::EditRole).toString().trimmed())
        return true;
    // Copied before the reference below is taken, so it keeps the old values while the task is
    // changed in place.
    const QVector<PlanTask> before = plan_.tasks;
    PlanTask& task = plan_.tasks[index.row()];
    switch (index.column()) {
    case ColName:
        task.name = text.trimmed();
        // A tool picked by name brings its energy average; any other name keeps the
        // magnitude typed for it.
        if (const std::optional<double> known = KnownToolMagnitude(tools_, task.name))
            task.magnitude = *known;
        // Its spread over the tool's logs is the magnitude's uncertainty; else the default.
        task.uMagnitude = KnownToolMagnitude(toolU_, task.name);
        break;
    case ColMagnitude:
        // Refused text returns before recompute(), so the task, the figures and the undo stack
        // stay as they were.
        if (const auto m = ParseMagnitude(text))
            task.magnitude = *m;
        else {
            emit inputRefused(MagnitudeError(text));
            return false;
        }
        break;
    case ColTime:
        if (const auto t = ParsePlannedTime(text))
            task.minutes = *t;
        else {
            emit inputRefused(PlannedTimeError(text));
            return false;
        }
        break;
    default:
        return false;
    }
    // Must come before recordEdit(), because the first redo of the pushed step does not refresh
    // the table.
    recompute();
    recordEdit(tr("Change Task"), before);
    return true;
}
