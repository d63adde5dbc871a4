#pragma once
// The main window shell: menus and toolbar (as public actions other parts connect), the
// workspace tree on the left, the right pane (a stack of pages by view code, the home
// page being view 9) and the status bar. Logic lives in the widget-free library; this
// class only wires widgets to it and installs the window's handlers into gShell. The
// areas connect their own commands and pages to it (AreaCommands).

#include "core/ui/WindowView.h"
#include "shell/WindowLayout.h"

class HomePage;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolBar;
class TreeManager;
class TreeWidgetControl;

class frmMain : public WindowView {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The menus, actions, tree and signals the areas use are those of WindowView.
    QToolBar* tbToolBar = nullptr;
    HomePage* LogoBox = nullptr;

    TreeWidgetControl& treeControl() { return *treeControl_; }
    TreeManager& treeManager() { return *treeManager_; }

    // A page may serve several codes (the chart box: snapshot, comparison and location
    // charts); a code belongs to one page. shownPage: the code of the page in front, gView
    // when that page serves it, else its first code.
    void setPage(int viewCode, QWidget* page) override;
    QWidget* page(int viewCode) const override;
    void showPage(int viewCode) override;
    int shownPage() const override;
    void setPagePrints(QWidget* page) override;

    void addHomeTile(const QString& title, const QString& subtitle, const QString& icon, QAction* action) override;
    void UpdateStatusText(const QString& text) override;
    QString statusText() const override;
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
    // The tree's rule for its commands, with Print also available on a page that prints itself.
    void enableCommands();

    TreeWidgetControl* treeControl_ = nullptr;
    TreeManager* treeManager_ = nullptr;
    QSplitter* splitter_ = nullptr;
    QStackedWidget* rightPane_ = nullptr;
    QWidget* elementPane_ = nullptr; // an empty pane for a location or snapshot without a view
    QLabel* statusLabel_ = nullptr;
    QList<QAction*> treeCommands_; // enabled only while the tree has nodes
    QList<QAction*> printCommands_; // File > Print and the toolbar's Print
    // As the actions start, until the first command-state refresh.
    bool treeHasNodes_ = true;
    bool defaultSplitter_ = false;
    double splitterTwips_ = 3900; // 260 pixels until the window is placed
    WindowLayout layout_;
};
