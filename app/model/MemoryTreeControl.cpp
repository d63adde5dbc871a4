/*
 * Keeps one array of nodes in step with the key hash, the sibling lists, the slots with their live
 * counts and the list of free places. add checks its input, takes a place, links the node among
 * its siblings and gives it the next slot; remove undoes this for a whole subtree and hands the
 * places back for reuse. Display order and order of addition are independent: sorting relinks
 * siblings and leaves the results of keyAt and position as they were. add and remove notify last,
 * so an override sees the finished tree.
 */
#include "model/MemoryTreeControl.h"

#include <algorithm>

namespace {
// The lowest set bit of i, which is the number of slots that cell i covers: 12 gives 4, so cell 12
// counts slots 9 to 12.
size_t LowBit(size_t i) { return i & (~i + 1); }
} // namespace

// --- order of addition -------------------------------------------------------------

void MemoryTreeControl::addSlot(int node) {
    slots_.push_back(node);
    // slots_ grows before fenwick_, so its new size is the 1-based number of the slot, and the
    // sums below read only cells that already exist.
    const size_t i = slots_.size();
    // A Fenwick cell covers (i - lowbit(i), i]: the new slot plus the live slots before it
    // in that range.
    fenwick_.push_back(1 + liveUpTo(i - 1) - liveUpTo(i - LowBit(i)));
    nodes_[size_t(node)].slot = i;
    ++alive_;
}

// Lowers each cell that covers the slot: with 8 slots, dropping slot 5 lowers cells 5, 6 and 8.
// The slot stays behind as a gap, so later slots keep their numbers until compactSlots. Call it
// once per slot, or the counts fall too low.
void MemoryTreeControl::dropSlot(size_t slot) {
    slots_[slot - 1] = kNone;
    for (size_t i = slot; i <= fenwick_.size(); i += LowBit(i))
        --fenwick_[i - 1];
    --alive_;
}

// Adds up ranges that join without overlap back to slot 1: for slot 7 these are cells 7 (slot 7),
// 6 (slots 5 and 6) and 4 (slots 1 to 4). Slot 0 gives 0.
int MemoryTreeControl::liveUpTo(size_t slot) const {
    int sum = 0;
    for (size_t i = slot; i > 0; i -= LowBit(i))
        sum += fenwick_[i - 1];
    return sum;
}

// remove calls this when there are more than 64 slots and over three quarters of them are gone: of
// 100 slots, 24 live ones start it and 25 do not.
void MemoryTreeControl::compactSlots() {
    // Removed slots are dropped once they far outnumber the live ones, so memory follows
    // the tree's size, not its history; amortised over the removals this costs O(1) each.
    std::vector<int> live;
    live.reserve(static_cast<size_t>(alive_));
    for (const int node : slots_)
        if (node != kNone) {
            live.push_back(node);
            // The node is already in live, so the size is its new 1-based slot. The relative order
            // stays, and so does each node's position.
            nodes_[size_t(node)].slot = live.size();
        }
    slots_ = std::move(live);
    // Every slot is live now: a Fenwick cell holds the length of the range it covers.
    fenwick_.resize(slots_.size());
    for (size_t i = 1; i <= fenwick_.size(); ++i)
        fenwick_[i - 1] = static_cast<int>(LowBit(i));
    alive_ = static_cast<int>(slots_.size());
}

QString MemoryTreeControl::keyAt(int position) const {
    if (position < 1 || position > alive_)
        return {};
    // Binary lifting: the smallest slot with `position` live slots up to it.
    size_t step = 1;
    while (step * 2 <= fenwick_.size())
        step *= 2;
    // A step is taken only while the live slots passed stay below the position, so at ends as the
    // number of slots before the wanted one, which is its index in slots_. With slots live, gone,
    // live, live and position 2, step 4 is refused (3 live), step 2 is taken (1 live, 1 remaining)
    // and step 1 is refused: at is 2, the third slot.
    size_t at = 0;
    int remaining = position;
    for (; step > 0; step /= 2) {
        if (at + step <= fenwick_.size() && fenwick_[at + step - 1] < remaining) {
            at += step;
            remaining -= fenwick_[at - 1];
        }
    }
    return nodes_[size_t(slots_[at])].key;
}

int MemoryTreeControl::position(const QString& key) const {
    const int node = find(key);
    return node == kNone ? 0 : liveUpTo(nodes_[size_t(node)].slot);
}

int MemoryTreeControl::find(const QString& key) const {
    return places_.value(key, kNone);
}

// --- siblings -------------------------------------------------------------------------

QStringList MemoryTreeControl::keysOf(const SiblingList& list) const {
    QStringList out;
    out.reserve(list.count);
    for (int k = list.first; k != kNone; k = nodes_[size_t(k)].next)
        out.append(nodes_[size_t(k)].key);
    return out;
}

// Puts the node in front of before, which must be in the same list, or at the end for kNone. The
// node's own sibling links are overwritten, so it must not be in a list at this point.
void MemoryTreeControl::link(SiblingList& list, int node, int before) {
    Node& n = nodes_[size_t(node)];
    if (before == kNone) {
        n.prev = list.last;
        n.next = kNone;
        if (list.last == kNone)
            list.first = node;
        else
            nodes_[size_t(list.last)].next = node;
        list.last = node;
    } else {
        Node& next = nodes_[size_t(before)];
        n.prev = next.prev;
        n.next = before;
        if (next.prev == kNone)
            list.first = node;
        else
            nodes_[size_t(next.prev)].next = node;
        next.prev = node;
    }
    ++list.count;
}

// Joins the neighbours, or moves the list's ends. The node keeps its parent and children, so
// setSorted can take it out and link it again.
void MemoryTreeControl::unlink(SiblingList& list, int node) {
    Node& n = nodes_[size_t(node)];
    if (n.prev == kNone)
        list.first = n.next;
    else
        nodes_[size_t(n.prev)].next = n.next;
    if (n.next == kNone)
        list.last = n.prev;
    else
        nodes_[size_t(n.next)].prev = n.prev;
    n.prev = kNone;
    n.next = kNone;
    --list.count;
}

int MemoryTreeControl::sortedInsertPlace(const SiblingList& siblings, const QString& text, int& index) const {
    // After every sibling whose text is not greater: equal texts keep their order.
    index = 0;
    // A walk from the front that relies on the list being in order already. Among a, B, c the text
    // b passes B and stops at c with index 2.
    int k = siblings.first;
    while (k != kNone) {
        const Node& n = nodes_[size_t(k)];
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
    // Both checks come before a place is taken, so a refused add changes nothing but lastError_.
    if (key.isEmpty() || places_.contains(key)) {
        lastError_ = QStringLiteral("Key is not unique in collection");
        return false;
    }
    const int parent = relativeKey.isEmpty() ? kNone : find(relativeKey);
    if (!relativeKey.isEmpty() && parent == kNone) {
        lastError_ = QStringLiteral("Element not found");
        return false;
    }
    int node;
    if (free_.empty()) {
        node = static_cast<int>(nodes_.size());
        nodes_.emplace_back();
    } else {
        node = free_.back();
        free_.pop_back();
    }
    // Taken only now because emplace_back may move the whole array. A reused place was reset by
    // remove, so the fields not set here hold their defaults.
    Node& n = nodes_[size_t(node)];
    n.key = key;
    n.text = text;
    n.image = image;
    n.parent = parent;
    places_.insert(key, node);
    SiblingList& siblings = listOf(parent);
    // The count before linking is the index of a node added at the end. Roots have no parent to be
    // sorted by and stay in that order.
    int siblingIndex = siblings.count;
    int before = kNone;
    if (parent != kNone && nodes_[size_t(parent)].sorted)
        before = sortedInsertPlace(siblings, text, siblingIndex);
    link(siblings, node, before);
    addSlot(node);
    lastError_.clear();
    nodeAdded(key, relativeKey, siblingIndex);
    return true;
}

// Lists a parent before its children, the order nodeRemoved promises. The recursion goes as deep
// as the subtree.
void MemoryTreeControl::collectSubtree(int node, std::vector<int>& out) const {
    out.push_back(node);
    for (int k = nodes_[size_t(node)].children.first; k != kNone; k = nodes_[size_t(k)].next)
        collectSubtree(k, out);
}

bool MemoryTreeControl::remove(const QString& key) {
    const int node = find(key);
    if (node == kNone) {
        lastError_ = QStringLiteral("Element not found");
        return false;
    }
    std::vector<int> gone;
    collectSubtree(node, gone);
    // Only the top node is unlinked: the sibling links of its descendants stay within the subtree
    // and vanish when their places are reset.
    unlink(listOf(nodes_[size_t(node)].parent), node);
    QStringList removed;
    removed.reserve(qsizetype(gone.size()));
    for (const int k : gone) {
        Node& n = nodes_[size_t(k)];
        // The slot, the hash entry and the selection are settled while the node still has its key
        // and slot; the move and the reset below wipe both.
        dropSlot(n.slot);
        places_.remove(n.key);
        if (selected_ == n.key)
            selected_.clear();
        removed.append(std::move(n.key));
        n = Node();
        free_.push_back(k);
    }
    // A slot costs two ints, so removed ones may outnumber the live three to one before
    // they are dropped: opening a folder adds and removes nodes, and dropping them at the
    // first excess would renumber the whole tree again and again as it grows.
    if (slots_.size() > 64 && slots_.size() > 4 * static_cast<size_t>(alive_))
        compactSlots();
    nodeRemoved(removed);
    return true;
}

// Reports a single treeCleared instead of the removed keys, and empties the selection without
// selectionChanged.
void MemoryTreeControl::clear() {
    places_.clear();
    nodes_.clear();
    free_.clear();
    roots_ = {};
    slots_.clear();
    fenwick_.clear();
    alive_ = 0;
    selected_.clear();
    treeCleared();
}

QString MemoryTreeControl::text(const QString& key) const {
    const int n = find(key);
    return n == kNone ? QString() : nodes_[size_t(n)].text;
}

void MemoryTreeControl::setText(const QString& key, const QString& text) {
    const int n = find(key);
    if (n == kNone)
        return;
    nodes_[size_t(n)].text = text;
    const int parent = nodes_[size_t(n)].parent;
    nodeChanged(key);
    // Sorting again may move the node, so childrenReordered can follow nodeChanged, by which time
    // the new text is known.
    if (parent != kNone && nodes_[size_t(parent)].sorted)
        setSorted(nodes_[size_t(parent)].key, true);
}

QString MemoryTreeControl::image(const QString& key) const {
    const int n = find(key);
    return n == kNone ? QString() : nodes_[size_t(n)].image;
}

void MemoryTreeControl::setImage(const QString& key, const QString& image) {
    const int n = find(key);
    if (n == kNone)
        return;
    nodes_[size_t(n)].image = image;
    nodeChanged(key);
}

bool MemoryTreeControl::expanded(const QString& key) const {
    const int n = find(key);
    return n != kNone && nodes_[size_t(n)].expanded;
}

void MemoryTreeControl::setExpanded(const QString& key, bool expanded) {
    const int n = find(key);
    if (n == kNone)
        return;
    nodes_[size_t(n)].expanded = expanded;
    nodeChanged(key);
}

bool MemoryTreeControl::sorted(const QString& key) const {
    const int n = find(key);
    return n != kNone && nodes_[size_t(n)].sorted;
}

void MemoryTreeControl::setSorted(const QString& key, bool sorted) {
    const int n = find(key);
    if (n == kNone)
        return;
    nodes_[size_t(n)].sorted = sorted;
    // Turning sorting off leaves the children in the order they have.
    if (!sorted)
        return;
    std::vector<int> children;
    for (int k = nodes_[size_t(n)].children.first; k != kNone; k = nodes_[size_t(k)].next)
        children.push_back(k);
    std::vector<int> ordered = children;
    std::stable_sort(ordered.begin(), ordered.end(), [this](int a, int b) {
        return QString::compare(nodes_[size_t(a)].text, nodes_[size_t(b)].text, Qt::CaseInsensitive) < 0;
    });
    if (ordered == children)
        return;
    SiblingList& list = nodes_[size_t(n)].children;
    // The list is emptied completely first, because link appends to whatever is still there.
    for (const int child : children)
        unlink(list, child);
    for (const int child : ordered)
        link(list, child, kNone);
    childrenReordered(key);
}

QString MemoryTreeControl::parentKey(const QString& key) const {
    const int n = find(key);
    if (n == kNone || nodes_[size_t(n)].parent == kNone)
        return {};
    return nodes_[size_t(nodes_[size_t(n)].parent)].key;
}

QStringList MemoryTreeControl::childKeys(const QString& key) const {
    const int n = find(key);
    return n == kNone ? QStringList() : keysOf(nodes_[size_t(n)].children);
}

int MemoryTreeControl::childCount(const QString& key) const {
    const int n = find(key);
    return n == kNone ? 0 : nodes_[size_t(n)].children.count;
}

QString MemoryTreeControl::firstChild(const QString& key) const {
    const int n = find(key);
    if (n == kNone || nodes_[size_t(n)].children.first == kNone)
        return {};
    return nodes_[size_t(nodes_[size_t(n)].children.first)].key;
}

void MemoryTreeControl::select(const QString& key) {
    // An unknown or empty key clears the selection.
    const QString k = places_.contains(key) ? key : QString();
    if (k == selected_)
        return;
    // Stored before the notification, so an override that selects the same key again returns at
    // the check above.
    selected_ = k;
    selectionChanged(k);
}

void MemoryTreeControl::reserve(int moreNodes) {
    if (moreNodes <= 0)
        return;
    // Never less than doubling: a hint for each of many small opens must not make every
    // one of them move the whole tree.
    const auto grown = [](size_t size, size_t capacity, size_t more) {
        // With 90 entries and room for 100, a hint of 20 gives 200 and a hint of 500 gives 590.
        return std::max(size + more, 2 * capacity);
    };
    const size_t more = size_t(moreNodes);
    if (size_t(places_.size()) + more > size_t(places_.capacity()))
        places_.reserve(qsizetype(grown(size_t(places_.size()), size_t(places_.capacity()), more)));
    if (nodes_.size() + more > nodes_.capacity())
        nodes_.reserve(grown(nodes_.size(), nodes_.capacity(), more));
    if (slots_.size() + more > slots_.capacity()) {
        slots_.reserve(grown(slots_.size(), slots_.capacity(), more));
        // Each added node puts one entry into both arrays, so they get the same room.
        fenwick_.reserve(slots_.capacity());
    }
}
