#pragma once
// The main window's layout as a pure function of its size, the splitter positions and what
// the right pane shows, all in twips. The window places its controls from the result, and
// tests check the arithmetic without widgets.

#include "shell/HomeLayout.h"

#include <QRect>

#include <array>

// What the right pane shows: the home tiles, a group's result tabs, or a location's or
// snapshot's chart.
enum class RightPane { Home, Group, Chart };

struct WindowLayoutInput {
    double width = 0, height = 0;  // the window's inner size
    double splitter = 0;           // the vertical splitter's position: the tree's width
    bool toolbarVisible = true;
    double toolbarHeight = 0;
    // The status bar is as high as the toolbar unless its own height is given (>= 0).
    double statusBarHeight = -1;
    RightPane pane = RightPane::Home;
    bool minimised = false;
};

struct WindowLayout {
    bool valid = false; // false while minimised: nothing is laid out
    TwipsRect toolbar, tree, splitter, pane, statusBar;
    // Home: the tile block inside the pane, in pane coordinates.
    std::array<TwipsRect, 5> tiles{};
    // Group: the shown tab's frame, the tab strip, the horizontal splitter and the summary.
    TwipsRect frame, tabStrip, horizontalSplitter, summary;
    // Location or snapshot: the chart box.
    TwipsRect chart;
};

constexpr double kMinWindowWidth = 3000;
constexpr double kSplitterMargin = 500;   // the vertical splitter keeps this far from either edge
constexpr double kPaneGap = 40;           // between the tree and the right pane
constexpr double kPaneWidthAllowance = 140;
constexpr double kSummaryHeight = 2200;   // the horizontal splitter sits this far above the tree's bottom
constexpr double kTabStripHeight = 350;

// Where a dragged vertical splitter ends up: between 500 twips and the width less 500.
double ClampVerticalSplitter(double position, double windowWidth);

WindowLayout SizeControls(const WindowLayoutInput& in);

// A rectangle in pixels whose edges are the rectangle's edges rounded, so neighbouring
// rectangles stay neighbours after the conversion.
QRect TwipsToPixelRect(const TwipsRect& r);
