// The editing commands of the tree and the measurement table, driven through the scripted
// prompter and forms over the in-memory tree.
#include "EditFixture.h"

#include "model/CommandState.h"
#include "model/EditCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using Answer = Prompter::Answer;

// Every test starts from a fresh employeeFolder as folder 1, since Qt Test calls init and cleanup
// around each test function and each of its data rows. Group keys read E/folder/mode/group, where
// the last number is the group's index in the whole folder and not its place within the mode: Cid,
// the third group and the only WBV one, is E/1/2/3. Deleting or reordering groups therefore
// changes the keys of others, which is why many tests check the tree as well as the folder.
class TestEditCommands : public QObject {
    Q_OBJECT
    EditFixture fx;

private slots:
    void init() {
        fx.setUp();
        fx.addFolder(EditFixture::employeeFolder());
    }
    void cleanup() { fx.tearDown(); }

    // All rows act on Ann's three logs of days 1, 2 and 3. The upward selection 3 to 2 deletes the
    // same rows as 2 to 3, and 2 to 9 is cut off at the last log, so both leave day 1. The wording
    // of the question follows the number of rows selected.
    void deleteMeasurements_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QList<int>>("daysLeft"); // empty: the group is gone
        QTest::newRow("one row") << 2 << 2 << "Are you sure you wish to delete this measurement?" << QList<int>{1, 3};
        QTest::newRow("selection upwards") << 3 << 2 << "Are you sure you wish to delete these measurements?" << QList<int>{1};
        QTest::newRow("past the end") << 2 << 9 << "Are you sure you wish to delete these measurements?" << QList<int>{1};
        QTest::newRow("whole group") << 1 << 3 << "Are you sure you wish to delete these measurements?" << QList<int>{};
    }
    void deleteMeasurements() {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QString, question);
        QFETCH(QList<int>, daysLeft);
        fx.click("E/1/1/1");
        fx.selectRows(first, last);
        // No answer is queued, and the deletion goes ahead: the scripted prompter agrees by
        // default, so a refusal has to be queued as Answer::Cancel.
        DeleteMeasurementsCommand();
        QCOMPARE(fx.prompts.asked.size(), 1);
        QCOMPARE(fx.prompts.asked[0].text, question);
        QCOMPARE(fx.prompts.asked[0].title, QString("Delete Measurement"));
        QCOMPARE(fx.prompts.asked[0].icon, Prompter::Icon::Question);
        QVERIFY(!EditFixture::folder().bSaved);
        // Deleting the last log takes the group with it. Bob moves from index 2 to 1 and Cid from
        // 3 to 2, so their nodes must carry new keys, and the view falls back to the mode's branch
        // and the home page.
        if (daysLeft.isEmpty()) {
            QCOMPARE(EditFixture::names(EditFixture::folder()), (QStringList{"Bob", "Cid"}));
            QVERIFY(!fx.tree->exists("E/1/1/3"));
            QCOMPARE(fx.tree->text("E/1/1/1"), QString("Bob"));
            QCOMPARE(fx.tree->text("E/1/2/2"), QString("Cid"));
            QCOMPARE(gApp.gCurKey, QString("T/1/1"));
            QCOMPARE(fx.calls.last(), QString("home"));
            QCOMPARE(gApp.gView, int16_t(ViewHome));
            return;
        }
        const MeasurementGroup& g = EditFixture::folder().aGroups.at(1);
        QCOMPARE(g.iMeasurementCount(), daysLeft.size());
        // The logs left are numbered again from 1 without gaps; their days show that the right
        // ones stayed.
        for (int i = 1; i <= g.iMeasurementCount(); ++i) {
            QCOMPARE(g.aMeasurements.at(i).iNo, int16_t(i));
            QCOMPARE(int(g.aMeasurements.at(i).iStartDay), daysLeft[i - 1]);
        }
    }

    // A range in the middle with logs on both sides. The days are 1, 2, 3, 7, 8, 9, and rows 2 to
    // 4 hold 2, 3 and 7, so 1, 8 and 9 remain. Going up by index while the list shrinks would skip
    // logs and show here.
    void deleteRowsTwoToFourOfSix() {
        MeasurementGroup& g = EditFixture::folder().aGroups.at(1);
        for (int d = 7; d <= 9; ++d)
            AppendMeasurement(g, Log("Ann", "Drill", d));
        fx.click("E/1/1/1");
        fx.selectRows(2, 4);
        DeleteMeasurementsCommand();
        // The reference g taken before the command still serves, because the group keeps some logs
        // and so is not removed.
        QCOMPARE(g.iMeasurementCount(), int16_t(3));
        const int days[] = {1, 8, 9};
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(g.aMeasurements.at(i).iNo, int16_t(i));
            QCOMPARE(int(g.aMeasurements.at(i).iStartDay), days[i - 1]);
        }
    }

    // Each command asks once and uses up one queued answer, so a Cancel is queued before each of
    // the two.
    void cancelledDeleteChangesNothing() {
        const QByteArray before = EditFixture::bytes();
        fx.click("E/1/1/1");
        fx.selectRows(1, 1);
        fx.prompts.answers.enqueue(Answer::Cancel);
        DeleteMeasurementsCommand();
        fx.prompts.answers.enqueue(Answer::Cancel);
        DeleteGroupCommand();
        QCOMPARE(EditFixture::bytes(), before);
        QVERIFY(EditFixture::folder().bSaved);
    }

    void deleteFirstOfThreeGroupsKeepsNodesReachable() {
        Folder& f = EditFixture::folder();
        // Three groups of one mode in folder node 1.
        f.aGroups.at(3).iMode = ModeHAV;
        // The mode is part of a group's key, so the branch is filled again after Cid changes mode;
        // the old node would no longer match the folder.
        fx.tm->FillFolderBranch(1, true, {});
        fx.click("E/1/1/1");
        DeleteGroupCommand();
        QCOMPARE(fx.prompts.asked[0].text, QString("Are you sure you wish to delete 'Ann'?"));
        QCOMPARE(fx.prompts.asked[0].title, QString("Delete Employee"));
        QCOMPARE(f.iGroupCount(), int16_t(2));
        QCOMPARE(fx.tree->text("E/1/1/1"), QString("Bob"));
        QCOMPARE(fx.tree->text("E/1/1/2"), QString("Cid"));
        QVERIFY(!fx.tree->exists("E/1/1/3"));
        // Cid had index 3 and is now 2. Clicking the new key proves that the node leads to the
        // right group and does not just show the right name.
        fx.click("E/1/1/2");
        QCOMPARE(CurrentGroup()->sName, QString("Cid"));
    }

    // Minutes above 59 carry into the hours: 01:75 is 1 hour plus 75 minutes, so 2:15, and 99:99
    // gives 100:39. Hours have no upper limit at 99. Text without digits counts as 0, blanks
    // around a number are ignored and a minus sign is dropped.
    void exposureText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::newRow("plain") << "08:30" << 8 << 30;
        QTest::newRow("minutes carried") << "01:75" << 2 << 15;
        QTest::newRow("99:99") << "99:99" << 100 << 39;
        QTest::newRow("letters") << "ab:cd" << 0 << 0;
        QTest::newRow("partly blank") << "1 : 5" << 1 << 5;
        QTest::newRow("blank") << "  :  " << 0 << 0;
        QTest::newRow("minus") << "-1:-5" << 1 << 5;
    }
    void exposureText() {
        QFETCH(QString, typed);
        // Starts at -1, which no row expects, so the function has to write both values even when
        // the result is 0.
        int h = -1, m = -1;
        ExposureFromText(typed, h, m);
        QCOMPARE(h, FETCHED(int, hours));
        QCOMPARE(m, FETCHED(int, minutes));
    }

    void editExposureOkAndCancel() {
        fx.click("E/1/1/1", 2);
        const QByteArray before = EditFixture::bytes();
        EditExposureTime(); // no scripted answer: Cancel
        QCOMPARE(EditFixture::bytes(), before);
        QVERIFY(EditFixture::folder().bSaved);
        // The form opens with the stored time, which is 1 hour for logs built by Log. The
        // cancelled call has left it at that.
        QCOMPARE(fx.forms.shown, QStringList{"exposure 1:0"});
        fx.forms.times.enqueue(QString("01:75"));
        EditExposureTime();
        const Measurement& m = EditFixture::folder().aGroups.at(1).aMeasurements.at(2);
        QCOMPARE(m.lExpHours, 2);
        QCOMPARE(m.lExpMinutes, 15);
        QVERIFY(!EditFixture::folder().bSaved);
    }

    // The flag goes from Y to N and back. A blank counts as not included, so the first toggle
    // turns it into Y and not N.
    void includeExcludeToggles() {
        fx.click("E/1/1/1", 1);
        IncludeExcludeMeasurement();
        QCOMPARE(CurrentMeasurement()->sInclude, QString("N"));
        IncludeExcludeMeasurement();
        QCOMPARE(CurrentMeasurement()->sInclude, QString("Y"));
        CurrentMeasurement()->sInclude = " ";
        IncludeExcludeMeasurement();
        QCOMPARE(CurrentMeasurement()->sInclude, QString("Y"));
        QVERIFY(!EditFixture::folder().bSaved);
    }

    // The folder is grouped by employee, so changing the employee moves the log while changing the
    // tool does not. Bob has just this log, so his group vanishes whenever it moves. After a move
    // the expected groups stand in descending order of name, as in Dee, Cid, Ann; without a move
    // the order stays as it was.
    void logInformation_data() {
        QTest::addColumn<QString>("employee");
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QStringList>("groups");      // after the command
        QTest::addColumn<QString>("currentGroup");    // holds the measurement now
        QTest::newRow("tool only: stays") << "Bob" << "Grinder" << QStringList{"Ann", "Bob", "Cid"} << "Bob";
        QTest::newRow("to an existing group, emptied one gone") << "Ann" << "Drill" << QStringList{"Cid", "Ann"} << "Ann";
        QTest::newRow("new name: new group") << "Dee" << "Drill" << QStringList{"Dee", "Cid", "Ann"} << "Dee";
        QTest::newRow("empty name: new empty group") << "" << "Drill" << QStringList{"Cid", "Ann", ""} << "";
    }
    void logInformation() {
        QFETCH(QString, employee);
        QFETCH(QString, tool);
        fx.click("E/1/1/2", 1); // Bob's only log
        LogDetails d;
        d.sRecord = "R4";
        d.sEmployee = employee;
        d.sTool = tool;
        d.sLocation = "Yard";
        fx.forms.details.enqueue(d);
        EditLogInformation();
        // The form must be opened with the values from before the edit.
        QCOMPARE(fx.forms.shown, QStringList{"log R4|Bob|Drill|Yard"});
        QCOMPARE(EditFixture::names(EditFixture::folder()), FETCHED(QStringList, groups));
        QCOMPARE(CurrentGroup()->sName, FETCHED(QString, currentGroup));
        QCOMPARE(CurrentMeasurement()->sTool, tool);
        QCOMPARE(CurrentMeasurement()->sEmployee, employee);
        QVERIFY(!EditFixture::folder().bSaved);
        // The node of the current group is selected and reaches it.
        const ParsedNodeKey key = ParseNodeKey(fx.tree->selectedKey());
        QCOMPARE(key.kind, QString("E"));
        // The move can remove and reorder groups, so the index in the selected key has to be the
        // new one, equal to gCurGroup.
        QCOMPARE(key.index, int(gWorkspace.gCurGroup));
        // Every group's node shows its name.
        const Folder& f = EditFixture::folder();
        for (int g = 1; g <= f.iGroupCount(); ++g)
            QCOMPARE(fx.tree->text(NodeKeys::Group(1, f.aGroups.at(g).iMode, g)), f.aGroups.at(g).sName);
    }

    // The counterpart of the empty name row above: when a group with an empty name exists, the log
    // joins it. Ann keeps two of her three logs, so no group vanishes and the count stays at 4.
    void emptyKeyJoinsEmptyNamedGroup() {
        Folder& f = EditFixture::folder();
        AppendGroup(f, Group("", ModeHAV, {Log("", "Saw", 9)}));
        fx.tm->FillFolderBranch(1, true, {});
        fx.click("E/1/1/1", 1);
        LogDetails d{"R1", "", "Drill", "Yard"};
        fx.forms.details.enqueue(d);
        EditLogInformation();
        QCOMPARE(f.iGroupCount(), int16_t(4)); // no new group
        QCOMPARE(CurrentGroup()->sName, QString());
        QCOMPARE(CurrentGroup()->iMeasurementCount(), int16_t(2));
    }

    // A move that needs a new group in a full folder is refused whole: the texts typed are
    // not kept either, so no log sits in a group its key does not match.
    void logInformationRefusedInAFullFolder() {
        Folder& f = EditFixture::folder();
        // 32767 is the largest int16_t, the type the group count is held in. The names run from G3
        // to G32766, so none is Dee and the move really needs a new group. Bob's group would be
        // emptied by the move, but the place it would free does not count.
        while (f.iGroupCount() < 32767)
            AppendGroup(f, Group(QString("G%1").arg(f.iGroupCount()), ModeHAV, {}));
        fx.click("E/1/1/2", 1);
        const QByteArray before = EditFixture::bytes();
        fx.forms.details.enqueue(LogDetails{"R4", "Dee", "Drill", "Yard"});
        EditLogInformation();
        // The whole list of messages is compared, so exactly one message may appear.
        QCOMPARE(fx.prompts.messages(), QStringList{TooManyGroupsMessage()});
        QCOMPARE(EditFixture::bytes(), before);
        QCOMPARE(CurrentMeasurement()->sEmployee, QString("Bob"));
    }

    void logInformationCancelStoresNothing() {
        const QByteArray before = EditFixture::bytes();
        fx.click("E/1/1/1", 1);
        // No details are queued, so the form returns nullopt.
        EditLogInformation();
        QCOMPARE(EditFixture::bytes(), before);
        QVERIFY(EditFixture::folder().bSaved);
    }

    // A folder grouped by date has its own prompt and title, trailing blanks included. The text
    // typed is not checked as a date at this point, so "not a date" becomes the group's name.
    void newGroup_data() {
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("answer");
        QTest::newRow("employee") << "Employee" << "Enter a name for the new Employee" << "Employee Name" << "Zed";
        QTest::newRow("date takes any text") << "Date" << "Enter the new date (e.g 22/09/2010) " << "Date " << "not a date";
    }
    void newGroup() {
        QFETCH(QString, answer);
        EditFixture::folder().sGroupBy = FETCHED(QString, groupBy);
        // The clicked branch decides the mode of the new group: T/1/2 is the WBV branch, hence the
        // ModeWBV check below.
        fx.click("T/1/2");
        fx.prompts.inputs.enqueue(answer);
        NewGroupCommand();
        QCOMPARE(fx.prompts.asked[0].text, FETCHED(QString, prompt));
        QCOMPARE(fx.prompts.asked[0].title, FETCHED(QString, title));
        QCOMPARE(fx.prompts.asked[0].extra, QString());
        const Folder& f = EditFixture::folder();
        QCOMPARE(f.iGroupCount(), int16_t(4));
        // The group is looked up by name, because adding it may not put it last. The index found
        // is then used to check its node in the tree.
        int found = 0;
        for (int g = 1; g <= f.iGroupCount(); ++g)
            if (f.aGroups.at(g).sName == answer)
                found = g;
        QVERIFY(found > 0);
        QCOMPARE(f.aGroups.at(found).iMode, int16_t(ModeWBV));
        // The number comes from the default integration "2" that setUp puts into the preferences.
        QCOMPARE(f.aGroups.at(found).iIntegration, int16_t(2));
        QVERIFY(fx.tree->exists(NodeKeys::Group(1, ModeWBV, found)));
        // Unsaved, so that closing asks.
        QVERIFY(!f.bSaved);
    }

    void newGroupNeedsAFolderAndAName() {
        // On the home page no folder is current, so the command reports an error instead of asking
        // for a name.
        GoHome();
        NewGroupCommand();
        QCOMPARE(fx.prompts.messages(), QStringList{"Error. Please click on a folder in the treeview on the left"});
        fx.click("T/1/1");
        // An empty name counts as giving up: no group is made and the folder stays saved.
        fx.prompts.inputs.enqueue(QString());
        NewGroupCommand();
        QCOMPARE(EditFixture::folder().iGroupCount(), int16_t(3));
        QVERIFY(EditFixture::folder().bSaved);
    }

    void renameGroupWritesEveryMeasurement() {
        fx.click("E/1/1/1");
        fx.prompts.inputs.enqueue(QString("Anne"));
        RenameGroupCommand();
        QCOMPARE(fx.prompts.asked[0].text, QString("Enter the name of this Employee"));
        QCOMPARE(fx.prompts.asked[0].title, QString("Rename Employee"));
        QCOMPARE(fx.prompts.asked[0].extra, QString("Ann"));
        const MeasurementGroup& g = EditFixture::folder().aGroups.at(1);
        QCOMPARE(g.sName, QString("Anne"));
        // The group's name is also stored as the employee of each log. The two must change
        // together, or the logs would no longer match the group they are in.
        for (const Measurement& m : g.aMeasurements)
            QCOMPARE(m.sEmployee, QString("Anne"));
        QCOMPARE(fx.tree->text("E/1/1/1"), QString("Anne"));
        QVERIFY(!EditFixture::folder().bSaved);
        // The same name again: nothing happens.
        EditFixture::folder().bSaved = true;
        fx.prompts.inputs.enqueue(QString("Anne"));
        RenameGroupCommand();
        // The flag was set back by hand just before, so it would show any write made by the second
        // rename.
        QVERIFY(EditFixture::folder().bSaved);
    }

    // Years come back as two digits: 2010 gives 10, 1999 gives 99 and 2000 gives 0. Text that is
    // no date, or a day that does not exist such as 31 February, gives -1 in all three parts.
    void parseGroupDate_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("year");
        QTest::newRow("2010") << "22/09/2010" << 22 << 9 << 10;
        QTest::newRow("1999") << "15/03/1999" << 15 << 3 << 99;
        QTest::newRow("2000") << "01/01/2000" << 1 << 1 << 0;
        QTest::newRow("two-digit year") << "22/9/10" << 22 << 9 << 10;
        QTest::newRow("garbage") << "Drill" << -1 << -1 << -1;
        QTest::newRow("impossible day") << "31/02/2010" << -1 << -1 << -1;
    }
    void parseGroupDate() {
        QFETCH(QString, text);
        // Starts at 0 and not -1, so the rows for bad text prove that -1 is really written.
        int16_t d = 0, m = 0, y = 0;
        ParseGroupDate(text, d, m, y);
        QCOMPARE(int(d), FETCHED(int, day));
        QCOMPARE(int(m), FETCHED(int, month));
        QCOMPARE(int(y), FETCHED(int, year));
    }

    // A path with a leading backslash is taken as lying below the data path, and any other stands
    // for itself. Either way the result uses forward slashes and ends in one, so a file name can
    // be added directly.
    void imageFolderPath_data() {
        QTest::addColumn<QString>("imagePath");
        QTest::addColumn<QString>("dataPath");
        QTest::addColumn<QString>("expected");
        QTest::newRow("below data path") << "\\Images" << "/data/" << "/data/Images/";
        QTest::newRow("own folder") << "/pics" << "/data/" << "/pics/";
    }
    void imageFolderPath() {
        // setUp does not set these two preferences, so a test that depends on them has to set them
        // itself.
        gPrefs.gImagePath = FETCHED(QString, imagePath);
        gPrefs.gDataPath = FETCHED(QString, dataPath);
        QCOMPARE(ImageFolderPath(), FETCHED(QString, expected));
    }

    // Pictures are looked for in the picture folder: it is made on first use and a picture
    // chosen elsewhere is copied in; a different picture of the same name is refused.
    void pictures() {
        QTemporaryDir dir;
        const QString pics = dir.filePath("pics"); // not made yet
        gPrefs.gImagePath = pics;
        QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
        const QString source = dir.filePath("elsewhere/drill.png");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(source));
        QString status;
        // The callback refers to the local variable status, so it must not be called after this
        // function ends; cleanup drops it with gShell.reset.
        gShell.setStatusText = [&status](const QString& t) { status = t; };
        fx.click("E/1/1/1", 1);
        fx.prompts.files.enqueue(source);
        // The same command adds and deletes: with no picture stored it asks for a file, and with
        // one stored it removes it. The calls in this test alternate between the two.
        AddOrDeletePicture();
        QCOMPARE(fx.prompts.asked[0].kind, QString("open"));
        QCOMPARE(fx.prompts.asked[0].text, QString("Add Picture"));
        QVERIFY(QFileInfo(pics + "/drill.png").isFile());
        QCOMPARE(CurrentMeasurement()->sPicture, QString("drill.png"));
        QVERIFY(!EditFixture::folder().bSaved);
        QCOMPARE(status, QString("Picture drill.png is kept in the picture folder ") +
                             QDir::toNativeSeparators(pics + "/"));
        PictureThumbnailClicked();
        // The measurement stores the bare file name, and the picture folder is put in front when
        // the picture is shown.
        QCOMPARE(fx.forms.shown.last(), "picture " + pics + "/drill.png");
        // Delete marks the folder changed too.
        EditFixture::folder().bSaved = true;
        AddOrDeletePicture();
        QCOMPARE(CurrentMeasurement()->sPicture, QString());
        QVERIFY(!EditFixture::folder().bSaved);
        // The same picture again is taken as it is; another one of that name is refused.
        fx.prompts.files.enqueue(source);
        AddOrDeletePicture();
        // Deleting cleared the entry in the measurement but left the file in the picture folder,
        // so here the same file meets its own copy and is accepted.
        QCOMPARE(CurrentMeasurement()->sPicture, QString("drill.png"));
        AddOrDeletePicture(); // delete
        QVERIFY(QDir().mkpath(dir.filePath("other")));
        // Same name and size but another colour, so the names alone cannot tell the two files
        // apart.
        image.fill(Qt::blue);
        QVERIFY(image.save(dir.filePath("other/drill.png")));
        fx.prompts.files.enqueue(dir.filePath("other/drill.png"));
        // Messages are counted before the call, so the check shows that the refusal adds exactly
        // one.
        const int asked = fx.prompts.messages().size();
        AddOrDeletePicture();
        QCOMPARE(fx.prompts.messages().size(), asked + 1);
        QVERIFY(fx.prompts.messages().last().contains("already holds a different picture named drill.png"));
        QCOMPARE(CurrentMeasurement()->sPicture, QString());
        // A picture gone from the folder: a message naming the file, no form.
        QVERIFY(QFile::remove(pics + "/drill.png"));
        // Set by hand, because the command has just refused the picture and the file has been
        // removed: the entry now names a file that does not exist.
        CurrentMeasurement()->sPicture = "drill.png";
        const int shown = fx.forms.shown.size();
        PictureThumbnailClicked();
        QVERIFY(fx.prompts.messages().last().contains(pics + "/drill.png"));
        QCOMPARE(fx.forms.shown.size(), shown);
    }

    // Every one-line text the user types or pastes is stored as the box showed it: control
    // characters become blanks.
    void typedTextsStayOneLine_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("command");
        QTest::newRow("measurement note") << "E/1/1/1" << "note";
        QTest::newRow("location note") << "R/1/1" << "location note";
        QTest::newRow("snapshot note") << "S/1/1" << "snapshot note";
        QTest::newRow("folder name") << "I/1" << "rename folder";
        QTest::newRow("group name") << "E/1/1/1" << "rename group";
        QTest::newRow("new group") << "T/1/1" << "new group";
        QTest::newRow("log information") << "E/1/1/1" << "log";
        QTest::newRow("label edit") << "R/1/2" << "label";
    }
    void typedTextsStayOneLine() {
        QFETCH(QString, node);
        QFETCH(QString, command);
        // Carriage return, line feed, tab and escape each become one blank. That gives two blanks
        // after "Left", one after "grip" and one at the end, so nothing is trimmed or merged.
        const QString pasted = QString("Left\r\ngrip\tworn") + QChar(0x1b);
        const QString shown = "Left  grip worn ";
        fx.click(node, 1);
        // Serves the commands that ask through the prompter. The log form and the label edit get
        // the text by their own way further down.
        fx.prompts.inputs.enqueue(pasted);
        Folder& f = EditFixture::folder();
        QString stored;
        if (command == "note") {
            EditMeasurementNote();
            stored = CurrentMeasurement()->sNote;
        } else if (command == "location note") {
            EditLocationNote();
            stored = f.aLocations.at(1).sNote;
        } else if (command == "snapshot note") {
            EditSnapshotNote();
            stored = f.aOctaves.at(1).sNote;
        } else if (command == "rename folder") {
            RenameFolderCommand();
            stored = f.sName;
            QCOMPARE(fx.tree->text("I/1"), shown);
        } else if (command == "rename group") {
            RenameGroupCommand();
            stored = f.aGroups.at(1).sName;
            QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).sEmployee, shown);
        } else if (command == "new group") {
            NewGroupCommand();
            // The index of the new group is not fixed, so it is found by the start of its name. If
            // none is found, stored stays empty and the last check fails.
            for (const MeasurementGroup& g : f.aGroups)
                if (g.sName.startsWith("Left"))
                    stored = g.sName;
        } else if (command == "log") {
            // The employee stays Ann, so the log keeps its group and the cleaning of the texts is
            // tested without a move.
            fx.forms.details.enqueue(LogDetails{pasted, "Ann", pasted, "Yard"});
            EditLogInformation();
            stored = CurrentMeasurement()->sRecord;
            QCOMPARE(CurrentMeasurement()->sTool, shown);
        } else {
            LabelEdited(node, pasted);
            stored = f.aLocations.at(2).sName;
        }
        QCOMPARE(stored, shown);
    }

    // Cancel and an empty text differ here: nullopt keeps the old note, while an empty string
    // clears it.
    void measurementNote() {
        fx.click("E/1/1/1", 1);
        CurrentMeasurement()->sNote = "old";
        fx.prompts.inputs.enqueue(std::nullopt);
        EditMeasurementNote();
        QCOMPARE(CurrentMeasurement()->sNote, QString("old"));
        QCOMPARE(fx.prompts.asked[0].extra, QString("old"));
        fx.prompts.inputs.enqueue(QString());
        EditMeasurementNote();
        QCOMPARE(CurrentMeasurement()->sNote, QString());
    }

    // Unlike a measurement's note, a location's note is kept when the answer is empty.
    void locationAndSnapshotNotesKeepOnEmpty() {
        fx.click("R/1/1");
        EditFixture::folder().aLocations.at(1).sNote = "loc";
        fx.prompts.inputs.enqueue(QString());
        EditLocationNote();
        QCOMPARE(fx.prompts.asked[0].text, QString("Please enter the note text for 'Gate'."));
        QCOMPARE(EditFixture::folder().aLocations.at(1).sNote, QString("loc"));
        fx.click("S/1/2");
        fx.prompts.inputs.enqueue(QString("loud"));
        EditSnapshotNote();
        QCOMPARE(EditFixture::folder().aOctaves.at(2).sNote, QString("loud"));
    }

    void deleteSnapshot_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("which");
        QTest::newRow("only snapshot") << 1 << 1;
        QTest::newRow("2 of 4") << 4 << 2;
    }
    void deleteSnapshot() {
        QFETCH(int, count);
        QFETCH(int, which);
        Folder& f = EditFixture::folder();
        f.aOctaves.clear();
        for (int i = 1; i <= count; ++i) {
            OctaveSnapshot s;
            s.sName = QString("Snap %1").arg(i);
            f.aOctaves.append(s);
        }
        // The snapshots were replaced directly in the folder, so the branch is filled again to
        // give each a node to click.
        fx.tm->FillFolderBranch(1, false, {});
        fx.click(NodeKeys::Snapshot(1, which));
        DeleteSnapshotCommand();
        QCOMPARE(fx.prompts.asked[0].text, QString("Are you sure you wish to delete 'Snap %1' ?").arg(which));
        QCOMPARE(fx.prompts.asked[0].title, QString("Delete"));
        QCOMPARE(int(f.iOctaveCount()), count - 1);
        if (count == 1) {
            // With the last snapshot gone, the branch node O/1 goes too.
            QVERIFY(!fx.tree->exists("O/1"));
            return;
        }
        const QStringList left{"Snap 1", "Snap 3", "Snap 4"};
        // Snap 3 and Snap 4 move up to places 2 and 3, and their nodes must follow. The folder's
        // lists count from 1 but QStringList from 0, hence i - 1.
        for (int i = 1; i <= 3; ++i) {
            QCOMPARE(f.aOctaves.at(i).sName, left[i - 1]);
            QCOMPARE(fx.tree->text(NodeKeys::Snapshot(1, i)), left[i - 1]);
        }
        QVERIFY(!fx.tree->exists(NodeKeys::Snapshot(1, 4)));
    }

    void deleteOnlyLocationKeepsBranch() {
        Folder& f = EditFixture::folder();
        f.aLocations.removeAt(2);
        fx.tm->FillFolderBranch(1, false, {});
        fx.click("R/1/1");
        DeleteLocationCommand();
        QCOMPARE(fx.prompts.asked[0].text, QString("Are you sure you wish to delete 'Gate'?"));
        QCOMPARE(fx.prompts.asked[0].title, QString("Delete Location"));
        QCOMPARE(f.iLocationCount(), int16_t(0));
        // The branch of the locations stays when it is empty, unlike that of the snapshots, and
        // becomes the current node.
        QVERIFY(fx.tree->exists("L/1"));
        QCOMPARE(fx.tree->childCount("L/1"), 0);
        QCOMPARE(gApp.gCurKey, QString("L/1"));
    }

    void readings() {
        fx.click("R/1/2");
        // The second argument is the number of table rows with the header: three readings make 4.
        // Deleting reading 2 moves reading 3 into its place, where it gets number 2 but keeps its
        // value 3.
        DeleteReadingCommand(2, 4);
        const SurveyLocation& loc = EditFixture::folder().aLocations.at(2);
        QCOMPARE(loc.iReadingCount(), int16_t(2));
        QCOMPARE(loc.aReadings.at(2).iNo, int16_t(2));
        QCOMPARE(loc.aReadings.at(2).sngValue, 3.0f);
        // The flag true means exclude, so it stores N.
        IncludeExcludeReading(1, true);
        QCOMPARE(loc.aReadings.at(1).sInclude, QString("N"));
        IncludeExcludeReading(1, false);
        QCOMPARE(loc.aReadings.at(1).sInclude, QString("Y"));
        // The last reading of a table (header + one row) takes the location with it.
        DeleteReadingCommand(1, 2);
        // The command goes by the row count passed in, since loc still held two readings. The
        // location is gone now, so loc must not be used any more and the count is read through
        // folder().
        QCOMPARE(EditFixture::folder().iLocationCount(), int16_t(1));
    }

    // A folder's label can be edited, but not that of a group or of H/1.
    void labels() {
        fx.click("E/1/1/1");
        QVERIFY(!LabelEditAllowed());
        fx.click("H/1");
        QVERIFY(!LabelEditAllowed());
        fx.click("I/1");
        QVERIFY(LabelEditAllowed());
        LabelEdited("I/1", "Quarry");
        QCOMPARE(EditFixture::folder().sName, QString("Quarry"));
        QVERIFY(!EditFixture::folder().bSaved);
        // I/1 is still the clicked node, so LabelEdited goes by the key it is given and not by the
        // current node.
        LabelEdited("S/1/2", "Fan");
        QCOMPARE(EditFixture::folder().aOctaves.at(2).sName, QString("Fan"));
    }

    // The new name has to reach both the folder and its node.
    void renameFolder() {
        fx.click("I/1");
        fx.prompts.inputs.enqueue(QString("North"));
        RenameFolderCommand();
        QCOMPARE(fx.prompts.asked[0].text, QString("Enter a new name for this folder."));
        QCOMPARE(fx.prompts.asked[0].title, QString("Rename folder name"));
        QCOMPARE(fx.tree->text("I/1"), QString("North"));
        QCOMPARE(EditFixture::folder().sName, QString("North"));
    }

    // The group-by word goes into the captions. For Date the rename caption leaves it out and the
    // item is disabled. On a tab other than the first the edits are disabled, while renaming stays
    // available.
    void groupMenuCaptions_data() {
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("rename");
        QTest::addColumn<bool>("renameOn");
        QTest::addColumn<bool>("editsOn");
        QTest::newRow("tool, first tab") << "Tool" << 0 << "Rename Tool" << true << true;
        QTest::newRow("date") << "Date" << 0 << "Rename " << false << true;
        QTest::newRow("other tab") << "Employee" << 3 << "Rename Employee" << true << false;
    }
    void groupMenuCaptions() {
        QFETCH(QString, groupBy);
        EditFixture::folder().sGroupBy = groupBy;
        fx.click("E/1/1/1", 1);
        // With a picture stored the menu offers to delete it. The log is included, so the other
        // caption offers to exclude it.
        CurrentMeasurement()->sPicture = "a.png";
        const GroupMenuState s = GroupMenuStateNow(FETCHED(int, tab));
        QCOMPARE(s.includeCaption, QString("Exclude Measurement"));
        QCOMPARE(s.pictureCaption, QString("Delete Picture"));
        QCOMPARE(s.newCaption, "New " + groupBy);
        QCOMPARE(s.deleteCaption, "Delete " + groupBy);
        QCOMPARE(s.renameCaption, FETCHED(QString, rename));
        QCOMPARE(s.renameEnabled, FETCHED(bool, renameOn));
        QCOMPARE(s.editsEnabled, FETCHED(bool, editsOn));
    }
};

// Runs the tests under a QCoreApplication, so no display is needed; QImage works without a GUI
// application. The moc file is included below because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(TestEditCommands)
#include "tst_edit_commands.moc"
