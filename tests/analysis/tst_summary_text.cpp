// The log information text under the result tabs, byte for byte, and its exceptions.
#include "analysis/SummaryText.h"

#include <QTest>

namespace {
// The log the tests start from. Its values make the formatting visible: hour 8 and minute 5 need
// padding to give 08:05, and the due date 1/6/2025 has to come out as 01/06/25. A change to a
// value shown in the summary also needs a change to the expected text in textOfALog.
Measurement Log() {
    Measurement m;
    m.sInstrument = QStringLiteral("Quivra 4410");
    m.sApplication = QStringLiteral("Pump");
    m.sSerialNo = QStringLiteral("12345");
    m.sCalDue = QStringLiteral("1/6/2025");
    m.sVersion = QStringLiteral("2.10");
    m.sRecord = QStringLiteral("Rec A");
    m.sEmployee = QStringLiteral("Smith, J");
    m.sTool = QStringLiteral("Drill");
    m.sLocation = QStringLiteral("Yard");
    m.iIntegration = 2;
    m.iUnits = 0;
    m.iSensitivity = 1;
    m.iStartHour = 8;
    m.iStartMinute = 5;
    m.iStartSecond = 12;
    m.iStartDay = 15;
    m.iStartMonth = 3;
    m.iStartYear = 11;
    m.iDurHours = 1;
    m.iDurMinutes = 2;
    m.iDurSeconds = 3;
    return m;
}
} // namespace

class TestSummaryText : public QObject {
    Q_OBJECT
    Folder folder;
    MeasurementGroup group;

private slots:
    // Qt Test calls this before each test function and each data row, so a row that overwrites the
    // folder's name or file does not affect the next one.
    void init() {
        folder = Folder{};
        folder.sName = QStringLiteral("Site A");
        folder.sFileName = QStringLiteral("/data/site.cd5");
        group = MeasurementGroup{};
        group.iMode = ModeHAV;
        group.aMeasurements.append(Log());
    }

    void textOfALog() {
        const auto text = SummaryText(folder, group, 1);
        // QVERIFY leaves the function on failure, so the dereferences below are reached only with
        // a result.
        QVERIFY(text);
        const QString rule(83, QLatin1Char('_'));
        // Integration 2, units 0 and sensitivity 1 read as Acceleration, Metric and 100 mV/g. The
        // start time drops its 12 seconds, while the duration keeps its own. White space counts
        // too: the first row ends in an extra tab, and two spaces precede the version.
        QCOMPARE(*text, QStringLiteral("  Log Information: \r\n\r\n"
                                       "\tMode: Hand-Arm Vibration   \tRecord: Rec A\tStart Time: 08:05\t\r\n"
                                       "\tRange: 0.002 -  10 ms-2\tEmployee: Smith, J\tStart Date: 15/03/11\r\n"
                                           "\tAccelerometer: 100 mV/g\tTool: Drill\tLog Duration: 01:02:03\r\n"
                                           "\tIntegration: Acceleration\tLocation: Yard\tUnits: Metric\r\n"
                                           "\t") +
                            rule +
                            QStringLiteral("\r\n\r\n"
                                           "\tInstrument: Quivra 4410\tFactory Calibration Due: 01/06/25\r\n"
                                           "\tSerial Number: 12345\tFirmware Version Number:  2.10\r\n"));
        QCOMPARE(text->mid(kSummaryHeadingStart, kSummaryHeadingLength).trimmed(), QStringLiteral("Log Information:"));
    }

    void modeText_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("instrument");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("text");
        QTest::newRow("HAV") << int(ModeHAV) << "Quivra 4410" << "Pump" << "Hand-Arm Vibration   ";
        QTest::newRow("Single of the serial family") << int(ModeSingle) << "Quivra 4410" << "Pump"
                                                     << "Single-Pump          ";
        // "Single-" takes 7 of the 21 characters and leaves 14 for the application, hence "Bearing
        // and ge".
        QTest::newRow("long application is cut") << int(ModeSingle) << "ZEPRA 1" << "Bearing and gearbox set"
                                                 << "Single-Bearing and ge";
        // The application is set here too but stays out of the text; "Single" is followed by 15
        // spaces.
        QTest::newRow("Single of another instrument") << int(ModeSingle) << "Ondrix" << "Pump"
                                                      << "Single               ";
    }
    void modeText() {
        QFETCH(int, mode);
        QFETCH(QString, instrument);
        QFETCH(QString, application);
        QFETCH(QString, text);
        Measurement m = Log();
        m.sInstrument = instrument;
        m.sApplication = application;
        QCOMPARE(SummaryModeText(mode, m), text);
        // The width is fixed both ways: "Single-Pump" has 11 characters and gets 10 spaces, longer
        // texts are cut.
        QCOMPARE(SummaryModeText(mode, m).size(), 21);
    }

    void calibrationDue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day first, four-digit year") << "01/06/2010" << "01/06/10";
        QTest::newRow("two-digit year") << "1/6/25" << "01/06/25";
        // Text that is no date comes back unchanged instead of being dropped.
        QTest::newRow("not a date") << "soon" << "soon";
        QTest::newRow("empty") << "" << "";
    }
    void calibrationDue() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(CalibrationDueText(stored), shown);
    }

    void olderInstrumentFoldersAreLeftAlone_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        // The extension is in upper case, so a comparison that accepts only lower case would fail
        // this row.
        QTest::newRow("cd3 file") << "Site" << "/data/old.CD3";
        QTest::newRow("older instrument folder") << "rm4410 survey" << "";
    }
    void olderInstrumentFoldersAreLeftAlone() {
        QFETCH(QString, name);
        QFETCH(QString, file);
        folder.sName = name;
        folder.sFileName = file;
        // No result at all, unlike the present but empty text expected for a bad index.
        QVERIFY(!SummaryText(folder, group, 1));
    }

    // Indexes count from 1 and init() adds one log, so 0 and 2 lie just outside on either side.
    void indexOutsideTheGroupEmptiesTheText() {
        QCOMPARE(*SummaryText(folder, group, 0), QString());
        QCOMPARE(*SummaryText(folder, group, 2), QString());
    }
};

QTEST_GUILESS_MAIN(TestSummaryText)
#include "tst_summary_text.moc"
