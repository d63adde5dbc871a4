// The workspace tree: keys, branches, regrouping, View All Modes, node clicks and the
// command-state refresh.
#include "Builders.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/GroupMatching.h"
#include "model/MemoryTreeControl.h"
#include "model/NodeKeys.h"
#include "model/TreeFollow.h"
#include "model/TreeManager.h"

#include <QTest>
#include <climits>

namespace {
// The date is always in March of year 9, so day 1 makes the date group "01/03/09". With the
// location fixed as well, logs differ only by employee, tool, day and hour.
Measurement Log(const QString& employee, const QString& tool, int day, int hour = 8) {
    Measurement m;
    m.sEmployee = employee;
    m.sTool = tool;
    m.sRecord = employee + "/" + tool;
    m.sLocation = "Yard";
    m.iStartDay = static_cast<int16_t>(day);
    m.iStartMonth = 3;
    m.iStartYear = 9;
    m.iStartHour = static_cast<int16_t>(hour);
    return m;
}

using build::Group;

// Records what the commands ask of the main window.
struct ShellRecorder {
    // Kept in call order, and tests compare the whole list, so an extra, missing or swapped call
    // fails them.
    QStringList calls;
    QString caption;
    bool enabled = false;
    // The callbacks capture this, so the recorder must not move while they are installed. It has
    // to run after gShell.reset(), which would take them away again.
    void install() {
        gShell.setCaption = [this](const QString& c) { caption = c; calls << "caption"; };
        gShell.setTreeCommandsEnabled = [this](bool on) { enabled = on; calls << (on ? "enable" : "disable"); };
        gShell.showHomePage = [this] { calls << "home"; };
        gShell.sizeControls = [this] { calls << "size"; };
        gShell.showGroup = [this] { calls << "group"; };
        gShell.showLocation = [this] { calls << "location"; };
        gShell.showSnapshot = [this] { calls << "snapshot"; };
        gShell.showComparison = [this] { calls << "compare"; };
        InstallTreeFollow(); // the window answers the tree's changes
    }
};
} // namespace

// Tests build folders through AddFolder, act through the tree manager or the global commands, then
// check three sides: the nodes in the tree, the folder table with the current selection, and the
// calls and messages recorded. Folders are found by index in the table but by node number in the
// tree, and several tests make the two differ on purpose.
class TestTreeManager : public QObject {
    Q_OBJECT

    MemoryTreeControl* tree = nullptr;
    // Made anew in init and deleted in cleanup; gApp.gTreeManager points to the same object in
    // between.
    TreeManager* tm = nullptr;
    ScriptedPrompter prompts;
    ShellRecorder shell;

    // Adds a folder as the file reader does: branch first, then the table entry, then fill.
    int AddFolder(Folder f, bool withLocationsAndOctaves = true) {
        // The result is the table index. It equals the node number only while no folder has been
        // closed and the counter has not been set by hand: after closing the first of two folders
        // the next one has index 2 and node number 3.
        const int n = tm->CreateFolderBranch(withLocationsAndOctaves, f.sName, f.sGroupBy);
        f.iNodeNo = static_cast<int16_t>(n);
        // The name and the grouping were read above, before the move empties f.
        const int index = AppendFolder(std::move(f));
        tm->FillFolderBranch(index, false, {});
        return index;
    }

    // Group numbers run through the folder across modes, so the second Ann, the only WBV group, is
    // number 3. The blanks around the first Ann are there for the trimming check, and sFileName
    // stays empty, which the caption shows as Untitled.
    Folder EmployeeFolder(const QString& name) {
        Folder f;
        f.sName = name;
        f.sGroupBy = "Employee";
        f.bSaved = true;
        AppendGroup(f, Group("  Ann ", ModeHAV, {Log("Ann", "Drill", 1), Log("Ann", "Saw", 2)}));
        AppendGroup(f, Group("Bob", ModeHAV, {Log("Bob", "Drill", 3)}));
        AppendGroup(f, Group("Ann", ModeWBV, {Log("Ann", "Dumper", 4)}));
        SurveyLocation loc;
        loc.sName = "Gate";
        f.aLocations.append(loc);
        OctaveSnapshot snap;
        snap.sName = "Pump 1";
        f.aOctaves.append(snap);
        return f;
    }

private slots:
    // Qt Test runs this before each test function and again for each data row, with cleanup after
    // it. So node numbers start from 1 each time, and keys such as "I/1" can be written out in the
    // tests.
    void init() {
        gWorkspace.reset();
        gApp.reset();
        gShell.reset();
        tree = new MemoryTreeControl;
        tm = new TreeManager(*tree);
        gApp.gTreeManager = tm;
        // Tests compare the whole message list, so one left by an earlier test would fail the
        // next.
        prompts.clear();
        setPrompter(&prompts);
        // Emptied first and installed second; the assignment keeps the member's address, which the
        // callbacks rely on.
        shell = ShellRecorder{};
        shell.install();
    }
    void cleanup() {
        // Taken back before the delete, so the global never points to a dead manager; then the
        // manager goes before its tree.
        gApp.gTreeManager = nullptr;
        delete tm;
        delete tree;
        gShell.reset();
        setPrompter(nullptr);
    }

    void branchLayoutOfAFileFolder() {
        AddFolder(EmployeeFolder("Site A"));
        QCOMPARE(tree->rootKeys(), QStringList{"I/1"});
        QCOMPARE(tree->childKeys("I/1"), (QStringList{"L/1", "H/1", "O/1"}));
        QCOMPARE(tree->text("H/1"), QString("Employees"));
        QCOMPARE(tree->image("H/1"), QString("Employee"));
        QCOMPARE(tree->image("I/1"), QString("Instrument"));
        QVERIFY(tree->expanded("I/1"));
        QVERIFY(tree->expanded("H/1"));
        // Mode nodes in text order; empty ones (Single, Custom) removed.
        QCOMPARE(tree->childKeys("H/1"), (QStringList{"T/1/1", "T/1/2"}));
        QCOMPARE(tree->text("T/1/2"), QString("WBV"));
        QCOMPARE(tree->image("T/1/2"), QString("wbv"));
        QCOMPARE(tree->childKeys("T/1/1"), (QStringList{"E/1/1/1", "E/1/1/2"}));
        // The last number is the group's place in the folder, not among its siblings: this is the
        // first child of WBV and still ends in 3.
        QCOMPARE(tree->childKeys("T/1/2"), QStringList{"E/1/2/3"});
        QCOMPARE(tree->text("E/1/1/1"), QString("Ann")); // blanks trimmed
        QCOMPARE(tree->image("E/1/1/1"), QString("Measurement"));
        QCOMPARE(tree->childKeys("L/1"), QStringList{"R/1/1"});
        QCOMPARE(tree->childKeys("O/1"), QStringList{"S/1/1"});
        QCOMPARE(tree->image("S/1/1"), QString("Octave"));
        QCOMPARE(tree->image("O/1"), QString("Octaves"));
    }

    void newFolderShowsAllModesSorted() {
        // A folder without groups would lose all its mode nodes when filled; bViewAllModes is what
        // keeps them.
        Folder f;
        f.sName = "New 1";
        f.sGroupBy = "Tool";
        f.bViewAllModes = true;
        AddFolder(f, false);
        QCOMPARE(tree->childKeys("I/1"), QStringList{"H/1"});
        QStringList texts;
        for (const auto& k : tree->childKeys("H/1"))
            texts << tree->text(k);
        // The order is that of the texts, not of the mode numbers: WBV is mode 2 and Single mode
        // 3, yet Single comes first.
        QCOMPARE(texts, (QStringList{"Custom", "HAV", "Single", "WBV"}));
        QCOMPARE(tree->text("H/1"), QString("Tools"));
        QCOMPARE(tree->image("H/1"), QString("Tool"));
    }

    void nodeNumbersRestartAfterTreeEmpties() {
        AddFolder(EmployeeFolder("A"));
        AddFolder(EmployeeFolder("B"));
        QCOMPARE(gWorkspace.gFolders.at(2).iNodeNo, int16_t(2));
        QVERIFY(tree->exists("I/2"));
        // Close the first folder: numbering goes on.
        tree->remove("I/1");
        RemoveFolder(1);
        UpdateCommandState();
        // B has moved up to index 1, so C gets index 2. Its node number is 3, since the counter
        // does not step back when a folder closes; reusing 1 here would mix up old and new keys.
        QCOMPARE(AddFolder(EmployeeFolder("C")), 2);
        QCOMPARE(gWorkspace.gFolders.at(2).iNodeNo, int16_t(3));
        // Close all: the next folder is node 1 again.
        tree->clear();
        ClearFolders();
        UpdateCommandState();
        // With tree and table both empty no key can clash, so counting may begin again.
        QCOMPARE(gWorkspace.gNodeCounter, int16_t(0));
        AddFolder(EmployeeFolder("D"));
        QCOMPARE(gWorkspace.gFolders.at(1).iNodeNo, int16_t(1));
        QVERIFY(tree->exists("I/1"));
    }

    void rejectedNodeReportsAndFails() {
        // The first branch would take node number 1, so a node already holding "I/1" makes the
        // tree reject it. The caller learns of it by -1 and one message, and the node that was
        // there keeps its text.
        tree->add({}, "I/1", "stray", "Instrument");
        const int n = tm->CreateFolderBranch(true, "X", "Tool");
        QCOMPARE(n, -1);
        QCOMPARE(prompts.messages(), QStringList{"Failed to create tree Key is not unique in collection"});
        QCOMPARE(tree->text("I/1"), QString("stray"));
    }

    void fillDropsEmptyLocationAndOctaveBranches() {
        Folder f = EmployeeFolder("A");
        const int index = AddFolder(f);
        // A reference to the table's entry. AddFolder took a copy of f, so changes to f would not
        // reach the tree.
        auto& folder = gWorkspace.gFolders.at(index);
        folder.aOctaves.clear();
        // The location stays in the collection, only marked, while the snapshots are really gone.
        // Both have to count as empty: a fill that went by the collection's size would keep "L/1".
        folder.aLocations.at(1).sDeleted = "D"; // a deleted location no longer shows
        tm->FillFolderBranch(index, true, {});
        QVERIFY(tree->exists("L/1")); // measurements only: branches untouched
        QVERIFY(tree->exists("O/1"));
        tm->FillFolderBranch(index, false, {});
        QVERIFY(!tree->exists("L/1"));
        QVERIFY(!tree->exists("O/1"));
        QCOMPARE(tree->childKeys("I/1"), QStringList{"H/1"});
    }

    // The first folder has four empty mode nodes that it wants to show. Filling the second removes
    // its own two empty ones, leaving 2 of 4, and must not reach into the first folder's branch.
    void fillKeepsOtherFoldersThatShowAllModes() {
        Folder empty;
        empty.sName = "New 1";
        empty.sGroupBy = "Employee";
        empty.bViewAllModes = true;
        AddFolder(empty, false);
        AddFolder(EmployeeFolder("B"));
        QCOMPARE(tree->childCount("H/1"), 4);
        QCOMPARE(tree->childCount("H/2"), 2);
    }

    void regroup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("branchText");
        QTest::addColumn<QStringList>("groupNames");
        QTest::addColumn<QStringList>("modeKeys");
        // Four logs make three groups: Ann's and Bob's Drill logs share the HAV mode and merge,
        // while Saw and Dumper stand alone. The names come in the order in which the logs first
        // bring them up.
        QTest::newRow("tool") << "Tool" << "Tools" << QStringList{"Drill", "Saw", "Dumper"}
                              << QStringList{"T/1/1", "T/1/2"};
        QTest::newRow("date") << "Date" << "Dates"
                              << QStringList{"01/03/09", "02/03/09", "03/03/09", "04/03/09"}
                              << QStringList{"T/1/1", "T/1/2"};
        // All logs are from Yard, but groups never span modes, so there is one Yard for HAV and
        // one for WBV.
        QTest::newRow("location") << "Location" << "Locations" << QStringList{"Yard", "Yard"}
                                  << QStringList{"T/1/1", "T/1/2"};
    }
    void regroup() {
        QFETCH(QString, key);
        QFETCH(QString, branchText);
        QFETCH(QStringList, groupNames);
        QFETCH(QStringList, modeKeys);
        const int index = AddFolder(EmployeeFolder("A"));
        QVERIFY(tm->RegroupFolder(index, key));
        const Folder& f = gWorkspace.gFolders.at(index);
        QStringList names;
        for (const auto& g : f.aGroups)
            names << g.sName;
        QCOMPARE(names, groupNames);
        QCOMPARE(f.sGroupBy, key);
        // EmployeeFolder comes in as saved, so this shows that regrouping marks the folder as
        // changed.
        QVERIFY(!f.bSaved);
        QCOMPARE(tree->text("H/1"), branchText);
        QCOMPARE(tree->image("H/1"), key);
        QCOMPARE(tree->childKeys("H/1"), modeKeys);
        // Locations and snapshots are untouched.
        QCOMPARE(f.iLocationCount(), int16_t(1));
        QVERIFY(tree->exists("R/1/1"));
        QVERIFY(tree->exists("S/1/1"));
        // Every measurement kept its mode and is numbered in its new group.
        int total = 0;
        for (int g = 1; g <= f.iGroupCount(); ++g) {
            QCOMPARE(f.aGroups.at(g).iGroupNo, int16_t(g));
            // Builds the key from the table's own mode and number, which ties each group in the
            // table to its node in the tree.
            QVERIFY(tree->exists(NodeKeys::Group(1, f.aGroups.at(g).iMode, g)));
            for (int m = 1; m <= f.aGroups.at(g).iMeasurementCount(); ++m)
                QCOMPARE(f.aGroups.at(g).aMeasurements.at(m).iNo, int16_t(m));
            total += f.aGroups.at(g).iMeasurementCount();
        }
        // EmployeeFolder holds 2, 1 and 1 logs; a log lost or doubled on the way to its new group
        // changes the sum.
        QCOMPARE(total, 4);
    }

    void regroupSortsAndKeepsIntegrationApart() {
        Folder f;
        // The fourth argument of Group below is the integration code, here 2, 1 and 2, and all
        // three groups have the same mode and tool.
        f.sName = "A";
        f.sGroupBy = "Record";
        // Same tool, but one group measured velocity: they must not merge.
        AppendGroup(f, Group("r1", ModeSingle, {Log("Ann", "Pump", 5, 10)}, 2));
        AppendGroup(f, Group("r2", ModeSingle, {Log("Bob", "Pump", 5, 9)}, 1));
        AppendGroup(f, Group("r3", ModeSingle, {Log("Cy", "Pump", 5, 7)}, 2));
        const int index = AddFolder(f, false);
        QVERIFY(tm->RegroupFolder(index, "Tool"));
        const Folder& r = gWorkspace.gFolders.at(index);
        QCOMPARE(r.iGroupCount(), int16_t(2));
        // r1 comes first, so its code opens group 1. r3 has the same code and joins it, passing
        // over the group that r2 opened in between, which gives 2 logs here and 1 in the other.
        QCOMPARE(r.aGroups.at(1).iIntegration, int16_t(2));
        QCOMPARE(r.aGroups.at(1).iMeasurementCount(), int16_t(2));
        // Sorted by start time: Cy at 7:00 before Ann at 10:00.
        QCOMPARE(r.aGroups.at(1).aMeasurements.at(1).sEmployee, QString("Cy"));
        QCOMPARE(r.aGroups.at(2).iIntegration, int16_t(1));
        // All logs are of mode 3, so the other three mode nodes are empty and removed.
        QCOMPARE(tree->childKeys("H/1"), QStringList{"T/1/3"});
    }

    // Two tool groups of 20000 logs: by employee they need 40000 groups when every log has
    // its own employee, or one group of 40000 logs when all share one. Either passes what a
    // 16-bit count holds: the user is told and the folder and its branch stay as they were.
    void regroupPastTheLimitIsRefused_data() {
        QTest::addColumn<bool>("distinctEmployees");
        QTest::addColumn<QString>("message");
        QTest::newRow("too many groups") << true
                                         << "Error. A folder cannot hold more than 32767 measurement groups. "
                                            "Nothing was changed.";
        QTest::newRow("too many logs in one group") << false
                                                    << "Error. A measurement group cannot hold more than 32767 "
                                                       "measurements. Nothing was changed.";
    }
    void regroupPastTheLimitIsRefused() {
        QFETCH(bool, distinctEmployees);
        QFETCH(QString, message);
        Folder f;
        f.sName = "Survey";
        f.sGroupBy = "Tool";
        f.bSaved = true;
        // Runs on over both tools, from 0 to 39999, so no employee number comes twice; a counter
        // that began again for Saw would give only 20000 employees, which fits.
        int n = 0;
        for (const QString tool : {"Drill", "Saw"}) {
            MeasurementGroup g = Group(tool, ModeHAV, {});
            // Each tool group holds 20000 logs, under the limit of 32767, so the folder is valid
            // to begin with. The day stays between 1 and 28: i = 27 gives 28 and i = 28 gives 1
            // again.
            for (int i = 0; i < 20000; ++i, ++n)
                AppendMeasurement(g, Log(distinctEmployees ? QString::number(n) : QString("Ann"), tool, 1 + i % 28));
            AppendGroup(f, std::move(g));
        }
        const int index = AddFolder(std::move(f), false);
        // A copy, not a reference, as a reference would only compare the folder with itself
        // afterwards.
        const Folder before = gWorkspace.gFolders.at(index);
        const QStringList groupNodes = tree->childKeys("T/1/1");
        QVERIFY(!tm->RegroupFolder(index, "Employee"));
        QCOMPARE(prompts.messages(), QStringList{message});
        QVERIFY(gWorkspace.gFolders.at(index) == before);
        // The folder's data may be intact while the tree already shows the new grouping, so the
        // branch text and the group nodes are checked too.
        QCOMPARE(tree->text("H/1"), QString("Tools"));
        QCOMPARE(tree->childKeys("T/1/1"), groupNodes);
    }

    // Node numbers are 16-bit: after 32767 branches without the tree ever becoming empty,
    // a closed folder's number is handed out again instead of a negative one.
    void nodeNumbersAreReusedAfterTheLast() {
        AddFolder(EmployeeFolder("A"), false);
        AddFolder(EmployeeFolder("B"), false);
        AddFolder(EmployeeFolder("C"), false);
        // Closing a folder takes both steps, the node from the tree and the entry from the table.
        QVERIFY(tree->remove("I/2"));
        RemoveFolder(2);
        // Stands for 32766 branches made before, without making them. One number is left, which D
        // takes.
        gWorkspace.gNodeCounter = 32766;
        QCOMPARE(tm->CreateFolderBranch(false, "D", "Employee"), int16_t(32767));
        // Numbers 1 and 3 still belong to A and C, so 2 is the lowest one free.
        QCOMPARE(tm->CreateFolderBranch(false, "E", "Employee"), int16_t(2));
        QVERIFY(tree->exists("I/2"));
        // The counter stays at its last value instead of wrapping round to a negative one.
        QCOMPARE(gWorkspace.gNodeCounter, int16_t(32767));
    }

    // False means that nothing was regrouped, which covers this case as well as a refusal at the
    // limit.
    void regroupToCurrentKeyDoesNothing() {
        const int index = AddFolder(EmployeeFolder("A"));
        const Folder before = gWorkspace.gFolders.at(index);
        QVERIFY(!tm->RegroupFolder(index, "Employee"));
        QCOMPARE(gWorkspace.gFolders.at(index), before);
    }

    void regroupedModeDisappearsUnlessAllModesShown() {
        Folder f = EmployeeFolder("A");
        const int index = AddFolder(f);
        // The flag and the nodes are separate here: the test sets the flag in the table, and
        // ViewAllModes then brings back the two empty modes.
        gWorkspace.gFolders.at(index).bViewAllModes = true;
        tm->ViewAllModes(true, index);
        QCOMPARE(tree->childCount("H/1"), 4);
        QVERIFY(tm->RegroupFolder(index, "Tool"));
        // Regrouping fills the branch again, and that fill has to respect the flag, or the two
        // empty modes would drop out.
        QCOMPARE(tree->childCount("H/1"), 4);
        tm->ViewAllModes(false, index);
        QCOMPARE(tree->childKeys("H/1"), (QStringList{"T/1/1", "T/1/2"}));
        // The test never clears the flag by hand, so turning the view off has to do it; otherwise
        // a later fill would keep the empty modes.
        QVERIFY(!gWorkspace.gFolders.at(index).bViewAllModes);
    }

    void folderWithoutGroupsShowsAllModesAfterRegroup() {
        Folder f;
        f.sName = "Empty";
        f.sGroupBy = "Employee";
        const int index = AddFolder(f, false);
        // Without groups and without the flag, all four mode nodes are empty and the fill removes
        // them.
        QCOMPARE(tree->childCount("H/1"), 0);
        QVERIFY(tm->RegroupFolder(index, "Date"));
        QCOMPARE(tree->childCount("H/1"), 4);
        // Regrouping has no groups to show either, so it turns the flag on and the four modes
        // appear instead of a bare branch.
        QVERIFY(gWorkspace.gFolders.at(index).bViewAllModes);
        QCOMPARE(tree->text("H/1"), QString("Dates"));
    }

    void nodeClick_data() {
        QTest::addColumn<QString>("key");
        // The expected folder is the table index 2, while the keys carry the node number 3.
        QTest::addColumn<int>("folder");
        QTest::addColumn<int>("group");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("nonGroup");
        QTest::addColumn<QString>("view");
        QTest::newRow("group 12 of node 3") << "E/3/1/12" << 2 << 12 << 1 << false << "group";
        // For a mode node gCurGroup holds how many groups lie under it, here 12, and not a group's
        // number.
        QTest::newRow("mode node counts children") << "T/3/1" << 2 << 12 << 1 << true << "";
        // gCurGroup also holds the index of a clicked location or snapshot. The key has no mode in
        // it, so the mode is 0.
        QTest::newRow("location") << "R/3/2" << 2 << 2 << 0 << true << "location";
        QTest::newRow("snapshot") << "S/3/1" << 2 << 1 << 0 << true << "snapshot";
        QTest::newRow("folder root") << "I/3" << 2 << 0 << 0 << true << "";
        QTest::newRow("measurements branch") << "H/3" << 2 << 0 << 0 << true << "";
    }
    void nodeClick() {
        QFETCH(QString, key);
        QFETCH(int, folder);
        QFETCH(int, group);
        QFETCH(int, mode);
        QFETCH(bool, nonGroup);
        QFETCH(QString, view);
        Folder a = EmployeeFolder("A");
        a.sFileName = "/data/a.cd5";
        AddFolder(a);
        Folder b;
        b.sName = "B";
        b.sGroupBy = "Employee";
        for (int g = 1; g <= 12; ++g)
            AppendGroup(b, Group(QString("E%1").arg(g), ModeHAV, {Log("x", "y", 1)}));
        SurveyLocation l1, l2;
        b.aLocations.append(l1);
        b.aLocations.append(l2);
        b.aOctaves.append(OctaveSnapshot{});
        // Makes index and node number differ for folder B, so code that takes one for the other
        // fails here.
        gWorkspace.gNodeCounter = 2; // the second folder gets node number 3
        AddFolder(b);
        // A mark to look for afterwards: a click on a group replaces the 7, and a click on any
        // other node in the table leaves it.
        gApp.gClickedGroup = 7;
        // Adding the folders may have recorded calls, and only those of the click should count.
        shell.calls.clear();

        tm->NodeClick(key);
        QCOMPARE(gApp.gCurKey, key);
        QCOMPARE(gApp.gCurNodeKind, key.left(1));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(folder));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(group));
        QCOMPARE(gApp.gCurMode, int16_t(mode));
        QCOMPARE(gApp.gNonGroupNode, nonGroup);
        QCOMPARE(gApp.gClickedGroup, int16_t(nonGroup ? 7 : group));
        QStringList expected;
        // The view is shown before the window is sized and the caption set. Nodes with no view of
        // their own give just the last two calls.
        if (!view.isEmpty())
            expected << view;
        expected << "size" << "caption";
        QCOMPARE(shell.calls, expected);
        // Folder B has no file name, so the caption says Untitled; the click on A below shows that
        // the caption follows the clicked folder.
        QCOMPARE(shell.caption, QString("Tremora Pro - Untitled"));
        QVERIFY(prompts.messages().isEmpty());

        tm->NodeClick("I/1");
        QCOMPARE(shell.caption, QString("Tremora Pro - /data/a.cd5"));
    }

    // The key is well formed but no folder has node number 9. The click ends with the message,
    // asks nothing of the window and leaves the current group at 2.
    void clickOnKeyWithoutFolderStops() {
        AddFolder(EmployeeFolder("A"));
        gWorkspace.gCurFolder = 1;
        gWorkspace.gCurGroup = 2;
        shell.calls.clear();
        tm->NodeClick("E/9/1/1");
        QCOMPARE(prompts.messages(), QStringList{"System Error. Folder not associated with tree"});
        QVERIFY(shell.calls.isEmpty());
        QCOMPARE(gWorkspace.gCurGroup, int16_t(2));
    }

    // A key with no slash has no node number to look up. It brings the same message as an unknown
    // folder, but here the click runs to its end: the group becomes 0, the kind is taken from the
    // key, and size and caption are called.
    void clickOnKeyWithoutSlashGoesOn() {
        AddFolder(EmployeeFolder("A"));
        gWorkspace.gCurFolder = 1;
        shell.calls.clear();
        tm->NodeClick("X");
        QCOMPARE(prompts.messages(), QStringList{"System Error. Folder not associated with tree"});
        QCOMPARE(shell.calls, (QStringList{"size", "caption"}));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(0));
        QCOMPARE(gApp.gCurNodeKind, QString("X"));
    }

    void comparisonWaitsForASnapshot() {
        AddFolder(EmployeeFolder("A"));
        Folder b = EmployeeFolder("B");
        // EmployeeFolder has one snapshot already, so this makes a second and "S/2/2" a valid
        // target.
        b.aOctaves.append(OctaveSnapshot{});
        AddFolder(b);
        tm->NodeClick("S/1/1");
        gApp.gCompareMode = true;
        // The waiting half of the comparison, folder 1 and snapshot 1, is the snapshot just
        // clicked.
        gApp.gCompareFolder = 1;
        gApp.gCompareSnapshot = 1;
        shell.calls.clear();

        // A first click on a group changes neither folder nor view while a comparison waits. Only
        // the node kind is taken over, as checked below.
        tm->NodeClick("E/2/1/1");
        QVERIFY(gApp.gCompareMode);
        QVERIFY(shell.calls.isEmpty());
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QCOMPARE(gApp.gCurNodeKind, QString("E"));

        // A snapshot key with an unknown folder is reported but does not use up the comparison, so
        // the next good snapshot still completes it.
        tm->NodeClick("S/9/1"); // no such folder
        QCOMPARE(prompts.messages(), QStringList{"System Error. Folder not associated with tree"});
        QVERIFY(gApp.gCompareMode);

        tm->NodeClick("S/2/2");
        QVERIFY(!gApp.gCompareMode);
        QCOMPARE(gWorkspace.gCurFolder, int16_t(2));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(2));
        // The comparison takes the place of the snapshot view, and no caption call is made.
        QCOMPARE(shell.calls, (QStringList{"compare", "size"}));
    }

    // One click beside the snapshots may be a slip; a second one ends the waiting
    // comparison and is an ordinary click.
    void secondClickBesideSnapshotsEndsComparison() {
        AddFolder(EmployeeFolder("A"));
        tm->NodeClick("S/1/1");
        gApp.gCompareMode = true;
        gApp.gCompareFolder = 1;
        gApp.gCompareSnapshot = 1;
        shell.calls.clear();
        tm->NodeClick("E/1/1/2");
        QVERIFY(gApp.gCompareMode);
        QVERIFY(shell.calls.isEmpty());
        // The same key as before: what counts is the second click beside the snapshots, not
        // another node.
        tm->NodeClick("E/1/1/2");
        QVERIFY(!gApp.gCompareMode);
        QCOMPARE(gWorkspace.gCurGroup, int16_t(2));
        QVERIFY(shell.calls.contains("group"));
        // Home abandons a waiting comparison too.
        tm->NodeClick("S/1/1");
        gApp.gCompareMode = true;
        GoHome();
        QVERIFY(!gApp.gCompareMode);
    }

    // A refill brings back the Locations and Octave Bands nodes a folder has again (an undo
    // of deleting its last location or snapshot), each in its place, and keeps the nodes
    // the user had opened or closed and the selection.
    void fillRestoresBranchesAndOpenNodes() {
        const int index = AddFolder(EmployeeFolder("A"));
        // A reference into the table, so emptying it below changes the real folder; full is a copy
        // made beforehand and serves as the undo.
        Folder& folder = gWorkspace.gFolders.at(index);
        const Folder full = folder;
        tree->setExpanded("T/1/1", true);
        tree->setExpanded("L/1", true);
        // The measurements branch opens by itself when a folder is added, so closing it shows
        // whether a refill keeps the user's state or goes back to the default. Opening "T/1/1"
        // does the same for a node that starts closed.
        tree->setExpanded("H/1", false);
        tree->select("E/1/2/3");
        folder.aLocations.clear();
        folder.aOctaves.clear();
        tm->FillFolderBranch(index, false, {});
        QCOMPARE(tree->childKeys("I/1"), QStringList{"H/1"});
        folder = full;
        tm->FillFolderBranch(index, false, {});
        // Locations has to come back before the measurements branch, which was there all along;
        // simply adding it at the end would give H, L, O or H, O, L.
        QCOMPARE(tree->childKeys("I/1"), (QStringList{"L/1", "H/1", "O/1"}));
        QCOMPARE(tree->childKeys("L/1"), QStringList{"R/1/1"});
        QCOMPARE(tree->childKeys("O/1"), QStringList{"S/1/1"});
        QCOMPARE(tree->text("H/1"), QString("Employees"));
        QCOMPARE(tree->childKeys("H/1"), (QStringList{"T/1/1", "T/1/2"}));
        QVERIFY(tree->expanded("T/1/1"));
        // The neighbour that was never opened stays closed, so the state is kept node by node and
        // not for the whole branch.
        QVERIFY(!tree->expanded("T/1/2"));
        QVERIFY(!tree->expanded("H/1"));
        QCOMPARE(tree->selectedKey(), QString("E/1/2/3"));
    }

    void commandStateFollowsTheTree() {
        // With an empty tree the commands are switched off, the home page is shown and the caption
        // is the bare application title.
        UpdateCommandState();
        QCOMPARE(shell.calls, (QStringList{"caption", "disable", "home", "size"}));
        QCOMPARE(shell.caption, gAppTitle);
        AddFolder(EmployeeFolder("A"));
        tm->NodeClick("E/1/1/1");
        gWorkspace.gCurMeasurement = 1; // as the group's results leave it
        gApp.gView = ViewGroupTable;
        shell.calls.clear();
        UpdateCommandState();
        // A selected group stays in front, and so does its view code: row clicks and the
        // commands read it.
        QCOMPARE(shell.calls, (QStringList{"enable", "size"}));
        QCOMPARE(gApp.gView, int16_t(ViewGroupTable));
        // On the folder's own node no group is selected, so the refresh brings the home page
        // forward. The commands stay enabled because the tree still has a folder.
        tm->NodeClick("I/1");
        shell.calls.clear();
        UpdateCommandState();
        QCOMPARE(shell.calls, (QStringList{"enable", "home", "size"}));
    }

    // The selection lives in two places, the tree's selected node and the current numbers in the
    // globals, and both have to be cleared. Folders and groups count from 1, so 0 stands for none.
    void goHomeClearsSelection() {
        AddFolder(EmployeeFolder("A"));
        tree->select("E/1/1/1");
        tm->NodeClick("E/1/1/1");
        GoHome();
        QCOMPARE(gWorkspace.gCurFolder, int16_t(0));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(0));
        QVERIFY(gApp.gCurNodeKind.isEmpty());
        QCOMPARE(gApp.gView, int16_t(ViewHome));
        QVERIFY(tree->selectedKey().isEmpty());
    }

    void keyLookups() {
        AddFolder(EmployeeFolder("A"));
        QCOMPARE(TreeManager::GetNodeFromKey(*tree, "I/1"), 1);
        QCOMPARE(TreeManager::GetNodeFromKey(*tree, "E/1/2/3"), tree->position("E/1/2/3"));
        // No Custom group exists, so neither its mode node nor this key is in the tree, and the
        // lookup gives -1.
        QCOMPARE(TreeManager::GetNodeFromKey(*tree, "E/1/4/1"), -1);
        QVERIFY(!TreeManager::ClearBranch(*tree, "Q/1"));
        // Removes what lies under the node at every depth: the group "E/1/1/1" sits two levels
        // below "H/1" and goes too.
        QVERIFY(TreeManager::ClearBranch(*tree, "H/1"));
        QCOMPARE(tree->childCount("H/1"), 0);
        QVERIFY(!tree->exists("E/1/1/1"));
        // Turns a node number into a table index. An unknown node gives 0, which is no valid
        // index, whereas a failed key lookup gives -1.
        QCOMPARE(tm->FolderFromNode(1), int16_t(1));
        QCOMPARE(tm->FolderFromNode(5), int16_t(0));
    }

    void parsedKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("node");
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("index");
        QTest::newRow("group") << "E/3/1/12" << 3 << 1 << 12;
        // The letter decides what the second number means: after T it is the mode and the index is
        // 0, after R it is the index and the mode is 0.
        QTest::newRow("mode") << "T/10/4" << 10 << 4 << 0;
        QTest::newRow("location") << "R/2/7" << 2 << 0 << 7;
        QTest::newRow("root") << "I/5" << 5 << 0 << 0;
        // Nothing to read gives node 0, which no folder has, since node numbers start at 1.
        QTest::newRow("no slash") << "I" << 0 << 0 << 0;
    }
    void parsedKeys() {
        QFETCH(QString, key);
        QFETCH(int, node);
        QFETCH(int, mode);
        QFETCH(int, index);
        const ParsedNodeKey p = ParseNodeKey(key);
        QCOMPARE(p.nodeNo, node);
        QCOMPARE(p.mode, mode);
        QCOMPARE(p.index, index);
    }

    // Keys are written digit by digit; they must read as the numbers joined by "/", for
    // every size and sign of number, and parse back.
    void madeKeys_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder") << NodeKeys::Folder(1) << "I/1";
        QTest::newRow("locations") << NodeKeys::Locations(32767) << "L/32767";
        // Index 0 must still be written as a digit. The rows with 909, 100 and 1000000 do the same
        // for zeros in the middle and at the end, which are easily lost when digits are split off
        // one at a time.
        QTest::newRow("location") << NodeKeys::Location(10, 0) << "R/10/0";
        QTest::newRow("measurements") << NodeKeys::Measurements(909) << "H/909";
        QTest::newRow("mode") << NodeKeys::Mode(3, 4) << "T/3/4";
        QTest::newRow("group") << NodeKeys::Group(3, 1, 12) << "E/3/1/12";
        QTest::newRow("octaves") << NodeKeys::Octaves(100) << "O/100";
        QTest::newRow("snapshot") << NodeKeys::Snapshot(7, 1000000) << "S/7/1000000";
        QTest::newRow("negative") << NodeKeys::Group(-5, 0, -1) << "E/-5/0/-1";
        // The smallest int has no positive counterpart, as 2147483648 is one more than INT_MAX, so
        // a writer that just flips the sign in an int would overflow.
        QTest::newRow("extremes") << NodeKeys::Group(INT_MIN, INT_MAX, 2000000000)
                                  << "E/-2147483648/2147483647/2000000000";
    }
    void madeKeys() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        QCOMPARE(key, expected);
        QCOMPARE(key.size(), expected.size());
    }

    // Day, month and year with two digits each, then the time: 3 February 2011 at 9:05:07 has
    // every short part padded, and the year 2000 is written 00.
    void generateName() {
        QCOMPARE(TreeManager::GenerateName(QDateTime(QDate(2011, 2, 3), QTime(9, 5, 7))),
                 QString("03/02/11 09:05:07"));
        QCOMPARE(TreeManager::GenerateName(QDateTime(QDate(2000, 12, 31), QTime(23, 0, 0))),
                 QString("31/12/00 23:00:00"));
    }

    void matchingGroup_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("employee");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("expected");
        // Groups: 1 "Ann" velocity, 2 "Ann" acceleration, 3 "" acceleration, 4 "01/03/09".
        QTest::newRow("skips other integration") << "Employee" << "Ann" << 2 << 2;
        // Group 2 has the same name but the other integration, so the code alone separates this
        // row from the one before.
        QTest::newRow("first equal wins") << "Employee" << "Ann" << 1 << 1;
        QTest::newRow("case sensitive") << "Employee" << "ann" << 2 << -1;
        // An empty employee is a value like any other and finds the group with the empty name,
        // rather than counting as no match.
        QTest::newRow("empty matches empty") << "Employee" << "" << 2 << 3;
        // By date the name comes from the log's start, day 1 of month 3 in year 9, and the
        // employee "x" plays no part.
        QTest::newRow("date") << "Date" << "x" << 2 << 4;
        QTest::newRow("none") << "Employee" << "Zed" << 2 << -1;
    }
    void matchingGroup() {
        QFETCH(QString, key);
        QFETCH(QString, employee);
        QFETCH(int, integration);
        QFETCH(int, expected);
        Collection<MeasurementGroup> groups;
        groups.append(Group("Ann", ModeHAV, {}, 1));
        groups.append(Group("Ann", ModeHAV, {}, 2));
        groups.append(Group("", ModeHAV, {}, 2));
        groups.append(Group("01/03/09", ModeHAV, {}, 2));
        // Like group 2 in name and integration but of another mode, so it is no match for the HAV
        // source below.
        groups.append(Group("Ann", ModeWBV, {}, 2));
        // The source supplies mode, integration and unit code, and the log supplies the value that
        // is compared with the group names. The source's own name matches none of them.
        const MeasurementGroup source = Group("src", ModeHAV, {}, integration);
        QCOMPARE(MatchingGroupIndex(groups, key, source, Log(employee, "t", 1)), int16_t(expected));
        // A different unit code never matches.
        const MeasurementGroup imperial = Group("src", ModeHAV, {}, integration, 1);
        // Asked again in each row, so even the rows that found a group above must now give -1.
        QCOMPARE(MatchingGroupIndex(groups, key, imperial, Log(employee, "t", 1)), int16_t(-1));
    }

    void menusByKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QString>("edit");
        QTest::newRow("E") << "E" << "mnuPopupGroup" << "mnuPopupGroup";
        QTest::newRow("T") << "T" << "mnuPopupTreeGroup" << "mnuPopupTreeGroup";
        QTest::newRow("I") << "I" << "mnuPopupTreeTop" << "mnuPopupTreeTop";
        QTest::newRow("H") << "H" << "mnuPopupGroupTop" << "mnuPopupGroupTop";
        // Locations and snapshots have an edit menu but no context menu, and the locations branch
        // has neither.
        QTest::newRow("R") << "R" << "" << "mnuPopupLocation";
        QTest::newRow("S") << "S" << "" << "mnuPopupOctave";
        QTest::newRow("L") << "L" << "" << "";
    }
    void menusByKind() {
        QFETCH(QString, kind);
        QFETCH(QString, popup);
        QFETCH(QString, edit);
        QCOMPARE(ContextMenuForKind(kind), popup);
        QCOMPARE(EditMenuForKind(kind, true), edit);
        // The group menu depends on the second argument and is withheld when that is false; the
        // other kinds are tested with true only.
        if (kind == "E")
            QCOMPARE(EditMenuForKind(kind, false), QString());
    }

    // Positions count from 0. The key has to match in case as well, so "employee" gives -1 just as
    // an empty key does.
    void groupByMenuIndex() {
        QCOMPARE(GroupByMenuIndex("Date"), 0);
        QCOMPARE(GroupByMenuIndex("Employee"), 4);
        QCOMPARE(GroupByMenuIndex("employee"), -1);
        QCOMPARE(GroupByMenuIndex(""), -1);
    }
};

QTEST_GUILESS_MAIN(TestTreeManager)
#include "tst_tree_manager.moc"
