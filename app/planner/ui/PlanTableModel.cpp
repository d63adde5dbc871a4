/*
 * Serves a plan to a view as a flat table, one row per task and a totals row after them. A change
 * goes into plan_ or criteria_, EvaluatePlan then renews figures_, and the signals go out last.
 * data() reads plan_.tasks and figures_.rows with the same row number, so the two must have equal
 * length whenever a view may ask.
 */
#include "planner/ui/PlanTableModel.h"

#include "analysis/ResultsTable.h"
#include "planner/PlanText.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {
// Counted from 0, like PlanColumn::Points. If the columns are reordered this must follow, or the
// band colour lands in another column.
constexpr int kPointsColumn = 4; // "Exposure Points" in PlanHeaders()
}

void PlanTableModel::setPlan(const ExposurePlan& plan) {
    beginResetModel();
    plan_ = plan;
    // Evaluated before the reset ends, because views read the cells again as soon as it does.
    figures_ = EvaluatePlan(plan_, criteria_);
    endResetModel();
    emit planChanged();
}

void PlanTableModel::setMode(int mode) {
    // Choosing the mode already in force emits nothing.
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
    // The new task takes the place of the totals row, which moves down: with 2 tasks it goes in at
    // row 2 and the total becomes row 3.
    const int row = static_cast<int>(plan_.tasks.size());
    beginInsertRows({}, row, row);
    plan_.tasks.append(task);
    // The figures must have the new row before endInsertRows(), when views may ask for it. The
    // recompute() after it announces that the other cells, such as the total, have changed too.
    figures_ = EvaluatePlan(plan_, criteria_);
    endInsertRows();
    recompute();
}

void PlanTableModel::removeTask(int row) {
    // Turns away -1, the row of an invalid index, and the totals row, whose number equals the task
    // count.
    if (row < 0 || row >= plan_.tasks.size())
        return;
    beginRemoveRows({}, row, row);
    plan_.tasks.removeAt(row);
    figures_ = EvaluatePlan(plan_, criteria_);
    endRemoveRows();
    recompute();
}

void PlanTableModel::recompute() {
    figures_ = EvaluatePlan(plan_, criteria_);
    // The totals row is there even in an empty plan, so the last row is never below 0.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    emit planChanged();
}

int PlanTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(plan_.tasks.size()) + 1;
}

int PlanTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(PlanHeaders().size());
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const int row = index.row();
    const bool total = isTotalsRow(row);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        // Editing starts from the text shown, so the parsers in setData must accept what
        // PlanRowTexts writes.
        const QStringList cells =
            total ? PlanTotalTexts(figures_) : PlanRowTexts(plan_.tasks[row], figures_.rows[row]);
        return cells.value(index.column());
    }
    case Qt::TextAlignmentRole:
        return index.column() == ColName ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (index.column() == kPointsColumn) {
            const auto points = total ? std::optional<int64_t>(figures_.points) : figures_.rows[row].points;
            if (points)
                return QBrush(QColor::fromRgb(
                    ExposurePointsBand(static_cast<double>(*points), PointsLimitThreshold(plan_.mode))));
        }
        return {};
    case Qt::FontRole:
        if (total) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        return {};
    }
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return PlanHeaders().value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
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
    // A reference into the plan itself: a text is parsed before anything is assigned, so a refused
    // edit leaves the task as it was and skips recompute().
    PlanTask& task = plan_.tasks[index.row()];
    const QString text = value.toString();
    switch (index.column()) {
    case ColName:
        task.name = text.trimmed();
        // A tool picked by name brings its energy average; any other name keeps the
        // magnitude typed for it.
        if (tools_.contains(task.name))
            task.magnitude = tools_.value(task.name);
        break;
    case ColMagnitude:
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
    recompute();
    return true;
}
