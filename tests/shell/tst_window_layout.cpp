// The main window's layout arithmetic, without widgets.
#include "shell/WindowLayout.h"

#include <QTest>

namespace {
// A window whose right pane comes out 12000 x 5000 twips with the toolbar shown.
WindowLayoutInput PaneOf12000By5000() {
    // Works backwards from the wanted pane: the width adds the tree and the 140 twips the layout
    // keeps beside the pane, 14640 in all, and the height adds 420 above and 420 below, 5840 in
    // all.
    WindowLayoutInput in;
    in.splitter = 2500;
    in.width = 2500 + 12000 + 140;
    in.toolbarHeight = 420;
    in.height = 5000 + 2 * 420;
    return in;
}
} // namespace

// The layout is a plain calculation from an input struct to a result struct, so each test changes
// its own input and compares numbers, all in twips.
class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void splitterDragLimits_data() {
        QTest::addColumn<double>("dragged");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("tree");
        QTest::newRow("past the left edge") << -300.0 << 12000.0 << 500.0;
        QTest::newRow("just inside the left margin") << 499.0 << 12000.0 << 500.0;
        QTest::newRow("in between") << 4321.5 << 12000.0 << 4321.5;
        // The right limit is the width less 500: 12000 gives 11500, and the 3000 of the next row
        // gives 2500.
        QTest::newRow("past the right edge") << 13000.0 << 12000.0 << 11500.0;
        QTest::newRow("narrowest window") << 2900.0 << 3000.0 << 2500.0;
    }
    void splitterDragLimits() {
        QFETCH(double, dragged);
        QFETCH(double, width);
        QFETCH(double, tree);
        const double at = ClampVerticalSplitter(dragged, width);
        QCOMPARE(at, tree);
        WindowLayoutInput in;
        in.width = width;
        in.height = 6000;
        // SizeControls() gets the limited position and must use it unchanged as the tree's width.
        in.splitter = at;
        in.toolbarHeight = 420;
        const WindowLayout l = SizeControls(in);
        QCOMPARE(l.tree.width, tree);
        QCOMPARE(l.pane.left, tree + 40);
        // Of the 140 twips, 40 lie between tree and pane and 100 to the right of the pane. With
        // the tree at 11500 of 12000, the pane keeps 360.
        QCOMPARE(l.pane.width, std::max(0.0, width - tree - 140));
    }

    void homeTilesInAWidePane() {
        const WindowLayout l = SizeControls(PaneOf12000By5000());
        QCOMPARE(l.pane.width, 12000.0);
        QCOMPARE(l.pane.height, 5000.0);
        // Tiles count from the pane's own corner, so the left edge is 720 even though the pane
        // itself starts at 2540.
        QCOMPARE(l.tiles[TileDownload].left, 720.0);
        QCOMPARE(l.tiles[TileDownload].top, 657.25);
        QCOMPARE(l.tiles[TileSettings].left, 720.0 + 2 * 3630);
        QCOMPARE(l.tiles[TileManual].left, 720.0 + 1815);
        QCOMPARE(l.tiles[TileProducts].top, 657.25 + 1930.5);
    }

    void hidingTheToolbarMovesTheTreeToTheTop() {
        WindowLayoutInput in = PaneOf12000By5000();
        const WindowLayout shown = SizeControls(in);
        // toolbarHeight stays at 420, so the flag alone has to free the space, and the tree gains
        // exactly that height.
        in.toolbarVisible = false;
        const WindowLayout hidden = SizeControls(in);
        QCOMPARE(shown.tree.top, 420.0);
        QCOMPARE(hidden.tree.top, 0.0);
        QCOMPARE(hidden.tree.height, shown.tree.height + 420);
        QCOMPARE(hidden.pane.top, 0.0);
        QCOMPARE(hidden.splitter.height, hidden.tree.height);
        // The status bar keeps its place and height under the tree.
        QCOMPARE(hidden.statusBar.top, shown.statusBar.top);
        QCOMPARE(hidden.statusBar.top, hidden.tree.top + hidden.tree.height);
        QCOMPARE(hidden.statusBar.width, in.width);
    }

    void groupPageAboveTheSummary() {
        WindowLayoutInput in = PaneOf12000By5000();
        in.pane = RightPane::Group;
        const WindowLayout l = SizeControls(in);
        const double bottom = l.tree.top + l.tree.height;
        // The lower part is measured up from the tree's bottom edge: splitter and summary share
        // 2200 twips, the tab strip takes the 350 above them, and the frame gets what is left, the
        // tree's height less 2550.
        QCOMPARE(l.horizontalSplitter.top, bottom - 2200);
        QCOMPARE(l.summary.top + l.summary.height, bottom);
        QCOMPARE(l.tabStrip.top + l.tabStrip.height, l.horizontalSplitter.top);
        QCOMPARE(l.tabStrip.height, 350.0);
        QCOMPARE(l.frame.top, l.tree.top);
        QCOMPARE(l.frame.top + l.frame.height, l.tabStrip.top);
        QCOMPARE(l.frame.left, l.pane.left);
        QCOMPARE(l.frame.width, l.pane.width);
    }

    void chartFillsThePane() {
        WindowLayoutInput in = PaneOf12000By5000();
        in.pane = RightPane::Chart;
        const WindowLayout l = SizeControls(in);
        QCOMPARE(l.chart.left, l.pane.left);
        QCOMPARE(l.chart.top, l.tree.top);
        QCOMPARE(l.chart.height, l.tree.height);
    }

    void minimisedLaysNothingOut() {
        WindowLayoutInput in = PaneOf12000By5000();
        in.minimised = true;
        QVERIFY(!SizeControls(in).valid);
        // The same input becomes valid again, so the flag alone decides and not the sizes.
        in.minimised = false;
        QVERIFY(SizeControls(in).valid);
    }
};

// Needs no display, as the tests create no widgets.
QTEST_GUILESS_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
