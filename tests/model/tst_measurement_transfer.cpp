// Copy/Paste Measurement, dropping table rows on the tree, the drag auto-scroll, and undo
// of every editing command restoring the folder's saved bytes.
#include "EditFixture.h"

#include "model/CommandState.h"
#include "model/EditCommands.h"
#include "model/MeasurementTransfer.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <functional>

// Drives the editing commands the way a user would: the fixture clicks a tree node, selects rows
// and queues answers for prompts, then a copy, paste, drop or edit command runs on that state.
// Results are read from the folder table, the tree, the recorded messages and the folder's
// serialized bytes. Commands find their source through the current node and row selection, so the
// click comes before the selection and both before the command. Tree keys such as E/2/1/3 hold
// node number, mode and group position, and the node number need not equal the folder's position.
class TestMeasurementTransfer : public QObject {
    Q_OBJECT
    EditFixture fx;

    // A Tool folder (node 2) with one compatible HAV group "Saw" and an empty Tool group.
    int addToolFolder() {
        Folder f;
        f.sName = "Tools";
        f.sGroupBy = "Tool";
        // Starts out as saved, so a paste that marks the folder as changed can be seen.
        f.bSaved = true;
        AppendGroup(f, Group("Saw", ModeHAV, {Log("Eve", "Saw", 20)}));
        AppendGroup(f, Group("Empty", ModeHAV, {}));
        return fx.addFolder(f);
    }
    // The order matters: the click makes the group current, the selection then widens to the
    // wanted rows, and the copy command takes whatever is selected at that moment.
    void copyRows(const QString& key, int first, int last) {
        fx.click(key, first);
        fx.selectRows(first, last);
        CopyMeasurementCommand();
    }

private slots:
    // The employee folder goes in first, so it has position 1 and node 1 in every test, and
    // folders added later start at 2.
    void init() {
        fx.setUp();
        fx.addFolder(EditFixture::employeeFolder());
    }
    void cleanup() { fx.tearDown(); }

    void pasteThreeRowsIntoToolFolderThenRefused() {
        const int tools = addToolFolder();
        copyRows("E/1/1/1", 1, 3);
        fx.click("E/2/1/1");
        PasteMeasurementCommand();
        QVERIFY(fx.prompts.messages().isEmpty());
        const MeasurementGroup& g = EditFixture::folder(tools).aGroups.at(1);
        // One log was there already and three were pasted.
        QCOMPARE(g.iMeasurementCount(), int16_t(4));
        for (int i = 1; i <= 4; ++i) {
            // The folder is grouped by tool, so pasted rows take the group's name as their tool
            // whatever they had in the source.
            QCOMPARE(g.aMeasurements.at(i).sTool, QString("Saw"));
            QCOMPARE(g.aMeasurements.at(i).iNo, int16_t(i));
        }
        // In start-time order: days 1, 2, 3 before 20.
        QCOMPARE(int(g.aMeasurements.at(1).iStartDay), 1);
        QCOMPARE(int(g.aMeasurements.at(4).iStartDay), 20);
        QVERIFY(!EditFixture::folder(tools).bSaved);
        QVERIFY(EditFixture::folder(1).bSaved); // the source is never changed
        // The first paste used up the copied rows. A second one without a new copy has to ask for
        // a selection and add nothing.
        PasteMeasurementCommand();
        QCOMPARE(fx.prompts.messages(), QStringList{"Select row(s) and use Copy Measurement before Pasting Measurement(s)."});
        QCOMPARE(g.iMeasurementCount(), int16_t(4));
    }

    void pasteIntoDateFolder_data() {
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("date") << "22/09/10" << 22 << 9 << 10;
        // A group name that is not a date gives -1 for day, month and year, so the copies lose the
        // start date they had in the source.
        QTest::newRow("no date") << "Drill" << -1 << -1 << -1;
    }
    void pasteIntoDateFolder() {
        Folder f;
        // The group name stands for the start date in this folder, as the tool name does in a tool
        // folder.
        f.sName = "Days";
        f.sGroupBy = "Date";
        AppendGroup(f, Group(FETCHED(QString, groupName), ModeHAV, {}));
        const int days = fx.addFolder(f);
        copyRows("E/1/1/1", 2, 3);
        fx.click("E/2/1/1");
        PasteMeasurementCommand();
        const MeasurementGroup& g = EditFixture::folder(days).aGroups.at(1);
        QCOMPARE(g.iMeasurementCount(), int16_t(2));
        for (const Measurement& m : g.aMeasurements) {
            QCOMPARE(int(m.iStartDay), FETCHED(int, day));
            QCOMPARE(int(m.iStartMonth), FETCHED(int, month));
            QCOMPARE(int(m.iStartYear), FETCHED(int, year));
        }
    }

    void pasteIntoSameGroupDoubles() {
        copyRows("E/1/1/1", 1, 2);
        // No click in between: the source group is still current, so it is also the target.
        PasteMeasurementCommand();
        const MeasurementGroup& g = EditFixture::folder().aGroups.at(1);
        QCOMPARE(g.iMeasurementCount(), int16_t(5));
        // Three logs plus copies of the first two, sorted by start, give days 1, 1, 2, 2, 3. Each
        // copy lands beside its original, which puts day 1 at position 2 and day 2 at position 4.
        QCOMPARE(int(g.aMeasurements.at(2).iStartDay), 1);
        QCOMPARE(int(g.aMeasurements.at(4).iStartDay), 2);
    }

    void pasteRefusals_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<std::function<void()>>("prepare");
        QTest::addColumn<QString>("message");
        QTest::newRow("units, default key Tool") << "E/1/1/2" << std::function<void()>([] {
            EditFixture::folder().aGroups.at(2).iUnits = 2;
        }) << "Error. Cannot paste to Tools with different units";
        // This target differs in both mode and units. Only the mode message may appear, which
        // fixes the order of the two checks.
        QTest::newRow("mode before units") << "E/1/2/3" << std::function<void()>([] {
            EditFixture::folder().aGroups.at(3).iUnits = 2;
        }) << "Error. Cannot copy to different measurement type";
        QTest::newRow("integration") << "E/1/1/2" << std::function<void()>([] {
            EditFixture::folder().aGroups.at(2).iIntegration = 1;
        }) << "Error. Cannot copy to different Integration type";
        // The name alone is enough for a refusal, even in lower case and with more text after it.
        // The next row does the same through the file name alone.
        QTest::newRow("older folder target") << "E/1/1/2" << std::function<void()>([] {
            EditFixture::folder().sName = "rm4410 download";
        }) << "Cannot paste to RM4410 folders";
        QTest::newRow("older folder file") << "E/1/1/2" << std::function<void()>([] {
            EditFixture::folder().sFileName = "/d/site.CD3";
        }) << "Cannot paste to RM4410 folders";
    }
    void pasteRefusals() {
        QFETCH(std::function<void()>, prepare);
        // The change to the target is made before the bytes are taken, so the later comparison
        // covers only what the paste did.
        prepare();
        const QByteArray before = EditFixture::bytes();
        copyRows("E/1/1/1", 1, 1);
        fx.click(FETCHED(QString, target));
        PasteMeasurementCommand();
        QCOMPARE(fx.prompts.messages(), QStringList{FETCHED(QString, message)});
        QCOMPARE(EditFixture::bytes(), before);
        // A refusal also leaves no rows selected.
        QCOMPARE(gApp.gSelRows.first, int16_t(0));
    }

    void dropTargets_data() {
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QString>("dropKey");
        QTest::addColumn<QStringList>("groupsAfter");
        QTest::addColumn<int>("targetGroup"); // holds both copies
        QTest::addColumn<QString>("employee"); // of the copies
        // Target folder 2 starts with groups: 1 "Ann" HAV (1 log), 2 "Empty" HAV (none),
        // 3 "Kim" WBV (1 log), and an empty Single mode node shown.
        QTest::newRow("compatible non-empty group") << "Employee" << "E/2/1/1" << QStringList{"Ann", "Empty", "Kim"} << 1 << "Ann";
        // Grouping by tool here means the group name goes to the tool, so the employee stays
        // "Ann". In an employee folder the copies would be renamed to "Empty".
        QTest::newRow("empty group") << "Tool" << "E/2/1/2" << QStringList{"Ann", "Empty", "Kim"} << 2 << "Ann";
        // The rows are HAV and the node dropped on is WBV, so they go to group 1, which has the
        // right mode and the employee's name.
        QTest::newRow("incompatible group: matching one") << "Employee" << "E/2/2/3" << QStringList{"Ann", "Empty", "Kim"} << 1 << "Ann";
        // An empty mode node always leads to a new group here: "Ann" is appended at position 4
        // although group 1 already has that name.
        QTest::newRow("empty mode node: new group") << "Employee" << "T/2/3" << QStringList{"Ann", "Empty", "Kim", "Ann"} << 4 << "Ann";
    }
    void dropTargets() {
        QFETCH(QString, groupBy);
        Folder f;
        f.sName = "Target";
        f.sGroupBy = groupBy;
        // Showing all modes is what puts the empty mode node in the tree. The drop is expected to
        // switch it off again.
        f.bViewAllModes = true;
        AppendGroup(f, Group("Ann", ModeHAV, {Log("Ann", "Saw", 20)}));
        AppendGroup(f, Group("Empty", ModeHAV, {}));
        AppendGroup(f, Group("Kim", ModeWBV, {Log("Kim", "Dumper", 21)}));
        const int t = fx.addFolder(f);
        fx.click("E/1/1/1", 1);
        fx.selectRows(1, 2);
        DropOnTree(FETCHED(QString, dropKey));
        const Folder& target = EditFixture::folder(t);
        QCOMPARE(EditFixture::names(target), FETCHED(QStringList, groupsAfter));
        const int g = FETCHED(int, targetGroup);
        const MeasurementGroup& group = target.aGroups.at(g);
        // The target's own logs start on days 20 and 21 and the dragged ones on days 1 and 2, so
        // the day alone tells copies from logs that were there before.
        int copies = 0;
        for (const Measurement& m : group.aMeasurements)
            if (m.iStartDay == 1 || m.iStartDay == 2) {
                ++copies;
                QCOMPARE(m.sEmployee, FETCHED(QString, employee));
            }
        QCOMPARE(copies, 2);
        QVERIFY(!target.bSaved);
        QVERIFY(!target.bViewAllModes);
        QVERIFY(EditFixture::folder(1).bSaved);
        // The target group is current, its node selected and expanded.
        const QString key = NodeKeys::Group(target.iNodeNo, group.iMode, g);
        QCOMPARE(fx.tree->selectedKey(), key);
        QVERIFY(fx.tree->expanded(key));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(t));
        QCOMPARE(gWorkspace.gCurGroup, int16_t(g));
        QCOMPARE(gApp.gSelRows.first, int16_t(0));
    }

    // Two rows into a group with room for one: paste and drop both refuse with the limit's
    // message and leave the folder exactly as it was (the drop would have added one row first).
    void refusedAtTheLimitChangeNothing_data() {
        QTest::addColumn<bool>("drop");
        QTest::newRow("paste") << false;
        QTest::newRow("drop") << true;
    }
    void refusedAtTheLimitChangeNothing() {
        Folder f;
        f.sName = "Full";
        f.sGroupBy = "Employee";
        f.bSaved = true;
        MeasurementGroup ann = Group("Ann", ModeHAV, {});
        const Measurement log = Log("Ann", "Saw", 20);
        // 32766 logs leave room for exactly one more, so a batch of two fails only if its size is
        // checked before the first row is added.
        for (int i = 0; i < 32766; ++i)
            AppendMeasurement(ann, log);
        AppendGroup(f, std::move(ann));
        const int t = fx.addFolder(f);
        // A full copy taken before the command, so the comparison at the end covers every field
        // that Folder's equality looks at and not just the count.
        const Folder before = EditFixture::folder(t);
        copyRows("E/1/1/1", 1, 2);
        if (FETCHED(bool, drop)) {
            // No click on the target here: a drop takes its rows from the current node, and
            // clicking elsewhere would change that source. A paste works from the earlier copy and
            // does need the click.
            DropOnTree("E/2/1/1");
        } else {
            fx.click("E/2/1/1");
            PasteMeasurementCommand();
        }
        QCOMPARE(fx.prompts.messages(), QStringList{TooManyMeasurementsMessage()});
        QVERIFY(EditFixture::folder(t) == before);
        QCOMPARE(EditFixture::folder(t).aGroups.at(1).iMeasurementCount(), int16_t(32766));
    }

    void dropOnEmptyModeNodeNamesGroupByFirstRowsTool() {
        const int tools = addToolFolder();
        fx.click("E/1/1/1", 1);
        fx.selectRows(1, 2);
        DropOnTree("H/2"); // measurements branch of a folder with groups: matching or new
        const Folder& f = EditFixture::folder(tools);
        // Neither "Saw" nor "Empty" matches the first row's tool, so a third group named "Drill"
        // is appended.
        QCOMPARE(EditFixture::names(f), (QStringList{"Saw", "Empty", "Drill"}));
        QCOMPARE(f.aGroups.at(3).iMeasurementCount(), int16_t(2));
        // The second row finds the group the first one made and takes its name.
        for (const Measurement& m : f.aGroups.at(3).aMeasurements)
            QCOMPARE(m.sTool, QString("Drill"));
    }

    void dropWithoutHighlightOrSelection() {
        fx.click("E/1/1/1", 1);
        fx.selectRows(1, 1);
        // An empty key means no node was highlighted when the rows were let go, which is answered
        // with a message.
        DropOnTree(QString());
        QCOMPARE(fx.prompts.messages(), QStringList{"Error. Cannot copy - Invalid measurements selected"});
        GoHome();
        const QByteArray before = EditFixture::bytes();
        DropOnTree("E/1/1/2");
        // The count is still 1: with no rows to drag after going home, the second drop does
        // nothing and says nothing.
        QCOMPARE(fx.prompts.messages().size(), 1);
        QCOMPARE(EditFixture::bytes(), before);
    }

    void dropTargetSelectedAfterOtherFoldersClosed() {
        addToolFolder();
        const int third = addToolFolder(); // node 3
        RemoveFolder(2);
        // Removing a folder from the table does not touch the tree, so its node is taken out by
        // hand to keep the two in step.
        fx.tree->remove("I/2");
        QCOMPARE(EditFixture::folder(third - 1).iNodeNo, int16_t(3));
        fx.click("E/1/1/1", 1);
        fx.selectRows(1, 1);
        DropOnTree("E/3/1/1");
        // The key names node 3, which now sits at position 2. Taking the 3 from the key as a
        // position would point past the end of the table.
        QCOMPARE(gWorkspace.gCurFolder, int16_t(2));
        QCOMPARE(fx.tree->selectedKey(), QString("E/3/1/1"));
        QCOMPARE(EditFixture::folder(2).aGroups.at(1).iMeasurementCount(), int16_t(2));
    }

    void scrollZones_data() {
        QTest::addColumn<double>("y");
        QTest::addColumn<int>("zone");
        QTest::newRow("top edge") << 0.0 << 0;
        QTest::newRow("top zone") << 50.0 << -1;
        // For a height of 3000, y = 50 scrolls up (-1) and y = 2801 scrolls down (1), while 100
        // already counts as the middle. The exact edges 0 and 3000 give 0 as well.
        QTest::newRow("just below top zone") << 100.0 << 0;
        QTest::newRow("middle") << 1500.0 << 0;
        QTest::newRow("bottom zone start") << 2801.0 << 1;
        QTest::newRow("bottom edge") << 3000.0 << 0;
    }
    void scrollZones() { QCOMPARE(ScrollZone(FETCHED(double, y), 3000.0), FETCHED(int, zone)); }

    void autoScrollTickExpandsAndHighlights() {
        fx.tree->setExpanded("T/1/1", false);
        // A tick over a collapsed node opens it and highlights nothing, although the same key can
        // be highlighted by DragOverHighlight below. A group node is returned as the highlight.
        QCOMPARE(AutoScrollTick(*fx.tree, "T/1/1"), QString());
        QVERIFY(fx.tree->expanded("T/1/1"));
        QCOMPARE(AutoScrollTick(*fx.tree, "E/1/1/2"), QString("E/1/1/2"));
        // The folder's own node is not a place to drop on, so it gives an empty key.
        QCOMPARE(DragOverHighlight("I/1"), QString());
        QCOMPARE(DragOverHighlight("T/1/1"), QString("T/1/1"));
    }

    // Every command kind: undo gives back the saved bytes, the selection and the mark;
    // redo gives back the edit.
    void undoRestoresSavedBytes_data() {
        QTest::addColumn<QString>("node");
        // The column type is a std::function, and Qt Test wants row values of exactly that type,
        // so the lambdas are wrapped through the short alias below.
        QTest::addColumn<std::function<void(EditFixture&)>>("edit");
        using E = std::function<void(EditFixture&)>;
        // Answers are queued before the command is called, because it asks for them while it runs.
        QTest::newRow("new group") << "T/1/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("Zed")); NewGroupCommand(); });
        QTest::newRow("rename group") << "E/1/1/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("Al")); RenameGroupCommand(); });
        QTest::newRow("delete group") << "E/1/1/1" << E([](EditFixture&) { DeleteGroupCommand(); });
        QTest::newRow("delete rows") << "E/1/1/1" << E([](EditFixture& f) { f.selectRows(1, 2); DeleteMeasurementsCommand(); });
        QTest::newRow("delete all rows") << "E/1/1/1" << E([](EditFixture& f) { f.selectRows(1, 3); DeleteMeasurementsCommand(); });
        QTest::newRow("include") << "E/1/1/1" << E([](EditFixture&) { IncludeExcludeMeasurement(); });
        QTest::newRow("exposure") << "E/1/1/1" << E([](EditFixture& f) { f.forms.times.enqueue(QString("03:10")); EditExposureTime(); });
        QTest::newRow("log info move") << "E/1/1/1" << E([](EditFixture& f) { f.forms.details.enqueue(LogDetails{"R", "Bob", "T", "L"}); EditLogInformation(); });
        QTest::newRow("note") << "E/1/1/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("n")); EditMeasurementNote(); });
        QTest::newRow("picture") << "E/1/1/1" << E([](EditFixture& f) {
            // A real picture: one that cannot be brought into the picture folder changes nothing.
            static QTemporaryDir dir;
            // The directory is static so that the picture files outlive this lambda; undo and redo
            // run after it has returned.
            gPrefs.gImagePath = dir.filePath("pics");
            QImage image(4, 4, QImage::Format_RGB32);
            image.fill(Qt::green);
            image.save(dir.filePath("x.png"));
            f.prompts.files.enqueue(dir.filePath("x.png"));
            AddOrDeletePicture();
        });
        QTest::newRow("delete location") << "R/1/1" << E([](EditFixture&) { DeleteLocationCommand(); });
        QTest::newRow("delete reading") << "R/1/1" << E([](EditFixture&) { DeleteReadingCommand(2, 4); });
        QTest::newRow("include reading") << "R/1/1" << E([](EditFixture&) { IncludeExcludeReading(1, true); });
        QTest::newRow("location note") << "R/1/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("n")); EditLocationNote(); });
        QTest::newRow("delete snapshot") << "S/1/1" << E([](EditFixture&) { DeleteSnapshotCommand(); });
        QTest::newRow("snapshot note") << "S/1/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("n")); EditSnapshotNote(); });
        QTest::newRow("rename folder") << "I/1" << E([](EditFixture& f) { f.prompts.inputs.enqueue(QString("X")); RenameFolderCommand(); });
        QTest::newRow("label") << "I/1" << E([](EditFixture&) { LabelEdited("I/1", "Y"); });
        // Only the paste may appear on the undo stack, since the test expects exactly one entry
        // and copying changes no folder.
        QTest::newRow("paste") << "E/1/1/1" << E([](EditFixture& f) { f.selectRows(1, 2); CopyMeasurementCommand(); PasteMeasurementCommand(); });
        QTest::newRow("drop") << "E/1/1/1" << E([](EditFixture& f) { f.selectRows(1, 2); DropOnTree("T/1/3"); });
    }
    void undoRestoresSavedBytes() {
        QFETCH(QString, node);
        QFETCH(std::function<void(EditFixture&)>, edit);
        fx.click(node, 1);
        // Taken after the click, so changes made by selecting the node are not counted as part of
        // the edit.
        const QByteArray before = EditFixture::bytes();
        // Keys and labels are sorted before comparing, so undo has to bring back the same nodes
        // and texts but may insert them in another order.
        const QStringList treeBefore = [&] {
            QStringList keys;
            for (int i = 1; i <= fx.tree->count(); ++i)
                keys << fx.tree->keyAt(i) + "=" + fx.tree->text(fx.tree->keyAt(i));
            keys.sort();
            return keys;
        }();
        edit(fx);
        const QByteArray after = EditFixture::bytes();
        QVERIFY(after != before);
        QVERIFY(!EditFixture::folder().bSaved);
        QUndoStack* stack = FolderUndoStack(1);
        // One user action is one undo step, even when it deletes several rows or adds a group and
        // fills it.
        QCOMPARE(stack->count(), 1);
        stack->undo();
        QCOMPARE(EditFixture::bytes(), before);
        QVERIFY(EditFixture::folder().bSaved);
        // The current key and the tree's selection are held separately, so both are checked.
        QCOMPARE(gApp.gCurKey, node);
        QCOMPARE(fx.tree->selectedKey(), node);
        QStringList treeNow;
        for (int i = 1; i <= fx.tree->count(); ++i)
            treeNow << fx.tree->keyAt(i) + "=" + fx.tree->text(fx.tree->keyAt(i));
        treeNow.sort();
        QCOMPARE(treeNow, treeBefore);
        // The redo result is compared with the bytes after the first run, so redo has to reproduce
        // the edit exactly, numbering included.
        stack->redo();
        QCOMPARE(EditFixture::bytes(), after);
        QVERIFY(!EditFixture::folder().bSaved);
    }

    void saveKeepsHistoryAndMarksFollowIt() {
        fx.click("E/1/1/1", 1);
        IncludeExcludeMeasurement();
        MarkFolderSaved(1); // a save
        QUndoStack* stack = FolderUndoStack(1);
        // Saving keeps the undo step and only moves the point that counts as saved. Undoing
        // therefore leaves the saved state, and redoing returns to it.
        QCOMPARE(stack->count(), 1);
        stack->undo();
        QVERIFY(!EditFixture::folder().bSaved); // differs from the file now
        stack->redo();
        QVERIFY(EditFixture::folder().bSaved);
    }

    void closingTheFolderForgetsItsHistory() {
        fx.click("E/1/1/1", 1);
        IncludeExcludeMeasurement();
        QCOMPARE(FolderUndoStack(1)->count(), 1);
        // The tree and the folder table are emptied separately, and both have to be clear before
        // the next folder is added.
        fx.tree->clear();
        ClearFolders();
        UpdateCommandState();
        fx.addFolder(EditFixture::employeeFolder()); // takes node number 1 again
        // The new folder reuses the number of the closed one. An old history found under it would
        // offer to undo an edit made to a different folder.
        QCOMPARE(FolderUndoStack(1)->count(), 0);
    }
};

// Runs with a core application only; QImage, used for the test picture, works without a GUI
// application.
QTEST_GUILESS_MAIN(TestMeasurementTransfer)
#include "tst_measurement_transfer.moc"
