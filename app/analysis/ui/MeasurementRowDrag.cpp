#include "analysis/ui/MeasurementRowDrag.h"

#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Shell.h"
#include "model/EditCommands.h"
#include "model/FolderTable.h"
#include "model/ui/TreeDrop.h"

#include <QApplication>
#include <QDrag>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTabWidget>
#include <QTableView>

namespace {
class TableDragFilter : public QObject {
public:
    // The widgets are remembered as guarded pointers: while the view is being destroyed its
    // children still send events here, after the view itself has stopped being a ResultsView.
    TableDragFilter(ResultsView& view, QMenu* menu)
        : QObject(&view), grid_(view.gridCalculator[0]), picture_(view.ToolPic), menu_(menu) {
        grid_->viewport()->installEventFilter(this);
        picture_->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Only mouse events are handled; the watched widgets also report their own destruction
        // here, when neither they nor the view may be touched any more.
        const QEvent::Type type = e->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        if (picture_ && watched == picture_)
            return pictureEvent(e);
        QTableView* grid = grid_;
        if (!grid)
            return false;
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto* me = static_cast<QMouseEvent*>(e);
            gApp.gGridDragging = false;
            const QModelIndex index = grid->indexAt(me->position().toPoint());
            // A plain press on a selected row may start a drag, wherever the row's highlight
            // ends (it stops before the exposure points band). The table does not see the
            // press, so the selected range stays whole for the drag; a release without a
            // drag selects the row as a click would.
            armed_ = me->button() == Qt::LeftButton && me->modifiers() == Qt::NoModifier && index.isValid() &&
                     grid->selectionModel()->rowIntersectsSelection(index.row(), QModelIndex());
            pressAt_ = me->position().toPoint();
            pressedIndex_ = index;
            if (armed_)
                grid->setFocus(Qt::MouseFocusReason);
            return armed_;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (!armed_ || !(me->buttons() & Qt::LeftButton)) {
                armed_ = false;
                return false;
            }
            if ((me->position().toPoint() - pressAt_).manhattanLength() < QApplication::startDragDistance())
                return true;
            armed_ = false;
            startDrag(grid);
            return true;
        }
        case QEvent::MouseButtonRelease: {
            const bool click = armed_ && pressedIndex_.isValid();
            armed_ = false;
            gApp.gGridDragging = false;
            if (!click)
                return false;
            grid->setCurrentIndex(pressedIndex_);
            emit grid->clicked(pressedIndex_);
            return true;
        }
        default:
            return false;
        }
    }

private:
    void startDrag(QTableView* grid) {
        gApp.gGridDragging = true;
        auto* drag = new QDrag(grid);
        auto* data = new QMimeData;
        data->setData(kMeasurementRowsMime, QByteArray());
        drag->setMimeData(data);
        // A drop hands over to the tree, which ends the drag state after the drop runs.
        if (drag->exec(Qt::CopyAction) == Qt::IgnoreAction)
            gApp.gGridDragging = false;
    }

    bool pictureEvent(QEvent* e) {
        if (e->type() != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton)
            PictureThumbnailClicked();
        else if (me->button() == Qt::RightButton && menu_)
            menu_->popup(me->globalPosition().toPoint());
        return true;
    }

    QPointer<QTableView> grid_;
    QPointer<QWidget> picture_;
    QPointer<QMenu> menu_;
    bool armed_ = false;
    QPoint pressAt_;
    QPersistentModelIndex pressedIndex_;
};
} // namespace

void InstallMeasurementTableCommands(ResultsView& view, QMenu* groupMenu) {
    new TableDragFilter(view, groupMenu);
    gShell.measurementSelection = [&view]() -> std::pair<int, int> {
        QTableView* grid = view.gridCalculator[0];
        if (gApp.gView != ViewGroupTable || !grid || !grid->selectionModel())
            return {0, 0};
        const QModelIndexList rows = grid->selectionModel()->selectedIndexes();
        if (rows.isEmpty())
            return {gWorkspace.gCurMeasurement, gWorkspace.gCurMeasurement};
        int first = rows.first().row(), last = first;
        for (const QModelIndex& i : rows) {
            first = std::min(first, i.row());
            last = std::max(last, i.row());
        }
        return {first + 1, last + 1};
    };
    gShell.resultsTab = [&view] { return view.listViewTab ? view.listViewTab->currentIndex() : -1; };
}
