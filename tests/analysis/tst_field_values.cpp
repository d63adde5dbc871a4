// The field catalogue and its default lists, and the text of every field.
#include "analysis/FieldValue.h"
#include "analysis/Judgement.h"
#include "core/ScriptedPrompter.h"
#include "model/FolderTable.h"

#include <QTest>
#include <cmath>

namespace {
// Checks how the field catalogue, the field lists and the measurement values turn into table text.
// Sample() supplies one measurement with easily worked numbers and Context() the set, mode, unit,
// criteria and locale to show it with; most tests hand both to FieldValueOf() and compare the text
// and the error flag. Tests of running totals attach their own GroupTotals to the context, since
// values accumulate there from call to call. One test goes through FieldValue() instead, which
// reads the global workspace, preferences and totals, so it resets them first.
Measurement Sample() {
    Measurement m;
    m.iNo = 3;
    m.iStartDay = 7;
    m.iStartMonth = 3;
    m.iStartYear = 9;
    m.iStartHour = 8;
    m.iStartMinute = 5;
    m.iDurHours = 1;
    m.iDurMinutes = 2;
    m.iDurSeconds = 3;
    m.sNote = "note";
    m.dX = 3;
    m.dY = 4;
    m.dZ = 0;
    m.dVdvX = 1.5;
    m.dVdvY = 7.25;
    m.dVdvZ = 2;
    m.lExpHours = 8;
    m.lExpMinutes = 0;
    m.iIntegration = 2;
    m.iUnits = 0;
    m.iRange = 1;
    m.iSensitivity = 0;
    m.sInclude = "Y";
    m.sOverloadX = "N";
    m.sOverloadY = "N";
    m.sOverloadZ = "N";
    m.sEmployee = "Ann";
    m.sRecord = "R1";
    m.sTool = "Drill";
    m.sLocation = "Bay 2";
    m.sSerialNo = "S123";
    m.sInstrument = "Ondrix";
    m.sVersion = "2.1";
    m.sCalDue = "01/02/2027";
    return m;
}

// The locale is fixed so that dates and decimal points do not depend on the machine, and the
// criteria come from default preferences, not from gPrefs. No totals are attached: a test that
// wants them sets c.totals itself.
FieldContext Context(int set, int mode) {
    FieldContext c;
    c.set = set;
    c.mode = mode;
    c.units = 0;
    c.criteria = Criteria::FromPreferences(Preferences{});
    c.locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    return c;
}
} // namespace

class TestFieldValues : public QObject {
    Q_OBJECT
private slots:
    void catalogueSizes() {
        QCOMPARE(FieldCount(SetHARM), 32);
        QCOMPARE(FieldCount(SetWBV), 31);
        QCOMPARE(FieldCount(SetSingleAxis), 21);
        QCOMPARE(FieldCount(SetCustom), 29);
        QCOMPARE(FieldCount(SetVDV), 28);
        // Every slot of every set has a header, and headers are unique within a set.
        for (int set = 0; set < kFieldSetCount; ++set) {
            // Headers have to be unique because FieldValueOf() and FieldSlot() find a field by set
            // and header. A slot without a header would show up as an empty name.
            QStringList names;
            for (int slot = 0; slot < FieldCount(set); ++slot)
                names << FieldName(set, slot);
            QVERIFY(!names.contains(QString()));
            // removeDuplicates() returns how many entries it removed, so 0 means there were no
            // repeats.
            QCOMPARE(names.removeDuplicates(), qsizetype(0));
        }
    }

    void defaultLists_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<QString>("list");
        // An id is the slot number plus one: positive ids are shown in list order, negative ones
        // are hidden, and zeros fill the list up to 32 entries. SingleAxis, for instance, has 21
        // ids and 11 zeros. In HARM, 19 (Exposure Points) comes before -16, because the shown ids
        // must precede the first hidden one.
        QTest::newRow("HARM") << int(SetHARM)
                              << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,19,-16,-17,-18,-20,-21,-22,-23,-24,-25,-26,-27,-28,"
                                 "-29,-30,-31,-32";
        QTest::newRow("WBV") << int(SetWBV)
                             << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,17,18,-15,-16,-19,-20,-21,-22,-23,-24,-25,-26,-27,-28,"
                                "-29,-30,-31,0";
        QTest::newRow("SingleAxis") << int(SetSingleAxis)
                                    << "1,2,3,4,5,6,7,8,-9,-10,-11,-12,-13,-14,-15,-16,-17,-18,-19,-20,-21,0,0,0,0,0,0,0,0,"
                                       "0,0,0";
        QTest::newRow("Custom") << int(SetCustom)
                                << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,-17,-18,-19,-20,-21,-22,-23,-24,-25,-26,-27,-28,"
                                   "-29,0,0,0";
        QTest::newRow("VDV") << int(SetVDV)
                             << "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,-16,-17,-18,-19,-20,-21,-22,-23,-24,-25,-26,-27,-28,"
                                "0,0,0,0";
    }
    void defaultLists() {
        QFETCH(int, set);
        QFETCH(QString, list);
        QStringList got;
        for (int16_t id : DefaultFieldList(set))
            got << QString::number(id);
        QCOMPARE(got.join(','), list);
        Preferences p; // the three outputs start from the same defaults
        for (int o = 0; o < kFieldOutputCount; ++o)
            QCOMPARE(p.gFieldIds[set][o], DefaultFieldList(set));
    }

    void headersWidthsAndKeys() {
        QCOMPARE(FieldName(SetHARM, 18), QString("Exposure Points"));
        QCOMPARE(FieldName(SetWBV, 16), QString("Dominant"));
        QCOMPARE(FieldName(SetSingleAxis, 6), QString("OL"));
        QCOMPARE(FieldName(SetVDV, 12), QString("Shift VDV"));
        QCOMPARE(FieldName(SetVDV, 5), QString("X (vdv)"));
        // Slots count from 0, so 21 is one past the end of this set; the result is an empty
        // string.
        QCOMPARE(FieldName(SetSingleAxis, 21), QString());
        QCOMPARE(DefaultFieldWidth(SetHARM, 22), 3000); // Tool
        QCOMPARE(DefaultFieldWidth(SetVDV, 12), 1500);
        QCOMPARE(Preferences{}.gFieldWidths[SetCustom][9], 1000); // Vector Sum
        // The settings store uses this key after the Fields prefix, so a changed key would leave
        // lists already stored under the old one unread.
        QCOMPARE(FieldListKey(SetSingleAxis, OutputClipboard), QString("SingleAxis_Clipboard"));
        QCOMPARE(FieldListKey(SetVDV, OutputPrint), QString("VDV_Print"));
        QCOMPARE(FieldSetOfMode(ModeCustom), int(SetCustom));
    }

    // Traced through: 3 gives slot 2, 1 gives slot 0, 99 is skipped without ending the list, and
    // -2 ends it, so the valid 5 after it is not reached.
    void shownSlotsStopAtFirstNonPositive() {
        FieldIdList list{};
        list[0] = 3;
        list[1] = 1;
        list[2] = 99; // beyond the catalogue: skipped
        list[3] = -2;
        list[4] = 5;
        QCOMPARE(ShownSlots(SetHARM, list), (QVector<int>{2, 0}));
    }

    void fieldTexts_data() {
        QTest::addColumn<int>("set");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        const int H = SetHARM, W = SetWBV, C = SetCustom, V = SetVDV;
        QTest::newRow("No") << H << 1 << "No" << "3";
        QTest::newRow("Date") << H << 1 << "Date" << "07/03/09";
        QTest::newRow("Time") << H << 1 << "Time" << "08:05";
        QTest::newRow("Duration") << H << 1 << "Duration" << "01:02:03";
        QTest::newRow("Note") << H << 1 << "Note" << "note";
        QTest::newRow("X") << H << 1 << "X" << "3.00";
        QTest::newRow("Y (vdv)") << V << 2 << "Y (vdv)" << "7.25";
        // The same header reads different values by set: here the largest of the rms axes 3, 4 and
        // 0, in the VDV set the largest of 1.5, 7.25 and 2.
        QTest::newRow("Dominant rms") << W << 2 << "Dominant" << "4.00";
        QTest::newRow("Dominant in VDV set") << V << 2 << "Dominant" << "7.25";
        // The vector sum is sqrt(3^2 + 4^2 + 0^2) = 5, shown with two decimals here and one in
        // Custom.
        QTest::newRow("Vector Sum HAV two decimals") << H << 1 << "Vector Sum" << "5.00";
        QTest::newRow("Vector Sum Custom one decimal") << C << 4 << "Vector Sum" << "5.0";
        // No overload gives three spaces, not an empty text.
        QTest::newRow("OL none") << H << 1 << "OL" << "   ";
        QTest::newRow("Exp") << H << 1 << "Exp" << "08:00";
        // With an exposure of exactly 8 hours the daily value equals the vector sum, 5.
        QTest::newRow("Ai(8)") << H << 1 << "Ai(8)" << "5.00";
        // Points are 100 * (5 / 2.5)^2 = 400 for the 8 hours, with 2.5 as the action value. One
        // hour is an eighth of that, 50, and 15 minutes a thirty-second, 12.5, which is rounded up
        // to 13.
        QTest::newRow("Exposure Points") << H << 1 << "Exposure Points" << "400";
        QTest::newRow("Points [15m]") << H << 1 << "Points [15m]" << "13";
        QTest::newRow("Points [1h]") << H << 1 << "Points [1h]" << "50";
        // An empty text without the error flag: in Custom, points do not apply, which differs from
        // failing to work them out.
        QTest::newRow("Points in Custom") << C << 4 << "Exposure Points" << "";
        // The time until the criterion is reached is 8 h * (criterion / 5)^2: 2 hours for the
        // action value 2.5 and 8 hours for the limit value 5.
        QTest::newRow("Max Dur AV") << H << 1 << "Max Dur(AV)(rms)" << "02:00";
        QTest::newRow("Max Dur LV") << H << 1 << "Max Dur(LV)(rms)" << "08:00";
        // The dominant 7.25 is scaled from the measured 01:02:03 (3723 s) to the 8 hour exposure
        // (28800 s) by the fourth root of their ratio: 7.25 * 1.668 = 12.09.
        QTest::newRow("Shift VDV") << V << 2 << "Shift VDV" << "12.09";
        QTest::newRow("Inc") << H << 1 << "Inc" << "Yes";
        QTest::newRow("Employee") << H << 1 << "Employee" << "Ann";
        QTest::newRow("Record") << H << 1 << "Record" << "R1";
        QTest::newRow("Tool") << H << 1 << "Tool" << "Drill";
        QTest::newRow("Location") << H << 1 << "Location" << "Bay 2";
        QTest::newRow("Serial No.") << H << 1 << "Serial No." << "S123";
        QTest::newRow("Instrument") << H << 1 << "Instrument" << "Ondrix";
        QTest::newRow("Version") << H << 1 << "Version" << "2.1";
        QTest::newRow("Fac Cal Due") << H << 1 << "Fac Cal Due" << "01/02/2027";
        QTest::newRow("Units") << H << 1 << "Units" << "Metric";
        QTest::newRow("Mode HAV trimmed") << H << 1 << "Mode" << "Hand-Arm Vibration";
        QTest::newRow("Mode WBV trimmed") << W << 2 << "Mode" << "Whole Body Vibration";
        QTest::newRow("Integration") << H << 1 << "Integration" << "Acceleration";
        QTest::newRow("Range") << H << 1 << "Range" << "0.10  -  500 ms-2";
        QTest::newRow("Sensitivity") << H << 1 << "Sensitivity" << "10  mV/g";
    }
    void fieldTexts() {
        QFETCH(int, set);
        QFETCH(int, mode);
        QFETCH(QString, header);
        QFETCH(QString, text);
        Measurement m = Sample();
        const FieldText t = FieldValueOf(Context(set, mode), header, m);
        // Checked apart from the text, because an empty text can be a valid result.
        QVERIFY(!t.error);
        QCOMPARE(t.text, text);
    }

    void fieldsVaryWithTheMeasurement() {
        Measurement m = Sample();
        const FieldContext c = Context(SetHARM, ModeHAV);
        // One overloaded axis is enough for Yes; X and Y still hold N.
        m.sOverloadZ = "Y";
        QCOMPARE(FieldValueOf(c, "OL", m).text, QString("Yes"));
        // A blank and an unknown letter count as included, just like Y; N is what excludes a
        // measurement.
        for (const char* inc : {" ", "Y", "x"}) {
            m.sInclude = inc;
            QCOMPARE(FieldValueOf(c, "Inc", m).text, QString("Yes"));
        }
        m.sInclude = "N";
        QCOMPARE(FieldValueOf(c, "Inc", m).text, QString("No"));
        // An unknown unit gives an empty text. The value stays at 9 for the rest of the test, so
        // the X check at the end also shows that it plays no part in the conversion.
        m.iUnits = 9;
        QCOMPARE(FieldValueOf(c, "Units", m).text, QString());
        // With no measured duration there is nothing to scale the VDV from, so the field stays
        // empty.
        m.iDurHours = 0;
        m.iDurMinutes = 0;
        m.iDurSeconds = 0;
        QCOMPARE(FieldValueOf(Context(SetVDV, ModeWBV), "Shift VDV", m).text, QString());
        // The group's display unit, not the measurement's, converts values.
        FieldContext g = c;
        g.units = 2;
        m.dX = 9.807;
        // Display unit 2 divides by 9.807, so the axis value becomes exactly 1.00.
        QCOMPARE(FieldValueOf(g, "X", m).text, QString("1.00"));
    }

    void fieldsThatFeedTotalsWriteBack() {
        Measurement m = Sample();
        GroupTotals t;
        FieldContext c = Context(SetHARM, ModeHAV);
        c.totals = &t;
        // The call is made for its side effects: it stores the daily value 5 in the measurement
        // and adds its square, 25, to the totals. That is why the measurement is passed as a
        // modifiable object.
        FieldValueOf(c, "Ai(8)", m);
        QCOMPARE(m.sngPartialA8, 5.0f);
        QCOMPARE(t.gSumA8Squares, 25.0);
        FieldValueOf(c, "Exposure Points", m);
        // The hourly points are only displayed. Were they added too, the total would be 450
        // instead of 400.
        FieldValueOf(c, "Points [1h]", m);
        QCOMPARE(TotalPoints(t), qint64(400));
        FieldValueOf(c, "X", m); // plain fields add nothing
        QCOMPARE(t.gSumVdv4, 0.0);
    }

    // The totals line's points are the rows' exact points summed, rounded up once: three
    // rows of 33.3 points each show 34 and total 100, not 102.
    void totalPointsAreRoundedOnce() {
        GroupTotals t;
        FieldContext c = Context(SetHARM, ModeHAV);
        c.totals = &t;
        for (int i = 0; i < 3; ++i) {
            // A new measurement for each pass, while the totals carry over from row to row.
            Measurement m = Sample();
            // With one axis at 2.5 / sqrt(3) for 8 hours, the points are 100 * (1 / sqrt(3))^2 =
            // 33.33, which the row shows as 34.
            m.dX = 2.5 / std::sqrt(3.0), m.dY = m.dZ = 0;
            m.lExpHours = 8, m.lExpMinutes = 0;
            QCOMPARE(FieldValueOf(c, "Exposure Points", m).text, QString("34"));
        }
        // The root is not exact in binary, yet the rounding up must not turn a sum a hair off 100
        // into 101.
        QCOMPARE(TotalText(c, "Exposure Points", t), QString("100"));
    }

    void zeroActionValueMakesPointsAFieldError() {
        Measurement m = Sample();
        GroupTotals t;
        FieldContext c = Context(SetHARM, ModeHAV);
        c.totals = &t;
        // Points divide by the action value, so zero leaves them undefined. The field then reports
        // an error with no text and must add nothing to the totals.
        c.criteria.action[CritHav] = 0;
        const FieldText points = FieldValueOf(c, "Exposure Points", m);
        QVERIFY(points.error);
        QCOMPARE(points.text, QString());
        QCOMPARE(TotalPoints(t), qint64(0));
    }

    void outOfTableIndexIsAFieldError_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<int>("integration");
        QTest::newRow("Sensitivity") << "Sensitivity" << 9 << 2;
        QTest::newRow("Integration") << "Integration" << 0 << 5;
        // The range text depends on the sensitivity as well: iRange keeps its valid value from
        // Sample(), and the sensitivity of 9 alone makes the lookup fail.
        QTest::newRow("Range") << "Range" << 9 << 2;
    }
    void outOfTableIndexIsAFieldError() {
        QFETCH(QString, header);
        QFETCH(int, sensitivity);
        QFETCH(int, integration);
        Measurement m = Sample();
        m.iSensitivity = int16_t(sensitivity);
        m.iIntegration = int16_t(integration);
        const FieldText t = FieldValueOf(Context(SetHARM, ModeHAV), header, m);
        QVERIFY(t.error);
        QVERIFY(t.text.isEmpty());
    }

    void globalFormReportsFieldErrorsAndGoesOn() {
        ScriptedPrompter p;
        // The scripted prompter records messages instead of showing them, so the test can compare
        // them below.
        setPrompter(&p);
        gWorkspace.reset();
        gPrefs.reset();
        Folder f;
        MeasurementGroup g;
        g.iMode = ModeHAV;
        Measurement m = Sample();
        m.iSensitivity = 11;
        AppendMeasurement(g, m);
        AppendGroup(f, g);
        gWorkspace.gCurFolder = AppendFolder(f);
        gWorkspace.gCurGroup = 1;
        // The totals are global and only grow while fields are read, so they are cleared before
        // the first one.
        gGroupTotals.reset();
        const int sensSlot = FieldSlot(SetHARM, "Sensitivity");
        QCOMPARE(FieldValue(SetHARM, OutputScreen, sensSlot, 1), QString());
        // The message is compared word for word, so a change to its wording has to be made here
        // too.
        QCOMPARE(p.messages(), QStringList{"Error. Error Occured displaying field Sensitivity"});
        // The same measurement still yields its other fields, and its points still reach the
        // global totals after the error.
        QCOMPARE(FieldValue(SetHARM, OutputScreen, FieldSlot(SetHARM, "Exposure Points"), 1), QString("400"));
        QCOMPARE(TotalPoints(gGroupTotals), qint64(400));
        // Measurement numbers start at 1 and the group holds one, so 2 gives an empty text.
        QCOMPARE(FieldValue(SetHARM, OutputScreen, 0, 2), QString()); // no such measurement
        QCOMPARE(MaxDurationText(1, "L", "rms"), QString("08:00"));
        // The prompter is a local object, so it is unhooked before it goes out of scope; otherwise
        // the global pointer would dangle.
        setPrompter(nullptr);
        gWorkspace.reset();
    }

    void peakParameterName_data() {
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<int>("integration");
        QTest::addColumn<QString>("name");
        // For the serial instruments the name follows the integration: Peak for 2 and 1, Pk-Pk for
        // 0. The others give Pmax for both values tried.
        QTest::newRow("serial accel") << "Quivra RM5520S" << 2 << "Peak";
        QTest::newRow("serial velocity") << "ZEPRA KM3185S" << 1 << "Peak";
        QTest::newRow("serial displacement") << "Quivra RM5520H" << 0 << "Pk-Pk";
        QTest::newRow("other accel") << "Ondrix" << 2 << "Pmax";
        QTest::newRow("other displacement") << "oLUX PELN4812H" << 0 << "Pmax";
    }
    void peakParameterName() {
        QFETCH(QString, instrument);
        QFETCH(int, integration);
        QFETCH(QString, name);
        Measurement m;
        m.sInstrument = instrument;
        // The integration is passed as an argument and m.iIntegration stays at its default, so the
        // measurement contributes its instrument name.
        QCOMPARE(PeakParameterName(integration, m), name);
    }
};

QTEST_GUILESS_MAIN(TestFieldValues)
#include "tst_field_values.moc"
