// Reading files into the folder table and tree, and writing folders safely.
#include "FixtureFiles.h"
#include "Workspace.h"
#include "files/DataFileFormat.h"

#include <QDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {
// The optional third argument stores the fixture under another name, for instance example37.cd3 as
// keep.cd5. The extension then need not fit the contents, which is useful where a test needs just
// some existing file to protect.
QString CopyFixture(TestWorkspace& ws, const QString& name, const QString& as = {}) {
    const QString to = ws.path(as.isEmpty() ? name : as);
    QFile::remove(to);
    QFile::copy(FixturePath(name), to);
    QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

QString WriteLines(TestWorkspace& ws, const QString& name, const QStringList& lines) {
    const QString to = ws.path(name);
    WriteAll(to, Lines(lines));
    return to;
}

// The example's header line is replaced by the bare count 3 and its remaining lines are repeated
// three times, giving one file with three equal folders and no grouping in the header.
QStringList ThreeFolderLines() {
    const QStringList one = Example37Lines();
    QStringList lines = {"3"};
    for (int i = 0; i < 3; ++i)
        lines += one.mid(1);
    return lines;
}

// A file of n empty folders, every one named "F<i>".
QByteArray EmptyFolders(int n) {
    // The header is followed by twelve lines for each folder: the name, two empty lines and nine
    // zeros. With n = 250 that makes 3001 lines. A wrong number of lines per folder would shift
    // all the folders after the first.
    QStringList lines{QString::number(n) + "/Employee"};
    for (int i = 1; i <= n; ++i)
        lines << QString("F%1").arg(i) << "" << "" << "0" << "0" << "0" << "0" << "0" << "0" << "0" << "0" << "0";
    return Lines(lines);
}

// Counts how many nodes the tree's users walk: positions asked for and child or root
// lists handed out, each listed key counted once.
struct CountingTree : MemoryTreeControl {
    // Mutable because the overridden methods are const but still have to count.
    mutable qint64 visited = 0;
    QString keyAt(int position) const override {
        ++visited;
        return MemoryTreeControl::keyAt(position);
    }
    QStringList childKeys(const QString& key) const override {
        const QStringList c = MemoryTreeControl::childKeys(key);
        // The extra 1 charges for the call itself, so asking again and again for the children of a
        // leaf is counted too. A node with three children costs 4.
        visited += 1 + c.size();
        return c;
    }
    QStringList rootKeys() const override {
        const QStringList r = MemoryTreeControl::rootKeys();
        visited += 1 + r.size();
        return r;
    }
};

qint64 NodesVisitedOpening(int folders) {
    TestWorkspace ws;
    CountingTree tree;
    TreeManager treeManager(tree);
    // The file manager reaches the tree through this global, so replacing the pointer is enough to
    // send the whole open through the counting tree.
    gApp.gTreeManager = &treeManager;
    const QString path = ws.path("many.cd5");
    WriteAll(path, EmptyFolders(folders));
    const bool read = ws.fileManager.ReadDataFile(path);
    // Evaluated before the pointer is put back. Its own rootKeys call adds to the count as well,
    // 251 for 250 folders, which grows linearly and so does not disturb the comparison.
    const bool all = gWorkspace.gFolderCount() == folders && tree.rootKeys().size() == folders;
    // The counting tree and its manager are local and end with this function, so the global must
    // point at the workspace's manager again before they are gone.
    gApp.gTreeManager = &ws.treeManager;
    // The value -1 marks a failed or incomplete read. A caller has to rule it out before
    // comparing, since it would pass any upper limit.
    return read && all ? tree.visited : -1;
}

// Every node in position order with its parent, text, image, state and children in order.
QStringList TreeDump(const MemoryTreeControl& tree) {
    QStringList out;
    for (int i = 1; i <= tree.count(); ++i) {
        const QString key = tree.keyAt(i);
        out << QStringList({key, tree.parentKey(key), tree.text(key), tree.image(key),
                            tree.expanded(key) ? "open" : "shut", tree.sorted(key) ? "sorted" : "-",
                            tree.childKeys(key).join(',')})
                   .join('|');
    }
    return out;
}

} // namespace

class TestFileManager : public QObject {
    Q_OBJECT
private slots:
    void readsOneFolderWithItsBranch() {
        TestWorkspace ws;
        const QString path = CopyFixture(ws, "example37.cd3");
        QVERIFY(ws.fileManager.ReadDataFile(path));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        // A folder read from disk starts as saved and with bViewAllModes off. That is why its
        // empty branches are dropped, whereas a folder made by NewFolder keeps its mode nodes.
        const Folder& f = gWorkspace.gFolders.at(1);
        QCOMPARE(f.sFileName, path);
        QVERIFY(f.bSaved);
        QVERIFY(!f.bViewAllModes);
        QCOMPARE(f.iNodeNo, int16_t(1));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QVERIFY(!gWorkspace.gMultiFolderFile);
        // Empty Locations, Octave Bands and mode nodes are gone; the HAV group shows.
        QCOMPARE(ws.treeKeys(), QStringList({"I/1", "H/1", "T/1/1", "E/1/1/1"}));
        QVERIFY(ws.prompts.asked.isEmpty());
    }

    void keepsSurveyBranches() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "survey.cd5")));
        const QStringList keys = ws.treeKeys();
        QVERIFY(keys.contains("R/1/1"));
        QVERIFY(keys.contains("S/1/1"));
        QVERIFY(keys.contains("E/1/2/2"));
        QCOMPARE(gWorkspace.gFolders.at(1).aGroups.at(1).iIntegration, int16_t(2));
    }

    void sortsGroupsByTime() {
        TestWorkspace ws;
        QStringList lines = Example37Lines();
        const QStringList log = lines.mid(17, 19);
        lines[15] = "3"; // three logs
        QStringList second = log, third = log;
        second[4] = "14"; // day 14: first in time
        second[18] = "second";
        third[6] = "99";  // 1999: earliest of all
        third[18] = "third";
        // The copies go in directly behind the original: it covers 17 to 35, so the second starts
        // at 36 and the third at 36 + 19 = 55.
        for (int i = 0; i < 19; ++i)
            lines.insert(36 + i, second[i]);
        for (int i = 0; i < 19; ++i)
            lines.insert(55 + i, third[i]);
        QVERIFY(ws.fileManager.ReadDataFile(WriteLines(ws, "three.cd3", lines)));
        const MeasurementGroup& g = gWorkspace.gFolders.at(1).aGroups.at(1);
        QCOMPARE(g.aMeasurements.at(1).sNote, QString("third"));
        QCOMPARE(g.aMeasurements.at(2).sNote, QString("second"));
        QCOMPARE(g.aMeasurements.at(3).sNote, QString("Grinder check"));
        // The original log comes first in the file but last in time. Its iNo is 3, so the number
        // follows the sorted place and not the order in the file.
        QCOMPARE(g.aMeasurements.at(3).iNo, int16_t(3));
    }

    void readsCountOnlyHeaderAsSeveralFolders() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(WriteLines(ws, "three.cd3", ThreeFolderLines())));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(3));
        QVERIFY(gWorkspace.gMultiFolderFile);
        for (int i = 1; i <= 3; ++i) {
            // The header names no grouping, so Employee is what the folders get. The last folder
            // read becomes the current one.
            QCOMPARE(gWorkspace.gFolders.at(i).sGroupBy, QString("Employee"));
            QCOMPARE(gWorkspace.gFolders.at(i).iNodeNo, int16_t(i));
        }
        QCOMPARE(gWorkspace.gCurFolder, int16_t(3));
    }

    void appendsAfterLoadedFolders() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "example37.cd3")));
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "example37.cd3")));
        QStringList lines = Example37Lines();
        lines[0] = "1/Date";
        QVERIFY(ws.fileManager.ReadDataFile(WriteLines(ws, "date.cd3", lines)));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(3));
        QCOMPARE(gWorkspace.gFolders.at(3).sGroupBy, QString("Date"));
        QCOMPARE(gWorkspace.gFolders.at(3).iNodeNo, int16_t(3));
        QCOMPARE(ws.tree.text("H/3"), QString("Dates"));
        // Three folders are loaded, but they came from files with one folder each. The flag tells
        // of a single file holding several folders, not of how many are loaded.
        QVERIFY(!gWorkspace.gMultiFolderFile);
    }

    void refusesSeveralFoldersWhileLoaded() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "example37.cd3")));
        const QStringList keys = ws.treeKeys();
        // A full copy, so that the later comparison covers the contents of the loaded folder and
        // not just the number of folders.
        const Folder before = gWorkspace.gFolders.at(1);
        QVERIFY(!ws.fileManager.ReadDataFile(WriteLines(ws, "three.cd3", ThreeFolderLines())));
        QCOMPARE(ws.prompts.messages(),
                 QStringList({"Error. File has multiple folders - please close existing folder(s) before opening"}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QVERIFY(gWorkspace.gFolders.at(1) == before);
        QCOMPARE(ws.treeKeys(), keys);
        QVERIFY(!gWorkspace.gMultiFolderFile);
    }

    void failedReadChangesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("cut short") << "damaged_cut_short.cd5" << "Input past end of file (line 100 of damaged_cut_short.cd5)";
        QTest::newRow("bad mode") << "damaged_mode.cd3" << "Unknown measurement mode code \"6\" (line 17 of damaged_mode.cd3)";
        QTest::newRow("short history") << "damaged_history.cd5"
                                       << "Time history line has 2 values where 3 are expected (line 109 of damaged_history.cd5)";
    }
    void failedReadChangesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "survey.cd5")));
        // A successful read makes the new folder the current one. Starting from 0 reveals a failed
        // read that changed the selection before it noticed the damage.
        gWorkspace.gCurFolder = 0;
        const QStringList keys = ws.treeKeys();
        const auto folders = gWorkspace.gFolders;
        ws.prompts.clear();
        QVERIFY(!ws.fileManager.ReadDataFile(CopyFixture(ws, name)));
        QCOMPARE(ws.prompts.messages(), QStringList({message}));
        QVERIFY(gWorkspace.gFolders == folders);
        QCOMPARE(ws.treeKeys(), keys);
        QCOMPARE(gWorkspace.gCurFolder, int16_t(0));
    }

    void reportsMissingFile() {
        TestWorkspace ws;
        QVERIFY(!ws.fileManager.ReadDataFile(ws.path("absent.cd5")));
        QCOMPARE(ws.prompts.asked.size(), 1);
        QVERIFY(ws.prompts.asked[0].text.startsWith("Cannot open " + ws.path("absent.cd5")));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
    }

    void goesOnAfterNonNumericVdv() {
        TestWorkspace ws;
        QStringList lines = Example37Lines();
        // The first of the three values on this line is not a number. It is read as 0.0 with one
        // message, and the file is still accepted, unlike the damaged files above.
        lines[34] = "high/1/2";
        QVERIFY(ws.fileManager.ReadDataFile(WriteLines(ws, "vdv.cd3", lines)));
        QCOMPARE(ws.prompts.messages(), QStringList({"Error. Non-numeric value found in file"}));
        QCOMPARE(gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1).dVdvZ, 0.0);
    }

    // The tree refuses the second folder's branch: the first folder and its branch go too.
    void treeFailureRollsBackTheWholeFile() {
        TestWorkspace ws;
        // In an empty workspace the second folder gets node number 2, so its root key is already
        // taken. The first folder goes in without trouble, which leaves something to be rolled
        // back. The node in the way must survive.
        QVERIFY(ws.tree.add({}, "I/2", "in the way", "Instrument"));
        QVERIFY(!ws.fileManager.ReadDataFile(WriteLines(ws, "three.cd3", ThreeFolderLines())));
        QCOMPARE(ws.prompts.messages().last(), QString("System error. Failed to create tree view"));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QCOMPARE(ws.treeKeys(), QStringList({"I/2"}));
        QVERIFY(!gWorkspace.gMultiFolderFile);
        QCOMPARE(gWorkspace.gCurFolder, int16_t(0));
        QCOMPARE(gWorkspace.gNodeCounter, int16_t(0));
    }

    // An open makes each branch with only the nodes the fill keeps. The tree must end as
    // making a full branch and filling it leaves it: same nodes, order, texts and state,
    // for folders with and without locations, snapshots and groups of every mode.
    void openLeavesTheBranchesOfMakingAndFilling() {
        TestWorkspace ws;
        const QByteArray surveyBytes = ReadAll(FixturePath("survey.cd5"));
        DataFileContents parsed;
        DataFileError parseError;
        QVERIFY(ParseDataFile(View(surveyBytes), false, parsed, parseError) && parsed.folders.size() == 1);
        const Folder survey = parsed.folders.front();
        QVERIFY(survey.iLocationCount() > 0 && survey.iOctaveCount() > 0 && survey.iGroupCount() == 2);
        QString error;
        Folder noOctaves = survey;
        noOctaves.aOctaves.clear();
        QVERIFY2(SaveFolderToFile(noOctaves, ws.path("no_octaves.cd5"), error), qPrintable(error));
        Folder noLocations = survey;
        noLocations.aLocations.clear();
        QVERIFY2(SaveFolderToFile(noLocations, ws.path("no_locations.cd5"), error), qPrintable(error));
        Folder everyMode = survey;
        everyMode.aLocations.clear();
        everyMode.aOctaves.clear();
        for (const int16_t mode : {ModeSingle, ModeCustom}) {
            MeasurementGroup g = survey.aGroups.at(1);
            g.iMode = mode;
            g.iGroupNo = int16_t(everyMode.iGroupCount() + 1);
            everyMode.aGroups.append(std::move(g));
        }
        QVERIFY2(SaveFolderToFile(everyMode, ws.path("every_mode.cd5"), error), qPrintable(error));
        WriteAll(ws.path("empty.cd5"), EmptyFolders(3));

        for (const QString& file : {ws.path("empty.cd5"), CopyFixture(ws, "example37.cd3"),
                                    CopyFixture(ws, "survey.cd5"), ws.path("no_octaves.cd5"),
                                    ws.path("no_locations.cd5"), ws.path("every_mode.cd5")})
            QVERIFY2(ws.fileManager.ReadDataFile(file), qPrintable(file));
        const QStringList dump = TreeDump(ws.tree);
        for (const char* key : {"H/1", "T/4/1", "L/5", "O/5", "L/6", "O/7", "T/8/1", "T/8/2", "T/8/3", "T/8/4"})
            QVERIFY2(ws.tree.exists(key), key);
        for (const char* key : {"T/1/1", "L/1", "O/1", "T/4/2", "O/6", "L/7", "L/8", "O/8"})
            QVERIFY2(!ws.tree.exists(key), key);

        MemoryTreeControl made;
        TreeManager maker(made);
        gWorkspace.gNodeCounter = 0;
        for (int i = 1; i <= gWorkspace.gFolderCount(); ++i) {
            Folder& f = gWorkspace.gFolders.at(i);
            QCOMPARE(maker.CreateFolderBranch(true, f.sName, f.sGroupBy), f.iNodeNo);
            maker.FillFolderBranch(i, false, QString());
            maker.ViewAllModes(false, i);
        }
        QCOMPARE(dump, TreeDump(made));
    }

    // Opening grows with the number of folders, not with its square: the open walks a
    // bounded number of tree nodes per folder. (Its speed is measured by bench_files.)
    void openWalksTheTreeLinearly() {
        const qint64 small = NodesVisitedOpening(250);
        const qint64 large = NodesVisitedOpening(1000);
        // Both results are checked for failure first, because a large value of -1 would satisfy
        // the limit below.
        QVERIFY(small > 0);
        QVERIFY(large > 0);
        // Four times as many folders cost about four times the visits if the work is linear and
        // about sixteen times if it is quadratic. The limit of 5 leaves room for costs outside
        // that proportion and still catches the second case.
        QVERIFY2(large <= 5 * small, qPrintable(QString("%1 nodes for 250 folders, %2 for 1000").arg(small).arg(large)));
    }

    // The table cannot take more than 32767 folders: opening one more is refused with a
    // message, before anything is read into the table or the tree.
    void openRefusedWhenTheTableIsFull() {
        TestWorkspace ws;
        // The counter is an int because an int16_t could not pass 32767, its largest value, and
        // the loop would not end properly. The folders go straight into the table without tree
        // nodes, so any node found at the end would come from the refused open.
        for (int i = 1; i <= 32767; ++i) {
            Folder f;
            f.iNodeNo = int16_t(i);
            AppendFolder(std::move(f));
        }
        QVERIFY(!ws.fileManager.ReadDataFile(CopyFixture(ws, "example37.cd3")));
        QCOMPARE(ws.prompts.messages(), QStringList{TooManyFoldersMessage()});
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(32767));
        QCOMPARE(ws.tree.count(), 0);
    }

    void writesWhatItReadByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("older") << "example37.cd3";
        QTest::newRow("newer") << "survey.cd5";
    }
    void writesWhatItReadByteForByte() {
        QFETCH(QString, name);
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, name)));
        Folder& f = gWorkspace.gFolders.at(1);
        // The prefix changes the name but not the extension, so the file is written in the form it
        // was read in and can be compared byte for byte.
        f.sFileName = ws.path("copy-" + name);
        QVERIFY(ws.fileManager.WriteDataFile(1));
        QCOMPARE(ReadAll(f.sFileName), ReadAll(FixturePath(name)));
    }

    void writesTheFormItsNameSelects() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "survey.cd5")));
        Folder& f = gWorkspace.gFolders.at(1);
        // The extension selects the form, and capital letters count as well: OLD.CD3 gets the
        // older, shorter form, while "plain", with no extension, gets the newer one and equals the
        // fixture.
        f.sFileName = ws.path("OLD.CD3");
        QVERIFY(ws.fileManager.WriteDataFile(1));
        f.sFileName = ws.path("plain");
        QVERIFY(ws.fileManager.WriteDataFile(1));
        QVERIFY(ReadAll(ws.path("OLD.CD3")).size() < ReadAll(ws.path("plain")).size());
        QCOMPARE(ReadAll(ws.path("plain")), ReadAll(FixturePath("survey.cd5")));
        QVERIFY(ws.fileManager.ReadDataFile(ws.path("OLD.CD3")));
        QCOMPARE(gWorkspace.gFolders.at(2).aGroups.at(1).aMeasurements.at(1).iUnits, int16_t(2));
        QVERIFY(ws.fileManager.ReadDataFile(ws.path("plain")));
        QCOMPARE(gWorkspace.gFolders.at(3).aGroups.at(1).aMeasurements.at(1).sEmployee, QString("Smith, J"));
    }

    void folderNamedLikeAnOlderFileWritesTheNewerForm() {
        TestWorkspace ws;
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "survey.cd5")));
        QVERIFY(QDir().mkpath(ws.path("survey.cd3")));
        Folder& f = gWorkspace.gFolders.at(1);
        // The directory's name ends in .cd3 but the file's in .cd5. Searching the whole path for
        // the older extension would pick the wrong form here.
        f.sFileName = ws.path("survey.cd3/site.cd5");
        QVERIFY(ws.fileManager.WriteDataFile(1));
        QCOMPARE(ReadAll(f.sFileName), ReadAll(FixturePath("survey.cd5")));
        QVERIFY(ws.fileManager.ReadDataFile(f.sFileName));
        QCOMPARE(gWorkspace.gFolders.at(2).aGroups.at(1).aMeasurements.at(1).sEmployee, QString("Smith, J"));
    }

    void reportsUnwritablePath() {
        TestWorkspace ws;
        Folder f;
        f.sFileName = ws.path("no/such/folder/a.cd5");
        AppendFolder(f);
        QVERIFY(!ws.fileManager.WriteDataFile(1));
        QVERIFY(ws.fileManager.lastError().contains(f.sFileName));
        // The table holds one folder, so position 2 does not exist; the call must return false
        // instead of reaching outside the table.
        QVERIFY(!ws.fileManager.WriteDataFile(2));
        QVERIFY(ws.prompts.asked.isEmpty()); // the caller shows the error
    }

    // A write that fails half-way (here the file-size limit, as on a full disk) leaves
    // the old file exactly as it was and no temporary file behind.
    void failedWriteKeepsTheOldFile() {
        TestWorkspace ws;
        const QString path = CopyFixture(ws, "example37.cd3", "keep.cd5");
        const QByteArray old = ReadAll(path);
        QVERIFY(ws.fileManager.ReadDataFile(CopyFixture(ws, "survey.cd5")));
        gWorkspace.gFolders.at(1).sFileName = path;

        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored,
        // the write call fails with an error that the file manager can report.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        // Only the soft limit is lowered. The hard limit keeps its value, so the process may raise
        // the soft one again without special rights.
        small.rlim_cur = 600; // the survey folder needs more than this
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = ws.fileManager.WriteDataFile(1);
        // Limit and handler are restored before the result is checked, since a failed check
        // returns at once and would leave later writes limited to 600 bytes.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);

        QVERIFY(!written);
        QVERIFY(!ws.fileManager.lastError().isEmpty());
        QCOMPARE(ReadAll(path), old);
        QDir dir(ws.dir.path());
        // Hidden files are listed too, so a leftover temporary file whose name starts with a dot
        // would raise the count above 2.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden).size(), 2); // keep.cd5, survey.cd5
    }
};

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_file_manager.moc"
