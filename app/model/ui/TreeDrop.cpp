/*
 * Filters the events of the tree's viewport while table rows are dragged over it. Each move
 * records the pointer position and scroll direction and, on reaching another node, updates the
 * highlight; near an edge a timer repeats this while scrolling, as the nodes slide under a still
 * pointer. The drop then uses the highlighted key, not the node under the pointer. While
 * gApp.gGridDragging is false, drag moves and drops are passed on and the timer stops itself.
 */
#include "model/ui/TreeDrop.h"

#include "core/AppState.h"
#include "core/Twips.h"
#include "model/MeasurementTransfer.h"
#include "model/ui/TreeWidgetControl.h"
#include "core/ui/WindowView.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

namespace {
class TreeDropFilter : public QObject {
public:
    explicit TreeDropFilter(WindowView& w) : QObject(&w), control_(TreeWidgetControl::of(w)), tree_(w.tvTreeView) {
        timer_ = new QTimer(this);
        timer_->setObjectName(QStringLiteral("treeScrollTimer"));
        timer_->setInterval(200);
        connect(timer_, &QTimer::timeout, this, &TreeDropFilter::tick);
        tree_->setAcceptDrops(true);
        tree_->viewport()->setAcceptDrops(true);
        tree_->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (!gApp.gGridDragging || !d->mimeData()->hasFormat(kMeasurementRowsMime))
                return false;
            d->acceptProposedAction();
            return true;
        }
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (!gApp.gGridDragging)
                return false;
            pos_ = d->position().toPoint();
            const double height = PixelsToTwips(tree_->viewport()->height());
            direction_ = ScrollZone(PixelsToTwips(pos_.y()), height);
            // Each move restarts the 200 ms wait, so the first step comes 200 ms after the last
            // move and further ones follow at that pace.
            if (direction_ != 0)
                timer_->start();
            else
                timer_->stop();
            QTreeWidgetItem* item = tree_->itemAt(pos_);
            if (item != targetNode_) {
                targetNode_ = item;
                setHighlight(DragOverHighlight(keyOf(item)));
            }
            d->acceptProposedAction();
            return true;
        }
        case QEvent::DragLeave:
            timer_->stop();
            return false;
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            timer_->stop();
            if (!gApp.gGridDragging)
                return false;
            d->acceptProposedAction();
            const QString key = highlight_;
            setHighlight({});
            targetNode_ = nullptr;
            // After the drag's own event loop has ended, so that messages are not nested in it.
            QTimer::singleShot(0, this, [key] {
                // The flag falls only after this returns, so whatever runs inside still sees a
                // drag in progress.
                DropOnTree(key);
                gApp.gGridDragging = false;
            });
            return true;
        }
        case QEvent::MouseButtonRelease:
            timer_->stop();
            return false;
        default:
            return false;
        }
    }

private:
    QString keyOf(QTreeWidgetItem* item) const { return item ? item->data(0, Qt::UserRole + 1).toString() : QString(); }

    // Works by key rather than by item, so a node removed since the last call is simply not found.
    // Default brushes hand the old node back to the style's colours; an empty key only clears.
    void setHighlight(const QString& key) {
        if (QTreeWidgetItem* old = control_.item(highlight_)) {
            old->setBackground(0, QBrush());
            old->setForeground(0, QBrush());
        }
        highlight_ = key;
        if (QTreeWidgetItem* item = control_.item(key)) {
            item->setBackground(0, tree_->palette().highlight());
            item->setForeground(0, tree_->palette().highlightedText());
        }
    }

    void tick() {
        if (!gApp.gGridDragging) {
            timer_->stop();
            return;
        }
        // Looks up the node now under the pointer before scrolling; the one that this step brings
        // there is looked up at the next tick.
        targetNode_ = tree_->itemAt(pos_);
        setHighlight(AutoScrollTick(control_, keyOf(targetNode_)));
        QScrollBar* bar = tree_->verticalScrollBar();
        // direction_ is not 0 while the timer runs, since DragMove stops it in that case; below 0
        // scrolls up.
        bar->triggerAction(direction_ < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    }

    TreeWidgetControl& control_;
    QTreeWidget* tree_;
    QTimer* timer_ = nullptr;
    QTreeWidgetItem* targetNode_ = nullptr;
    QString highlight_;
    QPoint pos_;
    int direction_ = 0;
};
} // namespace

void InstallTreeDrop(WindowView& w) { new TreeDropFilter(w); }
