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
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

class TestFileMenu : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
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

    void closingAsksAboutUnsavedFolders() {
        frmMain w;
        w.show();
        w.mnuFileNew->trigger();
        QSignalSpy closing(&w, &frmMain::windowClosing);
        prompts.answers.enqueue(Prompter::Answer::Cancel);
        QVERIFY(!w.close());
        QCOMPARE(closing.count(), 0);
        QCOMPARE(prompts.messages(), QStringList({"Your data has not been saved. Do you want to save now ? "}));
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
