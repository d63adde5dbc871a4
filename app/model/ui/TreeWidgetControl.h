#pragma once
// The workspace tree shown in a QTreeWidget: the in-memory control keeps keys, order and
// selection; this class mirrors every change into the widget and reports clicks.

#include "model/MemoryTreeControl.h"

#include <QHash>
#include <QObject>

class QTreeWidget;
class QTreeWidgetItem;
class QIcon;

class TreeWidgetControl : public QObject, public MemoryTreeControl {
    Q_OBJECT
public:
    explicit TreeWidgetControl(QTreeWidget* widget, QObject* parent = nullptr);
    QTreeWidget* widget() const { return widget_; }
    QTreeWidgetItem* item(const QString& key) const { return items_.value(key); }
    // The control of a window's workspace tree: the window owns it as a child.
    static TreeWidgetControl& of(const QObject& window);
    // The image list: a tree image by key ("Instrument", "HAV", ...).
    static QIcon treeImage(const QString& image);

signals:
    void nodeClicked(const QString& key);
    // Right mouse button released over a node (which is then selected and clicked first).
    void nodeRightClicked(const QString& key, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void nodeAdded(const QString& key, const QString& parent, int siblingIndex) override;
    void nodeRemoved(const QStringList& removedKeys) override;
    void nodeChanged(const QString& key) override;
    void childrenReordered(const QString& parent) override;
    void treeCleared() override;
    void selectionChanged(const QString& key) override;

private:
    void applyExpanded(const QString& key);
    QString keyOf(QTreeWidgetItem* item) const;

    QTreeWidget* widget_;
    QHash<QString, QTreeWidgetItem*> items_;
};
