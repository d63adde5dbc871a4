// The main window shell: command state, tree clicks and menus, right pane pages, and the
// start-up sequence. With TREMORA_SCREENSHOT=<file.png> it also saves a picture of the
// window holding two folders.
#include "DemoFolders.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/ScriptedPrompter.h"
#include "core/SettingsStore.h"
#include "core/Twips.h"
#include "instruments/FakeSerialPort.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/ui/TreeWidgetControl.h"
#include "shell/HomeLayout.h"
#include "shell/WindowLayout.h"
#include "shell/ui/HomePage.h"
#include "shell/ui/Startup.h"
#include "shell/ui/frmMain.h"
#include "shell/ui/frmSplash.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

namespace {
// The popup menus all hang in the menu bar, and the selected node decides which of them show. The
// prefix test leaves out the ordinary menus, so the result lists just those that belong to the
// selection.
QStringList VisibleEditMenus(frmMain& w) {
    QStringList out;
    for (QAction* a : w.menuBar()->actions())
        if (a->isVisible() && a->menu() && a->menu()->objectName().startsWith("mnuPopup"))
            out << a->menu()->objectName();
    return out;
}

// The caption as the window manager shows it: "[*]" becomes "*" while modified.
QString ShownTitle(const QWidget& w) {
    // Works on a copy, because replace changes the string in place. An unsaved "Untitled[*]" comes
    // out as "Untitled*", a saved one as "Untitled".
    return QString(w.windowTitle()).replace("[*]", w.isWindowModified() ? "*" : "");
}

// Direct children only, in display order; deeper levels are not visited.
QStringList ItemTexts(QTreeWidgetItem* parent) {
    QStringList out;
    for (int i = 0; i < parent->childCount(); ++i)
        out << parent->child(i)->text(0);
    return out;
}
} // namespace

// The window works on the globals gWorkspace and gApp, so the tests reset these and then build a
// window of their own. Questions and file dialogs go to the scripted prompter: answers and file
// names are queued before the command that asks, and the messages are read back afterwards. Layout
// sizes are in twips, 15 to a pixel at 96 dpi.
class TestMainWindow : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;

private slots:
    // Qt Test calls this before each test and each data row, so no folder, selection or queued
    // answer carries over.
    void init() {
        gWorkspace.reset();
        gApp.reset();
        prompts.clear();
        setPrompter(&prompts);
    }
    // Also runs after a failed test, so the global prompter pointer does not outlast the object it
    // points to.
    void cleanup() { setPrompter(nullptr); }

    void namedMenusAndLocalisedCaptions() {
        // Both choices start as false so that the check at the end proves that building the window
        // turns them on.
        gApp.MergeFoldersChoice = false;
        gApp.CombineLogsChoice = false;
        frmMain w;
        QCOMPARE(w.mnuFileClose->text(), QString("&Close"));
        QCOMPARE(w.mnuFilePrint->text(), QString("&Print"));
        QCOMPARE(w.mnuFileExit->text(), QString("E&xit"));
        QCOMPARE(w.mnuHelpContents->text(), QString("&Tremora Help"));
        QCOMPARE(w.mnuHelpConnect->text(), QString("Norvane &Homepage"));
        QCOMPARE(w.mnuHelpAbout->text(), QString("&About Tremora for Windows"));
        // Other tests look these actions up by object name, so the names must stay as they are.
        // The name doubles as the failure text, which tells which one is missing.
        for (const char* name : {"mnuFileAcquire", "mnuFileNew", "mnuFileOpen", "mnuFileSave", "mnuFileSaveAs",
                                 "mnuFileClose", "mnuFileCloseAll", "mnuFilePrint", "mnuFileExit", "mnuViewToolbar",
                                 "mnuViewOptions", "mnuHelpUpdateFirmware", "tbAcquire", "tbNew", "tbOpen", "tbSave",
                                 "tbCopy", "tbPrint", "tbHome"})
            QVERIFY2(w.findChild<QAction*>(name), name);
        QCOMPARE(w.findChild<QAction*>("tbAcquire")->toolTip(), QString("Download Data"));
        QCOMPARE(w.findChild<QAction*>("tbNew")->toolTip(), QString("New Measurement Folder"));
        QVERIFY(gApp.MergeFoldersChoice && gApp.CombineLogsChoice);
    }

    // Help > Update Instrument identifies the meter first; with none it says so and shows no dialog.
    void updateInstrumentWithoutMeter() {
        FakeSerialPort noPorts;
        SetMainSerialPort(&noPorts);
        frmMain w;
        w.mnuHelpUpdateFirmware->trigger();
        // Taken back before the checks: a failed check returns at once and would leave the global
        // pointing at the local port.
        SetMainSerialPort(nullptr);
        QCOMPARE(prompts.messages(), QStringList{"No instrument or wrong model connected"});
        QVERIFY(!w.findChild<QDialog*>("frmUpdateFirmware"));
    }

    void toolbarRunsMenuCommands() {
        frmMain w;
        // Only the routing is under test here: a real download would search this machine's serial ports.
        w.mnuFileAcquire->disconnect(SIGNAL(triggered(bool)));
        // The spies count the triggered signals of the menu actions, so a count of 1 shows that
        // the toolbar button passed its click on to the menu command exactly once.
        QSignalSpy open(w.mnuFileOpen, &QAction::triggered);
        QSignalSpy acquire(w.mnuFileAcquire, &QAction::triggered);
        w.findChild<QAction*>("tbOpen")->trigger();
        w.findChild<QAction*>("tbAcquire")->trigger();
        QCOMPARE(open.count(), 1);
        QCOMPARE(acquire.count(), 1);
        // The home tiles run the same commands; an inactive tile does nothing.
        QSignalSpy manual(w.tileManual, &QAction::triggered);
        HomeTileWidget* tile = w.LogoBox->tile(TileManual);
        tile->setHighlighted(true);
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(manual.count(), 1);
        // An inactive tile also refuses the highlight, so the setHighlighted(true) that follows
        // has no effect and the click leaves the count at 1.
        tile->setInactive(true);
        tile->setHighlighted(true);
        QVERIFY(!tile->isHighlighted());
        QTest::mouseClick(tile, Qt::LeftButton);
        QCOMPARE(manual.count(), 1);
    }

    void commandsFollowTheTree() {
        frmMain w;
        // Called by hand because nothing has been loaded yet that would bring the commands up to
        // date.
        UpdateCommandState();
        QVERIFY(!w.mnuFileSave->isEnabled());
        QVERIFY(!w.findChild<QAction*>("tbPrint")->isEnabled());
        QCOMPARE(w.windowTitle(), gAppTitle);
        demo::LoadDemoFolders();
        // No second UpdateCommandState is needed here: loading the folders already enables the
        // commands.
        QVERIFY(w.mnuFileSave->isEnabled());
        QVERIFY(w.mnuFileSaveAs->isEnabled());
        QVERIFY(w.mnuFileClose->isEnabled());
        QVERIFY(w.mnuFilePrint->isEnabled());
        QVERIFY(w.findChild<QAction*>("tbSave")->isEnabled());
        QVERIFY(w.mnuFileNew->isEnabled());
        QCOMPARE(w.shownPage(), int(ViewHome));
        // The widget mirrors the tree: two roots, modes in text order.
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 2);
        QTreeWidgetItem* root = w.treeControl().item("I/1");
        QCOMPARE(ItemTexts(root), (QStringList{"Locations", "Employees", "Octave Bands"}));
        QCOMPARE(ItemTexts(w.treeControl().item("H/1")), (QStringList{"HAV", "WBV"}));
        QCOMPARE(ItemTexts(w.treeControl().item("H/2")), (QStringList{"HAV", "Single"}));
        QVERIFY(root->isExpanded());
        QVERIFY(!root->icon(0).isNull());
        // Closing everything disables them again and restarts node numbers.
        w.treeControl().clear();
        ClearFolders();
        UpdateCommandState();
        QVERIFY(!w.mnuFileSave->isEnabled());
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 0);
        // QCOMPARE wants the same type on both sides, hence the cast of the literal.
        QCOMPARE(gWorkspace.gNodeCounter, int16_t(0));
    }

    void clickingNodesSetsSelectionAndPages() {
        frmMain w;
        w.show();
        // The click below is aimed at a screen position, so the window has to be laid out and
        // exposed first.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        demo::LoadDemoFolders();
        QSignalSpy group(&w, &frmMain::groupNodeClicked);
        QSignalSpy location(&w, &frmMain::locationNodeClicked);
        // A plain label takes the place of the results page; the test needs a page that can be
        // brought to the front, not its contents.
        auto* results = new QLabel("results");
        w.setPage(ViewGroupTable, results);
        // The display part answers a group click by showing its page.
        connect(&w, &frmMain::groupNodeClicked, &w, [&] {
            gWorkspace.gCurMeasurement = 1;
            gApp.gView = ViewGroupTable;
            w.showPage(ViewGroupTable);
        });

        QTreeWidgetItem* item = w.treeControl().item("E/1/1/2");
        // An item outside the visible part has a rectangle outside the viewport, and the click
        // would miss it.
        w.tvTreeView->scrollToItem(item);
        // Mouse events of an item view arrive at its viewport, and visualItemRect gives viewport
        // coordinates, so both have to refer to the same widget.
        QTest::mouseClick(w.tvTreeView->viewport(), Qt::LeftButton, {},
                          w.tvTreeView->visualItemRect(item).center());
        QCOMPARE(group.count(), 1);
        QCOMPARE(gApp.gCurKey, QString("E/1/1/2"));
        // The current folder and group follow from the key: the first number of E/1/1/2 is folder
        // 1 and the last is group 2.
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(2));
        QCOMPARE(w.shownPage(), int(ViewGroupTable));
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - /home/user/Tremora/foundry.cd5"));
        QCOMPARE(VisibleEditMenus(w), QStringList{"mnuPopupGroup"});

        // Calling NodeClick directly skips the mouse and goes through the same handling, down to
        // the signal and the menus.
        w.treeManager().NodeClick("R/1/2");
        QCOMPARE(location.count(), 1);
        QCOMPARE(VisibleEditMenus(w), QStringList{"mnuPopupLocation"});

        w.treeManager().NodeClick("I/2");
        QCOMPARE(w.shownPage(), int(ViewHome));
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - Untitled*")); // a download not yet saved
        QCOMPARE(VisibleEditMenus(w), QStringList{"mnuPopupTreeTop"});
        // The check mark follows the grouping of the folder just clicked, here folder 2, and must
        // leave the other entries unchecked.
        QVERIFY(w.mnuGroupBy[2]->isChecked()); // Tool
        QVERIFY(!w.mnuGroupBy[4]->isChecked());

        w.treeManager().NodeClick("T/2/3");
        // The caption of the command is built from the grouping, so under a folder grouped by tool
        // it offers a new tool.
        QCOMPARE(w.mnuNewGroup->text(), QString("New Tool"));

        w.treeManager().NodeClick("L/1");
        QVERIFY(VisibleEditMenus(w).isEmpty());

        // Going home gives up the selection in both places: the current folder becomes 0 and no
        // row stays marked in the widget.
        w.findChild<QAction*>("tbHome")->trigger();
        QCOMPARE(gWorkspace.gCurFolder, int16_t(0));
        QVERIFY(w.tvTreeView->selectedItems().isEmpty());
        QVERIFY(prompts.messages().isEmpty());
    }

    // Each row gives a node whose page is shown first and an element node clicked after it.
    void elementNodeNeverShowsAnotherElement_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("element");
        QTest::newRow("group, location") << "E/1/1/2" << "R/1/2";
        QTest::newRow("folder, location") << "I/1" << "R/1/1";
        QTest::newRow("group, snapshot") << "E/1/1/1" << "S/1/1";
    }
    // Until a location or snapshot view exists, its node clears the pane instead of leaving
    // the previous group's results (or the home page) on screen.
    void elementNodeNeverShowsAnotherElement() {
        QFETCH(QString, before);
        QFETCH(QString, element);
        frmMain w;
        w.show();
        demo::LoadDemoFolders();
        w.treeManager().NodeClick(before);
        const int first = w.shownPage();
        // Makes sure that one of the two pages really was in front; without this the checks after
        // the second click could pass without proving anything.
        QVERIFY(first == ViewGroupTable || first == ViewHome);
        w.treeManager().NodeClick(element);
        QVERIFY(w.shownPage() != ViewGroupTable);
        QVERIFY(w.shownPage() != ViewHome);
        // An installed element view is left in front.
        auto* chart = new QLabel("location chart");
        // Keys with R are locations and the remaining element, S, is a snapshot; each has its own
        // view number.
        w.setPage(element.startsWith('R') ? ViewLocationChart : ViewOctaveChart, chart);
        // With chart as the context object the connection ends when the label is destroyed, so the
        // lambda is not called after that.
        connect(&w, &frmMain::locationNodeClicked, chart, [&] { w.showPage(ViewLocationChart); });
        connect(&w, &frmMain::snapshotNodeClicked, chart, [&] { w.showPage(ViewOctaveChart); });
        // Going back first puts the old page in front again, so the next click has to bring up the
        // installed view by itself.
        w.treeManager().NodeClick(before);
        w.treeManager().NodeClick(element);
        QCOMPARE(w.shownPage(), element.startsWith('R') ? int(ViewLocationChart) : int(ViewOctaveChart));
    }

    // The caption marks unsaved changes of its folder; a save clears the mark and Save As
    // shows the new name at once.
    void captionMarksUnsavedChanges() {
        // Declared before the window, so it is destroyed after it and the saved file's directory
        // outlives the window.
        QTemporaryDir dir;
        frmMain w;
        w.show();
        demo::LoadDemoFolders();
        w.treeControl().select("I/1");
        w.treeManager().NodeClick("I/1");
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - /home/user/Tremora/foundry.cd5"));
        w.mnuGroupBy[3]->trigger(); // Record: a change of the folder
        QVERIFY(!gWorkspace.gFolders.at(1).bSaved);
        QCOMPARE(ShownTitle(w), QString("Tremora Pro - /home/user/Tremora/foundry.cd5*"));
        const QString path = dir.filePath("site.cd5");
        // Save As asks the prompter for a file name and takes this one; it has to be queued before
        // the trigger.
        prompts.files.enqueue(path);
        w.mnuFileSaveAs->trigger();
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(ShownTitle(w), "Tremora Pro - " + path);
        // A second change of grouping marks the caption again, now with the new path.
        w.mnuGroupBy[4]->trigger();
        QCOMPARE(ShownTitle(w), "Tremora Pro - " + path + "*");
        // No name is queued this time: the folder already has a path and Save writes to it without
        // asking.
        w.mnuFileSave->trigger();
        QCOMPARE(ShownTitle(w), "Tremora Pro - " + path);
        // One answer is enough, because the first folder has just been saved and just the download
        // has something to ask about.
        prompts.answers.enqueue(Prompter::Answer::No); // the download stays unsaved
        w.mnuFileCloseAll->trigger();
        QCOMPARE(prompts.messages(),
                 QStringList{"Your data has not been saved. Do you want to save now ? \r\nQuivra 03/02/11 09:05:07"});
        // With no folder left the caption falls back to the bare program title, without path or
        // mark.
        QCOMPARE(ShownTitle(w), gAppTitle);
    }

    void groupByMenuRegroupsCurrentFolder() {
        frmMain w;
        demo::LoadDemoFolders();
        // The grouping commands act on the current folder, so it has to be clicked first.
        w.treeManager().NodeClick("I/1");
        w.mnuGroupBy[0]->trigger(); // Date
        QCOMPARE(gWorkspace.gFolders.at(1).sGroupBy, QString("Date"));
        // The heading node is renamed with the new grouping and keeps its key H/1.
        QCOMPARE(w.treeControl().item("H/1")->text(0), QString("Dates"));
        QVERIFY(!gWorkspace.gFolders.at(1).bSaved);
        w.treeManager().NodeClick("H/1");
        w.mnuViewAllModes->trigger();
        // All four modes are listed, still in text order, whereas without the option this folder
        // shows HAV and WBV.
        QCOMPARE(ItemTexts(w.treeControl().item("H/1")), (QStringList{"Custom", "HAV", "Single", "WBV"}));
        QVERIFY(gWorkspace.gFolders.at(1).bViewAllModes);
    }

    void toolbarToggle() {
        frmMain w;
        w.show();
        // A child widget counts as visible once its window is shown, hence the show() before this.
        QVERIFY(w.tbToolBar->isVisible());
        w.mnuViewToolbar->trigger();
        QVERIFY(!w.tbToolBar->isVisible());
        QVERIFY(!w.mnuViewToolbar->isChecked());
    }

    void queryCloseCanKeepTheWindow() {
        frmMain w;
        w.show();
        QSignalSpy closing(&w, &frmMain::windowClosing);
        // A veto has to stop the close before windowClosing is emitted, since listeners take that
        // signal as final. The window stays open and the count stays 0.
        w.queryClose = [] { return false; };
        w.mnuFileExit->trigger();
        QVERIFY(w.isVisible());
        QCOMPARE(closing.count(), 0);
        // The same command with consent closes the window and emits the signal once.
        w.queryClose = [] { return true; };
        w.mnuFileExit->trigger();
        QVERIFY(!w.isVisible());
        QCOMPARE(closing.count(), 1);
    }

    // The vertical splitter keeps 500 twips from either edge, however far it is dragged.
    void splitterKeepsItsMargins() {
        frmMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* splitter = w.findChild<QSplitter*>(QStringLiteral("imgSplitterVertical"));
        QVERIFY(splitter);
        // setSizes shares out what it is given, so the two parts are summed to ask for a tree of
        // width 0 with the total unchanged.
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({0, total});
        QCOMPARE(w.tvTreeView->width(), TwipsToPixels(500));
        // A drag reports where the handle went; the window keeps it within the margins.
        emit splitter->splitterMoved(-40, 1);
        // The position is kept in twips, so the -40 pixels reported by the drag end as the lower
        // margin of 500.
        QCOMPARE(w.splitterPosition(), 500.0);
        QCOMPARE(w.tvTreeView->width(), TwipsToPixels(500));
        emit splitter->splitterMoved(w.width() + 40, 1);
        // At 96 dpi a window 1000 pixels wide is 15000 twips, so the handle stops at 14500.
        QCOMPARE(w.splitterPosition(), PixelsToTwips(w.width()) - 500);
        QCOMPARE(w.tvTreeView->width(), w.width() - TwipsToPixels(500));
        // QRect::right() is the last pixel inside the rectangle, hence the +1. The tree, the
        // handle and the right part must join without a gap or an overlap.
        QCOMPARE(w.tvTreeView->geometry().right() + 1 + splitter->handleWidth(), splitter->widget(1)->x());
    }

    // The window follows the layout rules: under the toolbar while it shows, at the top
    // (under the menu bar) once it is hidden; the status bar spans the window's width.
    void treeFollowsTheToolbar() {
        frmMain w;
        w.resize(1000, 700);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Measured anew on each call and in window coordinates, since the tree's own position is
        // relative to its parent.
        auto treeTop = [&w] { return w.tvTreeView->mapTo(&w, QPoint(0, 0)).y(); };
        QCOMPARE(treeTop(), w.tbToolBar->geometry().bottom() + 1);
        w.mnuViewToolbar->trigger();
        // Lets the pending layout events run; the positions read next would otherwise be the old
        // ones.
        QApplication::processEvents();
        QCOMPARE(treeTop(), w.menuBar()->geometry().bottom() + 1);
        QCOMPARE(w.statusBar()->width(), w.width());
    }

    // The widgets sit where the layout function puts them for the window's size, whatever
    // the pane shows and whether the toolbar shows.
    void widgetsFollowSizeControls_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("toolbar");
        // The splitter column is in twips, width and height in pixels. An empty node means the
        // home page.
        QTest::addColumn<double>("splitter");
        QTest::addColumn<QString>("node");
        QTest::newRow("home 1600x1000") << 1600 << 1000 << true << 6000.0 << "";
        QTest::newRow("home, no toolbar") << 1600 << 1000 << false << 4321.0 << "";
        QTest::newRow("home, small") << 640 << 480 << true << 3000.0 << "";
        // 700 pixels are 10500 twips at 96 dpi, so 20000 lies past the right edge and is held at
        // 10000, 500 short of it.
        QTest::newRow("home, splitter past the edge") << 700 << 500 << true << 20000.0 << "";
        QTest::newRow("group 1600x1000") << 1600 << 1000 << true << 5000.0 << "E/1/1/1";
        QTest::newRow("group, small, no toolbar") << 800 << 560 << false << 2500.0 << "E/1/1/1";
        QTest::newRow("snapshot 1600x1000") << 1600 << 1000 << true << 6000.0 << "S/1/1";
        QTest::newRow("snapshot, small, no toolbar") << 700 << 500 << false << 3333.0 << "S/1/1";
    }
    // Builds the window in the wanted state, feeds the measured sizes to the layout function and
    // compares the result with the real widgets. A change to either side alone makes it fail.
    void widgetsFollowSizeControls() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, toolbar);
        QFETCH(double, splitter);
        QFETCH(QString, node);
        frmMain w;
        w.resize(width, height);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!node.isEmpty()) {
            demo::LoadDemoFolders();
            w.treeManager().NodeClick(node);
        }
        // The toolbar shows by default, so a single trigger hides it.
        if (!toolbar)
            w.mnuViewToolbar->trigger();
        w.setSplitterPosition(splitter);
        QApplication::processEvents();

        const int menu = w.menuBar()->height();
        WindowLayoutInput in;
        in.width = PixelsToTwips(w.width());
        // The layout does not know the menu bar, so its height is taken off here and again in
        // placed.
        in.height = PixelsToTwips(w.height() - menu);
        // The window limits the position it is given, so the input has to be limited in the same
        // way before the two are compared.
        in.splitter = ClampVerticalSplitter(splitter, in.width);
        in.toolbarVisible = toolbar;
        in.toolbarHeight = toolbar ? PixelsToTwips(w.tbToolBar->height()) : 0;
        in.statusBarHeight = PixelsToTwips(w.statusBar()->height());
        // The key's first letter picks the pane: E for a group, and the remaining node used in the
        // rows, S, for a chart.
        in.pane = node.isEmpty() ? RightPane::Home : node.startsWith('E') ? RightPane::Group : RightPane::Chart;
        const WindowLayout layout = SizeControls(in);
        QVERIFY(layout.valid);
        // Window coordinates with the origin under the menu bar, as the layout counts.
        auto placed = [&w, menu](const QWidget* x) {
            return QRect(x->mapTo(&w, QPoint(0, 0)) - QPoint(0, menu), x->size());
        };
        auto* pane = w.findChild<QStackedWidget*>(QStringLiteral("rightPane"));
        QCOMPARE(placed(w.tvTreeView), TwipsToPixelRect(layout.tree));
        QCOMPARE(placed(pane), TwipsToPixelRect(layout.pane));
        QCOMPARE(placed(w.statusBar()), TwipsToPixelRect(layout.statusBar));
        if (toolbar)
            QCOMPARE(placed(w.tbToolBar), TwipsToPixelRect(layout.toolbar));
        switch (in.pane) {
        case RightPane::Home: {
            QCOMPARE(pane->currentWidget(), w.LogoBox);
            // The five as the layout places them, centred with the rows of the areas' tiles.
            const int extras = int(w.LogoBox->findChildren<HomeTileWidget*>().size()) - 5;
            const auto tiles = CentredWithExtraRows(layout.tiles, extras, layout.pane.height);
            for (size_t i = 0; i < tiles.size(); ++i)
                QCOMPARE(w.LogoBox->tile(static_cast<HomeTile>(i))->geometry(), TwipsToPixelRect(tiles[i]));
            break;
        }
        case RightPane::Group: {
            auto* summary = pane->currentWidget()->findChild<QWidget*>(QStringLiteral("frameRTB"));
            auto* tabs = pane->currentWidget()->findChild<QTabWidget*>(QStringLiteral("listViewTab"));
            QVERIFY(summary && tabs);
            // Just the vertical placement is compared for the group page: the summary's top and
            // height, and the tabs ending where the horizontal splitter begins.
            QCOMPARE(placed(summary).top(), TwipsToPixelRect(layout.summary).top());
            QCOMPARE(placed(summary).height(), TwipsToPixelRect(layout.summary).height());
            QCOMPARE(placed(tabs).bottom() + 1, TwipsToPixelRect(layout.horizontalSplitter).top());
            break;
        }
        case RightPane::Chart:
            QCOMPARE(pane->currentWidget()->objectName(), QStringLiteral("ChartBox"));
            QCOMPARE(placed(pane->currentWidget()), TwipsToPixelRect(layout.chart));
            break;
        }
    }

    void closingUnloadsOtherWindows() {
        frmMain w;
        w.show();
        // Declared after its parent w, so it is destroyed first and takes itself off the parent's
        // list; in the other order the parent would delete an object on the stack.
        QDialog other(&w);
        other.setWindowTitle(QStringLiteral("left open"));
        other.show();
        // Has no parent, so closing the main window has to find it by itself and not through its
        // children.
        QWidget loose;
        loose.show();
        // Starts as true so that the test also fails if windowClosing is never emitted.
        bool otherOpenAtStore = true;
        connect(&w, &frmMain::windowClosing, &w, [&] { otherOpenAtStore = other.isVisible() || loose.isVisible(); });
        w.queryClose = [] { return true; };
        w.close();
        QVERIFY(!other.isVisible());
        QVERIFY(!loose.isVisible());
        QVERIFY(!otherOpenAtStore); // the geometry is stored after the other windows went
    }

    // Moving over a tile keeps it lit; moving over the page background darkens it.
    void tileHoverHighlight() {
        frmMain w;
        w.show();
        HomeTileWidget* tile = w.LogoBox->tile(TileSettings);
        const QPointF inside(20, 20);
        // A move without a pressed button, sent straight to the tile. sendEvent returns after the
        // tile has handled it, so the highlight can be checked at once.
        QMouseEvent move(QEvent::MouseMove, inside, tile->mapToGlobal(inside), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &move);
        QVERIFY(tile->isHighlighted());
        QVERIFY(!w.LogoBox->tile(TileDownload)->isHighlighted());
        // A second move inside the same tile must leave the highlight on and not switch it over.
        QMouseEvent again(QEvent::MouseMove, inside + QPointF(5, 5), tile->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(tile, &again);
        QVERIFY(tile->isHighlighted());
        // The point near the corner goes to the page itself, which then has to darken the tile lit
        // before.
        QMouseEvent background(QEvent::MouseMove, QPointF(1, 1), w.LogoBox->mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                               Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.LogoBox, &background);
        QVERIFY(!tile->isHighlighted());
    }

    void homeTiles_data() {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        // The block measures 10560 by 3685.5 twips, so the left is (12000 - 10560) / 2 = 720 and
        // the top (5000 - 3685.5) / 2 = 657.25.
        QTest::newRow("large pane") << 12000.0 << 5000.0 << 720.0 << 657.25;
        // Smaller than the block in both directions; the offsets stop at 0 and do not turn
        // negative, so the upper left tile stays in view.
        QTest::newRow("small pane") << 9000.0 << 3000.0 << 0.0 << 0.0;
        QTest::newRow("exact block") << 10560.0 << 3685.5 << 0.0 << 0.0;
    }
    void homeTiles() {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, left);
        QFETCH(double, top);
        const auto r = HomeTileRects(width, height);
        QCOMPARE(r[TileDownload].left, left);
        QCOMPARE(r[TileDownload].top, top);
        QCOMPARE(r[TileSettings].left, left + 7260);
        // The lower row is shifted by 1815, half the step of 3630 between tiles, which centres its
        // two tiles under the three above.
        QCOMPARE(r[TileManual].left, left + 1815);
        QCOMPARE(r[TileManual].top, top + 1930.5);
        QCOMPARE(r[TileProducts].left, left + 1815 + 3630);
        QCOMPARE(r[TileProducts].width, 3300.0);
        QCOMPARE(r[TileProducts].height, 1755.0);
    }

    // The tiles the areas add keep the whole set centred: on a 1024x768 screen's pane (about
    // 9600 twips high) the fourth row of a block with four more tiles is not cut off.
    void extraRowsStayInThePane_data() {
        QTest::addColumn<int>("extras");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("top");
        // Four more tiles make two more rows of 1930.5 each, which leaves 2053.5 twips free and a
        // top of 1026.75.
        QTest::newRow("four more, short pane") << 4 << 9600.0 << (9600.0 - 3685.5 - 2 * 1930.5) / 2;
        QTest::newRow("none, tall pane") << 0 << 5000.0 << 657.25;
        // Nine tiles need at least three more rows, or 9477 twips in all; that does not fit into
        // 6000, so the top is 0.
        QTest::newRow("higher than the pane") << 9 << 6000.0 << 0.0;
    }
    void extraRowsStayInThePane() {
        QFETCH(int, extras);
        QFETCH(double, height);
        QFETCH(double, top);
        // The first call centres the five tiles alone; the second moves them so that the whole
        // set, extra rows included, is centred.
        const auto r = CentredWithExtraRows(HomeTileRects(12000, height), extras, height);
        QCOMPARE(r[TileDownload].top, top);
        QCOMPARE(r[TileManual].top, top + 1930.5);
        const auto more = ExtraTileRects(r, extras);
        // With a top of 0 the rows may run past the pane, and with no extra tiles there is no last
        // one to look at, so both cases are left out.
        if (top > 0 && !more.empty())
            QVERIFY(more.back().top + more.back().height <= height);
    }

    // On a screen of 144 logical dpi a tile of 3300 x 1755 twips is 330 x 176 pixels.
    void tilesFollowTheScreenDpi() {
        // The page takes its sizes while it is built, so the resolution is set before that and put
        // back right after, ahead of the check, to keep later tests at 96. A twip is 1/1440 inch:
        // 3300 × 144 / 1440 = 330, and 175.5 is rounded up to 176.
        SetScreenDpi(144);
        HomePage page;
        SetScreenDpi(96);
        QCOMPARE(page.tile(TileDownload)->size(), QSize(330, 176));
    }

    void startupLeavesClipboardAlone() {
        QApplication::clipboard()->setText("copied elsewhere");
        auto w = StartApplication(0);
        QCOMPARE(QApplication::clipboard()->text(), QString("copied elsewhere"));
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), gAppTitle);
        QCOMPARE(gApp.gView, int16_t(ViewHome));
        QVERIFY(gApp.gFileManager != nullptr);
        QVERIFY(gApp.gTreeManager == &w->treeManager());
        QVERIFY(!w->mnuFileSave->isEnabled());
        // The splash window may still exist after start-up but must not be showing.
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != "frmSplash" || !top->isVisible());
        // Destroying the window has to clear the global pointer to its tree manager, which would
        // otherwise point to a destroyed object.
        w.reset();
        QVERIFY(gApp.gTreeManager == nullptr);
    }

    void settingsRoundTrip() {
        MemorySettingsStore store;
        store.setValue("Settings", "MainLeft", "1500");
        store.setValue("Settings", "MainTop", "900");
        store.setValue("Settings", "MainWidth", "15000");
        store.setValue("Settings", "MainHeight", "9000");
        store.setValue("Settings", "SplitterPosition", "5250");
        store.setValue("Preferences", "Toolbar", "False");
        frmMain w;
        // Restored before the window is shown, so that it first appears with the stored size and
        // without the toolbar.
        RestoreMainWindowSettings(w, store);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.tbToolBar->isHidden());
        QVERIFY(!w.mnuViewToolbar->isChecked());
        // The difference is 3750 twips, or 250 pixels at 96 dpi.
        QCOMPARE(w.tvTreeView->width(), 250); // splitter 5250 less the window's left 1500
        // A second, empty store, so the values read back must have been written by
        // StoreMainWindowSettings and cannot be left over from the setup.
        MemorySettingsStore out;
        StoreMainWindowSettings(w, out);
        QCOMPARE(out.value("Settings", "MainWidth").value_or(""), QString("15000"));
        QCOMPARE(out.value("Preferences", "Toolbar").value_or(""), QString("False"));
        QVERIFY(w.minimumWidth() >= 200); // never narrower than 3000 twips
    }

    // Settings that could not be read: the status bar says so, and nothing is written back.
    void unreadableSettingsSaidAndKept() {
        MemorySettingsStore store;
        store.problem = QStringLiteral("The settings file /x/Tremora.ini cannot be read");
        store.setValue("Settings", "MainWidth", "15000");
        frmMain w;
        RestoreMainWindowSettings(w, store);
        QCOMPARE(w.statusText(), store.problem);
        // Taken after the restore, so the comparison covers just what storing does. Writing here
        // would replace settings that exist but could not be read.
        const auto before = store.values;
        StoreMainWindowSettings(w, store);
        QCOMPARE(store.values, before);
    }

    // A first start has no stored splitter: the tree takes a quarter of the window as it is
    // shown, not of the small default window it was placed in before being maximised.
    void firstStartSplitterFollowsShownWindow() {
        MemorySettingsStore store;
        frmMain w;
        RestoreMainWindowSettings(w, store);
        // Resized after the restore, as maximising would do; a quarter of 1600 gives the 400
        // expected below.
        w.resize(1600, 1000);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.tvTreeView->width(), 400);
        w.resize(1200, 900);
        // Resizing a shown window takes effect through events, so this retries until the tree
        // reaches a quarter of 1200. It also shows that the quarter is kept on later resizes, as
        // long as no position has been chosen.
        QTRY_COMPARE(w.tvTreeView->width(), 300);
    }

    // Makes pictures and compares nothing. Without the variable it is skipped, so an ordinary run
    // writes no files.
    void screenshot() {
        const QString path = qEnvironmentVariable("TREMORA_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set TREMORA_SCREENSHOT to save a picture of the main window");
        frmMain w;
        w.resize(1280, 800);
        w.show();
        demo::LoadDemoFolders();
        w.treeManager().NodeClick("E/1/1/1");
        // NodeClick fills the pane, while select marks the row in the tree; the picture needs
        // both.
        w.treeControl().select("E/1/1/1");
        w.UpdateStatusText("Ready");
        // Gives the window time to paint before it is grabbed.
        QTest::qWait(200);
        QVERIFY(w.grab().save(path));
        frmSplash splash;
        splash.show();
        QTest::qWait(100);
        // The name is derived by replacing ".png", so shot.png gives shot-splash.png. The variable
        // has to contain that ending for the two pictures to have different names.
        QVERIFY(splash.grab().save(QString(path).replace(".png", "-splash.png")));
    }
};

// The tests use real widgets and the clipboard, so a full QApplication is needed here.
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
