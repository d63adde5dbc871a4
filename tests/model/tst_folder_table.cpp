// The folder table: dense positions, renumbering, stable chronological sort.
#include "core/ScriptedPrompter.h"
#include "model/FolderTable.h"

#include <QTest>

namespace {
// The tag goes into sRecord, which Tags reads back, so a test can tell which log ended up where
// after a removal or a sort. The start values are narrowed to 16 bits unchecked, and the year is
// passed in two digits, such as 99 or 10.
Measurement Log(int day, int month, int year, int hour, int minute, int second, const QString& tag) {
    Measurement m;
    m.iStartDay = static_cast<int16_t>(day);
    m.iStartMonth = static_cast<int16_t>(month);
    m.iStartYear = static_cast<int16_t>(year);
    m.iStartHour = static_cast<int16_t>(hour);
    m.iStartMinute = static_cast<int16_t>(minute);
    m.iStartSecond = static_cast<int16_t>(second);
    m.sRecord = tag;
    return m;
}

Folder NamedFolder(const QString& name, int nodeNo) {
    Folder f;
    f.sName = name;
    f.iNodeNo = static_cast<int16_t>(nodeNo);
    return f;
}

// Joins tag and stored number, for example "c#2", so one comparison checks both the order of the
// logs and their renumbering.
QStringList Tags(const MeasurementGroup& g) {
    QStringList out;
    for (const auto& m : g.aMeasurements)
        out << m.sRecord + QLatin1Char('#') + QString::number(m.iNo);
    return out;
}
} // namespace

// Builds folders, groups, logs and readings in memory and checks that positions run from 1 without
// gaps after appends and removals, while a folder's node number stays with it. Folder tests work
// on the shared gWorkspace, so init resets it first; group and sort tests use local objects. The
// sort tests feed logs through AppendMeasurement and compare the tags afterwards. The copy tests
// change one copy and look at the other.
class TestFolderTable : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and every data row, so folders appended by one
    // case cannot shift positions in the next.
    void init() { gWorkspace.reset(); }

    void closingMiddleFolderKeepsNodeNumbers() {
        AppendFolder(NamedFolder("A", 1));
        AppendFolder(NamedFolder("B", 2));
        AppendFolder(NamedFolder("C", 3));
        // Folder 3 and group 2 are made current so that the reset to folder 1 and group 0 after
        // the removal shows up.
        gWorkspace.gCurFolder = 3;
        gWorkspace.gCurGroup = 2;
        RemoveFolder(2);
        QCOMPARE(gWorkspace.gFolderCount(), 2);
        QCOMPARE(gWorkspace.gFolders.at(1).sName, QString("A"));
        QCOMPARE(gWorkspace.gFolders.at(2).sName, QString("C"));
        QCOMPARE(gWorkspace.gFolders.at(2).iNodeNo, 3);
        QCOMPARE(gWorkspace.gCurFolder, 1);
        QCOMPARE(gWorkspace.gCurGroup, 0);
        // From here position and node number differ: C moved to position 2 but is still node 3.
        // Node 2 left with B, and a lookup that finds nothing gives 0.
        QCOMPARE(FolderFromNodeNo(3), 2);
        QCOMPARE(FolderFromNodeNo(2), 0);
    }

    // Counts and positions are 16-bit: a collection refuses the 32768th element rather
    // than giving it position -32768.
    void collectionsStopAt32767() {
        Collection<int16_t> c;
        for (int i = 1; i <= 32767; ++i)
            QCOMPARE(c.append(int16_t(i)), int16_t(i));
        QVERIFY(c.hasRoomFor(0));
        QVERIFY(!c.hasRoomFor(1));
        // Positions start at 1, so 0 can stand for a refused append without being mistaken for a
        // place in the collection.
        QCOMPARE(c.append(1), int16_t(0));
        QVERIFY(!c.insert(1, 1));
        QCOMPARE(c.count(), int16_t(32767));
        QCOMPARE(c.at(32767), int16_t(32767));
    }

    void roomChecksTellTheUser_data() {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("adding");
        QTest::addColumn<bool>("room");
        QTest::newRow("last one fits") << 32766 << 1 << true;
        QTest::newRow("nothing added to a full folder") << 32767 << 0 << true;
        QTest::newRow("one too many") << 32767 << 1 << false;
        // 30000 + 2768 = 32768, one past the limit, so the check has to count the whole batch and
        // not just ask whether one more fits.
        QTest::newRow("a batch too large") << 30000 << 2768 << false;
    }
    void roomChecksTellTheUser() {
        QFETCH(int, groups);
        QFETCH(int, adding);
        QFETCH(bool, room);
        ScriptedPrompter prompts;
        setPrompter(&prompts);
        Folder f;
        for (int i = 0; i < groups; ++i)
            AppendGroup(f, MeasurementGroup());
        MeasurementGroup g;
        for (int i = 0; i < groups; ++i)
            AppendMeasurement(g, Measurement());
        const bool groupsFit = CheckRoomForGroups(f, adding);
        const bool logsFit = CheckRoomForMeasurements(g, adding);
        // Cleared before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the global pointer aimed at a destroyed local prompter.
        setPrompter(nullptr);
        QCOMPARE(groupsFit, room);
        QCOMPARE(logsFit, room);
        // A refused case expects both messages in the order of the two checks; a case with room
        // expects no message.
        QCOMPARE(prompts.messages(), (room ? QStringList() : QStringList{TooManyGroupsMessage(), TooManyMeasurementsMessage()}));
        QCOMPARE(f.iGroupCount(), int16_t(groups));
    }

    void folderFromNodeNoFollowsTheTable() {
        for (int n : {5, 7, 9})
            AppendFolder(NamedFolder("F", n));
        QCOMPARE(FolderFromNodeNo(9), int16_t(3));
        RemoveFolder(1);
        QCOMPARE(FolderFromNodeNo(9), int16_t(2));
        QCOMPARE(FolderFromNodeNo(5), int16_t(0));
        AppendFolder(NamedFolder("G", 5));
        QCOMPARE(FolderFromNodeNo(5), int16_t(3));
        gWorkspace.gFolders.at(1).iNodeNo = 11; // changed behind its back
        // The table now holds nodes 11, 9 and 5. The lookup has to read the current numbers: a
        // remembered position for 7 would still answer 1.
        QCOMPARE(FolderFromNodeNo(7), int16_t(0));
        QCOMPARE(FolderFromNodeNo(11), int16_t(1));
    }

    void closingOnlyFolderLeavesCurrentOutOfRange() {
        AppendFolder(NamedFolder("A", 1));
        RemoveFolder(1);
        QCOMPARE(gWorkspace.gFolderCount(), 0);
        QCOMPARE(gWorkspace.gCurFolder, 1);
        // The current folder number stays 1 although the table is empty, so callers have to test
        // the returned pointers and not the number.
        QVERIFY(CurrentFolder() == nullptr);
        QVERIFY(CurrentGroup() == nullptr);
    }

    void removalRenumbers() {
        MeasurementGroup g;
        for (const char* t : {"a", "b", "c", "d"})
            AppendMeasurement(g, Log(1, 1, 10, 0, 0, 0, t));
        RemoveMeasurement(g, 2);
        QCOMPARE(Tags(g), QStringList({"a#1", "c#2", "d#3"}));
        QCOMPARE(g.iMeasurementCount(), 3);

        SurveyLocation loc;
        for (int i = 1; i <= 3; ++i) {
            LocationReading r;
            r.iNo = static_cast<int16_t>(i);
            // The value repeats the original number, so after reading 1 is removed, value 2 at
            // position 1 proves that the readings moved up and were renumbered.
            r.sngValue = static_cast<float>(i);
            loc.aReadings.append(r);
        }
        RemoveReading(loc, 1);
        QCOMPARE(loc.aReadings.at(1).iNo, 1);
        QCOMPARE(loc.aReadings.at(1).sngValue, 2.0f);
        QCOMPARE(loc.aReadings.at(2).iNo, 2);
    }

    void groupsNumberedByPosition() {
        Folder f;
        QCOMPARE(AppendGroup(f, MeasurementGroup{}), 1);
        QCOMPARE(AppendGroup(f, MeasurementGroup{}), 2);
        QCOMPARE(f.aGroups.at(2).iGroupNo, 2);
        RemoveGroup(f, 1);
        QCOMPARE(f.iGroupCount(), 1);
    }

    void sortGroupByTime_data() {
        QTest::addColumn<QList<Measurement>>("logs");
        QTest::addColumn<QStringList>("expected");
        // Compared as plain numbers, year 0 would sort before 99. The expected order needs 0 read
        // as 2000 and 99 as 1999.
        QTest::newRow("century pivot 99/00")
            << QList<Measurement>{Log(1, 1, 0, 8, 0, 0, "y2000"), Log(31, 12, 99, 23, 59, 59, "y1999")}
            << QStringList{"y1999#1", "y2000#2"};
        QTest::newRow("29 is 2029, 30 is 1930")
            << QList<Measurement>{Log(1, 1, 29, 0, 0, 0, "y2029"), Log(1, 1, 30, 0, 0, 0, "y1930")}
            << QStringList{"y1930#1", "y2029#2"};
        // p, q and r all start on 1 February at 9:00 and must stay in that order, while "late", a
        // day later, moves from first to last.
        QTest::newRow("equal starts keep their order")
            << QList<Measurement>{Log(2, 2, 10, 9, 0, 0, "late"), Log(1, 2, 10, 9, 0, 0, "p"),
                                  Log(1, 2, 10, 9, 0, 0, "q"), Log(1, 2, 10, 9, 0, 0, "r")}
            << QStringList{"p#1", "q#2", "r#3", "late#4"};
        QTest::newRow("seconds decide")
            << QList<Measurement>{Log(5, 5, 5, 10, 10, 11, "b"), Log(5, 5, 5, 10, 10, 10, "a")}
            << QStringList{"a#1", "b#2"};
        QTest::newRow("single log unchanged") << QList<Measurement>{Log(5, 5, 5, 1, 1, 1, "only")}
                                              << QStringList{"only#1"};
    }

    // The slot has the same name as the function it tests, so the call needs the leading :: to
    // reach the global one.
    void sortGroupByTime() {
        QFETCH(QList<Measurement>, logs);
        QFETCH(QStringList, expected);
        MeasurementGroup g;
        for (const auto& m : logs)
            AppendMeasurement(g, m);
        ::SortGroupByTime(g);
        QCOMPARE(Tags(g), expected);
    }

    void deepCopy() {
        Folder a;
        MeasurementGroup g;
        AppendMeasurement(g, Log(1, 1, 1, 1, 1, 1, "orig"));
        AppendGroup(a, g);
        Folder b = a;
        // Writes through two nested collections of the copy; had either level been shared by
        // pointer, the original would change too.
        b.aGroups.at(1).aMeasurements.at(1).sRecord = "changed";
        QCOMPARE(a.aGroups.at(1).aMeasurements.at(1).sRecord, QString("orig"));
    }

    // A copy of a folder (undo keeps one before and one after every edit) shares the time
    // histories until one side changes its own.
    void copiesShareHistoriesUntilChanged() {
        Folder a;
        MeasurementGroup g;
        Measurement m = Log(1, 1, 1, 1, 1, 1, "orig");
        m.aHistory.resize(20000);
        m.aHistory[5].at(0, 0) = 1.5f;
        AppendMeasurement(g, m);
        AppendGroup(a, g);
        Folder b = a;
        const Measurement& ma = a.aGroups.at(1).aMeasurements.at(1);
        Measurement& mb = b.aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(mb.aHistory.constData(), ma.aHistory.constData());
        // Non-const access makes the Qt container detach, so this write gives mb its own storage
        // and leaves 1.5 in ma. The pointer comparison before it uses constData, which does not
        // detach.
        mb.aHistory[5].at(0, 0) = 2.5f;
        QVERIFY(mb.aHistory.constData() != ma.aHistory.constData());
        QCOMPARE(ma.aHistory.at(5).at(0, 0), 1.5f);
        QCOMPARE(mb.aHistory.at(5).at(0, 0), 2.5f);
    }

    void fixedText() {
        QCOMPARE(FixedText("", 1), QString(" "));
        QCOMPARE(FixedText("INSX", 3), QString("INS"));
        QCOMPARE(FixedText("D", 3), QString("D  "));
        // A default measurement already has the one-blank form that FixedText("", 1) produces.
        QCOMPARE(Measurement{}.sDeleted, QString(" "));
    }
};

QTEST_GUILESS_MAIN(TestFolderTable)
#include "tst_folder_table.moc"
