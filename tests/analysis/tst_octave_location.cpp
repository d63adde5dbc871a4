// Octave snapshot and comparison charts, survey location table, copy and chart: titles,
// footnotes with their aligned band values, the comparison's refusals and the deletion
// of a location without readings.
#include "analysis/ChartData.h"
#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "core/ScriptedPrompter.h"
#include "model/MemoryTreeControl.h"
#include "model/NodeKeys.h"

#include <QTest>

namespace {
// Checks the octave charts and the survey location views as data, without drawing anything. The
// two builders make a snapshot and a reading with fixed values; each test changes only the fields
// it is about, passes the result to a chart, table or text function and compares titles, series
// and footnotes literally. Where the user would be asked something, a ScriptedPrompter supplies
// answers queued beforehand and records the messages. The deletion test adds an in-memory tree,
// because there the record, the tree nodes and the folder's saved flag must change together.
OctaveSnapshot Snapshot(const QString& name, const QString& quantity, const QString& filter) {
    OctaveSnapshot s;
    s.sName = name;
    s.sQuantity = quantity;
    s.sFilter = filter;
    s.sRange = QStringLiteral("HI");
    s.asngBand = {1.5f, 22.2f, 3, 1234.5f, 5, 66.5f, 7, 88, 9, 10};
    s.lHour = 14;
    s.lMinute = 5;
    s.iDay = 15;
    s.iMonth = 3;
    s.iYear = 11;
    s.sNote = QStringLiteral("Fan end");
    return s;
}

// The number is also used as the minute, so reading 3 is taken at 10:03 and a row can be
// recognised by its time. A reading that is not deleted carries a single blank in sDeleted, not an
// empty string; "D" marks a deleted one.
LocationReading Reading(int no, float value, const QString& include, const QString& deleted = QStringLiteral(" ")) {
    LocationReading r;
    r.iNo = int16_t(no);
    r.lHour = 10;
    r.lMinute = no;
    r.iDay = 15;
    r.iMonth = 3;
    r.iYear = 11;
    r.sngValue = value;
    r.sDetector = QStringLiteral("RMS");
    r.sFilter = QStringLiteral("Linear");
    r.sQuantity = QStringLiteral("ACC");
    r.sInclude = include;
    r.sDeleted = deleted;
    return r;
}
} // namespace

class TestOctaveLocation : public QObject {
    Q_OBJECT
private slots:
    // The chart and table functions below take no locale argument, so the default is fixed once to
    // keep the expected dates and decimal points independent of the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }

    void bandFiller_data() {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("spaces");
        // The filler is the width less the lengths of reference and value text: 13 - 8 for "
        // 16Hz: " - 3 for "1.5" leaves 2 blanks.
        QTest::newRow("16Hz short value") << "  16Hz: " << 1.5 << 13 << 2;
        QTest::newRow("31Hz") << " 31Hz: " << 22.2 << 13 << 2;
        QTest::newRow("1234.5 gets none") << "125Hz: " << 1234.5 << 13 << 0;
        // Reference and value need 8 + 8 = 16 characters here, more than the width of 13. The
        // count must stop at 0 and not go to -3.
        QTest::newRow("longer than the width") << "  16Hz: " << 123456.0 << 13 << 0;
        QTest::newRow("1kHz reference is shorter") << "1kHz: " << 7.0 << 12 << 3;
    }
    void bandFiller() {
        QFETCH(QString, reference);
        QFETCH(double, value);
        QFETCH(int, width);
        QFETCH(int, spaces);
        QCOMPARE(BandFiller(reference, BandValueText(value), width), QString(spaces, QLatin1Char(' ')));
    }

    void snapshotChart() {
        const ChartData c = SnapshotChart(Snapshot("Snap 1", "ACC", "Lin"), false);
        QCOMPARE(c.kind, ChartData::Bars);
        QCOMPARE(c.title, QStringLiteral("Snap 1"));
        QCOMPARE(c.categories, OctaveBandLabels());
        QCOMPARE(c.series.size(), 1);
        QVERIFY(c.series[0].name.isEmpty());
        // 1234.5 is exact in single precision, so the widened band value can be compared with the
        // double literal without a tolerance.
        QCOMPARE(c.series[0].values[3], 1234.5);
        QCOMPARE(c.yTitle, QStringLiteral("Acceleration (ms-2)"));
        QVERIFY(c.xTitle.isEmpty());
        QVERIFY(!c.legend);
        // The 125Hz entry fills its 13 characters completely (7 for the reference, 6 for
        // "1234.5"), so the next label follows without a blank: "1234.5250Hz:". The band lines
        // depend on exact character counts, so a change to a label or a width shows up here.
        QCOMPARE(c.footnote, QStringLiteral("Type: ACC\n    Filter: Lin\n   Range: HI\n"
                                            " 16Hz: 1.5   31Hz: 22.2  63Hz:  3.0   125Hz: 1234.5250Hz: 5.0     \n"
                                            "500Hz: 66.5  1kHz:  7.0   2kHz:  88.0   4kHz:  9.0    8kHz:  10.0\n"
                                            "Recorded on 15/03/11 at 14:05\nFan end"));
        QCOMPARE(SnapshotChart(Snapshot("V", "VEL", "Lin"), false).yTitle, QStringLiteral("Velocity (mms-1)"));
        // XYZ is neither ACC nor VEL; for such a quantity the chart data must carry the keepYTitle
        // flag.
        const ChartData other = SnapshotChart(Snapshot("O", "XYZ", "Lin"), false);
        QVERIFY(other.keepYTitle);
    }

    // The chart copy writes each value as the shortest text that reads back to it as
    // stored: a single band value 0.1 as "0.1".
    void chartNumbersAreShortest_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Widened to double, 0.1f is 0.10000000149..., and printing it at double precision would
        // show digits the band never had. The shortest text that reads back to the same single is
        // "0.1".
        QTest::newRow("single 0.1") << double(0.1f) << "0.1";
        QTest::newRow("single 1234.5") << double(1234.5f) << "1234.5";
        QTest::newRow("single 3.1415927") << double(3.14159274f) << "3.1415927";
        QTest::newRow("single 1e-7") << double(1e-7f) << "1e-07";
        QTest::newRow("whole single") << 125.0 << "125";
        // 0.29 as a double does not survive a round trip through single precision, so it has to be
        // written as the shortest double text instead.
        QTest::newRow("rounded double 0.29") << 0.29 << "0.29";
        QTest::newRow("single 10") << 10.0 << "10";
        QTest::newRow("double 0.3") << 0.3 << "0.3";
    }
    void chartNumbersAreShortest() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(ChartNumberText(value, QLocale::c()), text);
    }

    void snapshotCopyWritesStoredBands() {
        OctaveSnapshot s = Snapshot("Snap 1", "ACC", "Lin");
        s.asngBand[0] = 0.1f;
        const QStringList lines = ChartDataText(SnapshotChart(s, false)).split("\r\n");
        QCOMPARE(lines.at(1), QString("16Hz\t0.1"));
    }

    void comparisonOfDifferentTypesDrawsNothing() {
        ScriptedPrompter prompts;
        // No answer is queued, because different quantities end the comparison with a message and
        // leave nothing for the user to decide.
        const auto c = CompareSnapshots(Snapshot("A", "ACC", "Lin"), Snapshot("B", "VEL", "Lin"), false, prompts);
        QVERIFY(!c);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().first(), QString::fromLatin1(kCompareTypeWarning));
    }

    void comparisonOfDifferentFiltersAsks_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No draws nothing") << false;
        QTest::newRow("Yes draws") << true;
    }
    void comparisonOfDifferentFiltersAsks() {
        QFETCH(bool, yes);
        ScriptedPrompter prompts;
        prompts.answers.enqueue(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
        // The remembered snapshot differs in filter, range, day and note, so each bracketed part
        // of the footnote has something to show.
        OctaveSnapshot remembered = Snapshot("B", "ACC", "A-wt");
        remembered.sRange = QStringLiteral("LO");
        remembered.iDay = 16;
        remembered.sNote = QStringLiteral("Motor end");
        const auto c = CompareSnapshots(Snapshot("A", "ACC", "Lin"), remembered, false, prompts);
        QCOMPARE(prompts.messages().size(), 1);
        QCOMPARE(prompts.messages().first(), QString::fromLatin1(kCompareFilterQuestion));
        QCOMPARE(bool(c), yes);
        // After No there is no chart, and reading through the empty result below would be invalid.
        if (!c)
            return;
        QCOMPARE(c->title, QStringLiteral("Comparison  A / (B)"));
        QCOMPARE(c->series.size(), 2);
        QCOMPARE(c->series[0].name, QStringLiteral("A"));
        QCOMPARE(c->series[1].name, QStringLiteral("B"));
        // The remembered snapshot's values stand in brackets after the current ones. Type appears
        // once because the two must agree on it before a chart is made.
        QCOMPARE(c->footnote, QStringLiteral("Type: ACC   Filter: Lin (A-wt)   Range: HI (LO)\n"
                                             "Recorded on 15/03/11 at 14:05  (16/03/11 at 14:05)\n"
                                             "Fan end\n(Motor end)"));
    }

    void sameFilterComparesWithoutAsking() {
        ScriptedPrompter prompts;
        OctaveSnapshot remembered = Snapshot("B", "ACC", "Lin");
        // An empty remembered note must add no line at all, not an empty pair of brackets. Filter
        // and range are equal here and appear once, while the second date is printed even though
        // it is the same.
        remembered.sNote.clear();
        const auto c = CompareSnapshots(Snapshot("A", "ACC", "Lin"), remembered, false, prompts);
        QVERIFY(c);
        QVERIFY(prompts.messages().isEmpty());
        QCOMPARE(c->footnote, QStringLiteral("Type: ACC   Filter: Lin   Range: HI\n"
                                             "Recorded on 15/03/11 at 14:05  (15/03/11 at 14:05)\nFan end"));
    }

    void locationTableAndCopySkipDeletedReadings() {
        SurveyLocation loc;
        loc.sName = QStringLiteral("Pump room");
        loc.aReadings.append(Reading(1, 1.25f, "Y"));
        // Deleted but still stored: the table has to leave it out without renumbering, so its
        // second row is reading 3.
        loc.aReadings.append(Reading(2, 3.5f, "N", "D"));
        loc.aReadings.append(Reading(3, 1234.567f, "N"));
        const LocationTable t = BuildLocationTable(loc);
        QCOMPARE(t.headers.size(), 8);
        QCOMPARE(t.widths, (QVector<int>{500, 1000, 1000, 1500, 1500, 1500, 1500, 1000}));
        QCOMPARE(t.rows.size(), 2);
        // Values are rounded to two decimals, so 1234.567 becomes 1234.57, and the include flag
        // "N" is spelled out as "No".
        QCOMPARE(t.rows[1], (QStringList{"3", "15/03/11", "10:03", "1234.57um", "RMS", "Linear", "ACC", "No"}));
        QCOMPARE(LocationClipboardText(loc),
                 QStringLiteral("Pump room\r\nNo\tDate\tTime\tUnit\tDetector\tFilter\tType\tInc\r\n\r\n"
                                "1\t15/03/11\t10:01\t1.25um\tRMS\tLinear\tACC\tYes\r\n"
                                "3\t15/03/11\t10:03\t1234.57um\tRMS\tLinear\tACC\tNo\r\n"));
        // at() counts from 1 here, so these are the two readings still showing. With both deleted,
        // the copy keeps the location name, the headings and the blank line, and has no rows.
        loc.aReadings.at(1).sDeleted = QStringLiteral("D");
        loc.aReadings.at(3).sDeleted = QStringLiteral("D");
        QCOMPARE(LocationClipboardText(loc),
                 QStringLiteral("Pump room\r\nNo\tDate\tTime\tUnit\tDetector\tFilter\tType\tInc\r\n\r\n"));
    }

    void locationChart_data() {
        QTest::addColumn<int>("readings");
        QTest::addColumn<bool>("excludeAll");
        QTest::addColumn<int>("categories");
        QTest::addColumn<int>("labelEvery");
        QTest::newRow("fewer than 10 label every one") << 7 << false << 7 << 1;
        // The expected steps fit a tenth of the charted readings cut to a whole number, with 1 as
        // the least: 25 gives 2 and 7 gives 1. A step of 0 would be no usable label interval.
        QTest::newRow("25 readings") << 25 << false << 25 << 2;
        QTest::newRow("all excluded") << 12 << true << 0 << 1;
    }
    void locationChart() {
        QFETCH(int, readings);
        QFETCH(bool, excludeAll);
        QFETCH(int, categories);
        QFETCH(int, labelEvery);
        SurveyLocation loc;
        loc.sName = QStringLiteral("Yard");
        loc.sNote = QStringLiteral("North wall");
        for (int i = 1; i <= readings; ++i)
            loc.aReadings.append(Reading(i, float(i), excludeAll ? "N" : "Y"));
        // Excluded readings give no category, yet title, axis title, series and footnote are the
        // same for all data rows, so they must not depend on there being a point to draw.
        const ChartData c = LocationChart(loc, false, 1);
        QCOMPARE(c.categoryCount(), categories);
        QCOMPARE(c.labelEvery, labelEvery);
        QCOMPARE(c.series.size(), 1);
        QCOMPARE(c.series[0].penUnits, 1);
        QCOMPARE(c.title, QStringLiteral("Yard"));
        QCOMPARE(c.yTitle, QStringLiteral("Acceleration / ms-2"));
        QVERIFY(!c.xGrid);
        QCOMPARE(c.footnote, QStringLiteral("Type: ACC    Detector: RMS    Filter: Linear\nNorth wall"));
        // In the "all excluded" row the category list is empty, and calling first() on an empty
        // list is not allowed.
        if (categories)
            QCOMPARE(c.categories.first(), QStringLiteral("15/03/11 10:01"));
    }

    void threeDimensionalChartOfManyReadingsAsksFirst() {
        SurveyLocation loc;
        for (int i = 1; i <= 201; ++i)
            loc.aReadings.append(Reading(i, 1, "Y"));
        ScriptedPrompter prompts;
        // The flat chart goes ahead without asking, whatever the count. The answer is queued only
        // afterwards, so that it is there for the 3D call alone. The test uses 201 readings and
        // does not show where exactly the limit lies.
        QVERIFY(ConfirmLocationChart(loc, false, prompts));
        QVERIFY(prompts.messages().isEmpty());
        prompts.answers.enqueue(Prompter::Answer::No);
        QVERIFY(!ConfirmLocationChart(loc, true, prompts));
        QCOMPARE(prompts.messages().first(),
                 QStringLiteral("Drawing a 3D chart of this data may take a considerable amount of time and may cause "
                                "your computer to hang.\nDo you wish to continue?"));
    }

    void emptyLocationIsDeletedOnYes_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("onlyChild");
        QTest::newRow("No leaves everything") << false << true;
        QTest::newRow("Yes removes node and branch") << true << true;
        QTest::newRow("Yes keeps a branch with other locations") << true << false;
    }
    void emptyLocationIsDeletedOnYes() {
        QFETCH(bool, yes);
        QFETCH(bool, onlyChild);
        MemoryTreeControl tree;
        Folder f;
        f.iNodeNo = 4;
        f.bSaved = true;
        // The folder holds one location in every data row. The second location of the last row
        // exists only as a tree node, so whether the branch stays is decided by the nodes left in
        // the tree and not by the folder's records.
        f.aLocations.append(SurveyLocation{});
        // Nodes are added from the top down, since each add names its parent's key; the empty key
        // stands for the root.
        tree.add({}, NodeKeys::Folder(4), "F", "Instrument");
        tree.add(NodeKeys::Folder(4), NodeKeys::Locations(4), "Locations", "Locations");
        tree.add(NodeKeys::Locations(4), NodeKeys::Location(4, 1), "", "Location");
        if (!onlyChild)
            tree.add(NodeKeys::Locations(4), NodeKeys::Location(4, 2), "Other", "Location");
        ScriptedPrompter prompts;
        prompts.answers.enqueue(yes ? Prompter::Answer::Yes : Prompter::Answer::No);
        QCOMPARE(OfferEmptyLocationDeletion(f, 1, &tree, prompts), yes);
        QCOMPARE(prompts.messages().first(), QString::fromLatin1(kEmptyLocationQuestion));
        QCOMPARE(tree.exists(NodeKeys::Location(4, 1)), !yes);
        // The branch goes only together with its last location: it is still there after No, and
        // after Yes if "Other" remains.
        QCOMPARE(tree.exists(NodeKeys::Locations(4)), !yes || !onlyChild);
        // Deletion marks the record "D" and leaves it in the array, so the numbers of other
        // locations stay valid. The folder counts as unsaved only when something was in fact
        // changed.
        QCOMPARE(f.aLocations.at(1).sDeleted, yes ? QStringLiteral("D") : QStringLiteral(" "));
        QCOMPARE(f.bSaved, !yes);
    }
};

QTEST_GUILESS_MAIN(TestOctaveLocation)
#include "tst_octave_location.moc"
