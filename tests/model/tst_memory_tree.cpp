// The in-memory tree control: positions, subtrees, sorted children, selection.
#include "model/MemoryTreeControl.h"

#include <QTest>

class TestMemoryTree : public QObject {
    Q_OBJECT
private slots:
    void positionsCloseGapsAndSubtreesGo() {
        MemoryTreeControl t;
        QVERIFY(t.add({}, "a", "A", "img"));
        QVERIFY(t.add("a", "a1", "A1", ""));
        QVERIFY(t.add("a1", "a11", "A11", ""));
        QVERIFY(t.add({}, "b", "B", ""));
        t.select("a11");
        QCOMPARE(t.count(), 4);
        QVERIFY(t.remove("a1"));
        QCOMPARE(t.count(), 2);
        QCOMPARE(t.keyAt(2), QString("b"));
        QCOMPARE(t.position("b"), 2);
        QCOMPARE(t.position("a11"), 0);
        QVERIFY(t.selectedKey().isEmpty()); // the selected node went with its parent
        QCOMPARE(t.childCount("a"), 0);
        QVERIFY(!t.remove("a1"));
        QCOMPARE(t.keyAt(3), QString());
    }

    void addErrors() {
        MemoryTreeControl t;
        QVERIFY(t.add({}, "a", "A", ""));
        QVERIFY(!t.add({}, "a", "again", ""));
        QCOMPARE(t.lastError(), QString("Key is not unique in collection"));
        QVERIFY(!t.add("missing", "c", "C", ""));
        QCOMPARE(t.count(), 1);
        QCOMPARE(t.text("a"), QString("A"));
    }

    void sortedChildrenKeepTextOrder() {
        MemoryTreeControl t;
        t.add({}, "r", "root", "");
        t.add("r", "4", "Custom", "");
        t.add("r", "1", "HAV", "");
        t.add("r", "3", "Single", "");
        t.setSorted("r", true);
        QCOMPARE(t.childKeys("r"), (QStringList{"4", "1", "3"}));
        t.add("r", "2", "WBV", "");
        t.add("r", "0", "alpha", ""); // case does not matter
        QCOMPARE(t.childKeys("r"), (QStringList{"0", "4", "1", "3", "2"}));
        t.setText("0", "Zulu");
        QCOMPARE(t.childKeys("r").last(), QString("0"));
        // Positions stay in order of addition.
        QCOMPARE(t.keyAt(2), QString("4"));
        QCOMPARE(t.rootOf("2"), QString("r"));
        QCOMPARE(t.firstChild("r"), QString("4"));
    }

    void unsortedChildrenKeepAddOrder() {
        MemoryTreeControl t;
        t.add({}, "r", "root", "");
        t.add("r", "L", "Locations", "");
        t.add("r", "H", "Employees", "");
        t.add("r", "O", "Octave Bands", "");
        QCOMPARE(t.childKeys("r"), (QStringList{"L", "H", "O"}));
        t.clear();
        QCOMPARE(t.count(), 0);
        QVERIFY(t.rootKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMemoryTree)
#include "tst_memory_tree.moc"
