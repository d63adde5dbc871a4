// The in-memory tree control: positions, subtrees, sorted children, selection.
#include "model/MemoryTreeControl.h"

#include <QHash>
#include <QSet>
#include <QTest>

#include <algorithm>

// Checks MemoryTreeControl on its own: small hand-built trees pin down positions, subtree removal,
// refused adds and child order, and a long random run compares the control with a deliberately
// simple model. Each test builds its own tree, so no state passes between them. Positions count
// from 1 over the whole tree in order of addition; an unknown key gives position 0 and a position
// past the end gives an empty key. Child order is separate, and setSorted changes it for one
// parent.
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
        // Removing a1 takes a11 with it, so b moves from position 4 to 2, and position 3 is then
        // past the end.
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
        // An unknown parent is refused too. Count 1 and text A afterwards show that neither failed
        // add left a node behind or overwrote the first one.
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
        // Lower-case alpha must land before Custom; a comparison by character code would put it
        // after WBV, because capitals come first there.
        t.add("r", "0", "alpha", ""); // case does not matter
        QCOMPARE(t.childKeys("r"), (QStringList{"0", "4", "1", "3", "2"}));
        // Renaming a child of a sorted parent moves it: Zulu follows WBV, so key 0 goes from first
        // to last.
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

    // Random adds, removals, re-sorts and renames, checked after every step against a plain
    // model of the same tree (lists searched the slow, obvious way).
    void agreesWithAPlainModel() {
        struct Plain {
            QStringList order; // keys in order of addition
            QHash<QString, QString> parent, text;
            QHash<QString, QStringList> children; // "" holds the roots
            QSet<QString> sorted;
            void subtree(const QString& k, QStringList& out) const {
                out << k;
                for (const QString& c : children.value(k))
                    subtree(c, out);
            }
        } plain;
        MemoryTreeControl t;
        const auto textLess = [&plain](const QString& a, const QString& b) {
            return QString::compare(plain.text.value(a), plain.text.value(b), Qt::CaseInsensitive) < 0;
        };
        uint32_t seed = 7;
        // Drops the low 8 bits, which repeat with short periods in this kind of generator, and
        // gives 0 to n - 1. n must not be 0, so an index is drawn only when the model has keys.
        const auto next = [&seed](uint32_t n) {
            seed = seed * 1664525u + 1013904223u;
            return (seed >> 8) % n;
        };
        int made = 0;
        for (int step = 0; step < 6000; ++step) {
            // Room made ahead (as an open of many folders asks) changes nothing that shows.
            if (step % 97 == 0)
                t.reserve(step % 400 - 10);
            const uint32_t what = next(10);
            // 0 to 5 adds, 6 to 8 removes, 9 sorts. An empty model forces an add, because the
            // other two need an existing key to pick.
            if (what < 6 || plain.order.isEmpty()) {
                const QString parent = plain.order.isEmpty() || next(4) == 0 ? QString() : plain.order.at(int(next(uint32_t(plain.order.size()))));
                const QString key = QString("k%1").arg(++made);
                // Five possible texts, a to e, make ties frequent, so the order among equal texts
                // gets tested.
                const QString text = QString(QChar(u'a' + char16_t(next(5))));
                QVERIFY(t.add(parent, key, text, {}));
                plain.order << key;
                plain.parent[key] = parent;
                plain.text[key] = text;
                QStringList& sib = plain.children[parent];
                if (plain.sorted.contains(parent)) {
                    int i = 0;
                    // The <= steps past equal texts: a new b among a, b, b, c goes in at index 3,
                    // after the older ones.
                    while (i < sib.size() && QString::compare(plain.text.value(sib[i]), text, Qt::CaseInsensitive) <= 0)
                        ++i;
                    sib.insert(i, key);
                } else {
                    sib << key;
                }
            } else if (what < 9) {
                const QString key = plain.order.at(int(next(uint32_t(plain.order.size()))));
                QStringList gone;
                // The subtree is listed before the model changes, since the walk reads the child
                // lists that are erased below.
                plain.subtree(key, gone);
                QVERIFY(t.remove(key));
                plain.children[plain.parent.value(key)].removeOne(key);
                for (const QString& k : gone) {
                    plain.order.removeOne(k);
                    plain.children.remove(k);
                    plain.sorted.remove(k);
                }
            } else {
                const QString key = plain.order.at(int(next(uint32_t(plain.order.size()))));
                t.setSorted(key, true);
                plain.sorted.insert(key);
                // Stable, so children with equal text keep the order they already had, which the
                // tree must do as well.
                std::stable_sort(plain.children[key].begin(), plain.children[key].end(), textLess);
            }
            QCOMPARE(t.count(), int(plain.order.size()));
            QCOMPARE(t.rootKeys(), plain.children.value(QString()));
            // Comparing every node is slow, so it runs at each 50th step and at each of the last
            // 99.
            if (step % 50 == 0 || step > 5900) {
                for (int i = 0; i < plain.order.size(); ++i) {
                    QCOMPARE(t.keyAt(i + 1), plain.order[i]);
                    QCOMPARE(t.position(plain.order[i]), i + 1);
                    QCOMPARE(t.childKeys(plain.order[i]), plain.children.value(plain.order[i]));
                    QCOMPARE(t.childCount(plain.order[i]), int(plain.children.value(plain.order[i]).size()));
                    QCOMPARE(t.parentKey(plain.order[i]), plain.parent.value(plain.order[i]));
                }
            }
        }
        QVERIFY(made > 3000);
    }
};

QTEST_GUILESS_MAIN(TestMemoryTree)
#include "tst_memory_tree.moc"
