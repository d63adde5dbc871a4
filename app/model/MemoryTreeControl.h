#pragma once
// A complete tree control kept in memory. Subclasses mirror it into a visible widget by
// overriding the protected notifications.

#include "model/TreeControl.h"

#include <QHash>

class MemoryTreeControl : public TreeControl {
public:
    int count() const override { return static_cast<int>(order_.size()); }
    QString keyAt(int position) const override;
    int position(const QString& key) const override;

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
    QStringList rootKeys() const override { return roots_; }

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
    struct Node {
        QString text;
        QString image;
        QString parent;
        QStringList children;
        bool expanded = false;
        bool sorted = false;
    };
    void collectSubtree(const QString& key, QStringList& out) const;
    int sortedInsertIndex(const QStringList& siblings, const QString& text) const;

    QHash<QString, Node> nodes_;
    QStringList order_; // keys in the order they were added
    QStringList roots_;
    QString selected_;
    QString lastError_;
};
