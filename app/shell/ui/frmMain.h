#pragma once
// The main window shell: menus and toolbar (as public actions other parts connect), the
// workspace tree on the left, the right pane (a stack of pages by view code, the home
// page being view 9) and the status bar. Logic lives in the widget-free library; this
// class only wires widgets to it and installs the window's handlers into gShell. The
// areas connect their own commands and pages to it (AreaCommands).

#include "shell/WindowLayout.h"

#include <QMainWindow>

#include <array>
#include <functional>

class HomePage;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeWidget;
class TreeManager;
class TreeWidgetControl;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // File menu. The file commands are connected by their owners.
    QAction* mnuFileAcquire = nullptr; // "&Download"
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuFileClose = nullptr; // text 1006
    QAction* mnuFileCloseAll = nullptr;
    QAction* mnuFilePrint = nullptr; // text 1008
    QAction* mnuFileExit = nullptr;  // text 1009: closes the window
    // View and Help menus.
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewOptions = nullptr; // "&Settings"
    QAction* mnuHelpContents = nullptr;
    QAction* mnuHelpConnect = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* mnuHelpUpdateFirmware = nullptr;
    // Toolbar buttons without a menu item of their own, and the home tiles Manual and
    // Products (Download, Open File and Settings run their menu items).
    QAction* tbCopy = nullptr; // copies the chart, whatever is shown
    QAction* tileManual = nullptr;
    QAction* tileProducts = nullptr;

    // The element menus: each pops up on the tree or the views and shows as "&Edit" in the
    // menu bar while its kind of node is selected. Their items come from the editing parts.
    QMenu* mnuPopupLocation = nullptr;
    QMenu* mnuPopupGroup = nullptr;
    QMenu* mnuPopupOctave = nullptr;
    QMenu* mnuPopupTreeGroup = nullptr; // "&New Group" (mnuNewGroup)
    QMenu* mnuPopupTreeTop = nullptr;   // "&Rename Folder", "&Group Folder By"
    QMenu* mnuPopupGroupTop = nullptr;  // "&View All Modes"
    QMenu* mnuPopupEditGroup = nullptr; // never shown
    QMenu* mnuEdit = nullptr;           // "&Edit" with Undo/Redo while no element menu shows
    QMenu* mnuGroupFolder = nullptr;
    QAction* mnuNewGroup = nullptr;
    QAction* mnuRenameFolder = nullptr;
    QAction* mnuViewAllModes = nullptr;
    std::array<QAction*, 5> mnuGroupBy{}; // Date, Location, Tool, Record, Employee

    QToolBar* tbToolBar = nullptr;
    QTreeWidget* tvTreeView = nullptr;
    HomePage* LogoBox = nullptr;

    TreeWidgetControl& treeControl() { return *treeControl_; }
    TreeManager& treeManager() { return *treeManager_; }

    // Right pane pages by view code (gView values); the home page is view 9. A page may
    // serve several codes (the chart box: snapshot, comparison and location charts); a code
    // belongs to one page.
    void setPage(int viewCode, QWidget* page);
    QWidget* page(int viewCode) const;
    void showPage(int viewCode);
    // The code of the page in front: gView when that page serves it, else its first code.
    int shownPage() const;

    void UpdateStatusText(const QString& text);
    QString statusText() const;
    // Lays the window out for the current selection: the "&Edit" menu of its kind, and the
    // home page unless a location, snapshot or group with a current measurement is selected.
    void SizeControls();
    // The menu of a name given by ContextMenuForKind / EditMenuForKind.
    QMenu* menuByName(const QString& name) const;

    // With no stored splitter position the tree takes a quarter of the window's width as
    // it is shown (and after each resize) until the user drags the splitter.
    void useDefaultSplitter();
    // The vertical splitter's position: the tree's width in twips.
    void setSplitterPosition(double twips);
    double splitterPosition() const { return splitterTwips_; }
    // What the layout function is given for the window as it is now (twips, origin under
    // the menu bar), and the layout last applied to the widgets.
    WindowLayoutInput layoutInput() const;
    const WindowLayout& layout() const { return layout_; }

    // Asked before the window closes (the save question); false keeps the window open.
    std::function<bool()> queryClose;

signals:
    // Emitted by a node click after the selection state is set, before the layout.
    void groupNodeClicked();
    void locationNodeClicked();
    void snapshotNodeClicked();
    void comparisonRequested();
    // After the window agreed to close (time to store geometry and preferences).
    void windowClosing();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void createActions();
    void createMenus();
    void createToolbar();
    void createCentre();
    void installShellHooks();
    void showTreeMenu(const QString& key, const QPoint& globalPos);
    void prepareElementMenus();
    void showOptions();
    // Places the widgets the window owns from the layout function: the splitter (tree and
    // right pane), the home tiles, the group page's summary height.
    void applyLayout();

    TreeWidgetControl* treeControl_ = nullptr;
    TreeManager* treeManager_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* rightPane_ = nullptr;
    QWidget* elementPane_ = nullptr; // an empty pane for a location or snapshot without a view
    QLabel* statusLabel_ = nullptr;
    QList<QAction*> treeCommands_; // enabled only while the tree has nodes
    bool defaultSplitter_ = false;
    double splitterTwips_ = 3900; // 260 pixels until the window is placed
    WindowLayout layout_;
};
