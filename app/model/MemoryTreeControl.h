#pragma once
// A complete tree control kept in memory. Subclasses mirror it into a visible widget by
// overriding the protected notifications.
//
// Every operation on one node costs the same however large the tree grows: a hash finds a
// node by key, siblings are a doubly linked list through the nodes (so removing a child
// costs no search among its siblings) and the order of addition, which gives positions,
// is a Fenwick tree of added slots (a position or a node at a position in O(log n)).
// Nodes lie in one array and link to each other by their place in it: the hash holds only
// keys and places, so a large tree stays small in memory and its links are followed
// without a search. Opening a file of 32767 folders therefore grows linearly.

#include "model/TreeControl.h"

#include <QHash>
#include <vector>

class MemoryTreeControl : public TreeControl {
public:
    int count() const override { return alive_; }
    QString keyAt(int position) const override;
    int position(const QString& key) const override;
    bool exists(const QString& key) const override { return places_.contains(key); }

    bool add(const QString& relativeKey, const QString& key, const QString& text, const QString& image) override;
    bool remove(const QString& key) override;
    void clear() override;
    QString lastError() const override { return lastError_; }

    QString text(const QString& key) const override;
    void setText(const QString& key, const QString& text) override;
    QString image(const QString& key) const override;
    void setImage(const QString& key, const QString& image) override;
    bool expanded(const QString& key) const override;
    void setExpanded(const QString& key, bool expanded) override;
    bool sorted(const QString& key) const override;
    void setSorted(const QString& key, bool sorted) override;

    QString parentKey(const QString& key) const override;
    QStringList childKeys(const QString& key) const override;
    int childCount(const QString& key) const override;
    QString firstChild(const QString& key) const override;
    QStringList rootKeys() const override { return keysOf(roots_); }
    void reserve(int moreNodes) override;

    QString selectedKey() const override { return selected_; }
    void select(const QString& key) override;

protected:
    // Called after the change is made. siblingIndex is the 0-based place among the
    // parent's children (or among the roots).
    virtual void nodeAdded(const QString& /*key*/, const QString& /*parent*/, int /*siblingIndex*/) {}
    // removedKeys holds the removed node first, then its descendants.
    virtual void nodeRemoved(const QStringList& /*removedKeys*/) {}
    virtual void nodeChanged(const QString& /*key*/) {}
    virtual void childrenReordered(const QString& /*parent*/) {}
    virtual void treeCleared() {}
    virtual void selectionChanged(const QString& /*key*/) {}
    // For subclasses that learn of a selection from the widget itself.
    void setSelectedQuietly(const QString& key) { selected_ = key; }

private:
    static constexpr int kNone = -1;
    // The children of a node (or the roots), in display order, as places in nodes_.
    struct SiblingList {
        int first = kNone;
        int last = kNone;
        int count = 0;
    };
    struct Node {
        QString key; // empty while the place is free
        QString text;
        QString image;
        int parent = kNone;
        int prev = kNone; // siblings in display order
        int next = kNone;
        SiblingList children;
        size_t slot = 0; // 1-based place in the order of addition
        bool expanded = false;
        bool sorted = false;
    };
    int find(const QString& key) const; // the node's place, kNone when there is none
    SiblingList& listOf(int parent) { return parent == kNone ? roots_ : nodes_[size_t(parent)].children; }
    QStringList keysOf(const SiblingList& list) const;
    void link(SiblingList& list, int node, int before);
    void unlink(SiblingList& list, int node);
    void collectSubtree(int node, std::vector<int>& out) const;
    // Where a child with this text goes among sorted siblings: the node to insert before
    // (kNone: at the end) and its 0-based index.
    int sortedInsertPlace(const SiblingList& siblings, const QString& text, int& index) const;

    // Order of addition: slots_[k - 1] is the place of the k-th added node (kNone once
    // removed); fenwick_ counts the live slots.
    void addSlot(int node);
    void dropSlot(size_t slot);
    int liveUpTo(size_t slot) const;
    void compactSlots();

    QHash<QString, int> places_;
    std::vector<Node> nodes_;
    std::vector<int> free_; // places of removed nodes, for reuse
    SiblingList roots_;
    std::vector<int> slots_;
    std::vector<int> fenwick_;
    int alive_ = 0;
    QString selected_;
    QString lastError_;
};
