/*
 * Keeps a QTreeWidget in step with the in-memory tree it inherits. Changes of the tree arrive in
 * the node, order and selection overrides, which find the widget item through items_ and read
 * texts, images, child order and expansion back from the base. User actions go the other way:
 * clicks, keyboard moves and expanding update the base, and clicks and moves then emit
 * nodeClicked. An item and its entry in items_ must go together, or a later lookup would return a
 * deleted item.
 */
#include "model/ui/TreeWidgetControl.h"

#include <QHash>
#include <QKeyEvent>
#include <QIcon>
#include <QTreeWidget>

namespace {
// EditMenus and TreeDrop read the key with the same Qt::UserRole + 1 written out, so a change here
// must reach them too.
constexpr int kKeyRole = Qt::UserRole + 1;
}

TreeWidgetControl::TreeWidgetControl(QTreeWidget* widget, QObject* parent) : QObject(parent), widget_(widget) {
    widget_->setHeaderHidden(true);
    widget_->setColumnCount(1);
    widget_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(widget_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
        const QString key = keyOf(item);
        setSelectedQuietly(key);
        emit nodeClicked(key);
    });
    connect(widget_, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QTreeWidgetItem* item = widget_->itemAt(pos);
        if (!item)
            return;
        const QString key = keyOf(item);
        widget_->setCurrentItem(item);
        setSelectedQuietly(key);
        emit nodeClicked(key);
        emit nodeRightClicked(key, widget_->viewport()->mapToGlobal(pos));
    });
    widget_->installEventFilter(this);
    // Expansion set by this class fires these signals too, but with the value the base already
    // has.
    connect(widget_, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { MemoryTreeControl::setExpanded(keyOf(item), true); });
    connect(widget_, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { MemoryTreeControl::setExpanded(keyOf(item), false); });
}

bool TreeWidgetControl::eventFilter(QObject* watched, QEvent* event) {
    // Moving through the tree with the keyboard clicks the node it lands on, as a mouse
    // click would; the release is used so that a held key clicks only once.
    if (watched == widget_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString current = keyOf(widget_->currentItem());
        // A key released without moving finds the current node already selected and clicks
        // nothing.
        if (!key->isAutoRepeat() && !current.isEmpty() && current != selectedKey()) {
            setSelectedQuietly(current);
            emit nodeClicked(current);
        }
    }
    return QObject::eventFilter(watched, event);
}

TreeWidgetControl& TreeWidgetControl::of(const QObject& window) {
    auto* control = window.findChild<TreeWidgetControl*>();
    Q_ASSERT(control);
    return *control;
}

QIcon TreeWidgetControl::treeImage(const QString& image) {
    static QHash<QString, QIcon> cache;
    if (image.isEmpty())
        return {};
    auto it = cache.find(image);
    // The image key is the file name: "HAV" gives ":/tremora/tree/HAV.svg".
    if (it == cache.end())
        it = cache.insert(image, QIcon(QStringLiteral(":/tremora/tree/%1.svg").arg(image)));
    return *it;
}

QString TreeWidgetControl::keyOf(QTreeWidgetItem* item) const {
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void TreeWidgetControl::nodeAdded(const QString& key, const QString& parent, int siblingIndex) {
    auto* item = new QTreeWidgetItem;
    item->setData(0, kKeyRole, key);
    // The view's delegate decides, node by node, whether an edit may start.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setText(0, text(key));
    item->setIcon(0, treeImage(image(key)));
    if (parent.isEmpty())
        widget_->insertTopLevelItem(siblingIndex, item);
    else if (QTreeWidgetItem* p = items_.value(parent))
        p->insertChild(siblingIndex, item);
    items_.insert(key, item);
    // A parent expanded before it had children shows as expanded once it has one. Only the
    // parent itself: its other descendants keep their state, and walking them for every
    // added child would make filling a large branch quadratic.
    if (QTreeWidgetItem* p = items_.value(parent); p && p->isExpanded() != expanded(parent))
        p->setExpanded(expanded(parent));
}

// The list must begin with the top of the removed branch. For A, A1, A2 the one delete frees all
// three items, and the loop only drops their entries; deleting each in turn would free the
// children twice.
void TreeWidgetControl::nodeRemoved(const QStringList& removedKeys) {
    if (removedKeys.isEmpty())
        return;
    delete items_.value(removedKeys.first()); // deletes the child items too
    for (const QString& k : removedKeys)
        items_.remove(k);
}

void TreeWidgetControl::nodeChanged(const QString& key) {
    QTreeWidgetItem* item = items_.value(key);
    if (!item)
        return;
    item->setText(0, text(key));
    item->setIcon(0, treeImage(image(key)));
    if (item->isExpanded() != expanded(key))
        item->setExpanded(expanded(key));
}

// The view keeps the expansion, not the item, so items taken out and put back return collapsed;
// this restores the whole branch from memory and must run once they are in the widget again.
void TreeWidgetControl::applyExpanded(const QString& key) {
    if (QTreeWidgetItem* item = items_.value(key); item && item->isExpanded() != expanded(key))
        item->setExpanded(expanded(key));
    for (const QString& child : childKeys(key))
        applyExpanded(child);
}

void TreeWidgetControl::childrenReordered(const QString& parent) {
    QTreeWidgetItem* p = items_.value(parent);
    if (!p)
        return;
    // Taking the children out makes the view move its current item elsewhere, so a current child
    // is remembered by key and made current again at the end.
    const bool wasCurrent = widget_->currentItem() && widget_->currentItem()->parent() == p;
    const QString current = wasCurrent ? keyOf(widget_->currentItem()) : QString();
    // Taking does not delete: the items stay reachable through items_ and are put back in the
    // order memory gives.
    const QList<QTreeWidgetItem*> taken = p->takeChildren();
    Q_UNUSED(taken);
    for (const QString& child : childKeys(parent))
        if (QTreeWidgetItem* item = items_.value(child))
            p->addChild(item);
    applyExpanded(parent);
    if (!current.isEmpty())
        widget_->setCurrentItem(items_.value(current));
}

void TreeWidgetControl::treeCleared() {
    widget_->clear();
    items_.clear();
}

// Setting the current item does not fire itemClicked, so a selection made by the program emits no
// nodeClicked from here.
void TreeWidgetControl::selectionChanged(const QString& key) {
    if (QTreeWidgetItem* item = items_.value(key)) {
        widget_->setCurrentItem(item);
    } else {
        widget_->setCurrentItem(nullptr);
        widget_->clearSelection();
    }
}
