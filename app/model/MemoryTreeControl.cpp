#include "model/MemoryTreeControl.h"

#include <algorithm>

namespace {
size_t LowBit(size_t i) { return i & (~i + 1); }
} // namespace

// --- order of addition -------------------------------------------------------------

void MemoryTreeControl::addSlot(const QString& key) {
    slots_.push_back(key);
    const size_t i = slots_.size();
    // A Fenwick cell covers (i - lowbit(i), i]: the new slot plus the live slots before it
    // in that range.
    fenwick_.push_back(1 + liveUpTo(i - 1) - liveUpTo(i - LowBit(i)));
    nodes_[key].slot = i;
    ++alive_;
}

void MemoryTreeControl::dropSlot(size_t slot) {
    slots_[slot - 1].clear();
    for (size_t i = slot; i <= fenwick_.size(); i += LowBit(i))
        --fenwick_[i - 1];
    --alive_;
}

int MemoryTreeControl::liveUpTo(size_t slot) const {
    int sum = 0;
    for (size_t i = slot; i > 0; i -= LowBit(i))
        sum += fenwick_[i - 1];
    return sum;
}

void MemoryTreeControl::compactSlots() {
    // Removed slots are dropped once they outnumber the live ones, so memory follows the
    // tree's size, not its history; amortised over the removals this costs O(1) each.
    std::vector<QString> live;
    live.reserve(static_cast<size_t>(alive_));
    for (QString& k : slots_)
        if (!k.isEmpty())
            live.push_back(std::move(k));
    slots_.clear();
    fenwick_.clear();
    alive_ = 0;
    for (const QString& k : live)
        addSlot(k);
}

QString MemoryTreeControl::keyAt(int position) const {
    if (position < 1 || position > alive_)
        return {};
    // Binary lifting: the smallest slot with `position` live slots up to it.
    size_t step = 1;
    while (step * 2 <= fenwick_.size())
        step *= 2;
    size_t at = 0;
    int remaining = position;
    for (; step > 0; step /= 2) {
        if (at + step <= fenwick_.size() && fenwick_[at + step - 1] < remaining) {
            at += step;
            remaining -= fenwick_[at - 1];
        }
    }
    return slots_[at];
}

int MemoryTreeControl::position(const QString& key) const {
    const auto it = nodes_.constFind(key);
    return it == nodes_.cend() ? 0 : liveUpTo(it->slot);
}

const MemoryTreeControl::Node* MemoryTreeControl::find(const QString& key) const {
    const auto it = nodes_.constFind(key);
    return it == nodes_.cend() ? nullptr : &*it;
}

// --- siblings -------------------------------------------------------------------------

QStringList MemoryTreeControl::siblingsOf(const SiblingList& list) const {
    QStringList out;
    out.reserve(list.count);
    for (const QString* k = &list.first; !k->isEmpty(); k = &nodes_.find(*k)->next)
        out.append(*k);
    return out;
}

void MemoryTreeControl::link(SiblingList& list, const QString& key, const QString& before) {
    Node& node = nodes_[key];
    if (before.isEmpty()) {
        node.prev = list.last;
        node.next.clear();
        if (list.last.isEmpty())
            list.first = key;
        else
            nodes_[list.last].next = key;
        list.last = key;
    } else {
        Node& next = nodes_[before];
        node.prev = next.prev;
        node.next = before;
        if (next.prev.isEmpty())
            list.first = key;
        else
            nodes_[next.prev].next = key;
        next.prev = key;
    }
    ++list.count;
}

void MemoryTreeControl::unlink(SiblingList& list, const QString& key) {
    Node& node = nodes_[key];
    if (node.prev.isEmpty())
        list.first = node.next;
    else
        nodes_[node.prev].next = node.next;
    if (node.next.isEmpty())
        list.last = node.prev;
    else
        nodes_[node.next].prev = node.prev;
    node.prev.clear();
    node.next.clear();
    --list.count;
}

QString MemoryTreeControl::sortedInsertPlace(const SiblingList& siblings, const QString& text, int& index) const {
    // After every sibling whose text is not greater: equal texts keep their order.
    index = 0;
    QString k = siblings.first;
    while (!k.isEmpty()) {
        const Node& n = nodes_.find(k).value();
        if (QString::compare(n.text, text, Qt::CaseInsensitive) > 0)
            break;
        ++index;
        k = n.next;
    }
    return k;
}

// --- nodes ------------------------------------------------------------------------------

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
    nodes_.insert(key, node); // before any reference into nodes_ is taken: inserting may rehash
    SiblingList& siblings = listOf(relativeKey);
    int siblingIndex = siblings.count;
    QString before;
    if (!relativeKey.isEmpty() && nodes_.find(relativeKey)->sorted)
        before = sortedInsertPlace(siblings, text, siblingIndex);
    link(siblings, key, before);
    addSlot(key);
    lastError_.clear();
    nodeAdded(key, relativeKey, siblingIndex);
    return true;
}

void MemoryTreeControl::collectSubtree(const QString& key, QStringList& out) const {
    out.append(key);
    for (const QString* k = &nodes_.find(key)->children.first; !k->isEmpty(); k = &nodes_.find(*k)->next)
        collectSubtree(*k, out);
}

bool MemoryTreeControl::remove(const QString& key) {
    if (!nodes_.contains(key)) {
        lastError_ = QStringLiteral("Element not found");
        return false;
    }
    QStringList removed;
    collectSubtree(key, removed);
    unlink(listOf(nodes_.find(key)->parent), key);
    for (const QString& k : removed) {
        dropSlot(nodes_.find(k)->slot);
        nodes_.remove(k);
        if (selected_ == k)
            selected_.clear();
    }
    if (slots_.size() > 64 && slots_.size() > 2 * static_cast<size_t>(alive_))
        compactSlots();
    nodeRemoved(removed);
    return true;
}

void MemoryTreeControl::clear() {
    nodes_.clear();
    roots_ = {};
    slots_.clear();
    fenwick_.clear();
    alive_ = 0;
    selected_.clear();
    treeCleared();
}

QString MemoryTreeControl::text(const QString& key) const {
    const Node* n = find(key);
    return n ? n->text : QString();
}

void MemoryTreeControl::setText(const QString& key, const QString& text) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->text = text;
    const QString parent = it->parent;
    nodeChanged(key);
    if (!parent.isEmpty() && sorted(parent))
        setSorted(parent, true);
}

QString MemoryTreeControl::image(const QString& key) const {
    const Node* n = find(key);
    return n ? n->image : QString();
}

void MemoryTreeControl::setImage(const QString& key, const QString& image) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->image = image;
    nodeChanged(key);
}

bool MemoryTreeControl::expanded(const QString& key) const {
    const Node* n = find(key);
    return n ? n->expanded : false;
}

void MemoryTreeControl::setExpanded(const QString& key, bool expanded) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->expanded = expanded;
    nodeChanged(key);
}

bool MemoryTreeControl::sorted(const QString& key) const {
    const Node* n = find(key);
    return n ? n->sorted : false;
}

void MemoryTreeControl::setSorted(const QString& key, bool sorted) {
    auto it = nodes_.find(key);
    if (it == nodes_.end())
        return;
    it->sorted = sorted;
    if (!sorted)
        return;
    const QStringList children = siblingsOf(it->children);
    QStringList ordered = children;
    std::stable_sort(ordered.begin(), ordered.end(), [this](const QString& a, const QString& b) {
        return QString::compare(nodes_.find(a)->text, nodes_.find(b)->text, Qt::CaseInsensitive) < 0;
    });
    if (ordered == children)
        return;
    SiblingList& list = nodes_[key].children;
    for (const QString& child : children)
        unlink(list, child);
    for (const QString& child : ordered)
        link(nodes_[key].children, child, QString());
    childrenReordered(key);
}

QString MemoryTreeControl::parentKey(const QString& key) const {
    const Node* n = find(key);
    return n ? n->parent : QString();
}

QStringList MemoryTreeControl::childKeys(const QString& key) const {
    const auto it = nodes_.constFind(key);
    return it == nodes_.cend() ? QStringList() : siblingsOf(it->children);
}

int MemoryTreeControl::childCount(const QString& key) const {
    const auto it = nodes_.constFind(key);
    return it == nodes_.cend() ? 0 : it->children.count;
}

QString MemoryTreeControl::firstChild(const QString& key) const {
    const auto it = nodes_.constFind(key);
    return it == nodes_.cend() ? QString() : it->children.first;
}

void MemoryTreeControl::select(const QString& key) {
    const QString k = nodes_.contains(key) ? key : QString();
    if (k == selected_)
        return;
    selected_ = k;
    selectionChanged(k);
}
