// The data file grammar: reading every block, writing it back byte for byte, the
// quoting and number rules, the two forms, and damaged files.
#include "FixtureFiles.h"
#include "files/DataFileFormat.h"
#include "model/FolderTable.h"

#include <QTest>

namespace {
// Line numbers (1-based) of the 37-line example.
constexpr int kHeaderLine = 1;
// The list tests subtract 1 from these to index into split text. DataFileError counts lines from 1
// as well, so the damaged-file rows for the mode code and the duration expect these same numbers,
// 17 and 33.
constexpr int kModeLine = 17;
constexpr int kDurationLine = 33;
constexpr int kVdvLine = 35;

// Keeps the error in a local so that a test that doesn't care about it can leave err null; when
// err is given it is filled on success too. out is handed straight to the parser, so warnings and
// the header stay available to the caller.
bool Parse(const QByteArray& bytes, bool older, DataFileContents& out, DataFileError* err = nullptr) {
    DataFileError e;
    const bool ok = ParseDataFile(View(bytes), older, out, e);
    if (err)
        *err = e;
    return ok;
}

// Returns a value so that tests can chain straight into the folder. QVERIFY and QCOMPARE return
// from a void function and can't be used here, so a failed parse, or a file with more or fewer
// than one folder, prints a warning and gives an empty Folder. The comparisons in the calling test
// then have to catch it.
Folder ParseOne(const QByteArray& bytes, bool older) {
    DataFileContents c;
    DataFileError e;
    if (!ParseDataFile(View(bytes), older, c, e) || c.folders.size() != 1) {
        qWarning() << "parse failed:" << e.description << "line" << e.line;
        return {};
    }
    return c.folders.front();
}
} // namespace

// Qt Test runs each private slot as a test. A slot with the same name plus _data is not a test
// itself: it fills the table first, and its partner then runs once per row, fetching the columns
// by name.
class TestDataFileFormat : public QObject {
    Q_OBJECT
private slots:
    void readsTheOlderFormExample() {
        const QByteArray bytes = ReadAll(FixturePath("example37.cd3"));
        DataFileContents c;
        QVERIFY(Parse(bytes, true, c));
        QCOMPARE(c.header.sFolderCount, QString("1"));
        QVERIFY(!c.header.isMultiFolder());
        QCOMPARE(c.folders.size(), size_t(1));
        const Folder& f = c.folders.front();
        QCOMPARE(f.sName, QString("Site A"));
        QCOMPARE(f.sGroupBy, QString("Employee"));
        // The counts are derived from the tables, and the tables count from 1: with a group count
        // of 1, the first group is at(1). The history samples inside a measurement are different
        // and count from 0.
        QCOMPARE(f.iLocationCount(), int16_t(0));
        QCOMPARE(f.iOctaveCount(), int16_t(0));
        QCOMPARE(f.iGroupCount(), int16_t(1));
        const MeasurementGroup& g = f.aGroups.at(1);
        QCOMPARE(g.sName, QString("Smith"));
        QCOMPARE(g.iMode, int16_t(ModeHAV));
        QCOMPARE(g.iMeasurementCount(), int16_t(1));
        const Measurement& m = g.aMeasurements.at(1);
        QCOMPARE(m.sInclude, QString("Y"));
        QCOMPARE(m.iNo, int16_t(1));
        QCOMPARE(m.iStartHour, int16_t(9));
        QCOMPARE(m.iStartMinute, int16_t(30));
        QCOMPARE(m.iStartDay, int16_t(15));
        QCOMPARE(m.iStartMonth, int16_t(3));
        // The year is kept as the two digits in the file, so 11 is compared and not 2011.
        QCOMPARE(m.iStartYear, int16_t(11));
        QCOMPARE(m.dX, 2.5);
        QCOMPARE(m.dY, 3.1);
        QCOMPARE(m.dZ, 0.75);
        QCOMPARE(m.sOverloadX, QString("N"));
        QCOMPARE(m.lExpHours, 2);
        QCOMPARE(m.lExpMinutes, 30);
        QCOMPARE(m.iDurHours, int16_t(1));
        QCOMPARE(m.iDurMinutes, int16_t(30));
        QCOMPARE(m.iDurSeconds, int16_t(5));
        QCOMPARE(m.lHistoryBytes, 0);
        QCOMPARE(m.dVdvX, 0.5);
        QCOMPARE(m.dVdvY, 1.25);
        QCOMPARE(m.dVdvZ, 3.0);
        QCOMPARE(m.sNote, QString("Grinder check"));
        // The older form holds no units: g and displacement are assumed.
        QCOMPARE(m.iUnits, int16_t(2));
        // Integration 0 stands in for what the older form leaves out, next to units 2 on the
        // measurement. The group keeps its own units at 0, so the assumed value is set on the
        // measurement alone.
        QCOMPARE(m.iIntegration, int16_t(0));
        QCOMPARE(g.iUnits, int16_t(0));
        QCOMPARE(m.iHistoryCount(), int16_t(0));
    }

    void rewritesFixturesByteForByte_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("older example") << "example37.cd3";
        QTest::newRow("newer survey") << "survey.cd5";
    }
    void rewritesFixturesByteForByte() {
        QFETCH(QString, name);
        const QByteArray bytes = ReadAll(FixturePath(name));
        QVERIFY(!bytes.isEmpty());
        const bool older = IsOlderFormPath(name);
        const Folder f = ParseOne(bytes, older);
        // Equality of bytes holds because both fixtures are already in the form the writer gives.
        // A file with mode code 3, or with unneeded quotes, reads correctly but is written
        // differently, so such lines don't belong in these fixtures.
        QCOMPARE(FormatDataFile(f, older), bytes);
    }

    void readsTheNewerFormSurvey() {
        const Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        QCOMPARE(f.sGroupBy, QString("Tool"));
        QCOMPARE(f.iLocationCount(), int16_t(1));
        const SurveyLocation& loc = f.aLocations.at(1);
        QCOMPARE(loc.sName, QString("Pump room"));
        QCOMPARE(loc.iLocationNo, int16_t(3));
        QCOMPARE(loc.sNote, QString("near the door"));
        QCOMPARE(loc.iReadingCount(), int16_t(2));
        const LocationReading& r2 = loc.aReadings.at(2);
        QCOMPARE(r2.iNo, int16_t(2));
        QCOMPARE(r2.lMinute, 6);
        // QCOMPARE compares float and double values approximately, so this checks the number and
        // not its last bit. The exact text, 1E-05, is held by the byte comparison in
        // rewritesFixturesByteForByte.
        QCOMPARE(r2.sngValue, 1e-5f);
        QCOMPARE(r2.sDetector, QString("Peak"));
        QCOMPARE(r2.sFilter, QString("High Pass"));
        // One blank is a real value here, different from an empty item. It survives a save because
        // the writer puts quotes around items that start or end with a blank; bare, the reader
        // would trim it away.
        QCOMPARE(r2.sSpare, QString(" "));
        QCOMPARE(r2.sReadingType, QString("MAX"));
        QCOMPARE(r2.sInclude, QString("N"));

        QCOMPARE(f.iGroupCount(), int16_t(2));
        const MeasurementGroup& drill = f.aGroups.at(1);
        QCOMPARE(drill.iIntegration, int16_t(2));
        const Measurement& m1 = drill.aMeasurements.at(1);
        QCOMPARE(m1.sEmployee, QString("Smith, J"));
        QCOMPARE(m1.sSerialNo, QString("SN123"));
        QCOMPARE(m1.sCalDue, QString("01/02/2012"));
        QCOMPARE(m1.lHistoryBytes, 4096);
        QCOMPARE(m1.iStartSecond, int16_t(12));
        QCOMPARE(m1.aiWeighting[1], int16_t(4));
        QCOMPARE(m1.iStopYear, int16_t(11));
        QCOMPARE(m1.iHistoryInterval, int16_t(1));
        QCOMPARE(m1.adSecondA[2], 0.7);
        QCOMPARE(m1.adAxisOriginal[0], 1.5);
        QCOMPARE(m1.adSecondB[1], 2.6);
        // Three samples mean three values on each of the nine history lines. For k = 4 the loop
        // below looks at axis 1, parameter 1, and expects 1.25, 2.25 and 3.25 for samples 0, 1 and
        // 2.
        QCOMPARE(m1.iHistoryCount(), int16_t(3));
        // Line k holds parameter k/3 of axis k%3; values there are (k+1)/4 + sample.
        for (int k = 0; k < 9; ++k)
            for (int i = 0; i < 3; ++i)
                QCOMPARE(m1.aHistory[size_t(i)].at(k % 3, k / 3), float((k + 1) * 0.25 + i));
        QCOMPARE(m1.sVersion, QString("V1.02"));
        QCOMPARE(m1.sInstrument, QString("Quivra 4410"));
        QCOMPARE(m1.iHistoryKind, int16_t(1));
        QCOMPARE(m1.sPicture, QString("drill.jpg"));
        QCOMPARE(m1.dExtra, 3.25);
        const Measurement& m2 = drill.aMeasurements.at(2);
        QCOMPARE(m2.sEmployee, QString(" lead"));
        QCOMPARE(m2.sInclude, QString("N"));
        QCOMPARE(m2.dX, 1e-5);
        QCOMPARE(m2.dY, 1.5e20);
        QCOMPARE(m2.iDurMinutes, int16_t(20));
        QCOMPARE(m2.sApplication, QString("Pump"));
        QCOMPARE(m2.iHistoryCount(), int16_t(0));
        QCOMPARE(f.aGroups.at(2).sSpare, QString("spare text"));
        QCOMPARE(f.aGroups.at(2).iMode, int16_t(ModeWBV));

        QCOMPARE(f.iOctaveCount(), int16_t(1));
        const OctaveSnapshot& o = f.aOctaves.at(1);
        QCOMPARE(o.sName, QString("Snap 1"));
        QCOMPARE(o.lHour, 14);
        QCOMPARE(o.asngBand[0], 0.1f);
        QCOMPARE(o.asngBand[7], 1.5e20f);
        QCOMPARE(o.asngBand[8], -0.5f);
        QCOMPARE(o.sQuantity, QString("ACC"));
        QCOMPARE(o.sRange, QString("HI"));
        QCOMPARE(o.sNote, QString("loud"));
    }

    void readsLfOnlyLines() {
        QByteArray bytes = ReadAll(FixturePath("example37.cd3"));
        // Turns every CR LF into a bare LF, so the reader has to accept both line ends. Chopping
        // one byte further down then removes exactly the last LF and leaves the final line open.
        bytes.replace("\r\n", "\n");
        const Folder f = ParseOne(bytes, true);
        QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).sNote, QString("Grinder check"));
        // The last line needs no line end at all.
        bytes.chop(1);
        DataFileContents c;
        QVERIFY(Parse(bytes, true, c));
    }

    void readsHeader_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<bool>("multi");
        QTest::newRow("count and key") << "1/Date" << "1" << "Date" << false;
        // With no slash the grouping key falls back to Employee, which readsSeveralFolders relies
        // on as well.
        QTest::newRow("count only") << "3" << "3" << "Employee" << true;
        QTest::newRow("two digits") << "10/Tool" << "10" << "Tool" << true;
        // The count is kept as the text that was read, "01", yet it still means one folder.
        // isMultiFolder must therefore go by the number and not by comparing the text with "1".
        QTest::newRow("leading zero") << "01/Tool" << "01" << "Tool" << false;
        QTest::newRow("blanks around the item") << "  2/Record  " << "2" << "Record" << true;
        QTest::newRow("only the first slash splits") << "1/A/B" << "1" << "A/B" << false;
    }
    void readsHeader() {
        QFETCH(QString, header);
        QFETCH(QString, count);
        QFETCH(QString, groupBy);
        QFETCH(bool, multi);
        DataFileHeader h;
        // The second line makes sure that the header parser stops at the first line end and takes
        // nothing from the rest of the file.
        const QByteArray line = header.toLatin1() + "\r\nrest\r\n";
        QVERIFY(ParseDataFileHeader(View(line), h));
        QCOMPARE(h.sFolderCount, count);
        QCOMPARE(h.sGroupBy, groupBy);
        QCOMPARE(h.isMultiFolder(), multi);
    }

    void readsSeveralFolders() {
        QStringList one = Example37Lines();
        // The header has a count and no key, so each of the three folders must get Employee by
        // default. The example's own header is skipped with mid(1), which leaves 36 lines per
        // folder: 1 + 3 * 36 = 109 lines in all. The first line of each block is the folder name.
        QStringList lines = {"3"};
        for (int i = 0; i < 3; ++i) {
            QStringList block = one.mid(1);
            block[0] = QString("Folder %1").arg(i + 1);
            lines += block;
        }
        DataFileContents c;
        QVERIFY(Parse(Lines(lines), true, c));
        QVERIFY(c.header.isMultiFolder());
        QCOMPARE(c.folders.size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(c.folders[size_t(i)].sName, QString("Folder %1").arg(i + 1));
            QCOMPARE(c.folders[size_t(i)].sGroupBy, QString("Employee"));
        }
    }

    void readsModeCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("written");
        QTest::newRow("HAV") << "1" << int(ModeHAV) << "1";
        QTest::newRow("WBV") << "2" << int(ModeWBV) << "2";
        // Two codes mean whole-body mode when read, but just 2 is written. Saving a file that
        // holds 3 therefore changes that line, and from then on it stays 2.
        QTest::newRow("old WBV code") << "3" << int(ModeWBV) << "2";
        QTest::newRow("Single") << "4" << int(ModeSingle) << "4";
        QTest::newRow("Custom") << "5" << int(ModeCustom) << "5";
    }
    void readsModeCodes() {
        QFETCH(QString, code);
        QFETCH(int, mode);
        QFETCH(QString, written);
        QStringList lines = Example37Lines();
        lines[kModeLine - 1] = code;
        const Folder f = ParseOne(Lines(lines), true);
        QCOMPARE(int(f.aGroups.at(1).iMode), mode);
        // Splitting at CR LF keeps empty lines as entries, so an index in the list is still the
        // line number less 1.
        const QStringList out = QString::fromLatin1(FormatDataFile(f, true)).split("\r\n");
        QCOMPARE(out[kModeLine - 1], written);
    }

    void readsDuration_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("hours");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("seconds");
        QTest::newRow("six characters") << "013005" << 1 << 30 << 5;
        // The item is read as hours, minutes and seconds of two digits each, and just when it has
        // six characters. Any other length in these rows gives 0:00:00 without failing the load,
        // so 1253005 is not taken as 125 hours. Six characters that are not a number are an error
        // instead, as the damaged_duration.cd3 row shows.
        QTest::newRow("seven characters") << "1253005" << 0 << 0 << 0;
        QTest::newRow("five characters") << "13005" << 0 << 0 << 0;
        QTest::newRow("empty") << "" << 0 << 0 << 0;
    }
    void readsDuration() {
        QFETCH(QString, item);
        QFETCH(int, hours);
        QFETCH(int, minutes);
        QFETCH(int, seconds);
        QStringList lines = Example37Lines();
        lines[kDurationLine - 1] = item;
        const Measurement m = ParseOne(Lines(lines), true).aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(int(m.iDurHours), hours);
        QCOMPARE(int(m.iDurMinutes), minutes);
        QCOMPARE(int(m.iDurSeconds), seconds);
    }

    void writesLongDurationThatReadsAsZero() {
        Folder f = ParseOne(ReadAll(FixturePath("example37.cd3")), true);
        // Two digits is a minimum width when writing, not a limit: 125 hours, 30 minutes and 5
        // seconds become 125, 30 and 05, seven characters together. The reader accepts six, so the
        // duration comes back as zero. The test pins this loss in the round trip, and a change to
        // either side will show up here.
        f.aGroups.at(1).aMeasurements.at(1).iDurHours = 125;
        const QByteArray bytes = FormatDataFile(f, true);
        QCOMPARE(QString::fromLatin1(bytes).split("\r\n")[kDurationLine - 1], QString("1253005"));
        const Measurement back = ParseOne(bytes, true).aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(back.iDurHours, int16_t(0));
        QCOMPARE(back.iDurMinutes, int16_t(0));
    }

    void readsVdvTriples_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("z");
        QTest::addColumn<int>("warnings");
        QTest::newRow("three numbers") << ".5/1.25/3" << 0.5 << 3.0 << 0;
        QTest::newRow("more than three parts") << "1/2/3/4" << 1.0 << 3.0 << 0;
        // A first part that is no number gives up the whole triple: z stays 0 although the third
        // part is 2. It adds one warning and the load still succeeds. Fewer than three parts also
        // give zeros, but without a warning.
        QTest::newRow("first part a word") << "abc/1/2" << 0.0 << 0.0 << 1;
        QTest::newRow("one number, no slash") << "4.5" << 0.0 << 0.0 << 0;
        QTest::newRow("two parts") << "1/2" << 0.0 << 0.0 << 0;
        // The third part is read by its numeric prefix, so 3x counts as 3 and no warning is added.
        QTest::newRow("later part lenient") << "1/2/3x" << 1.0 << 3.0 << 0;
    }
    void readsVdvTriples() {
        QFETCH(QString, item);
        QFETCH(double, x);
        QFETCH(double, z);
        QFETCH(int, warnings);
        QStringList lines = Example37Lines();
        lines[kVdvLine - 1] = item;
        DataFileContents c;
        QVERIFY(Parse(Lines(lines), true, c));
        const Measurement& m = c.folders.front().aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(m.dVdvX, x);
        QCOMPARE(m.dVdvZ, z);
        QCOMPARE(int(c.warnings.size()), warnings);
        if (warnings)
            QCOMPARE(c.warnings.front(), QString("Error. Non-numeric value found in file"));
    }

    void readsHistoryLines_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<float>("first");
        QTest::addColumn<float>("second");
        QTest::newRow("slash joined") << "1.5000/2.2500" << 1.5f << 2.25f;
        // The slash decides what a comma means. In 1,5000/2,2500 the slash separates the values
        // and each comma is a decimal point, while in 1.5,2.25 there is no slash and the comma
        // separates.
        QTest::newRow("decimal commas") << "1,5000/2,2500" << 1.5f << 2.25f;
        QTest::newRow("comma joined") << "1.5,2.25" << 1.5f << 2.25f;
        QTest::newRow("extra values ignored") << "1/2/3/4" << 1.0f << 2.0f;
        QTest::newRow("non-numeric value") << "x/2" << 0.0f << 2.0f;
    }
    void readsHistoryLines() {
        QFETCH(QString, line);
        QFETCH(float, first);
        QFETCH(float, second);
        Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        Measurement& m = f.aGroups.at(1).aMeasurements.at(1);
        // Two samples are kept so that the rewritten file announces a count of 2 and every history
        // line needs two values. Rows with more are cut to two; a line with fewer than the count
        // is refused, as damaged_history.cd5 shows.
        m.aHistory.resize(2);
        QStringList lines = QString::fromLatin1(FormatDataFile(f, false)).split("\r\n");
        // The Z p3 line is the last of the nine, just before the version line.
        const int versionLine = int(lines.indexOf("V1.02"));
        QVERIFY(versionLine > 9);
        lines[versionLine - 1] = line;
        // The file ends with a line end, so the split leaves an empty entry after the last line.
        // It is dropped, or joining the list again would add an empty line to the file.
        lines.removeLast();
        const Folder back = ParseOne(Lines(lines), false);
        const Measurement& b = back.aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(b.aHistory[0].at(2, 2), first);
        QCOMPARE(b.aHistory[1].at(2, 2), second);
        // The line for axis 0, parameter 0 was not replaced, so its value shows that the changed
        // line did not disturb the others.
        QCOMPARE(b.aHistory[1].at(0, 0), m.aHistory[1].at(0, 0));
    }

    void writesHistoryLines() {
        Measurement m;
        m.sInclude = "Y";
        m.aHistory.resize(3);
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 9; ++k)
                m.aHistory[size_t(i)].sng[size_t(k)] = float(i) + float(k) / 10;
        MeasurementGroup g;
        g.iMode = ModeHAV;
        AppendMeasurement(g, m);
        Folder f;
        f.sGroupBy = "Employee";
        AppendGroup(f, g);
        const QStringList lines = QString::fromLatin1(FormatDataFile(f, false)).split("\r\n");
        const int countLine = 11 + 1 + 5 + 19 + 39; // header+folder, groups, group, common, 39 newer lines
        QCOMPARE(lines[countLine - 1], QString("3"));
        // X p1, Y p1, Z p1, X p2 ...: line k holds stored value index (k%3)*3 + k/3.
        QCOMPARE(lines[countLine], QString("0.0000/1.0000/2.0000"));
        // The stored values run through the three parameters of one axis before the next axis,
        // while the file runs through the axes first. Line k = 1 is therefore stored value 3,
        // written 0.3000, and line k = 3 is stored value 1, written 0.1000.
        QCOMPARE(lines[countLine + 1], QString("0.3000/1.3000/2.3000"));
        QCOMPARE(lines[countLine + 3], QString("0.1000/1.1000/2.1000"));
        QCOMPARE(lines[countLine + 8], QString("0.8000/1.8000/2.8000"));
    }

    void writesEmptyHistoryAndPicture() {
        Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        const QStringList lines = QString::fromLatin1(FormatDataFile(f, false)).split("\r\n");
        // Second log of the first group has no history and no picture.
        int from = int(lines.indexOf("\" lead\""));
        QVERIFY(from > 0);
        const int countLine = from + 35; // line 58 of the block counted from line 24
        QCOMPARE(lines[countLine - 1], QString("0"));
        for (int k = 0; k < 9; ++k)
            QCOMPARE(lines[countLine + k], QString("TBA"));
        QCOMPARE(lines[countLine + 12], QString("")); // line 71: no picture
    }

    void readsTbaPictureAsNone() {
        QStringList lines = QString::fromLatin1(ReadAll(FixturePath("survey.cd5"))).split("\r\n");
        const int pic = int(lines.indexOf("drill.jpg"));
        QVERIFY(pic > 0);
        // TBA is a placeholder and not a file name. The writer leaves the line empty when there is
        // no picture, so a file with TBA here is not reproduced byte for byte.
        lines[pic] = "TBA";
        lines.removeLast();
        const Folder f = ParseOne(Lines(lines), false);
        QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).sPicture, QString());
    }

    void quotesItemsThatNeedIt_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "Smith" << "Smith";
        QTest::newRow("comma") << "Smith, J" << "\"Smith, J\"";
        QTest::newRow("leading blank") << " lead" << "\" lead\"";
        QTest::newRow("trailing blank") << "tail " << "\"tail \"";
        QTest::newRow("leading tab") << "\ttab" << "\"\ttab\"";
        QTest::newRow("only blanks") << "  " << "\"  \"";
        // A quote that is not the first character needs no quoting, because the reader treats a
        // quote as special just at the start of an item. When the item is quoted for another
        // reason, every quote inside is doubled.
        QTest::newRow("quote inside") << "5\" pipe" << "5\" pipe";
        QTest::newRow("quote first") << "\"Big\" Jim" << "\"\"\"Big\"\" Jim\"";
        QTest::newRow("quote and comma") << "a \"b\", c" << "\"a \"\"b\"\", c\"";
        QTest::newRow("empty") << "" << "";
        // An item has to stay on one line, so the CR and the LF each become a blank. The two
        // blanks are then part of the text for good.
        QTest::newRow("line break") << "two\r\nlines" << "two  lines";
    }
    void quotesItemsThatNeedIt() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        f.aGroups.at(1).aMeasurements.at(1).sEmployee = text;
        const QByteArray bytes = FormatDataFile(f, false);
        const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
        QVERIFY(lines.contains(written));
        const Folder back = ParseOne(bytes, false);
        QString expected = text;
        // Line breaks are the one change that the writer makes to the text in these rows;
        // everything else must come back as it was, blanks and quotes included. The second save
        // must then give the same bytes.
        expected.replace("\r\n", "  ");
        QCOMPARE(back.aGroups.at(1).aMeasurements.at(1).sEmployee, expected);
        QCOMPARE(FormatDataFile(back, false), bytes);
    }

    void readsItems_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("value");
        // A bare item ends at its first comma. This is why the writer must quote names such as
        // Smith, J, or the part after the comma would be lost on the next load.
        QTest::newRow("cut at comma") << "Smith, J" << "Smith";
        QTest::newRow("blanks trimmed") << "  Smith  " << "Smith";
        QTest::newRow("text after closing quote dropped") << "\"Smith, J\" extra, more" << "Smith, J";
        QTest::newRow("unterminated quote") << "\"open" << "open";
        QTest::newRow("empty line") << "" << "";
        QTest::newRow("quote not first") << "5\" pipe" << "5\" pipe";
    }
    void readsItems() {
        QFETCH(QString, line);
        QFETCH(QString, value);
        QStringList lines = Example37Lines();
        lines[1] = line; // the folder name is an item
        QCOMPARE(ParseOne(Lines(lines), true).sName, value);
    }

    void keepsWholeLinesUnchanged() {
        QStringList lines = Example37Lines();
        // Item rules don't apply to these two lines: commas, quotes and outer blanks are all part
        // of the text, and nothing is quoted when they are written. Switching such a line to an
        // item would change the names in existing files.
        lines[12] = "  Smith, J  "; // the group name is a whole line
        lines[35] = "note, with \"quotes\" ";
        const Folder f = ParseOne(Lines(lines), true);
        QCOMPARE(f.aGroups.at(1).sName, QString("  Smith, J  "));
        QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).sNote, QString("note, with \"quotes\" "));
        QCOMPARE(FormatDataFile(f, true), Lines(lines));
    }

    void usesWindows1252() {
        Folder f = ParseOne(ReadAll(FixturePath("example37.cd3")), true);
        f.sName = QString::fromUtf8("Müller € ‘site’");
        f.aGroups.at(1).aMeasurements.at(1).sNote = QString::fromUtf8("Ωmega");
        const QByteArray bytes = FormatDataFile(f, true);
        // A hex escape in C++ takes in every hex digit that follows, so the escapes here work
        // because the next characters are l, a blank, s and a carriage return. Text starting with
        // a to f or a digit would need a split literal.
        QVERIFY(bytes.contains(QByteArray("M\xFCller \x80 \x91site\x92\r\n")));
        QVERIFY(bytes.contains(QByteArray("\r\n?mega\r\n"))); // not in the code page
        QCOMPARE(ParseOne(bytes, true).sName, f.sName);
    }

    void leavesDeletedElementsOut() {
        Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        SurveyLocation extra = f.aLocations.at(1);
        extra.sName = "Deleted room";
        extra.sDeleted = "D";
        // The deleted copy goes in front, which moves the original to place 2. The writer has to
        // skip it and still write a count of 1, otherwise the reader would take the next block for
        // the wrong kind.
        f.aLocations.insert(1, extra);
        f.aLocations.at(2).aReadings.at(1).sDeleted = "D";
        f.aGroups.at(1).aMeasurements.at(1).sDeleted = "D";
        f.aGroups.at(2).sDeleted = "D";
        OctaveSnapshot o = f.aOctaves.at(1);
        o.sDeleted = "D";
        f.aOctaves.append(o);
        const Folder back = ParseOne(FormatDataFile(f, false), false);
        QCOMPARE(back.iLocationCount(), int16_t(1));
        QCOMPARE(back.aLocations.at(1).sName, QString("Pump room"));
        QCOMPARE(back.aLocations.at(1).iReadingCount(), int16_t(1));
        QCOMPARE(back.aLocations.at(1).aReadings.at(1).lMinute, 6);
        // Reading 1 was deleted, so the remaining one, known by its minute 6, had number 2 before
        // and comes back as number 1. Numbers of readings are not stable across a save with
        // deletions.
        QCOMPARE(back.aLocations.at(1).aReadings.at(1).iNo, int16_t(1));
        QCOMPARE(back.iGroupCount(), int16_t(1));
        QCOMPARE(back.aGroups.at(1).iMeasurementCount(), int16_t(1));
        // The first log of the group is gone and the second has moved to place 1.
        QCOMPARE(back.aGroups.at(1).aMeasurements.at(1).sEmployee, QString(" lead"));
        QCOMPARE(back.iOctaveCount(), int16_t(1));
    }

    void choosesFormByPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("older");
        QTest::newRow("cd3") << "/data/a.cd3" << true;
        QTest::newRow("upper case") << "/data/A.CD3" << true;
        QTest::newRow("cd3 in a folder name") << "/data/old.cd3.backup/a.cd5" << false;
        QTest::newRow("folder ending in cd3") << "/data/survey.cd3/site.cd5" << false;
        QTest::newRow("folder and file") << "/data/survey.cd3/site.cd3" << true;
        // The extension counts anywhere in the file name, not just at its end, and in either case.
        // The folder part of the path is left out, so a folder called survey.cd3 does not turn the
        // newer file inside it into an older one.
        QTest::newRow("cd3 before another extension") << "/data/x.cd3.bak" << true;
        QTest::newRow("relative, no folder") << "X.Cd3" << true;
        QTest::newRow("cd5") << "/data/a.cd5" << false;
        QTest::newRow("no extension") << "/data/a" << false;
        QTest::newRow("cd3 without point") << "/data/cd3/a" << false;
    }
    void choosesFormByPath() {
        QFETCH(QString, path);
        QFETCH(bool, older);
        QCOMPARE(IsOlderFormPath(path), older);
    }

    void olderFormDropsTheNewerLines() {
        const Folder f = ParseOne(ReadAll(FixturePath("survey.cd5")), false);
        const QByteArray older = FormatDataFile(f, true);
        const Folder back = ParseOne(older, true);
        const Measurement& m = back.aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(m.sEmployee, QString());
        QCOMPARE(m.iHistoryCount(), int16_t(0));
        QCOMPARE(m.iUnits, int16_t(2));
        QCOMPARE(m.dX, 2.5);
        QCOMPARE(back.aLocations.at(1).aReadings.at(2).sngValue, 1e-5f);
        // 307 newer-form lines less 58 for each of the three logs.
        QCOMPARE(older.count("\r\n"), 307 - 3 * 58);
    }

    void rejectsDamagedFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        QTest::newRow("cut short") << "damaged_cut_short.cd5" << "Input past end of file" << 100;
        QTest::newRow("duration not numeric") << "damaged_duration.cd3" << "Duration is not numeric \"01a005\"" << 33;
        // 40000 is a valid 32-bit number but is above 32767, the limit for the 16-bit field on
        // this line. A number out of range stops the load, while text without any number reads as
        // 0.
        QTest::newRow("number out of range") << "damaged_out_of_range.cd3" << "Number out of range \"40000\"" << 20;
        QTest::newRow("bad mode code") << "damaged_mode.cd3" << "Unknown measurement mode code \"6\"" << 17;
        QTest::newRow("short history line") << "damaged_history.cd5" << "Time history line has 2 values where 3 are expected" << 109;
        QTest::newRow("negative count") << "damaged_negative_count.cd3" << "Negative count \"-1\"" << 12;
        QTest::newRow("no folder") << "damaged_no_folder.cd3" << "The file holds no folder" << 1;
    }
    void rejectsDamagedFiles() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(int, line);
        const QByteArray bytes = ReadAll(FixturePath(name));
        QVERIFY2(!bytes.isEmpty(), qPrintable(name));
        DataFileContents c;
        DataFileError e;
        QVERIFY(!Parse(bytes, IsOlderFormPath(name), c, &e));
        QCOMPARE(e.description, message);
        QCOMPARE(e.line, line);
        // A failed parse must hand over no folders, not even those read before the error, so that
        // a caller can't show part of a file as if it were whole.
        QVERIFY(c.folders.empty());
    }

    // Every prefix of a valid file is either read in full or refused: never a crash.
    void refusesEveryTruncation() {
        const QByteArray bytes = ReadAll(FixturePath("survey.cd5"));
        int lines = 0;
        for (qsizetype n = 0; n < bytes.size(); ++n) {
            if (bytes[n] != '\n')
                continue;
            // Cuts are made just after line ends. Losing no more than the final line end would
            // leave a complete file, as readsLfOnlyLines shows, so such a cut could not be
            // expected to fail. The uncut file is counted but not parsed here.
            ++lines;
            DataFileContents c;
            if (n + 1 < bytes.size())
                QVERIFY2(!Parse(bytes.left(n + 1), false, c), qPrintable(QString::number(lines)));
        }
        QCOMPARE(lines, 307);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDataFileFormat)
#include "tst_data_file_format.moc"
