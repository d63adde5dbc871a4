/*
 * Divides the window from the outside in: the bars take their heights first, the tree and the
 * right pane share what is left, and the pane is then split by what it shows. Sizes that could
 * fall below zero in a small window are held at zero, and rectangles that do not apply keep their
 * zero defaults.
 */
#include "shell/WindowLayout.h"

#include "core/Twips.h"

#include <algorithm>

// For example, a width of 900 caps position 600 at 400, and the outer max then raises it to 500.
double ClampVerticalSplitter(double position, double windowWidth) {
    // On a window too narrow for both margins the left one wins: the tree stays usable.
    return std::max(kSplitterMargin, std::min(position, windowWidth - kSplitterMargin));
}

WindowLayout SizeControls(const WindowLayoutInput& in) {
    WindowLayout out;
    if (in.minimised)
        return out;
    out.valid = true;
    const double barHeight = in.toolbarHeight;
    const double statusHeight = in.statusBarHeight >= 0 ? in.statusBarHeight : barHeight;
    const double top = in.toolbarVisible ? barHeight : 0;
    if (in.toolbarVisible)
        out.toolbar = {0, 0, in.width, barHeight};
    out.statusBar = {0, in.height - statusHeight, in.width, statusHeight};

    const double treeWidth = std::max(0.0, in.splitter);
    const double treeHeight = std::max(0.0, in.height - top - statusHeight);
    out.tree = {0, top, treeWidth, treeHeight};
    out.splitter = {treeWidth, top, kPaneGap, treeHeight};
    // The pane starts 40 twips after the tree but gives up 140 of width, so its right edge stays
    // 100 short of the window's.
    out.pane = {treeWidth + kPaneGap, top, std::max(0.0, in.width - treeWidth - kPaneWidthAllowance), treeHeight};
    const double bottom = top + treeHeight;

    switch (in.pane) {
    case RightPane::Home:
        // Only the pane's size is passed, so the tiles count from the pane's own corner, unlike
        // the other rectangles here.
        out.tiles = HomeTileRects(out.pane.width, out.pane.height);
        break;
    case RightPane::Group: {
        // The summary keeps its fixed height; the result page takes what is left.
        const double split = bottom - kSummaryHeight;
        out.horizontalSplitter = {out.pane.left, split, out.pane.width, 0};
        out.summary = {out.pane.left, split, out.pane.width, kSummaryHeight};
        out.tabStrip = {out.pane.left, split - kTabStripHeight, out.pane.width, kTabStripHeight};
        out.frame = {out.pane.left, top, out.pane.width, std::max(0.0, split - kTabStripHeight - top)};
        break;
    }
    case RightPane::Chart:
        out.chart = out.pane;
        break;
    }
    return out;
}

// The size is the difference of the converted edges; converting the width by itself could round
// differently and leave a gap or an overlap.
QRect TwipsToPixelRect(const TwipsRect& r) {
    const int left = TwipsToPixels(r.left), top = TwipsToPixels(r.top);
    return {left, top, TwipsToPixels(r.left + r.width) - left, TwipsToPixels(r.top + r.height) - top};
}
