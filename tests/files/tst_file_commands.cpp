// New, Open, Save, Save As, Close, Close All and the exit question, driven through a
// scripted prompter.
#include "FixtureFiles.h"
#include "Workspace.h"
#include "core/SettingsStore.h"
#include "files/FileCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace {
using Answer = Prompter::Answer;

// Compared as a whole string, so the spaces on both sides of the question mark are part of what
// the program must show.
const QString kSaveQuestion = "Your data has not been saved. Do you want to save now ? ";
// The question as asked about one folder: the folder's name on a second line.
QString SaveQuestion(const QString& folder) { return kSaveQuestion + "\r\n" + folder; }
// The pattern stands twice because the dialog's description already contains it and the real
// pattern follows. The checks add a "|" to this text when they compare it with what a save dialog
// was given.
const QString kNewerFilter = "Norvane Linear Vibration Data Files (*.cd5) (*.cd5)";
const QString kOlderFilter = "Norvane Linear Vibration Data Files (*.cd3) (*.cd3)";

// QFile::copy does not overwrite an existing target, so an earlier copy is removed first. The copy
// also takes over the fixture's permissions; without the setPermissions call a read-only fixture
// would give a file that the save tests cannot write. The path is returned whether or not the copy
// worked, so a failure shows up later, when the file is read.
QString CopyFixture(TestWorkspace& ws, const QString& name) {
    const QString to = ws.path(name);
    QFile::remove(to);
    QFile::copy(FixturePath(name), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// Opens the example file n times (folders 1..n, saved).
void OpenExamples(TestWorkspace& ws, int n) {
    // The same path is read n times, so after OpenExamples(ws, 3) all three folders name one file
    // on disk. A test that must tell their files apart has to give them separate names first.
    const QString path = CopyFixture(ws, "example37.cd3");
    for (int i = 0; i < n; ++i)
        QVERIFY(ws.fileManager.ReadDataFile(path));
}

// Reduces the recorded prompts to their kinds in the order they were shown, so that one comparison
// checks both which dialogs appeared and their sequence.
QStringList Kinds(const ScriptedPrompter& p) {
    QStringList out;
    for (const auto& r : p.asked)
        out << r.kind;
    return out;
}
} // namespace

// Qt Test runs the private slots as test functions, and a slot ending in _data fills the rows for
// its namesake. The commands work on globals, so the test functions declare a TestWorkspace before
// they touch any of these and then count folders from zero; no test relies on what an earlier one
// left.
class TestFileCommands : public QObject {
    Q_OBJECT
private slots:
    // One loaded folder and two new ones give three. The folder at position 3 is still called "New
    // 2", so the number in the name does not follow the table position, while iNodeNo does match
    // it here.
    void newAddsEmptyFolders() {
        TestWorkspace ws;
        gPrefs.gDefaultGroupBy = "Tool";
        OpenExamples(ws, 1);
        // Set before the calls so that the later check means something: NewFolder adds to the
        // table but leaves the current folder at 1.
        gWorkspace.gCurFolder = 1;
        NewFolder();
        NewFolder();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(3));
        const Folder& f = gWorkspace.gFolders.at(3);
        QCOMPARE(f.sName, QString("New 2"));
        QCOMPARE(f.sGroupBy, QString("Tool"));
        QVERIFY(!f.bSaved);
        QVERIFY(f.bViewAllModes);
        QCOMPARE(f.iNodeNo, int16_t(3));
        QVERIFY(f.sFileName.isEmpty());
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        // The new folder has bViewAllModes set, so a T node is in the tree although nothing has
        // been measured yet. The L node is left out all the same.
        QVERIFY(ws.tree.exists("T/3/4"));
        QVERIFY(!ws.tree.exists("L/3"));
        QCOMPARE(ws.tree.text("H/3"), QString("Tools"));
    }

    void newRefusedWhileMultiFolderFileLoaded() {
        TestWorkspace ws;
        gWorkspace.gMultiFolderFile = true;
        NewFolder();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(ws.prompts.messages(),
                 QStringList({"Error. Please close existing multi-folder tree prior to creating a new tree"}));
    }

    void openAsksWithTheDialogSettings() {
        TestWorkspace ws;
        // One path is queued for two calls. The first OpenDataFile takes it; the second finds the
        // queue empty, which the scripted prompter treats as a cancelled dialog. Other tests here
        // cancel file dialogs in the same way, by queuing nothing.
        ws.prompts.files.enqueue(CopyFixture(ws, "survey.cd5"));
        QVERIFY(OpenDataFile());
        QCOMPARE(ws.prompts.asked.size(), 1);
        // For a file dialog the record holds the caption in text, the starting folder in title and
        // the filter in extra. The reference points into the list of prompts, so it is read before
        // the next command, which can append to that list and move its elements.
        const auto& r = ws.prompts.asked[0];
        QCOMPARE(r.kind, QString("open"));
        QCOMPARE(r.text, QString("Open Datafile"));
        QCOMPARE(r.title, gPrefs.gDataPath);
        QCOMPARE(r.extra, QString("Norvane Linear Vibration Data Files (*.cd3,*.cd5) (*.cd3 *.cd5)"));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        // Cancelling ends the command.
        QVERIFY(!OpenDataFile());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
    }

    void saveOfSavedFolderWritesNothing() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        // Deleting the file makes a needless write visible: if Save wrote a folder that is already
        // saved, the file would be back afterwards.
        QFile::remove(gWorkspace.gFolders.at(1).sFileName);
        gWorkspace.gCurFolder = 1;
        QVERIFY(SaveOrClose(SaveOrCloseMode::Save));
        QVERIFY(!QFileInfo::exists(gWorkspace.gFolders.at(1).sFileName));
        QVERIFY(ws.prompts.asked.isEmpty());
    }

    void saveWritesChangedFolderToItsFile() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        Folder& f = gWorkspace.gFolders.at(1);
        // The edit is made directly in the table, so bSaved has to be cleared by hand; Save looks
        // at that flag and would otherwise skip the folder, as the test above shows.
        f.sName = "Renamed";
        f.bSaved = false;
        QVERIFY(SaveOrClose(SaveOrCloseMode::Save));
        QVERIFY(f.bSaved);
        // The first line of the file is the folder count and the grouping, here 1 and Employee,
        // and the second is the folder's name. Lines end in CR LF.
        QVERIFY(ReadAll(f.sFileName).startsWith("1/Employee\r\nRenamed\r\n"));
        QVERIFY(ws.prompts.asked.isEmpty());
    }

    void saveAsAlwaysAsksAndWrites() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        ws.prompts.files.enqueue(ws.path("other.cd3"));
        QVERIFY(SaveOrClose(SaveOrCloseMode::SaveAs));
        QCOMPARE(ws.prompts.asked.size(), 1);
        QCOMPARE(ws.prompts.asked[0].kind, QString("save"));
        QCOMPARE(ws.prompts.asked[0].text, QString("Save Datafile"));
        QCOMPARE(ws.prompts.asked[0].extra, kOlderFilter + "|"); // the folder's file is a .cd3
        QCOMPARE(gWorkspace.gFolders.at(1).sFileName, ws.path("other.cd3"));
        // Saving an unedited folder under another .cd3 name has to reproduce the fixture byte for
        // byte, which also shows that the write did not depend on bSaved being false.
        QCOMPARE(ReadAll(ws.path("other.cd3")), ReadAll(FixturePath("example37.cd3")));
    }

    // When the folder has a file, its extension decides, in either case of letters: "/d/A.CD3"
    // gives the older filter. Without a file the folder's name decides: "RM4410 survey" gives the
    // older filter, a name made of a date and time the newer one.
    void saveAsFilterFollowsTheFolder_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        QTest::newRow("downloaded") << "" << "03/02/11 09:05:07" << kNewerFilter;
        QTest::newRow("older file") << "/d/A.CD3" << "x" << kOlderFilter;
        QTest::newRow("older instrument") << "" << "RM4410 survey" << kOlderFilter;
        QTest::newRow("newer file") << "/d/a.cd5" << "x" << kNewerFilter;
    }
    void saveAsFilterFollowsTheFolder() {
        QFETCH(QString, fileName);
        QFETCH(QString, name);
        QFETCH(QString, filter);
        TestWorkspace ws;
        // The folder exists only in memory. Its path need not exist on disk, because the dialog is
        // cancelled before anything would be written.
        Folder f;
        f.sName = name;
        f.sFileName = fileName;
        AppendFolder(f);
        QVERIFY(!SaveOrClose(SaveOrCloseMode::SaveAs)); // cancelled
        QCOMPARE(ws.prompts.asked.size(), 1);
        QCOMPARE(ws.prompts.asked[0].extra, filter + "|");
        // A cancelled Save As must leave the old name in place, otherwise the next plain Save
        // would go to a file the user did not confirm.
        QCOMPARE(gWorkspace.gFolders.at(1).sFileName, fileName);
    }

    void saveAsAddsTheMissingExtension() {
        TestWorkspace ws;
        // A new folder has no file name, so a plain Save has to ask for one just as Save As does.
        // The typed name "typed" then becomes "typed.cd5", both on disk and in the folder.
        NewFolder();
        ws.prompts.files.enqueue(ws.path("typed"));
        QVERIFY(SaveOrClose(SaveOrCloseMode::Save));
        QCOMPARE(gWorkspace.gFolders.at(1).sFileName, ws.path("typed.cd5"));
        QVERIFY(QFileInfo::exists(ws.path("typed.cd5")));
        // The completed name exists now: replacing it is asked about, No cancels.
        gWorkspace.gFolders.at(1).bSaved = false;
        ws.prompts.files.enqueue(ws.path("typed"));
        ws.prompts.answers.enqueue(Answer::No);
        // Clearing drops the prompts recorded by the first save but must leave the queued path and
        // answer alone, since the second save still has to use them. The two kinds checked below
        // therefore belong to the second save.
        ws.prompts.clear();
        QVERIFY(!SaveOrClose(SaveOrCloseMode::SaveAs));
        QCOMPARE(Kinds(ws.prompts), QStringList({"save", "message"}));
        QVERIFY(ws.prompts.asked[1].text.startsWith(ws.path("typed.cd5") + " already exists."));
        QVERIFY(!gWorkspace.gFolders.at(1).bSaved);
    }

    void failedSaveShowsTheErrorAndKeepsTheFolder() {
        TestWorkspace ws;
        NewFolder();
        // The directory is not created, so the dialog succeeds and the write itself fails. The two
        // prompts expected are the dialog and then the error.
        ws.prompts.files.enqueue(ws.path("missing/dir/a.cd5"));
        QVERIFY(!SaveOrClose(SaveOrCloseMode::Save));
        QCOMPARE(ws.prompts.asked.size(), 2);
        QVERIFY(ws.prompts.asked[1].text.contains(ws.path("missing/dir/a.cd5")));
        const Folder& f = gWorkspace.gFolders.at(1);
        QVERIFY(!f.bSaved);
        // The chosen name is not kept after the failure. With sFileName still empty, a later Save
        // asks for a place again instead of retrying the bad path.
        QVERIFY(f.sFileName.isEmpty());
    }

    void closeOfUnsavedFolderCancelledAtTheDialogKeepsIt() {
        TestWorkspace ws;
        NewFolder(); // like a download: no file yet
        // Yes answers the question, but no path is queued for the save dialog that follows, so
        // that dialog counts as cancelled. Close must then stop, because going on would lose data
        // the user asked to keep.
        ws.prompts.answers.enqueue(Answer::Yes);
        QVERIFY(!SaveOrClose(SaveOrCloseMode::Close));
        QCOMPARE(Kinds(ws.prompts), QStringList({"message", "save"}));
        const auto& q = ws.prompts.asked[0];
        QCOMPARE(q.text, SaveQuestion("New 1"));
        QCOMPARE(q.title, QString("Exit Tremora for Windows"));
        QVERIFY(q.buttons == Prompter::Buttons::YesNoCancel);
        QVERIFY(q.icon == Prompter::Icon::Question);
        QCOMPARE(ws.prompts.asked[1].extra, kNewerFilter + "|");
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QVERIFY(ws.tree.exists("I/1"));
    }

    void closeWithNoDropsTheChanges() {
        TestWorkspace ws;
        OpenExamples(ws, 2);
        gWorkspace.gFolders.at(1).bSaved = false;
        const QByteArray before = ReadAll(gWorkspace.gFolders.at(1).sFileName);
        // Opening the second example made folder 2 the current one. Selecting a node below I/1
        // moves the current folder back to 1, and Close then acts on it.
        ws.tree.select("E/1/1/1");
        ws.prompts.answers.enqueue(Answer::No);
        QVERIFY(SaveOrClose(SaveOrCloseMode::Close));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        // Closing folder 1 moves the other folder up to position 1, but it keeps node number 2 and
        // its tree keys still start with 2. Position and node number are therefore different
        // things after a close.
        QCOMPARE(gWorkspace.gFolders.at(1).iNodeNo, int16_t(2));
        QCOMPARE(ws.treeKeys().first(), QString("I/2"));
        QVERIFY(!ws.tree.exists("I/1"));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(0));
        QVERIFY(gApp.gCurNodeKind.isEmpty());
        // Position 1 now holds the former second folder. The comparison still covers the closed
        // folder's file, because both were read from the same path.
        QCOMPARE(ReadAll(gWorkspace.gFolders.at(1).sFileName), before);
    }

    void closeWithOneFolderAndNoSelection() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        // Zero means that nothing is selected. With exactly one folder loaded Close takes that
        // folder; with two it refuses, which commandsNeedAFolder checks.
        gWorkspace.gCurFolder = 0;
        QVERIFY(SaveOrClose(SaveOrCloseMode::Close));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        // The current folder is 1 although the table is now empty, so this value alone does not
        // prove that a folder exists; gFolderCount has to be looked at as well. CloseAll differs
        // and leaves 0.
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QCOMPARE(ws.tree.count(), 0);
        QCOMPARE(gWorkspace.gNodeCounter, int16_t(0)); // numbering restarts
    }

    void commandsNeedAFolder_data() {
        // The numbers are cast to SaveOrCloseMode in the test, so they must match the values of
        // that enum; renumbering it would make the rows run other commands than their names say.
        QTest::addColumn<int>("mode");
        QTest::newRow("save") << 1;
        QTest::newRow("save as") << 2;
        QTest::newRow("close") << 3;
    }
    void commandsNeedAFolder() {
        QFETCH(int, mode);
        TestWorkspace ws;
        // Two folders are needed here. With a single one the command could fall back on it and no
        // message would appear.
        OpenExamples(ws, 2);
        gWorkspace.gCurFolder = 0;
        QVERIFY(!SaveOrClose(SaveOrCloseMode(mode)));
        QCOMPARE(ws.prompts.messages(), QStringList({"Error. Please select Folder"}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(2));
    }

    void closeWithoutTreeNodeFails() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        // Empties the tree behind the table's back, so the folder has no node to delete. The close
        // has to fail before the folder leaves the table, or the two would disagree about what is
        // loaded.
        ws.tree.clear();
        gWorkspace.gFolders.at(1).bSaved = true;
        QVERIFY(!SaveOrClose(SaveOrCloseMode::Close));
        QCOMPARE(ws.prompts.messages(), QStringList({"Error. System error failed to delete node from tree"}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
    }

    void closeAllAsksLastFolderFirstAndCancelKeepsAll() {
        TestWorkspace ws;
        OpenExamples(ws, 3);
        for (auto& f : gWorkspace.gFolders)
            f.bSaved = false;
        // The three folders share one file after OpenExamples. Separate names, none of which exist
        // yet, let the test see from the disk which folder was written.
        for (int i = 1; i <= 3; ++i)
            gWorkspace.gFolders.at(i).sFileName = ws.path(QString("f%1.cd5").arg(i));
        gWorkspace.gFolders.at(2).sName = "Second";
        gWorkspace.gFolders.at(3).sName = "Third";
        // The answers are used in order: Yes goes to folder 3 and Cancel to folder 2, so folder 1
        // is not asked about at all. Folder 3 stays written and marked as saved, yet no folder is
        // removed, because removal waits until the questions are over.
        ws.prompts.answers.enqueue(Answer::Yes);
        ws.prompts.answers.enqueue(Answer::Cancel);
        QVERIFY(!SaveOrClose(SaveOrCloseMode::CloseAll));
        QCOMPARE(ws.prompts.messages(), QStringList({SaveQuestion("Third"), SaveQuestion("Second")}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(3));
        QVERIFY(gWorkspace.gFolders.at(3).bSaved);
        QVERIFY(QFileInfo::exists(ws.path("f3.cd5")));
        QVERIFY(!gWorkspace.gFolders.at(2).bSaved);
        QVERIFY(!QFileInfo::exists(ws.path("f2.cd5")));
        QCOMPARE(ws.tree.rootKeys(), QStringList({"I/1", "I/2", "I/3"}));
    }

    void closeAllAsksForEveryUnsavedFolder() {
        TestWorkspace ws;
        OpenExamples(ws, 3);
        gWorkspace.gFolders.at(1).bSaved = false;
        gWorkspace.gFolders.at(3).bSaved = false;
        gWorkspace.gFolders.at(3).sName = "Changed";
        // Folder 3 already has a file, so Yes writes it without a save dialog. Folder 2 is still
        // marked as saved and causes no question.
        ws.prompts.answers.enqueue(Answer::Yes); // folder 3, written to its own file
        ws.prompts.answers.enqueue(Answer::No);  // folder 1
        // Path and name are copied out now because the table is empty once CloseAll has succeeded.
        // All three folders share this path, so the later check also shows that No for folder 1
        // did not write over folder 3's data.
        const QString path = gWorkspace.gFolders.at(3).sFileName;
        const QString first = gWorkspace.gFolders.at(1).sName;
        QVERIFY(SaveOrClose(SaveOrCloseMode::CloseAll));
        QCOMPARE(ws.prompts.messages(), QStringList({SaveQuestion("Changed"), SaveQuestion(first)}));
        QVERIFY(ReadAll(path).startsWith("1/Employee\r\nChanged\r\n"));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(ws.tree.count(), 0);
    }

    void openStartsInTheDocumentsFolderWithoutPreference() {
        TestWorkspace ws;
        gPrefs.gDataPath.clear();
        QVERIFY(!OpenDataFile());
        QVERIFY(!DefaultDataPath().isEmpty());
        // Whether the documents folder exists depends on the machine running the test, so the
        // expectation follows the same rule as the dialog: that folder if it is there, otherwise
        // home.
        const QString expected = QDir(DefaultDataPath()).exists() ? DefaultDataPath() : QDir::homePath();
        QCOMPARE(ws.prompts.asked[0].title, expected);
    }

    // The dialogs start in the current file's folder, else the data folder; a data folder
    // that does not exist would leave them in the working folder, so home stands in.
    void dialogsStartInAFolderThatExists_data() {
        QTest::addColumn<bool>("dataFolderExists");
        QTest::addColumn<bool>("currentFile");
        QTest::newRow("data folder") << true << false;
        QTest::newRow("missing data folder") << false << false;
        QTest::newRow("current file") << false << true;
    }
    void dialogsStartInAFolderThatExists() {
        QFETCH(bool, dataFolderExists);
        QFETCH(bool, currentFile);
        TestWorkspace ws;
        if (currentFile)
            OpenExamples(ws, 1);
        if (!dataFolderExists)
            gPrefs.gDataPath = ws.path("not-made-yet/");
        // The order of the conditions is the order of preference. In the "current file" row the
        // data folder is missing too, which shows that the file's folder wins without the data
        // folder being needed.
        const QString expected = currentFile        ? ws.dir.path()
                                 : dataFolderExists ? gPrefs.gDataPath
                                                    : QDir::homePath();
        QVERIFY(!OpenDataFile());
        QCOMPARE(ws.prompts.asked.last().title, expected);
        if (currentFile) {
            QVERIFY(!SaveOrClose(SaveOrCloseMode::SaveAs));
            QCOMPARE(ws.prompts.asked.last().kind, QString("save"));
            QCOMPARE(ws.prompts.asked.last().title, expected);
        }
    }

    void filesFromTheCommandLineOpenAsOpenDoes() {
        TestWorkspace ws;
        const QString good = CopyFixture(ws, "example37.cd3");
        const QString damaged = CopyFixture(ws, "damaged_out_of_range.cd3");
        const QString missing = ws.path("gone.cd5");
        QFile::remove(missing);
        // A relative name is taken from the current folder and kept absolute for later saves.
        const QString before = QDir::currentPath();
        QDir::setCurrent(QFileInfo(good).absolutePath());
        // Two of the four names fail and two open, in the order given. A failure adds its message
        // and makes the result false but does not stop the names after it: the relative name comes
        // after the damaged file and still becomes folder 1.
        const bool all = OpenDataFiles({damaged, "example37.cd3", missing, good});
        // Put back before the first check. A failed QVERIFY returns from the function at once and
        // would leave the following tests running in the wrong directory.
        QDir::setCurrent(before);
        QVERIFY(!all);
        const QStringList messages = ws.prompts.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0], QString("Number out of range \"40000\" (line 20 of damaged_out_of_range.cd3)"));
        QVERIFY2(messages[1].contains("gone.cd5"), qPrintable(messages[1]));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(2));
        QCOMPARE(gWorkspace.gFolders.at(1).sFileName, QFileInfo(good).absoluteFilePath());
        QCOMPARE(gWorkspace.gFolders.at(2).sFileName, QFileInfo(good).absoluteFilePath());
        // With no names there is nothing that can fail, so the result is true.
        QVERIFY(OpenDataFiles({}));
    }

    void recentFilesKeepTheLastEightOpenedOrSaved() {
        TestWorkspace ws;
        const QString example = CopyFixture(ws, "example37.cd3");
        QStringList names;
        for (int i = 1; i <= 9; ++i) {
            names << ws.path(QString("f%1.cd3").arg(i));
            QFile::remove(names.last());
            QVERIFY(QFile::copy(example, names.last()));
            QVERIFY(ws.fileManager.ReadDataFile(names.last()));
        }
        QStringList expected;
        // Newest first: names[8] is f9 and comes first, names[1] is f2 and comes last. That makes
        // eight entries, and f1, the oldest of the nine, has dropped off.
        for (int i = 9; i >= 2; --i)
            expected << names[i - 1];
        QCOMPARE(ws.fileManager.recentFiles(), expected);

        // Opening one again moves it to the top without a second entry.
        QVERIFY(ws.fileManager.ReadDataFile(names[4]));
        QCOMPARE(ws.fileManager.recentFiles().first(), names[4]);
        QCOMPARE(ws.fileManager.recentFiles().count(names[4]), 1);
        QCOMPARE(ws.fileManager.recentFiles().size(), kRecentFileCount);

        // A save (to a new name) counts; a failed open does not.
        gWorkspace.gCurFolder = 1;
        // The save goes to a name that is not yet on the list, so finding it at the top proves
        // that saving itself adds an entry.
        ws.prompts.files.enqueue(ws.path("saved.cd3"));
        QVERIFY(SaveOrClose(SaveOrCloseMode::SaveAs));
        QCOMPARE(ws.fileManager.recentFiles().first(), ws.path("saved.cd3"));
        const QString damaged = CopyFixture(ws, "damaged_out_of_range.cd3");
        QVERIFY(!ws.fileManager.ReadDataFile(damaged));
        QVERIFY(!ws.fileManager.recentFiles().contains(damaged));
    }

    void recentFileThatIsGoneIsTakenOffTheList() {
        TestWorkspace ws;
        const QString good = CopyFixture(ws, "example37.cd3");
        const QString gone = ws.path("gone.cd5");
        // The missing file is put on the list directly, since it could not get there by being
        // opened. Choosing it gives a message of its own and removes the entry, while the other
        // entry stays.
        ws.fileManager.setRecentFiles({gone, good});
        QVERIFY(!OpenRecentFile(gone));
        QCOMPARE(ws.prompts.messages(),
                 QStringList({"The file " + QDir::toNativeSeparators(gone) +
                              " could not be found. It has been removed from the list of recent files."}));
        QCOMPARE(ws.fileManager.recentFiles(), QStringList({good}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QVERIFY(OpenRecentFile(good));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(ws.fileManager.recentFiles(), QStringList({good}));
    }

    void recentFilesRoundTripThroughTheStore() {
        TestWorkspace ws;
        MemorySettingsStore store;
        // Loading skips the empty second slot and the repeated fourth one but keeps the order of
        // the rest, so four stored values become a list of two.
        store.values["Recent Files/File1"] = "/a/one.cd5";
        store.values["Recent Files/File2"] = "";
        store.values["Recent Files/File3"] = "/b/two.cd3";
        store.values["Recent Files/File4"] = "/a/one.cd5"; // a hand-edited duplicate
        LoadRecentFiles(store);
        QCOMPARE(ws.fileManager.recentFiles(), QStringList({"/a/one.cd5", "/b/two.cd3"}));
        ws.fileManager.forgetRecentFile("/a/one.cd5");
        SaveRecentFiles(store);
        QCOMPARE(store.values.value("Recent Files/File1"), QString("/b/two.cd3"));
        // After one entry is forgotten the remaining one moves to slot 1, and the slots up to
        // kRecentFileCount must read as empty. If File3 and File4 kept their old values, the next
        // load would bring forgotten files back.
        for (int i = 2; i <= kRecentFileCount; ++i)
            QVERIFY(store.values.value(QString("Recent Files/File%1").arg(i)).isEmpty());
    }

    void failedOpenThroughTheDialogChangesNothing() {
        TestWorkspace ws;
        OpenExamples(ws, 1);
        const QStringList keys = ws.treeKeys();
        ws.prompts.files.enqueue(CopyFixture(ws, "damaged_out_of_range.cd3"));
        QVERIFY(!OpenDataFile());
        QCOMPARE(ws.prompts.messages(),
                 QStringList({"Number out of range \"40000\" (line 20 of damaged_out_of_range.cd3)"}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(ws.treeKeys(), keys);
    }

    void multiFolderFileLimitsCommandsUntilClosed() {
        TestWorkspace ws;
        const QStringList one = Example37Lines();
        // The header is the bare count 2, without a grouping after it. mid(1) drops the example's
        // own header, so the folder's lines follow twice.
        QStringList lines = {"2"};
        lines += one.mid(1);
        lines += one.mid(1);
        WriteAll(ws.path("two.cd3"), Lines(lines));
        QVERIFY(ws.fileManager.ReadDataFile(ws.path("two.cd3")));
        QVERIFY(gWorkspace.gMultiFolderFile);
        // Makes sure that the refusal comes from the multi-folder rule; a folder still marked as
        // saved could have been skipped without any message. It also causes the one question that
        // CloseAll asks below.
        gWorkspace.gFolders.at(1).bSaved = false;
        QVERIFY(!SaveOrClose(SaveOrCloseMode::Save));
        QVERIFY(!SaveOrClose(SaveOrCloseMode::SaveAs));
        QCOMPARE(ws.prompts.messages(), QStringList({"Error. Cannot save a file with multiple folders ",
                                                     "Error. Cannot save a file with multiple folders "}));
        ws.prompts.answers.enqueue(Answer::No);
        QVERIFY(SaveOrClose(SaveOrCloseMode::CloseAll));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(0));
        QVERIFY(!gWorkspace.gMultiFolderFile);
        QCOMPARE(ws.tree.count(), 0);
        // NewFolder is refused while gMultiFolderFile is set, so this works only because CloseAll
        // cleared the flag. Node numbers start again at 1 as well.
        NewFolder();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(gWorkspace.gFolders.at(1).iNodeNo, int16_t(1));
        ws.prompts.files.enqueue(ws.path("new.cd5"));
        QVERIFY(SaveOrClose(SaveOrCloseMode::Save));
        QVERIFY(QFileInfo::exists(ws.path("new.cd5")));
    }

    void exitAsksOnlyWhenSomethingIsUnsaved() {
        TestWorkspace ws;
        OpenExamples(ws, 2);
        QVERIFY(QueryCloseMainWindow());
        QVERIFY(ws.prompts.asked.isEmpty());
        // With nothing unsaved the window may close and the folders are left loaded. After a
        // question answered with No, the same call empties the table, as the end of this test
        // shows.
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(2));
        gWorkspace.gFolders.at(1).bSaved = false;
        ws.prompts.answers.enqueue(Answer::Cancel);
        QVERIFY(!QueryCloseMainWindow());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(2));
        ws.prompts.answers.enqueue(Answer::No);
        QVERIFY(QueryCloseMainWindow());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
    }

    void folderFromKey_data() {
        // The index is a position in the folder table counted from 1, and 0 means that no folder
        // matches. Only the number after the first slash matters, so "E/7/1/12" leads to the same
        // folder as "I/7".
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::newRow("root") << "I/7" << 2;
        QTest::newRow("group") << "E/7/1/12" << 2;
        QTest::newRow("first folder") << "H/3" << 1;
        QTest::newRow("no slash") << "I" << 0;
        QTest::newRow("unknown node") << "I/9" << 0;
        QTest::newRow("not a number") << "I/x" << 0;
    }
    void folderFromKey() {
        QFETCH(QString, key);
        QFETCH(int, index);
        TestWorkspace ws;
        Folder a, b;
        // Node numbers 3 and 7 differ from the positions 1 and 2 on purpose; a lookup that
        // confused the two would give a wrong result for "I/7".
        a.iNodeNo = 3;
        b.iNodeNo = 7;
        AppendFolder(a);
        AppendFolder(b);
        QCOMPARE(int(FolderFromKey(key)), index);
    }
};

// Runs on QCoreApplication without a window system, which is enough because dialogs and tree are
// replaced by the workspace's own objects. The .moc file is included below because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestFileCommands)
#include "tst_file_commands.moc"
