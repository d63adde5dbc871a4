#pragma once
// Process-wide application state outside the folder table (which is gWorkspace):
// the view code, download flags, settings-dialog indices and the tree selection
// that a node click sets. One instance, gApp; tests call gApp.reset().

#include <QString>
#include <cstdint>

class TreeManager;
class FileManager;

// What the right-hand pane shows (gView).
enum ViewCode : int16_t {
    ViewLocationChart = 1,
    ViewOctaveChart = 2,
    ViewOctaveCompare = 3,
    ViewHome = 9,
    ViewLocationTable = 10,
    ViewGroupTable = 20,
    ViewTools = 30,    // tool statistics
    ViewPlanner = 31,  // exposure planner
    ViewExposure = 32, // workers' days and weeks, surveillance
    ViewMachines = 33, // machine condition trends
};

// The pages of their own (Tools, Planner, Exposure, Machines): they show no node of the tree, so they
// stay in front while folders are closed, opened or downloaded, until a node is clicked.
inline bool IsTablePageView(int view) {
    return view == ViewTools || view == ViewPlanner || view == ViewExposure || view == ViewMachines;
}

struct AppState {
    TreeManager* gTreeManager = nullptr; // the one tree manager, created at start-up
    FileManager* gFileManager = nullptr; // the one file manager, created at start-up

    int16_t gView = ViewHome;
    QString gCurNodeKind;          // first letter of the selected node's key
    bool gChartComboEvents = true; // false while chart choice lists are refilled
    bool MergeFoldersChoice = true; // a download adds to the current folder
    bool CombineLogsChoice = true;  // a download combines logs into groups
    int16_t gOptionsMode = 0;       // last mode chosen in the field list editor
    int16_t gOptionsOutput = 0;     // last output chosen in the field list editor
    bool CancelRequested = false;   // Cancel pressed during a download attempt
    bool InstrumentResponded = false;

    // Tree selection beyond gWorkspace's gCurFolder/gCurGroup.
    QString gCurKey;               // key of the clicked node
    int16_t gCurMode = 0;          // mode of a "T" or "E" node, else 0
    bool gNonGroupNode = true;     // false only for a group node
    int16_t gClickedGroup = 0;     // last clicked group index (drop target)
    bool gCompareMode = false;     // waiting for the second snapshot of a comparison
    bool gCompareMissed = false;   // a node other than a snapshot was clicked while waiting
    int16_t gCompareFolder = 0;    // first snapshot of a comparison: folder index,
    int16_t gCompareSnapshot = 0;  // snapshot index
    QString gCompareKey;           // and node key

    // Copy and drag of measurement table rows.
    struct RowSpan {
        int16_t first = 0; // 0 = nothing copied
        int16_t last = 0;
    };
    RowSpan gSelRows;               // first and last selected (copied, dragged) row
    int16_t gCopyFolder = 0;        // folder and group the rows were copied from
    int16_t gCopyGroup = 0;
    int16_t gDragMeasurement = 0;   // source group's current row at the drop
    bool gGridDragging = false;     // a drag that began on the measurement table is on

    // Back to start values; the two object pointers are kept.
    void reset() {
        TreeManager* tm = gTreeManager;
        FileManager* fm = gFileManager;
        *this = AppState{};
        gTreeManager = tm;
        gFileManager = fm;
    }
};

extern AppState gApp;
