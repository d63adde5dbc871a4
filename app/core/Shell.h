#pragma once
// What the widget-free commands ask of the main window. The main window installs its
// handlers into gShell at load; display Parts install the element views (showGroup and
// the others); tests install recorders. An unset handler does nothing.

#include <QString>
#include <functional>
#include <utility>

// The location table's current row: its reading number (column 0), whether its include
// column (7) reads "Yes", and the table's row count with the header.
struct LocationTableRow {
    int readingNo = 0;
    bool included = false;
    int rows = 0;
};

// What the tree reports after it changed: its nodes (a folder branch added or refilled), the
// selected node (a node click), a folder's changed mark, or a node to bring into view,
// select and click (the key names it; a missing node falls back to its folder).
enum class TreeChange { Nodes, Selection, Marks, Reveal };

struct ShellHooks {
    std::function<void(const QString&)> setCaption;
    // The caption's modified marker: the folder it names has unsaved changes.
    std::function<void(bool)> setModified;
    // Close, Print, Save, Save As, the toolbar's Print and Save, and the chart.
    std::function<void(bool)> setTreeCommandsEnabled;
    std::function<void()> showHomePage; // bring the home page to the front
    std::function<void()> sizeControls; // lay the window out from the splitter positions
    std::function<void(const QString&)> setStatusText;
    // Element views of a node click, run after the selection state is set.
    std::function<void()> showGroup;      // results of gCurGroup (SetupMeasurementDisplay)
    std::function<void()> showLocation;   // the survey location gCurGroup
    std::function<void()> showSnapshot;   // the octave snapshot gCurGroup
    std::function<void()> showComparison; // gCompareFolder/gCompareSnapshot against the current one
    // The tree changed: the window's commands, caption, home page and the undo stack it
    // follows are brought in step (FollowTreeChange installs the handler).
    std::function<void(TreeChange, const QString& key)> treeChanged;
    // The measurement table's current row and the other end of its selection (Row, RowSel),
    // 1-based; (0, 0) when no table shows.
    std::function<std::pair<int, int>()> measurementSelection;
    // Selects measurements first to last (1-based) of the group shown, the current one
    // staying current.
    std::function<void(int first, int last)> selectMeasurements;
    // The results tab shown (0 = the first); -1 when none.
    std::function<int()> resultsTab;
    // The location table's current row; unset while no location table shows.
    std::function<LocationTableRow()> locationTableRow;
    // A folder (index in gFolders) came in from an instrument, or was written to its data file.
    std::function<void(int)> folderDownloaded;
    std::function<void(int)> folderSaved;
    // The folders changed (opened, closed, downloaded) while a page of its own stays in front
    // (IsTablePageView): the page takes the open folders as they are now.
    std::function<void()> tablePageFollowsFolders;

    void reset() { *this = ShellHooks{}; }
};

extern ShellHooks gShell;

// Calls a hook when it is set.
template <typename F, typename... A> void CallShell(const F& hook, A&&... args) {
    if (hook)
        hook(std::forward<A>(args)...);
}
