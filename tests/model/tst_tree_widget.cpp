// The QTreeWidget-backed tree control mirrors the in-memory tree exactly.
#include "model/ui/TreeWidgetControl.h"

#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

namespace {
// Reads the direct children in widget order, so a comparison checks their order as well as their
// texts; grandchildren are left out.
QStringList Texts(QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}
} // namespace

// Each test wraps its own QTreeWidget in a control, changes the tree through keys, then checks
// both sides: the widget's items and what the control reports. A node is found again by its key,
// not by its position.
class TestTreeWidget : public QObject {
    Q_OBJECT
private slots:
    void mirrorsAddsRemovesAndOrder() {
        QTreeWidget widget;
        TreeWidgetControl tree(&widget);
        tree.add({}, "I/1", "Folder", "Instrument");
        tree.add("I/1", "H/1", "Employees", "Employee");
        // Sorting is switched on while the branch is still empty. The children added next must
        // stand by text (Custom, HAV, WBV), although their keys end in 4, 1 and 2.
        tree.setSorted("H/1", true);
        tree.add("H/1", "T/1/4", "Custom", "Custom");
        tree.add("H/1", "T/1/1", "HAV", "HAV");
        tree.add("H/1", "T/1/2", "WBV", "wbv");
        tree.add("T/1/1", "E/1/1/1", "Ann", "Measurement");
        tree.setExpanded("I/1", true);
        QCOMPARE(Texts(tree.item("H/1")), (QStringList{"Custom", "HAV", "WBV"}));
        QVERIFY(tree.item("I/1")->isExpanded());
        QVERIFY(!tree.item("T/1/1")->icon(0).isNull());

        tree.setText("T/1/4", "Zulu"); // a sorted branch reorders on rename
        QCOMPARE(Texts(tree.item("H/1")), (QStringList{"HAV", "WBV", "Zulu"}));
        // The rename moves HAV from second place to first, and its child has to move with it.
        QCOMPARE(Texts(tree.item("T/1/1")), QStringList{"Ann"});

        tree.select("E/1/1/1");
        QCOMPARE(widget.currentItem(), tree.item("E/1/1/1"));
        // Removing a parent takes its subtree along: the selected child's key no longer finds an
        // item, and the selection becomes empty.
        QVERIFY(tree.remove("T/1/1"));
        QVERIFY(!tree.item("E/1/1/1"));
        QCOMPARE(Texts(tree.item("H/1")), (QStringList{"WBV", "Zulu"}));
        QVERIFY(tree.selectedKey().isEmpty());
        tree.clear();
        QCOMPARE(widget.topLevelItemCount(), 0);
    }

    void userClickReportsKeyAndSelects() {
        QTreeWidget widget;
        TreeWidgetControl tree(&widget);
        tree.add({}, "I/1", "Folder", "Instrument");
        tree.add({}, "I/2", "Other", "Instrument");
        widget.show();
        // The click below is aimed at an item's rectangle, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        QSignalSpy clicked(&tree, &TreeWidgetControl::nodeClicked);
        QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, widget.visualItemRect(tree.item("I/2")).center());
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.at(0).at(0).toString(), QString("I/2"));
        QCOMPARE(tree.selectedKey(), QString("I/2"));
        // Moving with the keyboard clicks the node it lands on, once.
        QTest::keyClick(&widget, Qt::Key_Up);
        QCOMPARE(clicked.count(), 2);
        QCOMPARE(clicked.at(1).at(0).toString(), QString("I/1"));
        QCOMPARE(tree.selectedKey(), QString("I/1"));
        QTest::keyClick(&widget, Qt::Key_Up); // already at the top: nothing new
        QCOMPARE(clicked.count(), 2);
        // Collapsing in the widget is remembered by the control.
        tree.add("I/2", "H/2", "Tools", "Tool");
        tree.setExpanded("I/2", true);
        // Collapses through the item, not the control, so the control has to pick up a change it
        // did not make.
        tree.item("I/2")->setExpanded(false);
        QVERIFY(!tree.expanded("I/2"));
    }
};

QTEST_MAIN(TestTreeWidget)
#include "tst_tree_widget.moc"
