// The main window's File menu and toolbar run the file commands, and closing the window
// asks about unsaved folders.
#include "FixtureFiles.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "shell/ui/frmMain.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"
#include "model/ui/TreeWidgetControl.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// Drives a real frmMain through its File menu actions and checks gWorkspace, the tree and the
// files on disk after each step. File dialogs and questions go to a ScriptedPrompter, so a test
// queues the path or answer before it triggers the action that uses it. init and cleanup run
// around each test and reset the global workspace, while the FileManager and the temporary folder
// live as long as the test object.
class TestFileMenu : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
    // init does not replace this object, so what it holds can carry over between tests;
    // recentFilesMenu therefore empties the recent files list before it builds its window.
    FileManager files;
    QTemporaryDir dir;

private slots:
    void init() {
        gWorkspace.reset();
        gApp.reset();
        gPrefs.reset();
        gPrefs.gDataPath = dir.path() + "/";
        gApp.gFileManager = &files;
        prompts = ScriptedPrompter();
        setPrompter(&prompts);
    }
    void cleanup() {
        setPrompter(nullptr);
        gApp.gFileManager = nullptr;
        gWorkspace.reset();
    }

    void menuRunsTheCommands() {
        frmMain w;
        const QString path = dir.filePath("survey.cd5");
        // QFile::copy refuses to overwrite, and the tests share one folder, so a survey.cd5 left
        // by another test has to go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(FixturePath("survey.cd5"), path));
        prompts.files.enqueue(path);
        w.mnuFileOpen->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 1);
        QCOMPARE(w.tvTreeView->topLevelItem(0)->text(0), QString("Plant survey"));
        QVERIFY(w.mnuFileSave->isEnabled());

        w.mnuFileNew->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(2));
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 2);

        // Save As on the selected folder writes a copy.
        w.treeControl().select("I/1");
        prompts.files.enqueue(dir.filePath("copy.cd5"));
        w.mnuFileSaveAs->trigger();
        QCOMPARE(ReadAll(dir.filePath("copy.cd5")), ReadAll(FixturePath("survey.cd5")));

        // Close acts on the selection, so the survey folder is selected again; that leaves the New
        // folder as the one that is asked about below.
        w.treeControl().select("I/1");
        w.mnuFileClose->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 1);

        prompts.answers.enqueue(Prompter::Answer::No); // the New folder is unsaved
        w.mnuFileCloseAll->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 0);
        QVERIFY(!w.mnuFileSave->isEnabled());
        QVERIFY(!w.mnuFileClose->isEnabled());
    }

    void recentFilesMenu() {
        files.setRecentFiles({});
        frmMain w;
        auto* file = w.findChild<QMenu*>("mnuFile");
        auto* recent = w.findChild<QMenu*>("mnuFileRecent");
        QVERIFY(file && recent);
        QVERIFY(!recent->isEnabled());
        // Just above Exit.
        const QList<QAction*> items = file->actions();
        // A distance of 2 leaves room for exactly one action between the submenu and Exit.
        QCOMPARE(items.indexOf(recent->menuAction()), items.indexOf(w.mnuFileExit) - 2);

        const QString path = dir.filePath("survey.cd5");
        QFile::remove(path);
        QVERIFY(QFile::copy(FixturePath("survey.cd5"), path));
        prompts.files.enqueue(path);
        w.mnuFileOpen->trigger();
        w.mnuFileCloseAll->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));

        // The menu is never opened on screen here. Emitting aboutToShow by hand stands in for that
        // and brings the submenu up to date before it is read.
        emit file->aboutToShow();
        QVERIFY(recent->isEnabled());
        QCOMPARE(recent->actions().size(), 1);
        QAction* entry = recent->actions().first();
        QCOMPARE(entry->text(), QString("&1 survey.cd5"));
        QCOMPARE(entry->toolTip(), path);
        entry->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        // One entry in all means that neither Close All on the unchanged folder nor the opening
        // from the list asked anything.
        QVERIFY(prompts.asked.size() == 1); // only the Open dialog

        w.mnuFileCloseAll->trigger();
        // With the file gone the entry is still listed; triggering it is what drops it, and the
        // menu shows that at its next aboutToShow.
        QVERIFY(QFile::remove(path));
        emit recent->aboutToShow();
        recent->actions().first()->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(prompts.messages().last(),
                 "The file " + path + " could not be found. It has been removed from the list of recent files.");
        emit file->aboutToShow();
        QVERIFY(recent->actions().isEmpty());
        QVERIFY(!recent->isEnabled());
    }

    void closingAsksAboutUnsavedFolders() {
        frmMain w;
        w.show();
        w.mnuFileNew->trigger();
        // The spy outlives both attempts: a cancelled close must leave its count at 0, and the
        // second close of the same window must raise it to 1.
        QSignalSpy closing(&w, &frmMain::windowClosing);
        prompts.answers.enqueue(Prompter::Answer::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(closing.count(), 0);
        QCOMPARE(prompts.messages(), QStringList({"Your data has not been saved. Do you want to save now ? \r\nNew 1"}));
        prompts.answers.enqueue(Prompter::Answer::No);
        QVERIFY(w.close());
        QCOMPARE(closing.count(), 1);
    }

    void closingWithEverythingSavedAsksNothing() {
        frmMain w;
        w.show();
        QVERIFY(w.close());
        QVERIFY(prompts.asked.isEmpty());
    }
};

QTEST_MAIN(TestFileMenu)
#include "tst_file_menu.moc"
