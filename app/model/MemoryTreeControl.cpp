#include "model/MemoryTreeControl.h"

#include <algorithm>

QString MemoryTreeControl::keyAt(int position) const {
    return position >= 1 && position <= count() ? order_.at(position - 1) : QString();
}

int MemoryTreeControl::position(const QString& key) const {
    if (!nodes_.contains(key))
        return 0;
    return static_cast<int>(order_.indexOf(key)) + 1;
}

int MemoryTreeControl::sortedInsertIndex(const QStringList& siblings, const QString& text) const {
    // After every sibling whose text is not greater: equal texts keep their order.
    int i = 0;
    while (i < siblings.size() &&
           QString::compare(nodes_.value(siblings.at(i)).text, text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

bool MemoryTreeControl::add(const QString& relativeKey, const QString& key, const QString& text,
                            const QString& image) {
    if (key.isEmpty() || nodes_.contains(key)) {
        lastError_ = QStringLiteral("Key is not unique in collection");
        return false;
    }
    if (!relativeKey.isEmpty() && !nodes_.contains(relativeKey)) {
        lastError_ = QStringLiteral("Element not found");
        return false;
    }
    Node node;
    node.text = text;
    node.image = image;
    node.parent = relativeKey;
    int siblingIndex = 0;
    if (relativeKey.isEmpty()) {
        siblingIndex = static_cast<int>(roots_.size());
        roots_.append(key);
        nodes_.insert(key, node);
    } else {
        Node& parent = nodes_[relativeKey];
        siblingIndex = parent.sorted ? sortedInsertIndex(parent.children, text) : static_cast<int>(parent.children.size());
        parent.children.insert(siblingIndex, key);
        nodes_.insert(key, node);
    }
    order_.append(key);
    lastError_.clear();
    nodeAdded(key, relativeKey, siblingIndex);
    return true;
}

void MemoryTreeControl::collectSubtree(const QString& key, QStringList& out) const {
    out.append(key);
    for (const QString& child : nodes_.value(key).children)
        collectSubtree(child, out);
}

bool MemoryTreeControl::remove(const QString& key) {
    if (!nodes_.contains(key)) {
        lastError_ = QStringLiteral("Element not found");
        return false;
    }
    QStringList removed;
    collectSubtree(key, removed);
    const QString parent = nodes_.value(key).parent;
    if (parent.isEmpty())
        roots_.removeOne(key);
    else
        nodes_[parent].children.removeOne(key);
    for (const QString& k : removed) {
        nodes_.remove(k);
        order_.removeOne(k);
        if (selected_ == k)
            selected_.clear();
    }
    nodeRemoved(removed);
    return true;
}

void MemoryTreeControl::clear() {
    nodes_.clear();
    order_.clear();
    roots_.clear();
    selected_.clear();
    treeCleared();
}

QString MemoryTreeControl::text(const QString& key) const { return nodes_.value(key).text; }

void MemoryTreeControl::setText(const QString& key, const QString& text) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->text = text;
    nodeChanged(key);
    const QString parent = it->parent;
    if (!parent.isEmpty() && nodes_.value(parent).sorted)
        setSorted(parent, true);
}

QString MemoryTreeControl::image(const QString& key) const { return nodes_.value(key).image; }

void MemoryTreeControl::setImage(const QString& key, const QString& image) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->image = image;
    nodeChanged(key);
}

bool MemoryTreeControl::expanded(const QString& key) const { return nodes_.value(key).expanded; }

void MemoryTreeControl::setExpanded(const QString& key, bool expanded) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->expanded = expanded;
    nodeChanged(key);
}

bool MemoryTreeControl::sorted(const QString& key) const { return nodes_.value(key).sorted; }

void MemoryTreeControl::setSorted(const QString& key, bool sorted) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->sorted = sorted;
    if (!sorted)
        return;
    QStringList children = it->children;
    std::stable_sort(children.begin(), children.end(), [this](const QString& a, const QString& b) {
        return QString::compare(nodes_.value(a).text, nodes_.value(b).text, Qt::CaseInsensitive) < 0;
    });
    if (children != it->children) {
        it->children = children;
        childrenReordered(key);
    }
}

QString MemoryTreeControl::parentKey(const QString& key) const { return nodes_.value(key).parent; }

QStringList MemoryTreeControl::childKeys(const QString& key) const { return nodes_.value(key).children; }

void MemoryTreeControl::select(const QString& key) {
    const QString k = nodes_.contains(key) ? key : QString();
    if (k == selected_)
        return;
    selected_ = k;
    selectionChanged(k);
}
