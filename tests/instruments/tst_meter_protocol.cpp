// Byte-level decoding of the serial meter's replies and the texts and fields a log turns
// into, plus the folder-level group ordering.
#include "DownloadScenario.h"
#include "files/TextCodec1252.h"
#include "instruments/GroupOrder.h"
#include "instruments/MeterLog.h"
#include "instruments/MeterProtocol.h"
#include "model/FolderTable.h"

#include <QTest>

using namespace meter;

Q_DECLARE_METATYPE(QByteArray)

class TestMeterProtocol : public QObject {
    Q_OBJECT

    static LogHeaderRecord SampleHeader() {
        // The start clock is 09:05:07 on 5 March 2009, with the year held as 9. Several tests
        // below expect texts and codes worked out from exactly these values, so a change here has
        // to be carried into their expected results.
        LogHeaderRecord h;
        h.lLength = 52 + 136;
        h.lFirmwareVersion = 123;
        h.lModel = 0;
        h.lSerialNumber = 40123;
        h.lRange = 1;
        h.lIntegration = 0;
        h.lWeighting = 3;
        h.lApplication = 3;
        h.lUnits = 1;
        h.second = 7;
        h.minute = 5;
        h.hour = 9;
        h.day = 5;
        h.month = 3;
        h.year = 9;
        // Slots 3, 4 and 5 come out as the calibration due date: 1, 6 and 10 become "01/06/2010"
        // in measurementFields. The other slots keep their defaults.
        h.calibration[3] = 1;
        h.calibration[4] = 6;
        h.calibration[5] = 10;
        return h;
    }
    // The end clock is 11:20:30, which is 2:15:23 after the start in SampleHeader, while the
    // duration is 2:05:09. The two differ, so a decoder or mapping that worked out the duration
    // from the clocks would fail measurementFields.
    static LogDataRecord SampleData() {
        LogDataRecord d;
        d.endSecond = 30;
        d.endMinute = 20;
        d.endHour = 11;
        d.endDay = 5;
        d.endMonth = 3;
        d.endYear = 9;
        d.lDuration = 2 * 3600 + 5 * 60 + 9;
        d.adResult = {1.5, -2.25, 3.125};
        d.adSetB = {4, 5, 6};
        d.adSetA = {7, 8, 9};
        d.dExtra = 1.75;
        // The middle axis holds 5 rather than 1, so the overload test has to accept a non-zero
        // value and not just 1. The name below carries a space at both ends to show where it is
        // trimmed.
        d.alOverload = {0, 5, 0};
        d.name = " PUMP 1 ";
        return d;
    }

private slots:
    void requests_data() {
        QTest::addColumn<QByteArray>("built");
        QTest::addColumn<QByteArray>("expected");
        // A frame is 02, the command, the length of the arguments in bytes, the arguments and a
        // closing 03. Without arguments the length is 0; one index makes it 4, and an index with
        // an offset makes it 8.
        QTest::newRow("identify") << BuildRequest(CmdIdentify) << QByteArray::fromHex("02010003");
        QTest::newRow("count") << BuildRequest(CmdLogCount) << QByteArray::fromHex("02020003");
        QTest::newRow("header 0") << BuildRequest(CmdLogHeader, 0) << QByteArray::fromHex("0203040000000003");
        // Arguments go out as 32-bit numbers with the low byte first: 2 is 02 00 00 00, and 307 is
        // 0x133, so 33 01 00 00.
        QTest::newRow("body 2 @307")
            << BuildRequest(CmdLogBody, 2, 307) << QByteArray::fromHex("0204080200000033010000" "03");
        QTest::newRow("int32 -2") << Int32ToBytes(-2) << QByteArray::fromHex("feffffff");
        // Four different bytes with the top bit set show both the byte order and that the sign
        // does not disturb the upper bytes: 80 FF 01 02 is written as 02 01 FF 80.
        QTest::newRow("int32 0x80FF0102") << Int32ToBytes(int32_t(0x80FF0102u)) << QByteArray::fromHex("0201ff80");
    }
    void requests() {
        QFETCH(QByteArray, built);
        QFETCH(QByteArray, expected);
        QCOMPARE(built.toHex(), expected.toHex());
    }

    // Takes one simulated log through both decoders. The values match SampleHeader and SampleData,
    // so the mapping tests further down start from records that a byte image really yields.
    void headerAndDataFromMeterImage() {
        // The simulated meter lays the records out independently of the decoder.
        tremora::sim::SimLog log;
        log.length = 52 + 136;
        log.serial = 40123;
        log.units = 1;
        log.start = {7, 5, 9, 5, 3, 9};
        log.end = {30, 20, 11, 5, 3, 9};
        log.calDay = 1;
        log.calMonth = 6;
        log.calYear = 10;
        log.duration = 7509;
        log.result = {1.5, -2.25, 3.125};
        log.setB = {4, 5, 6};
        log.setA = {7, 8, 9};
        log.extra = 1.75;
        log.overload = {0, 5, 0};
        log.name = " PUMP 1 ";
        const auto hb = tremora::sim::LogHeaderBytes(log);
        // The header is decoded from its own run of 56 bytes, whereas the data record is cut from
        // the whole log image at byte 52. The two numbers belong to different byte runs and cannot
        // replace each other.
        const LogHeaderRecord h = DecodeLogHeader(QByteArray(reinterpret_cast<const char*>(hb.data()), 56));
        QCOMPARE(h.lLength, 188);
        QCOMPARE(h.lSerialNumber, 40123);
        QCOMPARE(h.lUnits, 1);
        QCOMPARE(QList<int>({h.second, h.minute, h.hour, h.day, h.month, h.year}), QList<int>({7, 5, 9, 5, 3, 9}));
        QCOMPARE(QList<int>({h.calDueDay(), h.calDueMonth(), h.calDueYear()}), QList<int>({1, 6, 10}));

        const auto image = tremora::sim::LogImage(log);
        const QByteArray body = QByteArray(reinterpret_cast<const char*>(image.data()), qsizetype(image.size())).mid(52);
        // The length of 188 in the header is 52 + 136, so what follows byte 52 has to be exactly
        // one data record.
        QCOMPARE(body.size(), kDataRecordSize);
        const LogDataRecord d = DecodeLogData(body);
        QCOMPARE(QList<int>({d.endSecond, d.endMinute, d.endHour, d.endDay, d.endMonth, d.endYear}),
                 QList<int>({30, 20, 11, 5, 3, 9}));
        QCOMPARE(d.lDuration, uint32_t(7509));
        // The three sets are read at different positions and hold different numbers, so swapping
        // set A with set B, or shifting an axis, shows up: adSetB[0] is 4 and adSetA[2] is 9.
        QCOMPARE(d.adResult[1], -2.25);
        QCOMPARE(d.adSetB[0], 4.0);
        QCOMPARE(d.adSetA[2], 9.0);
        QCOMPARE(d.dExtra, 1.75);
        QCOMPARE(d.alOverload[1], 5);
        QCOMPARE(d.name, QByteArray(" PUMP 1 "));
    }

    void missingBytesReadAsZero() {
        // A body cut inside the first axis value: the clock survives, the rest is 0.
        QByteArray full(kDataRecordSize, '\x11');
        // Byte 2 is the hour and bytes 8 to 11 are the duration, both inside the 20 bytes kept.
        // The filler is 0x11 and not 0, so an axis value assembled from the few bytes left of it
        // would not compare equal to 0.0.
        full[2] = 11;
        full.replace(8, 4, Int32ToBytes(7509));
        const LogDataRecord d = DecodeLogData(full.left(20));
        QCOMPARE(d.endHour, quint8(11));
        QCOMPARE(d.lDuration, uint32_t(7509));
        QCOMPARE(d.adResult[0], 0.0);
        QCOMPARE(d.dExtra, 0.0);
        QVERIFY(d.name.isEmpty());
        // An empty body is valid input for the decoder and gives a record of zeros, without any
        // error being reported.
        const LogDataRecord empty = DecodeLogData({});
        QCOMPARE(empty.lDuration, uint32_t(0));
        QCOMPARE(empty.alOverload[2], 0);
        // Ten bytes are enough for length, firmware version and model; the serial number behind
        // them reads as 0. The explicit size of 2 keeps the zero byte, which would otherwise end
        // the C string.
        const LogHeaderRecord h = DecodeLogHeader(Int32ToBytes(188) + Int32ToBytes(150) + QByteArray("\x07\x00", 2));
        QCOMPARE(h.lLength, 188);
        QCOMPARE(h.lFirmwareVersion, 150);
        QCOMPARE(h.lModel, 7);
        QCOMPARE(h.lSerialNumber, 0);
    }

    void nameStopsAtFirstZero() {
        QByteArray body(kDataRecordSize, '\0');
        // The name occupies bytes 124 to 131. The size is passed because the literal contains a
        // zero byte, and the letters behind that zero must not reach the name.
        body.replace(124, 8, QByteArray("AB\0CDEFG", 8));
        QCOMPARE(DecodeLogData(body).name, QByteArray("AB"));
        // Here the name fills its eight bytes and no zero ends it, so the decoder has to stop at
        // the field's width. The byte 0xE9 counts as one character at this stage, since no text
        // decoding has happened yet.
        body.replace(124, 8, QByteArray("\xE9TUDE123", 8));
        QCOMPARE(DecodeLogData(body).name.size(), 8);
    }

    void meterInfo() {
        MeterInfo info;
        // Three leading bytes, three 32-bit numbers and the closing 03 make 16 bytes. The numbers
        // end at byte 15, so 15 bytes are the least that decode; with 14 the serial number is
        // incomplete and the reply is refused.
        const QByteArray reply = QByteArray::fromHex("020100") + Int32ToBytes(215) + Int32ToBytes(7) +
                                 Int32ToBytes(99001) + QByteArray::fromHex("03");
        QVERIFY(DecodeMeterInfo(reply, info));
        QCOMPARE(info.lFirmwareVersion, 215);
        QCOMPARE(info.lModel, 7);
        QCOMPARE(info.lSerialNumber, 99001);
        // Without its trailing byte the payload is still whole.
        QVERIFY(DecodeMeterInfo(reply.left(15), info));
        QVERIFY(!DecodeMeterInfo(reply.left(14), info));
    }

    // Of the values tried, units change just from 1 to 2, and integration codes 0 and 2 swap
    // places while 1 and 9 stay. The range ends as 3 whatever it was, -1 included.
    void headerRewrites_data() {
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("units2");
        QTest::addColumn<int>("range2");
        QTest::addColumn<int>("integration2");
        QTest::newRow("units 1, range 1, acc code 0") << 1 << 1 << 0 << 2 << 3 << 2;
        QTest::newRow("units 0, range 0, disp code 2") << 0 << 0 << 2 << 0 << 0 << 0;
        QTest::newRow("velocity stays") << 0 << 7 << 1 << 0 << 3 << 1;
        QTest::newRow("others stay") << 5 << -1 << 9 << 5 << 3 << 9;
    }
    void headerRewrites() {
        QFETCH(int, units);
        QFETCH(int, range);
        QFETCH(int, integration);
        LogHeaderRecord h;
        h.lUnits = units;
        h.lRange = range;
        h.lIntegration = integration;
        RewriteHeaderCodes(h);
        // QTEST compares with the column of that name in the current row. The cast to int is
        // needed because the compared type has to match the column's type.
        QTEST(int(h.lUnits), "units2");
        QTEST(int(h.lRange), "range2");
        QTEST(int(h.lIntegration), "integration2");
    }

    // Bytes 0x80..0x9F of a name are Windows-1252 letters, and the data file gets them back.
    void logNameIsWindows1252() {
        LogDataRecord d = SampleData();
        d.name = QByteArray("\x80" "A\x8A\x9F\xE9");
        ModelKind kind = ModelKind::HandArm;
        const LogListEntry e = MakeLogListEntry(SampleHeader(), d, QStringLiteral("Tool"), kind);
        QCOMPARE(e.sName, QStringLiteral(u"\u20ACA\u0160\u0178\u00E9"));
        QCOMPARE(EncodeCp1252(e.sName), d.name);
    }

    void listEntryTexts() {
        // The kind is both input and output. It starts as HandArm so that the SingleAxis found
        // afterwards must have been written by the call for model 0.
        ModelKind kind = ModelKind::HandArm;
        const LogListEntry e = MakeLogListEntry(SampleHeader(), SampleData(), QStringLiteral("Date"), kind);
        QCOMPARE(kind, ModelKind::SingleAxis);
        QCOMPARE(e.sDate, QStringLiteral("05/03/2009"));
        QCOMPARE(e.sTime, QStringLiteral("09:05:07"));
        // Year, month, day and time are written with fixed widths, so comparing these texts orders
        // the logs by time. The displayed date starts with the day and could not serve for that.
        QCOMPARE(e.sTimeOrder, QStringLiteral("20090305090507"));
        QCOMPARE(e.sName, QStringLiteral("PUMP 1"));
        QCOMPARE(e.sApplication, QStringLiteral("Pump"));
        QCOMPARE(e.sGroupKey, e.sDate);
        QCOMPARE(LogRowTexts(e),
                 QStringList({"05/03/2009", "09:05:07", "PUMP 1", "Pump", "", "", "", "", "20090305090507"}));
        // The group key follows the chosen grouping: the date text for Date, the trimmed name for
        // Tool, and an empty text for Employee, a field the imported measurement leaves empty too.
        ModelKind k2 = ModelKind::HandArm;
        QCOMPARE(MakeLogListEntry(SampleHeader(), SampleData(), QStringLiteral("Tool"), k2).sGroupKey,
                 QStringLiteral("PUMP 1"));
        QCOMPARE(MakeLogListEntry(SampleHeader(), SampleData(), QStringLiteral("Employee"), k2).sGroupKey, QString());
        // A hand-arm model has no application text.
        LogHeaderRecord h = SampleHeader();
        h.lModel = 1;
        QCOMPARE(MakeLogListEntry(h, SampleData(), QStringLiteral("Date"), k2).sApplication, QString());
    }

    void unknownModelKeepsPreviousKind() {
        LogHeaderRecord h = SampleHeader();
        ModelKind kind = ModelKind::SingleAxis;
        // Model 5 is not recognised. The caller's kind is left as it was, the group mode falls to
        // 0, and the instrument name becomes a single space rather than an empty text.
        h.lModel = 5;
        const LogListEntry e = MakeLogListEntry(h, SampleData(), QStringLiteral("Date"), kind);
        QCOMPARE(kind, ModelKind::SingleAxis);
        QCOMPARE(LogGroupMode(e), int16_t(0));
        const Measurement m = MeasurementFromLog(e);
        QCOMPARE(m.sInstrument, QStringLiteral(" "));
        QCOMPARE(m.iSensitivity, int16_t(3));
    }

    void measurementFields() {
        ModelKind kind = ModelKind::HandArm;
        const LogListEntry e = MakeLogListEntry(SampleHeader(), SampleData(), QStringLiteral("Tool"), kind);
        const Measurement m = MeasurementFromLog(e);
        QCOMPARE(m.sInstrument, QStringLiteral("Quivra RM5520S"));
        QCOMPARE(m.sApplication, QStringLiteral("Pump"));
        QCOMPARE(m.sSerialNo, QStringLiteral("40123"));
        QCOMPARE(m.sCalDue, QStringLiteral("01/06/2010"));
        QCOMPARE(m.sVersion, QStringLiteral("1.23"));
        QCOMPARE(m.sTool, QStringLiteral("PUMP 1"));
        QVERIFY(m.sRecord.isEmpty() && m.sEmployee.isEmpty() && m.sLocation.isEmpty() && m.sNote.isEmpty());
        // The codes arrive rewritten: range 1 as 3, integration 0 as 2 and units 1 as 2, the same
        // steps headerRewrites checks alone.
        QCOMPARE(m.iRange, int16_t(3));
        QCOMPARE(m.iIntegration, int16_t(2));
        QCOMPARE(m.iUnits, int16_t(2));
        QCOMPARE(m.sOverloadX + m.sOverloadY + m.sOverloadZ, QStringLiteral("NYN"));
        QCOMPARE(m.aiWeighting, (std::array<int16_t, 3>{4, 4, 4}));
        QCOMPARE(m.aiFilter, (std::array<int16_t, 3>{4, 4, 4}));
        QCOMPARE(m.dX, 1.5);
        QCOMPARE(m.dY, -2.25);
        QCOMPARE(m.dZ, 3.125);
        QCOMPARE(m.adAxisOriginal, (std::array<double, 3>{1.5, -2.25, 3.125}));
        QCOMPARE(m.adSecondB, (std::array<double, 3>{4, 5, 6}));
        QCOMPARE(m.adSecondA, (std::array<double, 3>{7, 8, 9}));
        QCOMPARE(m.dExtra, 1.75);
        QCOMPARE(m.iSensitivity, int16_t(4));
        QCOMPARE(QList<int>({m.iStartHour, m.iStartMinute, m.iStartSecond, m.iStartDay, m.iStartMonth, m.iStartYear}),
                 QList<int>({9, 5, 7, 5, 3, 9}));
        QCOMPARE(QList<int>({m.iStopHour, m.iStopMinute, m.iStopSecond, m.iStopDay, m.iStopMonth, m.iStopYear}),
                 QList<int>({11, 20, 30, 5, 3, 9}));
        // 7509 seconds split into 2 hours with 309 left over, then 5 minutes with 9 seconds left
        // over.
        QCOMPARE(QList<int>({m.iDurHours, m.iDurMinutes, m.iDurSeconds}), QList<int>({2, 5, 9}));
        // The exposure is 2 h 0 min for a run of 2:05:09, so it is not a plain copy of the
        // duration.
        QCOMPARE(m.lExpHours, 2);
        QCOMPARE(m.lExpMinutes, 0);
        QCOMPARE(m.dVdvX + m.dVdvY + m.dVdvZ, 0.0);
        QCOMPARE(m.lHistoryBytes, 0);
        QCOMPARE(m.iHistoryCount(), int16_t(0));
        QCOMPARE(m.iNo, int16_t(1));
        QCOMPARE(m.sInclude, QStringLiteral("Y"));
    }

    // Codes 0 to 2 map to 14 to 16, but 3 maps to 4, so adding 14 to the code would be wrong for
    // the last one. Weighting and filter receive the same index.
    void weightingCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("index");
        QTest::newRow("0") << 0 << 14;
        QTest::newRow("1") << 1 << 15;
        QTest::newRow("2") << 2 << 16;
        QTest::newRow("3") << 3 << 4;
    }
    void weightingCodes() {
        QFETCH(int, code);
        LogHeaderRecord h = SampleHeader();
        h.lWeighting = code;
        ModelKind kind = ModelKind::HandArm;
        const Measurement m = MeasurementFromLog(MakeLogListEntry(h, SampleData(), QString(), kind));
        QTEST(int(m.aiWeighting[0]), "index");
        QTEST(int(m.aiFilter[2]), "index");
    }

    // The number is hundredths of a version, and trailing zeros are dropped: 150 gives "1.5" and
    // 200 gives "2". A zero between the digits has to stay, as in "1.01" and "0.07".
    void versionText_data() {
        QTest::addColumn<int>("v");
        QTest::addColumn<QString>("text");
        QTest::newRow("123") << 123 << "1.23";
        QTest::newRow("150") << 150 << "1.5";
        QTest::newRow("200") << 200 << "2";
        QTest::newRow("7") << 7 << "0.07";
        QTest::newRow("101") << 101 << "1.01";
    }
    void versionText() {
        QFETCH(int, v);
        QTEST(VersionText(v), "text");
    }

    void sortGroupsDescendingStable() {
        Folder f;
        auto add = [&](const char* name, int mode, int integ, int units, int tag) {
            MeasurementGroup g;
            g.sName = QString::fromLatin1(name);
            g.iMode = int16_t(mode);
            g.iIntegration = int16_t(integ);
            g.iUnits = int16_t(units);
            // The group number serves as a tag that shows where each group ended up, which works
            // because sorting does not renumber the groups.
            g.iGroupNo = int16_t(tag);
            f.aGroups.append(g);
        };
        add("Jones", 1, 2, 0, 1);
        add("Smith", 1, 2, 0, 2);
        add("Jones", 3, 2, 0, 3);
        add("smith", 1, 2, 0, 4); // lower case sorts after upper case by character code
        add("Jones", 1, 2, 0, 5);
        // The higher units of this group do not lift it above 1 and 5, because its lower
        // integration is compared first. Groups 1 and 5 are equal in the fields set here and keep
        // the order they were added in.
        add("Jones", 1, 0, 2, 6);
        SortGroups(f);
        QList<int> order;
        for (const auto& g : f.aGroups)
            order << g.iGroupNo;
        QCOMPARE(order, QList<int>({4, 2, 3, 1, 5, 6}));
    }

    // Merging looks at neighbours alone: groups 1, 2 and 3 become one, while group 6 has the same
    // name and units but is cut off by B. Equal groups therefore have to stand next to each other
    // beforehand.
    void combineGroups() {
        Folder f;
        auto add = [&](const char* name, int units, int logs, int tag) {
            MeasurementGroup g;
            g.sName = QString::fromLatin1(name);
            g.iMode = 1;
            g.iUnits = int16_t(units);
            g.iGroupNo = int16_t(tag);
            for (int i = 0; i < logs; ++i) {
                Measurement m;
                m.iNo = int16_t(i + 1);
                // The note records the source group and the number within it, so "2.2" still tells
                // where a log came from after its own number has changed.
                m.sNote = QStringLiteral("%1.%2").arg(tag).arg(i + 1);
                g.aMeasurements.append(m);
            }
            f.aGroups.append(g);
        };
        add("A", 0, 1, 1);
        add("A", 0, 2, 2);
        add("A", 0, 1, 3);
        add("A", 2, 1, 4); // other units: stays apart
        add("B", 0, 1, 5);
        add("A", 0, 1, 6); // not a neighbour of the first A group
        CombineGroups(f);
        QCOMPARE(f.iGroupCount(), int16_t(4));
        const auto& first = f.aGroups.at(1);
        QCOMPARE(first.iGroupNo, int16_t(1));
        QCOMPARE(first.iMeasurementCount(), int16_t(4));
        QStringList notes;
        for (const auto& m : first.aMeasurements) {
            // The logs come in numbered 1, 1, 2, 1 and must leave numbered 1 to 4. The list of
            // notes grows after this check, so its size plus one is the current position.
            QCOMPARE(int(m.iNo), notes.size() + 1);
            notes << m.sNote;
        }
        QCOMPARE(notes, QStringList({"1.1", "2.1", "2.2", "3.1"}));
        QCOMPARE(QList<int>({f.aGroups.at(2).iGroupNo, f.aGroups.at(3).iGroupNo, f.aGroups.at(4).iGroupNo}),
                 QList<int>({4, 5, 6}));
    }

    // A merged group may not pass 32767 logs: combining says so instead of wrapping the count.
    void combiningStopsAtTheLimit() {
        Folder f;
        // 32000 and 768 make 32768, one more than a 16-bit count can hold.
        for (int logs : {32000, 768}) {
            MeasurementGroup g;
            g.sName = QStringLiteral("A");
            g.iMode = 1;
            for (int i = 0; i < logs; ++i)
                AppendMeasurement(g, Measurement());
            AppendGroup(f, std::move(g));
        }
        Folder fits = f;
        // The copy loses one log of its second group and then merges to exactly 32767. The
        // original keeps its 768, is refused, and its first group still holds 32000 logs
        // afterwards.
        fits.aGroups.at(2).aMeasurements.removeAt(1);
        QVERIFY(CombineGroups(fits));
        QCOMPARE(fits.aGroups.at(1).iMeasurementCount(), int16_t(32767));
        QVERIFY(!CombineGroups(f));
        QCOMPARE(f.aGroups.at(1).iMeasurementCount(), int16_t(32000));
    }
};

QTEST_GUILESS_MAIN(TestMeterProtocol)
#include "tst_meter_protocol.moc"
