/*
 * Builds the main window and keeps its menus, toolbar, workspace tree, page stack and status bar
 * in step with the current selection. Actions come first, because menus, toolbar buttons and home
 * tiles all refer to them; then callbacks go into gShell, through which other code drives the
 * window. A selection change arrives in SizeControls, which picks the Edit menu and the page and
 * ends in applyLayout, where splitter, tiles and summary get their sizes. Layout positions are
 * held in twips and turned into pixels only for the widgets. The selection itself is shared state
 * in gApp and gWorkspace.
 */
#include "shell/ui/frmMain.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Shell.h"
#include "core/Twips.h"
#include "core/ui/Localise.h"
#include "core/ui/frmOptions.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/GroupMatching.h"
#include "model/TreeFollow.h"
#include "model/TreeManager.h"
#include "model/ui/TreeWidgetControl.h"
#include "shell/ui/AreaCommands.h"
#include "shell/ui/HomePage.h"
#include "shell/WindowLayout.h"

#include <QActionGroup>
#include <algorithm>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// The owner deletes the action; it shows up nowhere until a menu or toolbar adds it.
QAction* MenuAction(QObject* owner, const char* name, const QString& text) {
    auto* a = new QAction(text, owner);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// The object name is what menuByName searches for. All these menus start with the same title, and
// SizeControls later takes the mnemonic from the hidden ones.
QMenu* ElementMenu(QWidget* owner, const char* name) {
    auto* m = new QMenu(QStringLiteral("&Edit"), owner);
    m->setObjectName(QString::fromLatin1(name));
    return m;
}

// The view codes a page serves (the chart box serves three).
QList<int> ViewCodesOf(const QWidget* page) {
    QList<int> codes;
    // A page without the property yields an empty list here, so it serves no view.
    for (const QVariant& v : page->property("viewCodes").toList())
        codes << v.toInt();
    return codes;
}

// The codes are stored on the widget as a dynamic property, so pages need no common base class for
// setPage and page() to find them.
void SetViewCodes(QWidget* page, const QList<int>& codes) {
    QVariantList list;
    for (int c : codes)
        list << c;
    page->setProperty("viewCodes", list);
}
} // namespace

frmMain::frmMain(QWidget* parent) : WindowView(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(gAppTitle);
    createActions();
    createMenus();
    createToolbar();
    createCentre();
    installShellHooks();
    InstallAreaCommands(*this);
    // Runs after the builders, so the actions, menus and widgets they make already exist.
    LocaliseForm(this, false);
    gApp.MergeFoldersChoice = true;
    gApp.CombineLogsChoice = true;
    setMinimumWidth(TwipsToPixels(kMinWindowWidth));
    resize(1280, 800);
}

frmMain::~frmMain() {
    // The gShell callbacks capture this window, so they are dropped before anything they use is
    // destroyed.
    gShell.reset();
    // The global is cleared only if it still points at this window's manager; one set by another
    // window stays.
    if (gApp.gTreeManager == treeManager_)
        gApp.gTreeManager = nullptr;
    // Deleted in the destructor body, while the tree widget still exists: Qt destroys child
    // widgets only afterwards, in the base class.
    delete treeManager_;
}

// Must run before createToolbar, which appends its own buttons to the two command lists assigned
// here.
void frmMain::createActions() {
    mnuFileAcquire = MenuAction(this, "mnuFileAcquire", QStringLiteral("&Download"));
    mnuFileNew = MenuAction(this, "mnuFileNew", QStringLiteral("&New"));
    mnuFileOpen = MenuAction(this, "mnuFileOpen", QStringLiteral("&Open..."));
    mnuFileSave = MenuAction(this, "mnuFileSave", QStringLiteral("&Save"));
    mnuFileSaveAs = MenuAction(this, "mnuFileSaveAs", QStringLiteral("Save &As..."));
    mnuFileClose = MenuAction(this, "mnuFileClose", QStringLiteral("1006"));
    mnuFileCloseAll = MenuAction(this, "mnuFileCloseAll", QStringLiteral("Close A&ll"));
    mnuFilePrint = MenuAction(this, "mnuFilePrint", QStringLiteral("1008"));
    mnuFileExit = MenuAction(this, "mnuFileExit", QStringLiteral("1009"));
    mnuViewToolbar = MenuAction(this, "mnuViewToolbar", QStringLiteral("&Toolbar"));
    mnuViewToolbar->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    mnuViewOptions = MenuAction(this, "mnuViewOptions", QStringLiteral("&Settings"));
    mnuHelpContents = MenuAction(this, "mnuHelpContents", QStringLiteral("1014"));
    mnuHelpConnect = MenuAction(this, "mnuHelpConnect", QStringLiteral("1016"));
    mnuHelpAbout = MenuAction(this, "mnuHelpAbout", QStringLiteral("1017"));
    mnuHelpUpdateFirmware = MenuAction(this, "mnuHelpUpdateFirmware", QStringLiteral("&Update Instrument"));
    tbCopy = MenuAction(this, "tbCopy", QStringLiteral("Copy"));
    tileManual = MenuAction(this, "imgManual2", QStringLiteral("Manual"));
    tileProducts = MenuAction(this, "imgProducts2", QStringLiteral("Products"));

    mnuFileSave->setShortcut(QKeySequence::Save);
    mnuFileOpen->setShortcut(QKeySequence::Open);
    mnuFilePrint->setShortcut(QKeySequence::Print);
    // Commands missing from this list, such as New and Open, are left alone by enableCommands and
    // so stay usable with an empty tree.
    treeCommands_ = {mnuFileClose, mnuFilePrint, mnuFileSave, mnuFileSaveAs};
    printCommands_ = {mnuFilePrint};
    // Exit goes through close(), so closeEvent can still refuse it.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    // triggered fires on a user's choice but not on setChecked, so refreshing the check mark when
    // the View menu opens does not run this. The toolbar's height is part of the layout, hence the
    // SizeControls call.
    connect(mnuViewToolbar, &QAction::triggered, this, [this](bool on) {
        tbToolBar->setVisible(on);
        SizeControls();
    });
}

// The element menus serve twice: SizeControls shows one of them in the menu bar, and showTreeMenu
// pops the same object up at a right-click in the tree.
void frmMain::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->addAction(mnuFileAcquire);
    file->addSeparator();
    file->addActions({mnuFileNew, mnuFileOpen, mnuFileSave, mnuFileSaveAs, mnuFileClose, mnuFileCloseAll});
    file->addSeparator();
    file->addAction(mnuFilePrint);
    file->addSeparator();
    file->addAction(mnuFileExit);

    mnuPopupLocation = ElementMenu(this, "mnuPopupLocation");
    mnuPopupGroup = ElementMenu(this, "mnuPopupGroup");
    mnuPopupOctave = ElementMenu(this, "mnuPopupOctave");
    mnuPopupTreeGroup = ElementMenu(this, "mnuPopupTreeGroup");
    mnuNewGroup = MenuAction(this, "mnuNewGroup", QStringLiteral("&New Group"));
    mnuPopupTreeGroup->addAction(mnuNewGroup);
    mnuPopupTreeTop = ElementMenu(this, "mnuPopupTreeTop");
    mnuRenameFolder = MenuAction(this, "mnuRenameFolder", QStringLiteral("&Rename Folder"));
    mnuPopupTreeTop->addAction(mnuRenameFolder);
    mnuGroupFolder = mnuPopupTreeTop->addMenu(QStringLiteral("&Group Folder By"));
    mnuGroupFolder->setObjectName(QStringLiteral("mnuGroupFolder"));
    auto* groupBy = new QActionGroup(this);
    // mnuGroupBy and kGroupByKeys run in parallel: entry i regroups by key i, and
    // prepareElementMenus checks entry i by the same index. The entries share one object name, so
    // only the index tells them apart.
    for (size_t i = 0; i < mnuGroupBy.size(); ++i) {
        QAction* a = MenuAction(this, "mnuGroupBy", kGroupByKeys[i]);
        a->setCheckable(true);
        groupBy->addAction(a);
        mnuGroupFolder->addAction(a);
        mnuGroupBy[i] = a;
        // i is copied into the handler, while treeManager_ is read through this when the command
        // runs; createCentre has not made it yet at this point.
        connect(a, &QAction::triggered, this, [this, i] {
            // Regrouping rewrites the folder's groups: one undoable step like the edits.
            if (RunFolderEdit(gWorkspace.gCurFolder, QStringLiteral("Group Folder By"),
                              [this, i] { return treeManager_->RegroupFolder(gWorkspace.gCurFolder, kGroupByKeys[i]); }))
                SizeControls();
        });
    }
    mnuPopupGroupTop = ElementMenu(this, "mnuPopupGroupTop");
    mnuViewAllModes = MenuAction(this, "mnuViewAllModes", QStringLiteral("&View All Modes"));
    mnuViewAllModes->setCheckable(true);
    mnuPopupGroupTop->addAction(mnuViewAllModes);
    connect(mnuViewAllModes, &QAction::triggered, this,
            [this](bool on) { treeManager_->ViewAllModes(on, gWorkspace.gCurFolder); });
    mnuPopupEditGroup = ElementMenu(this, "mnuPopupEditGroup");
    mnuPopupEditGroup->addAction(MenuAction(this, "mnuEditGroupRename", QStringLiteral("&Rename")));
    mnuPopupEditGroup->setEnabled(false);
    // Opening a menu from the menu bar does not pass through showTreeMenu, so its check marks are
    // refreshed here as well.
    connect(mnuPopupTreeTop, &QMenu::aboutToShow, this, &frmMain::prepareElementMenus);
    connect(mnuPopupGroupTop, &QMenu::aboutToShow, this, &frmMain::prepareElementMenus);
    mnuEdit = ElementMenu(this, "mnuEdit");
    // All eight Edit menus stand next to each other between File and View. Only the general one is
    // visible until SizeControls chooses by the selected node.
    for (QMenu* m : {mnuEdit, mnuPopupLocation, mnuPopupGroup, mnuPopupOctave, mnuPopupTreeGroup, mnuPopupTreeTop,
                     mnuPopupGroupTop, mnuPopupEditGroup}) {
        menuBar()->addMenu(m);
        m->menuAction()->setVisible(m == mnuEdit);
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("mnuView"));
    view->addAction(mnuViewToolbar);
    view->addSeparator();
    view->addAction(mnuViewOptions);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::showOptions);
    // The toolbar can be shown or hidden by other means than this action, so the check mark is
    // read back from the widget each time the menu opens.
    connect(view, &QMenu::aboutToShow, this, [this] { mnuViewToolbar->setChecked(tbToolBar->isVisible()); });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->addActions({mnuHelpContents, mnuHelpConnect});
    help->addSeparator();
    help->addAction(mnuHelpUpdateFirmware);
    help->addSeparator();
    help->addAction(mnuHelpAbout);
}

void frmMain::createToolbar() {
    tbToolBar = addToolBar(QStringLiteral("Toolbar"));
    tbToolBar->setObjectName(QStringLiteral("tbToolBar"));
    tbToolBar->setMovable(false);
    tbToolBar->setIconSize(QSize(24, 24));
    tbToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // key, caption, tooltip, the menu command it runs (none: its own action)
    struct Button {
        const char* key;
        const char* caption;
        const char* tip;
        QAction* runs;
    };
    const Button buttons[] = {
        {"Acquire", "Download", "Download Data", mnuFileAcquire},
        {"New", "New", "New Measurement Folder", mnuFileNew},
        {"Open", "Open", "Open File", mnuFileOpen},
        {"Save", "Save", "Save Data", mnuFileSave},
        {"Copy", "Copy", "Copy to Clipboard", tbCopy},
        {"Print", "Print", "Print", mnuFilePrint},
        {"Home", "Home", "Home", nullptr},
    };
    for (const Button& b : buttons) {
        // The key also forms the object name and the icon path: Save gives tbSave and Save.svg.
        const QString key = QString::fromLatin1(b.key);
        // A button that runs a menu command gets a separate action, so it can have its own
        // caption, tooltip and icon. Copy is in none of the menus built here, so its button uses
        // tbCopy directly.
        QAction* a = b.runs == tbCopy ? tbCopy : new QAction(this);
        a->setObjectName(QStringLiteral("tb") + key);
        a->setText(QString::fromLatin1(b.caption));
        a->setToolTip(QString::fromLatin1(b.tip));
        a->setIcon(QIcon(QStringLiteral(":/tremora/toolbar/%1.svg").arg(key)));
        // tbCopy is left out because its button is the same action: connected to itself it would
        // trigger itself without end.
        if (b.runs && b.runs != tbCopy)
            connect(a, &QAction::triggered, b.runs, &QAction::trigger);
        if (key == QLatin1String("Home"))
            connect(a, &QAction::triggered, this, [] { GoHome(); });
        // Disabling the menu's action does not grey out the separate button action, so the button
        // is listed too.
        if (key == QLatin1String("Save") || key == QLatin1String("Print"))
            treeCommands_.append(a);
        // enableCommands walks treeCommands_ and uses this list only as an exception, so a print
        // action has to be in both.
        if (key == QLatin1String("Print"))
            printCommands_.append(a);
        if (key == QLatin1String("Copy") || key == QLatin1String("Print"))
            tbToolBar->addSeparator();
        tbToolBar->addAction(a);
    }
}

void frmMain::createCentre() {
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("imgSplitterVertical"));
    tvTreeView = new QTreeWidget(splitter_);
    tvTreeView->setObjectName(QStringLiteral("tvTreeView"));
    // The splitter stays 500 twips from either edge of the window.
    tvTreeView->setMinimumWidth(TwipsToPixels(kSplitterMargin));
    tvTreeView->setIconSize(QSize(16, 16));
    treeControl_ = new TreeWidgetControl(tvTreeView, this);
    treeManager_ = new TreeManager(*treeControl_);
    gApp.gTreeManager = treeManager_;
    connect(treeControl_, &TreeWidgetControl::nodeClicked, this,
            [this](const QString& key) {
                // The user turns to the tree: its node's view replaces a page of its own.
                if (IsTablePageView(gApp.gView))
                    gApp.gView = ViewHome;
                // gView is reset before this call because SizeControls leaves the page in front
                // for as long as gView names a table page.
                treeManager_->NodeClick(key);
            });
    connect(treeControl_, &TreeWidgetControl::nodeRightClicked, this, &frmMain::showTreeMenu);

    rightPane_ = new QStackedWidget(splitter_);
    rightPane_->setObjectName(QStringLiteral("rightPane"));
    elementPane_ = new QWidget(rightPane_);
    elementPane_->setObjectName(QStringLiteral("elementPane"));
    // With the code -1 shownPage has something to report for this pane, and layoutInput then lays
    // it out like a chart.
    SetViewCodes(elementPane_, {-1});
    rightPane_->addWidget(elementPane_);
    // The narrowest pane the layout gives: the window less the widest tree and the allowance.
    rightPane_->setMinimumWidth(TwipsToPixels(kSplitterMargin - kPaneWidthAllowance));
    LogoBox = new HomePage(rightPane_);
    setPage(ViewHome, LogoBox);
    LogoBox->bindTile(TileDownload, mnuFileAcquire);
    LogoBox->bindTile(TileOpenFile, mnuFileOpen);
    LogoBox->bindTile(TileSettings, mnuViewOptions);
    LogoBox->bindTile(TileManual, tileManual);
    LogoBox->bindTile(TileProducts, tileProducts);
    rightPane_->setCurrentWidget(LogoBox); // nothing is selected yet
    // Connected only once the home page is in front, so filling the stack does not refresh the
    // commands. From here on a page change decides again whether Print is available.
    connect(rightPane_, &QStackedWidget::currentChanged, this, &frmMain::enableCommands);

    // QSplitter takes in its child widgets by itself; these calls fix the order, tree first and
    // pane second, on which setSizes and the stretch factor rely.
    splitter_->addWidget(tvTreeView);
    splitter_->addWidget(rightPane_);
    splitter_->setStretchFactor(1, 1);
    splitter_->setChildrenCollapsible(false);
    // A drag ends where the layout rules put it: 500 twips from either edge.
    connect(splitter_, &QSplitter::splitterMoved, this, [this](int pos) {
        // Without this applyLayout would put the quarter-width position back over the one just
        // dragged.
        defaultSplitter_ = false;
        // At 15 twips to the pixel a drag to pixel 10 is 150 twips and becomes 500. The setSizes
        // call in applyLayout does not emit splitterMoved, so this does not loop.
        splitterTwips_ = ClampVerticalSplitter(PixelsToTwips(pos), PixelsToTwips(width()));
        applyLayout();
    });
    setCentralWidget(splitter_);

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("StatusBar"));
    statusBar()->addWidget(statusLabel_, 1);
}

// Every handler captures this window, which is why the destructor resets gShell. The group,
// location, snapshot and comparison hooks only emit signals; whoever connects to those does the
// showing.
void frmMain::installShellHooks() {
    // A folder's caption carries the "[*]" place of the modified marker; the bare title
    // names no folder and so has none.
    gShell.setCaption = [this](const QString& caption) {
        if (caption == gAppTitle) {
            // The flag is cleared while the old title still has its place for the marker.
            setWindowModified(false);
            setWindowTitle(caption);
        } else {
            // A caption "Site" becomes "Site[*]", which Qt shows as "Site" and, while the window
            // is modified, as "Site*".
            setWindowTitle(caption + QStringLiteral("[*]"));
        }
    };
    gShell.setModified = [this](bool on) { setWindowModified(on); };
    gShell.setTreeCommandsEnabled = [this](bool on) {
        // The state is remembered because enableCommands also runs on page changes, when the tree
        // reports nothing.
        treeHasNodes_ = on;
        enableCommands();
    };
    gShell.showHomePage = [this] { showPage(ViewHome); };
    gShell.sizeControls = [this] { SizeControls(); };
    gShell.setStatusText = [this](const QString& text) { UpdateStatusText(text); };
    gShell.showGroup = [this] { emit groupNodeClicked(); };
    gShell.showLocation = [this] { emit locationNodeClicked(); };
    gShell.showSnapshot = [this] { emit snapshotNodeClicked(); };
    gShell.showComparison = [this] { emit comparisonRequested(); };
    InstallTreeFollow();
}

void frmMain::showOptions() {
    ShowOptionsDialog(this);
    // The field lists and criteria may have changed: a shown group is rebuilt from them.
    if (gApp.gCurNodeKind == QLatin1String("E") && CurrentFolder() && CurrentGroup() && CurrentMeasurement())
        CallShell(gShell.showGroup);
    SizeControls();
}

// Adds the page under one more code. A page set for codes 1 and 2 holds both; when another page is
// set for 1 it keeps 2, and when 2 is taken as well it leaves the stack.
void frmMain::setPage(int viewCode, QWidget* page) {
    // A code belongs to one page: the page that had it gives it up, and goes once it
    // serves no view.
    for (int i = 0; i < rightPane_->count(); ++i) {
        QWidget* old = rightPane_->widget(i);
        QList<int> codes = ViewCodesOf(old);
        if (old == page || !codes.contains(viewCode))
            continue;
        codes.removeAll(viewCode);
        SetViewCodes(old, codes);
        // removeWidget does not delete the page; its parent still owns it. elementPane_ stays in
        // the stack even without codes, because SizeControls brings it to the front directly.
        if (codes.isEmpty() && old != elementPane_)
            rightPane_->removeWidget(old);
        // At most one page holds a code, so the search can end here; after a removal the index
        // would be out of step anyway.
        break;
    }
    // A page not in the stack starts with no codes, whatever its property still holds.
    QList<int> codes = rightPane_->indexOf(page) < 0 ? QList<int>{} : ViewCodesOf(page);
    if (!codes.contains(viewCode))
        codes << viewCode;
    SetViewCodes(page, codes);
    if (rightPane_->indexOf(page) < 0)
        rightPane_->addWidget(page);
}

// Returns null for a code that no page serves; showPage then leaves the current page in front.
QWidget* frmMain::page(int viewCode) const {
    for (int i = 0; i < rightPane_->count(); ++i)
        if (ViewCodesOf(rightPane_->widget(i)).contains(viewCode))
            return rightPane_->widget(i);
    return nullptr;
}

// An unknown code, or the page already shown, changes nothing and causes no layout, so callers
// that need one must ask for it themselves.
void frmMain::showPage(int viewCode) {
    QWidget* p = page(viewCode);
    if (p && p != rightPane_->currentWidget()) {
        rightPane_->setCurrentWidget(p);
        applyLayout(); // a group page has its summary placed, the home page its tiles
    }
}

int frmMain::shownPage() const {
    QWidget* p = rightPane_->currentWidget();
    if (!p)
        return 0;
    // A page serving several views is showing the one the view code names.
    const QList<int> codes = ViewCodesOf(p);
    // For a page serving 1 and 2, a gView of 2 gives 2, while a gView of 7 gives the first code,
    // 1. A page without codes gives 0.
    if (codes.contains(gApp.gView))
        return gApp.gView;
    return codes.value(0, 0);
}

void frmMain::setPagePrints(QWidget* page) {
    page->setProperty("printsItself", true);
    // If the page is already in front no currentChanged signal follows, so the commands are
    // refreshed at once.
    if (page == rightPane_->currentWidget())
        enableCommands();
}

// With an empty tree Save and Close are disabled, while File > Print and the toolbar's Print stay
// enabled if the page in front carries printsItself.
void frmMain::enableCommands() {
    const QWidget* shown = rightPane_->currentWidget();
    const bool pagePrints = shown && shown->property("printsItself").toBool();
    for (QAction* a : treeCommands_)
        a->setEnabled(treeHasNodes_ || (pagePrints && printCommands_.contains(a)));
}

void frmMain::addHomeTile(const QString& title, const QString& subtitle, const QString& icon, QAction* action) {
    LogoBox->addTile(title, subtitle, icon, action);
}

void frmMain::UpdateStatusText(const QString& text) { statusLabel_->setText(text); }

QString frmMain::statusText() const { return statusLabel_->text(); }

QMenu* frmMain::menuByName(const QString& name) const {
    // findChild with a null name takes the first menu it meets, so a kind without a menu has to be
    // answered here.
    if (name.isEmpty())
        return nullptr;
    return findChild<QMenu*>(name);
}

void frmMain::prepareElementMenus() {
    const Folder* folder = CurrentFolder();
    // Without a folder -1 matches no index, and every entry is unchecked.
    const int checked = folder ? GroupByMenuIndex(folder->sGroupBy) : -1;
    for (size_t i = 0; i < mnuGroupBy.size(); ++i)
        mnuGroupBy[i]->setChecked(static_cast<int>(i) == checked);
    // setChecked does not emit triggered, so bringing the mark up to date does not call
    // ViewAllModes.
    mnuViewAllModes->setChecked(folder && folder->bViewAllModes);
    mnuNewGroup->setText(folder ? QStringLiteral("New ") + folder->sGroupBy : QStringLiteral("&New Group"));
}

void frmMain::showTreeMenu(const QString& /*key*/, const QPoint& globalPos) {
    // The key is ignored: the menu follows gCurNodeKind, which must already describe the clicked
    // node.
    QMenu* menu = menuByName(ContextMenuForKind(gApp.gCurNodeKind));
    if (!menu)
        return;
    prepareElementMenus();
    menu->popup(globalPos);
}

void frmMain::SizeControls() {
    // While minimised nothing is updated, neither menus nor page nor layout.
    if (isMinimized())
        return;
    const QString& kind = gApp.gCurNodeKind;
    const bool hasMeasurement = CurrentMeasurement() != nullptr;
    const QString editMenu = EditMenuForKind(kind, hasMeasurement);
    prepareElementMenus();
    // The menu bar takes Alt+E from hidden menus too, and turns in order through all that
    // claim it: only the "&Edit" menu shown keeps its mnemonic.
    const auto showEdit = [](QMenu* m, bool on) {
        m->setTitle(on ? QStringLiteral("&Edit") : QStringLiteral("Edit"));
        m->menuAction()->setVisible(on);
    };
    for (QMenu* m : {mnuPopupLocation, mnuPopupGroup, mnuPopupOctave, mnuPopupTreeGroup, mnuPopupTreeTop,
                     mnuPopupGroupTop, mnuPopupEditGroup})
        showEdit(m, m->objectName() == editMenu);
    // The general Edit menu stands in when the selected kind has no menu of its own.
    showEdit(mnuEdit, menuByName(editMenu) == nullptr);
    // A group (E) without a current measurement does not count as shown and falls back to the home
    // page.
    const bool elementShown = kind == QLatin1String("R") || kind == QLatin1String("S") ||
                              (kind == QLatin1String("E") && hasMeasurement);
    if (IsTablePageView(gApp.gView)) {
        // A Tools, Planner or Exposure page stays in front: the tree changed under it.
    } else if (!elementShown) {
        showPage(ViewHome);
    } else {
        // A location or snapshot shows its own view when one is installed, and never the
        // page of the element clicked before it.
        const int shown = shownPage();
        // After a snapshot click the octave chart may still be in front when a location (R) is
        // selected. That is not a location view, so the empty pane replaces it. A group is never
        // replaced here.
        const bool ownView = kind == QLatin1String("R") ? (shown == ViewLocationChart || shown == ViewLocationTable)
                           : kind == QLatin1String("S") ? (shown == ViewOctaveChart || shown == ViewOctaveCompare)
                                                        : true;
        if (!ownView)
            rightPane_->setCurrentWidget(elementPane_);
    }
    // Needed even if showPage has just laid out, since the page may be unchanged while the toolbar
    // or the window state is not.
    applyLayout();
}

WindowLayoutInput frmMain::layoutInput() const {
    WindowLayoutInput in;
    // The layout's origin lies under the menu bar, so its height comes off first: 800 pixels less
    // a 20 pixel menu leave 780, or 11700 twips at 15 to the pixel.
    const int menuHeight = menuBar()->isVisible() ? menuBar()->height() : 0;
    in.width = PixelsToTwips(width());
    in.height = PixelsToTwips(height() - menuHeight);
    // A stored position wider than the window leaves the pane its margin.
    in.splitter = ClampVerticalSplitter(splitterTwips_, in.width);
    // isHidden tells whether the toolbar was hidden itself; isVisible would also be false while
    // the window is not yet shown.
    in.toolbarVisible = !tbToolBar->isHidden();
    in.toolbarHeight = PixelsToTwips(tbToolBar->isHidden() ? 0 : tbToolBar->height());
    // The status bar keeps its own (text) height: one as high as the toolbar's buttons
    // with their captions would waste a line of the window.
    in.statusBarHeight = PixelsToTwips(statusBar()->isHidden() ? 0 : statusBar()->height());
    const int shown = shownPage();
    // Any code other than the home page and the group table is laid out as a chart, table pages
    // included.
    in.pane = shown == ViewHome ? RightPane::Home : shown == ViewGroupTable ? RightPane::Group : RightPane::Chart;
    in.minimised = isMinimized();
    return in;
}

void frmMain::applyLayout() {
    // A window of 1280 pixels is 19200 twips at 15 to the pixel, so the tree gets 4800, or 320
    // pixels.
    if (defaultSplitter_)
        splitterTwips_ = std::max(PixelsToTwips(width()) / 4, kSplitterMargin);
    // The :: selects the free layout function; the member of the same name would call back into
    // this one.
    layout_ = ::SizeControls(layoutInput());
    if (!layout_.valid)
        return;
    // The splitter is the central widget: it spans the window's width under the toolbar.
    // Tree and pane take their widths from the layout, the handle is the gap between them
    // and whatever the layout leaves at the right stays a margin.
    const QRect tree = TwipsToPixelRect(layout_.tree);
    const QRect pane = TwipsToPixelRect(layout_.pane);
    // QRect::right() is the last pixel inside. A tree ending at 259 and a pane starting at 264
    // leave a handle of 264 - 259 - 1 = 4 pixels; the minimum of 1 keeps the two apart.
    splitter_->setHandleWidth(std::max(1, pane.left() - tree.right() - 1));
    // In a window 1280 wide, a pane whose last pixel is 1269 leaves a margin of 10.
    splitter_->setContentsMargins(0, 0, std::max(0, width() - pane.right() - 1), 0);
    splitter_->setSizes({tree.width(), pane.width()});

    // The tiles are placed whichever page is in front, so the home page is ready when it is shown.
    LogoBox->placeTiles(layout_.tiles, layout_.pane.height);
    if (layout_.pane.height > 0 && shownPage() == ViewGroupTable) {
        // The summary under the result tabs keeps its fixed height.
        const QRect summary = TwipsToPixelRect(layout_.summary);
        if (auto* frame = rightPane_->currentWidget()->findChild<QWidget*>(QStringLiteral("frameRTB")))
            frame->setFixedHeight(summary.height());
    }
}

void frmMain::setSplitterPosition(double twips) {
    defaultSplitter_ = false;
    // Only the lower limit is applied to the stored value. layoutInput applies the upper one at
    // each layout, so a wide tree gets its width back when the window grows again.
    splitterTwips_ = std::max(kSplitterMargin, twips);
    applyLayout();
}

void frmMain::useDefaultSplitter() {
    defaultSplitter_ = true;
    applyLayout();
}

void frmMain::resizeEvent(QResizeEvent* e) {
    WindowView::resizeEvent(e);
    // The window's own layout has placed the bars; the rest follows the layout rules.
    applyLayout();
}

void frmMain::closeEvent(QCloseEvent* e) {
    // queryClose is optional. A refusal returns before any other window has been closed or
    // windowClosing emitted.
    if (queryClose && !queryClose()) {
        e->ignore();
        return;
    }
    // Other windows (help, dialogs left open) go first, then the geometry and preferences.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->isAncestorOf(this))
            w->close();
    // Emitted while the window still exists with its final geometry, so a receiver can read and
    // store it.
    emit windowClosing();
    e->accept();
}
