#pragma once
// The main window as the areas see it: the menus and actions they add their commands to,
// the node-click and comparison signals they follow, the status text and the right pane
// that shows their pages. The shell's window provides it; the areas' installers take this
// view, so none of them depends on the window's own class.

#include <QMainWindow>

#include <array>
#include <functional>

class QMenu;
class QTreeWidget;

class WindowView : public QMainWindow {
    Q_OBJECT
public:
    using QMainWindow::QMainWindow;

    // File menu.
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

    // The workspace tree (its TreeWidgetControl is a child of the window).
    QTreeWidget* tvTreeView = nullptr;

    // Right pane pages by view code (gView values); the home page is view 9.
    virtual void setPage(int viewCode, QWidget* page) = 0;
    virtual QWidget* page(int viewCode) const = 0;
    virtual void showPage(int viewCode) = 0;
    virtual int shownPage() const = 0;
    // A page that prints its own table: while it shows, File > Print and the toolbar's Print
    // are available even when the tree holds nothing to print.
    virtual void setPagePrints(QWidget* page) = 0;

    // A home-page tile under the program's own, running the action when clicked.
    virtual void addHomeTile(const QString& title, const QString& subtitle, const QString& icon, QAction* action) = 0;

    virtual void UpdateStatusText(const QString& text) = 0;
    virtual QString statusText() const = 0;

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
    // After logs were added to or updated in the exposure archive from this window.
    void archiveChanged();
};
