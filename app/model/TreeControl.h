#pragma once
// The operations the workspace tree needs from a tree control. Nodes are addressed by
// unique text keys; positions are 1-based and follow the order in which nodes were
// added (removing a node closes the gap). MemoryTreeControl implements it headless;
// the main window uses a QTreeWidget-backed subclass of it.

#include <QString>
#include <QStringList>

class TreeControl {
public:
    virtual ~TreeControl() = default;

    virtual int count() const = 0;
    // Key of the node at a 1-based position; empty when out of range.
    virtual QString keyAt(int position) const = 0;
    // 1-based position of a key; 0 when no node has it.
    virtual int position(const QString& key) const = 0;
    // Whether a node has the key; a control that can tell without counting positions should.
    virtual bool exists(const QString& key) const { return position(key) > 0; }

    // Adds a node as the last child of relativeKey (a root when relativeKey is empty), or at
    // its place in text order when the parent's children are sorted. Fails on a duplicate
    // key or a missing relative; lastError() then holds the description.
    virtual bool add(const QString& relativeKey, const QString& key, const QString& text,
                     const QString& image) = 0;
    // Removes a node and its whole subtree; false when the key does not exist.
    virtual bool remove(const QString& key) = 0;
    virtual void clear() = 0;
    virtual QString lastError() const = 0;

    virtual QString text(const QString& key) const = 0;
    virtual void setText(const QString& key, const QString& text) = 0;
    virtual QString image(const QString& key) const = 0;
    virtual void setImage(const QString& key, const QString& image) = 0;
    virtual bool expanded(const QString& key) const = 0;
    virtual void setExpanded(const QString& key, bool expanded) = 0;
    virtual bool sorted(const QString& key) const = 0;
    // Keeps the children of a node in text order (and reorders them now).
    virtual void setSorted(const QString& key, bool sorted) = 0;

    virtual QString parentKey(const QString& key) const = 0;
    // Children in display order.
    virtual QStringList childKeys(const QString& key) const = 0;
    virtual int childCount(const QString& key) const { return static_cast<int>(childKeys(key).size()); }
    virtual QString firstChild(const QString& key) const {
        const QStringList c = childKeys(key);
        return c.isEmpty() ? QString() : c.first();
    }
    QString rootOf(const QString& key) const {
        QString k = key;
        while (!parentKey(k).isEmpty())
            k = parentKey(k);
        return k;
    }
    // Root keys in display order.
    virtual QStringList rootKeys() const = 0;

    // A hint that about this many more nodes are coming (a file of many folders being
    // opened), so the control can make room once instead of growing step by step.
    virtual void reserve(int moreNodes) { (void)moreNodes; }

    virtual QString selectedKey() const = 0;
    // Selects a node (an empty key deselects every node).
    virtual void select(const QString& key) = 0;
};
