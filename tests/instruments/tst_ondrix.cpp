// The USB instrument's download through the real component layer, the real Linkbridge and
// the simulated converter (libFTCSPI.so of sim/ondrix first on the library path), driven by
// scenario texts: the log list, the reply checks and their messages, the dialog rows, the
// record and time-history import, the failure paths and the driver's attempt of type 2.
#include "BridgeClient.h"
#include "OndrixScenarios.h"
#include "DownloadRig.h"
#include "instruments/Ondrix.h"
#include "instruments/OndrixReply.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

using namespace bridgetest;

namespace {
// Two complete logs, picked so that they differ in every field shown in the dialog and in the way
// the date is written. headerRowsAndGroupKeys expects these records, dates and modes, and
// cliDownloadToArchive expects two logs and both employees. The text must end with a line break,
// since cliRecordThenPlayback appends a third log to it.
const char* kDemo = R"(
log 0001
record 7
employee J Smith
tool Breaker
location North yard
time 09:12:30
date 05.03.2009
mode 0
samples 3
log 0002
record 12
employee A Jones
tool Dumper
location Quarry
time 13:05:00
date 06/03/2009
mode 1
samples 2
)";

// Every record field with a value the import must map.
const QByteArray kFullLog = FullLogScenario("06/03/2009", 120);

// tremora-cli's environment over a scratch folder: its own settings and data folders ("config",
// "fresh"), and the simulated instrument playing scenario (written to "demo.scn").
bool CliEnvironment(const QTemporaryDir& dir, const QByteArray& scenario, QProcessEnvironment& env) {
    // The file is closed when f goes out of scope on return, which flushes the text before a
    // caller starts the program that reads it.
    QFile f(dir.filePath(QStringLiteral("demo.scn")));
    if (!f.open(QIODevice::WriteOnly) || f.write(scenario) != scenario.size())
        return false;
    // Starting from the test's own environment keeps LD_LIBRARY_PATH, through which the child
    // process finds the simulated converter too.
    env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("fresh")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    // Passed as a path, not as text: a test can rewrite the file between two runs and keep the
    // same environment, as cliRecordThenPlayback does.
    env.insert(QStringLiteral("TREMORA_ONDRIX_SCENARIO"), f.fileName());
    return true;
}

// Scenario text for n short logs, numbered from 0. The label is padded to three digits and the
// record number is not: Logs(12) ends with log L011, record 11. For n = 0 the text is empty.
QByteArray Logs(int n) {
    QByteArray s;
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("log L%1\nrecord %2\nmode 0\nsamples 1\n")
                 .arg(i, 3, 10, QLatin1Char('0'))
                 .arg(i)
                 .toUtf8();
    return s;
}
} // namespace

// The in-process download tests follow one order: build a DownloadRig, whose constructor resets
// the program's globals, then change preferences or the dialog, then Load a scenario and start the
// download. The cli tests run tremora-cli as a child process with an environment of its own. The
// simulator, the scratch folder and the process environment set in initTestCase are shared by the
// whole class.
class TestOndrix : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    // One simulator serves all tests. Exact request counts, such as the three blocks in
    // singleAxisHistoryBlocks, rest on the events of earlier tests being gone by then.
    Sim sim;

    // The scenario is handed over as a zero-terminated string, so it must not contain a zero byte.
    bool Load(const QByteArray& scenario) { return sim.Load(scenario.constData()); }

    // One run as the driver makes it, with short waits between read attempts.
    bool Run(int retryWaitMs = 20) {
        // The object lives for one run. Tests that compare sim.openHandles() with 0 after Run
        // therefore look at the state after its destructor, on success and on failure alike.
        Ondrix o;
        o.setRetryWaitMs(retryWaitMs);
        // The download is not tried when the bridge fails to open; both failures return false, and
        // status tells them apart.
        bool ok = o.OpenBridge() && o.DownloadLogs();
        status = o.statusText();
        return ok;
    }
    // Status text of the latest Run, kept because the Ondrix object is gone by the time a test
    // looks at it. Tests that go through RunDownload do not fill it.
    QString status;

    // The index and offset texts of every request frame of one instruction byte.
    QList<QByteArray> Requests(uint8_t instruction) {
        // Whole frames are returned, in the order they were sent; callers cut out the text they
        // need: the log number is the four characters from byte 3, a history offset the eight from
        // byte 7.
        QList<QByteArray> out;
        for (const OndrixSimEvent& e : sim.Events("SPI_Write")) {
            const QByteArray f = EventData(e);
            // The length is tested first, so the two bytes behind it exist. The casts to uint8_t
            // keep the comparison right where char is signed.
            if (f.size() == 24 && uint8_t(f[0]) == 0x05 && uint8_t(f[1]) == instruction)
                out << f;
        }
        return out;
    }

private slots:
    // The data folders are redirected before the bridge is registered, so the registration lands
    // in the scratch folder and one already present on the machine is not picked up. The component
    // layer must find it there in the tests that follow.
    void initTestCase() {
        QVERIFY(home.isValid());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("user")).toUtf8());
        qputenv("XDG_DATA_DIRS", home.filePath(QStringLiteral("machine")).toUtf8());
        QVERIFY2(sim.Open(), "the simulated libFTCSPI.so must come first on LD_LIBRARY_PATH");
        std::string why;
        QVERIFY2(SUCCEEDED(RegisterServerFile(LINKBRIDGE_PATH, false, &why)), why.c_str());
    }

    void countReplyWithLeadByte() {
        DownloadRig rig;
        // The extra byte in front of the replies has to be skipped before the count can be read.
        QVERIFY(Load("lead AA\n" + Logs(12)));
        QVERIFY(Run());
        // 0xAA 0x10 0x02 "0012": twelve logs, each asked for by its number in four characters.
        QCOMPARE(rig.ui.lastDialog.rows.size(), 12);
        // One length request per log, so a count misread because of the lead byte would show up
        // here as well as in the dialog.
        const QList<QByteArray> lengths = Requests(0x11);
        QCOMPARE(lengths.size(), 12);
        // The number is right-aligned and padded with spaces, not zeros, and counts from 0: the
        // last of twelve logs is asked for as 11.
        QCOMPARE(lengths[0].mid(3, 4), QByteArray("   0"));
        QCOMPARE(lengths[11].mid(3, 4), QByteArray("  11"));
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(1));
        QCOMPARE(sim.openHandles(), 0u);
    }

    // Each row breaks one reply at a different stage: the count, the header or the record with its
    // history size. The "history too long" row sits right on the limit: 393216 bytes at 12 bytes a
    // sample are 32768 samples, one more than a measurement can hold.
    void refusedReplies_data() {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("message");
        QTest::newRow("count code 0x11") << QByteArray("fault garbage-code\n")
                                         << "Error. Invalid response from Instrument  - NFL expected";
        QTest::newRow("count not numeric")
            << QByteArray("fault non-numeric\n")
            << "Error. Invalid response from Instrument - Numeric expected 0?12";
        QTest::newRow("11 items") << QByteArray("fault few-items\n")
                                  << "Error. Unrecognised response from instrument";
        QTest::newRow("no date") << QByteArray("fault bad-date\n")
                                 << "Error. Invalid Date found on header record";
        QTest::newRow("no time") << QByteArray("log 0001\ntime 25:61:00\n")
                                 << "Error. Invalid Time found on header record";
        // The header line is given in full, because mode 7 has to arrive in an otherwise
        // well-formed header of 13 items.
        QTest::newRow("mode 7") << QByteArray(
                                       "log 0001\nheader S,C,V,0001,1,E,T,L,10:00:00,01/01/2009,7,0,0\n")
                                << "Error. Unrecognised response from instrument";
        QTest::newRow("no 0x13") << QByteArray("lead AA\nfault no-marker\n")
                                 << "Error. Invalid message received from instrument";
        // More samples than a measurement holds; and a size near 4 GiB, refused before any allocation.
        QTest::newRow("history too long") << QByteArray("log 0001\nmode 2\nhistorybytes 393216\n")
                                          << "Error. The time history of log 0001 is too long (393216 bytes)";
        // 4294967295 is the largest unsigned 32-bit value. In a signed 32-bit variable it would
        // turn into -1 and pass a plain upper limit; the expected message shows it must stay
        // unsigned.
        QTest::newRow("history absurd")
            << QByteArray("log 0001\nmode 0\nhistorybytes 4294967295\n")
            << "Error. The time history of log 0001 is too long (4294967295 bytes)";
    }
    void refusedReplies() {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, message);
        DownloadRig rig;
        // Rows that only name a fault get a log here, as an instrument without logs would not
        // reach the header and record stages. Their texts end with a line break, so the appended
        // log starts on its own line.
        if (!scenario.contains("log "))
            scenario += "log 0001\nmode 0\nsamples 2\n";
        QVERIFY(Load(scenario));
        QVERIFY(!Run());
        // Comparing the whole list also proves that the refusal is reported once, with no second
        // message from a later stage.
        QCOMPARE(rig.prompts.messages(), QStringList{message});
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(0));
        // A refused reply must still take down the progress window, and do so once.
        QCOMPARE(rig.ui.progressUnloads, 1);
        QCOMPARE(sim.openHandles(), 0u);
    }

    // Record numbers are right-aligned to 16 characters, 15 spaces before "7" and 14 before "12",
    // so that sorting them as text gives numeric order; unpadded, "12" would come before "7". The
    // grouping column moves to the front and its title gets a ">", while the others keep their
    // order.
    void headerRowsAndGroupKeys_data() {
        QTest::addColumn<QString>("groupBy");
        QTest::addColumn<QStringList>("firstColumn");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("firstDate");
        QTest::newRow("Record") << "Record" << QStringList{QString(15, ' ') + "7", QString(14, ' ') + "12"}
                                << QStringList{">Record", "Date",     "Time", "Employee",
                                               "Tool",    "Location", "Mode"}
                                << "5/3/2009";
        // The date column is the grouping column here: it shows the group key.
        QTest::newRow("Date") << "Date" << QStringList{"05/03/2009", "06/03/2009"}
                              << QStringList{">Date", "Time",     "Employee", "Record",
                                             "Tool",  "Location", "Mode"}
                              << "05/03/2009";
    }
    void headerRowsAndGroupKeys() {
        QFETCH(QString, groupBy);
        QFETCH(QStringList, firstColumn);
        QFETCH(QStringList, titles);
        QFETCH(QString, firstDate);
        DownloadRig rig;
        // Must follow the construction of the rig, which resets gPrefs, and precede Run, which
        // builds the columns from it.
        gPrefs.gDefaultGroupBy = groupBy;
        QVERIFY(Load(kDemo));
        QVERIFY(Run());
        const AcquireDialogModel& d = rig.ui.lastDialog;
        QVERIFY(!d.instrumentLabelVisible);
        QStringList shown;
        for (const auto& c : d.columns)
            shown << c.title;
        QCOMPARE(shown, titles);
        QCOMPARE(d.rows.size(), 2);
        // Row keys count from 0, unlike the folders, groups and measurements below, which are read
        // from index 1.
        QCOMPARE(d.rows[0].key, QStringLiteral("k0"));
        QCOMPARE(d.rows[0].texts[0], firstColumn[0]);
        QCOMPARE(d.rows[1].texts[0], firstColumn[1]);
        // The date written with full stops was accepted: day/month/year without leading zeros.
        QCOMPARE(d.rows[0].texts[d.ColumnIndex("Date")], firstDate);
        // Mode codes are shown as words: 0 becomes HARM and 1 becomes WBV.
        QCOMPARE(d.rows[0].texts[d.ColumnIndex("Mode")], QStringLiteral("HARM"));
        QCOMPARE(d.rows[1].texts[d.ColumnIndex("Mode")], QStringLiteral("WBV"));
        QCOMPARE(d.rows[1].texts[d.ColumnIndex("Employee")], QStringLiteral("A Jones"));
        const Folder& f = gWorkspace.gFolders.at(1);
        QVERIFY(f.sName.startsWith(QStringLiteral("Ondrix ")));
        // The group names must equal the texts of the first column, padding included. Both lists
        // are sorted first, so the order of the groups in the folder does not matter here.
        QStringList keys;
        for (const auto& g : f.aGroups)
            keys << g.sName;
        keys.sort();
        QStringList want = firstColumn;
        want.sort();
        QCOMPARE(keys, want);
    }

    // Follows one log with every field set from the scenario to the measurement. A field swapped
    // with its neighbour shows up, because the values within most blocks differ from each other.
    void recordFieldsImported() {
        DownloadRig rig;
        QVERIFY(Load(kFullLog));
        QVERIFY(Run());
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(1));
        const MeasurementGroup& g = gWorkspace.gFolders.at(1).aGroups.at(1);
        QCOMPARE(g.iMode, int16_t(2));
        QCOMPARE(g.iUnits, int16_t(2));
        QCOMPARE(g.iIntegration, int16_t(0)); // code 4
        const Measurement& m = g.aMeasurements.at(1);
        QCOMPARE(m.sInstrument, QStringLiteral("Ondrix"));
        QCOMPARE(m.sSerialNo, QStringLiteral("SN-4711"));
        QCOMPARE(m.sCalDue, QStringLiteral("31/12/2010"));
        QCOMPARE(m.sVersion, QStringLiteral("3.1"));
        QCOMPARE(m.sLogLabel, QStringLiteral("L042"));
        QCOMPARE(m.sRecord, QStringLiteral("12"));
        QCOMPARE(m.sEmployee, QStringLiteral("A Jones"));
        QCOMPARE(m.sTool, QStringLiteral("Dumper"));
        QCOMPARE(m.sLocation, QStringLiteral("Quarry"));
        QCOMPARE(m.sInclude, QStringLiteral("Y"));
        QCOMPARE(m.sNote, QString());
        QCOMPARE(m.iNo, int16_t(1));
        // Sensitivity is stored as a step, not as the value sent: 1000 becomes 2, and
        // otherCodesMapped has 100 becoming 1 and 5 becoming 0.
        QCOMPARE(m.iSensitivity, int16_t(2));
        QCOMPARE(m.iRange, int16_t(0)); // sensitivity 1000 clears the range
        QCOMPARE(m.iIntegration, int16_t(0));
        QCOMPARE(m.iUnits, int16_t(2));
        QCOMPARE(m.sOverloadX + m.sOverloadY + m.sOverloadZ, QStringLiteral("YYY"));
        QCOMPARE(m.aiWeighting, (std::array<int16_t, 3>{1, 2, 3}));
        QCOMPARE(m.aiFilter, (std::array<int16_t, 3>{1, 3, 4}));
        // The year is kept without its century: 2009 is stored as 9.
        QCOMPARE((QList<int>{m.iStartDay, m.iStartMonth, m.iStartYear, m.iStartHour, m.iStartMinute,
                             m.iStartSecond}),
                 (QList<int>{6, 3, 9, 13, 5, 7}));
        QCOMPARE(
            (QList<int>{m.iStopDay, m.iStopMonth, m.iStopYear, m.iStopHour, m.iStopMinute, m.iStopSecond}),
            (QList<int>{6, 3, 9, 14, 16, 59}));
        // Agrees with the two times above: 13:05:07 plus 1:11:52 is 14:16:59.
        QCOMPARE((QList<int>{m.iDurHours, m.iDurMinutes, m.iDurSeconds}), (QList<int>{1, 11, 52}));
        QCOMPARE(m.iSpare3, int16_t(-7));
        QCOMPARE(m.iHistoryInterval, int16_t(120));
        QCOMPARE(m.iSpare4, int16_t(9));
        QCOMPARE(m.iHistoryKind, int16_t(2));
        // These fractions have exact binary forms, so they survive a float on the way and can be
        // compared without a tolerance.
        QCOMPARE((QList<double>{m.dX, m.dY, m.dZ}), (QList<double>{1.5, 2.25, -3.125}));
        QCOMPARE(m.adAxisOriginal, (std::array<double, 3>{1.5, 2.25, -3.125}));
        QCOMPARE(m.adSecondA, (std::array<double, 3>{4, 5, 6}));
        QCOMPARE(m.adSecondB, (std::array<double, 3>{7, 8, 9}));
        QCOMPARE((QList<int>{m.lExpHours, m.lExpMinutes}), (QList<int>{3, 45}));
        QCOMPARE((QList<double>{m.dVdvX, m.dVdvY, m.dVdvZ}), (QList<double>{10.5, 11.5, 12.5}));
        // Two samples of nine 4-byte floats: 2 x 36 = 72 bytes.
        QCOMPARE(m.lHistoryBytes, 72);
        QCOMPARE(m.iHistoryCount(), int16_t(2));
        // Index 1 is the second sample, since aHistory counts from 0. It shows that reading moves
        // on by a full 36 bytes between samples.
        QCOMPARE(m.aHistory[1].sng, (std::array<float, 9>{11, 12, 13, 14, 15, 16, 17, 18, 19}));
    }

    // The codes recordFieldsImported leaves out. Integration runs backwards: 0, 2 and 4 become 2,
    // 1 and 0. Overload 0 and 2 both give "N", so a plain test for non-zero would be wrong.
    void otherCodesMapped_data() {
        QTest::addColumn<int>("integration");
        QTest::addColumn<int>("sensitivity");
        QTest::addColumn<int>("overload");
        QTest::addColumn<int>("wantIntegration");
        QTest::addColumn<int>("wantSensitivity");
        QTest::addColumn<QString>("wantOverload");
        QTest::newRow("0, 100, 0") << 0 << 100 << 0 << 2 << 1 << "N";
        QTest::newRow("2, 5, 2") << 2 << 5 << 2 << 1 << 0 << "N";
    }
    void otherCodesMapped() {
        QFETCH(int, integration);
        QFETCH(int, sensitivity);
        QFETCH(int, overload);
        QFETCH(int, wantIntegration);
        QFETCH(int, wantSensitivity);
        QFETCH(QString, wantOverload);
        DownloadRig rig;
        QVERIFY(Load(QStringLiteral("log 0001\nrange 3\nintegration %1\nsensitivity %2\noverload %3\n")
                         .arg(integration)
                         .arg(sensitivity)
                         .arg(overload)
                         .toUtf8()));
        QVERIFY(Run());
        const Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(int(m.iIntegration), wantIntegration);
        QCOMPARE(int(m.iSensitivity), wantSensitivity);
        // The range survives at these sensitivities; it is cleared at 1000.
        QCOMPARE(int(m.iRange), 3);
        QCOMPARE(m.sOverloadZ, wantOverload);
    }

    void singleAxisHistoryBlocks() {
        DownloadRig rig;
        QVERIFY(Load("log S001\nmode 2\nsamples 25\n"));
        QVERIFY(Run());
        // 25 samples of 12 bytes are 300 bytes, fetched 128 at a time: two full blocks and one of
        // 44 bytes. Sample 10 covers bytes 120 to 131, so blocks must be joined before samples are
        // cut out.
        const QList<QByteArray> blocks = Requests(0x14);
        QCOMPARE(blocks.size(), 3);
        QCOMPARE(blocks[0].mid(7, 8), QByteArray("00000000"));
        // Offsets are decimal text padded with zeros to eight digits, counted in bytes from the
        // start of the history.
        QCOMPARE(blocks[1].mid(7, 8), QByteArray("00000128"));
        QCOMPARE(blocks[2].mid(7, 8), QByteArray("00000256"));
        const Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        // The last sample covers bytes 288 to 299, beyond offset 256 where the third block begins.
        QCOMPARE(m.lHistoryBytes, 300);
        QCOMPARE(m.iHistoryCount(), int16_t(25));
        // Generated samples differ from each other; the last one came from the third block.
        QVERIFY(m.aHistory[24].sng[0] != 0 || m.aHistory[24].sng[1] != 0);
        QCOMPARE(m.aHistory[24].sng[3], 0.0f); // 12-byte samples fill three values only
    }

    // A measurement holds 32767 samples: a log of exactly that many downloads whole (one more
    // is refused, see refusedReplies).
    void longestHistoryFits() {
        DownloadRig rig;
        QVERIFY(Load("log S001\nmode 2\nsamples 32767\n"));
        QVERIFY2(Run(), qPrintable(rig.prompts.messages().join('\n')));
        const Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        // 393204 bytes, 12 below the size refused in the "history too long" row.
        QCOMPARE(m.lHistoryBytes, 32767 * 12);
        // 32767 is the largest int16_t, the type of the count; one more sample could not be
        // represented.
        QCOMPARE(m.iHistoryCount(), int16_t(32767));
    }

    void silentInstrumentTimesOut() {
        DownloadRig rig;
        QVERIFY(Load("fault silent\nlog 0001\n"));
        QVERIFY(!Run());
        // The timeout goes to the status text alone. The component shows no message box for it,
        // and the driver adds its own at the end, see driverFinalMessage.
        QCOMPARE(status, QStringLiteral("Ondrix Error: ERROR - TimeOut - No response from instrument"));
        // The request went once; the reply was read five times.
        QCOMPARE(Requests(0x10).size(), 1);
        QCOMPARE(rig.prompts.messages(), QStringList());
        QCOMPARE(sim.openHandles(), 0u);
    }

    void bridgeErrorEndsRun() {
        DownloadRig rig;
        QVERIFY(Load("fault never-ready\nlog 0001\n"));
        QVERIFY(!Run());
        // The code is printed as a signed 32-bit number, hence the cast: 0x80020009 appears as
        // -2147352567.
        QCOMPARE(status, QStringLiteral("Ondrix Error: ERROR - %1: Timeout waiting for meter response")
                             .arg(int32_t(0x80020009)));
        QCOMPARE(rig.ui.progressUnloads, 1);
        QCOMPARE(sim.openHandles(), 0u);
    }

    void historyFailingHalfWayImportsNothing() {
        DownloadRig rig;
        // The instrument stops answering in the middle of the second log's history (about
        // 1,250 reply bytes come before its first block; it has twelve of 131 bytes).
        QVERIFY(Load("stall-after 1600\nlog 0001\nmode 0\nsamples 2\nlog 0002\nmode 0\nsamples 40\n"));
        // The second history has 40 samples of 36 bytes, 1440 bytes in twelve blocks of up to 128.
        // The stall at 1600 comes about 350 reply bytes into it, during the third block.
        QVERIFY(!Run());
        QVERIFY(status.startsWith(QStringLiteral("Ondrix Error: ERROR - ")));
        // The first log had been read completely by then, yet it must not be imported by itself: a
        // download is taken over whole or not at all.
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(0));
    }

    void cancelInDialog() {
        DownloadRig rig;
        // Replaces the rig's default answer, which ticks every row and presses OK.
        rig.ui.dialog = [](AcquireDialogModel& m) { m.Cancel(); };
        QVERIFY(Load(kDemo));
        QVERIFY(!Run());
        // Tells a cancelled run from a failed one, as Run returns false for both. The flag is part
        // of gApp and is cleared when the next DownloadRig is built.
        QVERIFY(gApp.CancelRequested);
        QCOMPARE(rig.prompts.messages(), QStringList());
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(0));
        QCOMPARE(Requests(0x13).size(), 0); // no record was asked for
        QCOMPARE(sim.openHandles(), 0u);
    }

    // Two logs with the same tool, grouped by tool: combined they share one group, otherwise each
    // gets its own although the key is equal.
    void combineLogs_data() {
        QTest::addColumn<bool>("combine");
        QTest::addColumn<int>("groups");
        QTest::newRow("on") << true << 1;
        QTest::newRow("off") << false << 2;
    }
    void combineLogs() {
        QFETCH(bool, combine);
        QFETCH(int, groups);
        DownloadRig rig;
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        // The choice has to be made before Ok(), which ends the dialog. Capturing by value is
        // enough, because the test does not change it afterwards.
        rig.ui.dialog = [combine](AcquireDialogModel& m) {
            m.combineLogs = combine;
            m.SelectMenu(0, true);
            m.Ok();
        };
        QVERIFY(Load("log 0001\ntool Drill\nmode 0\nsamples 1\nlog 0002\ntool Drill\nmode 0\nsamples 1\n"));
        QVERIFY(Run());
        QCOMPARE(int(gWorkspace.gFolders.at(1).iGroupCount()), groups);
    }

    void driverTriesUsbAfterSerial() {
        DownloadRig rig;
        QStringList statusTexts;
        // Set after the rig, whose constructor resets gShell.
        gShell.setStatusText = [&](const QString& t) { statusTexts << t; };
        int serialTries = 0;
        // Counts the call, then yields false through the comma operator, so the serial attempt
        // fails and the driver has to go on to USB.
        SetSerialDownloadAttempt([&] { return ++serialTries, false; });
        SetUsbDownloadAttempt([] { return OndrixDownloadAttempt(); });
        // 3 is what a successful serial download leaves behind (see downloadThroughPty), so serial
        // is tried first here; success over USB then stores 2.
        gPrefs.gUseMeter = 3;
        QVERIFY(Load(kDemo));
        RunDownload();
        QCOMPARE(serialTries, 1);
        QCOMPARE(gPrefs.gUseMeter, int16_t(2));
        QCOMPARE(gWorkspace.gFolders.count(), int16_t(1));
        // The status bar is blanked before the summary is written, so the summary is the last text
        // and the blank the one before it.
        QCOMPARE(statusTexts.at(statusTexts.size() - 2), QStringLiteral(" "));
        QCOMPARE(statusTexts.last(), QStringLiteral("2 logs downloaded into ") + gWorkspace.gFolders.at(1).sName);
        QCOMPARE(rig.prompts.messages(), QStringList());

        // An instrument that answers but holds no log: the no-files message.
        QVERIFY(Load("devices 1\n"));
        // The second run uses the same rig. No message had been recorded so far, so the list below
        // holds just what this run adds.
        RunDownload();
        QCOMPARE(rig.prompts.messages(),
                 QStringList{QStringLiteral(
                     "No files exist on the Host Instrument. Please create some recordings and "
                     "try again.")});
    }

    // The driver's last message after an instrument that answered: "no files" only when it
    // listed none; a link that failed on the way repeats the status bar's cause with what to
    // check; a run that already said why in a message box adds nothing.
    void driverFinalMessage_data() {
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QString>("kind"); // "none", "link" or "told"
        QTest::newRow("no logs") << QByteArray("devices 1\n") << "none";
        QTest::newRow("bridge error") << QByteArray("fault never-ready\nlog 0001\n") << "link";
        QTest::newRow("stall in a history")
            << QByteArray("stall-after 1600\nlog 0001\nmode 0\nsamples 2\nlog 0002\nmode 0\nsamples 40\n")
            << "link";
        QTest::newRow("instrument message")
            << QByteArray("fault bad-date\nlog 0001\nmode 0\nsamples 3\n") << "told";
    }
    void driverFinalMessage() {
        QFETCH(QByteArray, scenario);
        QFETCH(QString, kind);
        DownloadRig rig;
        // Keeps the latest status bar text and hides the member of the same name, which is filled
        // by Run and not used here.
        QString status;
        gShell.setStatusText = [&](const QString& t) { status = t; };
        SetSerialDownloadAttempt([] { return false; });
        SetUsbDownloadAttempt([] { return OndrixDownloadAttempt(); });
        QVERIFY(Load(scenario));
        RunDownload();
        const QStringList messages = rig.prompts.messages();
        QVERIFY(!messages.isEmpty());
        if (kind == QLatin1String("none")) {
            QCOMPARE(messages, QStringList{NoFilesMessage()});
            return;
        }
        QVERIFY2(!messages.contains(NoFilesMessage()), qPrintable(messages.join('|')));
        if (kind == QLatin1String("told")) {
            // One message means the driver added nothing to the box already shown during the
            // download.
            QCOMPARE(messages.size(), 1);
            QVERIFY(messages.first().startsWith(QStringLiteral("Error. ")));
            return;
        }
        QVERIFY(status.startsWith(QStringLiteral("Ondrix Error: ERROR - ")));
        // The message is built from the last status text, so the cause on the status bar must
        // still be there when the driver ends.
        QCOMPARE(messages, QStringList{LinkFaultMessage(status)});
        // The comparison above uses LinkFaultMessage itself and would not notice if it dropped the
        // cause or the advice; these two checks do.
        QVERIFY(messages.first().contains(status));
        QVERIFY(messages.first().contains(QStringLiteral("cable")));
    }

    void cliRecordThenPlayback() {
        const QString cli = qEnvironmentVariable("TREMORA_CLI");
        if (cli.isEmpty())
            QSKIP("tremora-cli not built");
        QTemporaryDir dir;
        const QString scenario = dir.filePath(QStringLiteral("demo.scn"));
        // A user who never registered anything: the CLI registers the bridge of its build tree.
        QProcessEnvironment env;
        // The third log has 25 samples, so the recording also contains a history of several
        // blocks.
        QVERIFY(CliEnvironment(dir, QByteArray(kDemo) + "log 0003\nrecord 3\nmode 2\nsamples 25\n", env));
        const QString rec = dir.filePath(QStringLiteral("replies.bin"));
        // The environment is a parameter because the runs below differ in it. Arguments common to
        // all runs are put in front of args, and err is overwritten by every call.
        auto run = [&](const QProcessEnvironment& e, const QStringList& args, QString* err) {
            QProcess p;
            p.setProcessEnvironment(e);
            p.start(cli, QStringList{QStringLiteral("download"), QStringLiteral("--instrument"),
                                     QStringLiteral("usb")} +
                             args);
            p.waitForFinished(120000);
            *err = QString::fromLocal8Bit(p.readAllStandardError());
            return p.exitCode();
        };
        QString err;
        const QString first = dir.filePath(QStringLiteral("first.cd5"));
        QCOMPARE(run(env, {QStringLiteral("--record"), rec, first}, &err), 0);
        QVERIFY2(err.contains(QStringLiteral("3 log(s)")), qPrintable(err));
        // Shows that the registration happened in the scratch data folder, which was empty before
        // this run.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("fresh/Tremora/classes.reg"))));

        // Later, with no converter at all: the same file again.
        env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        // Without the library path the simulated converter is out of reach, so the replies have to
        // come from the recording.
        const QString second = dir.filePath(QStringLiteral("second.cd5"));
        QCOMPARE(run(env, {QStringLiteral("--playback"), rec, second}, &err), 0);
        // Reads a saved file for comparison, with the folder's time stamp replaced. Latin-1 maps
        // every byte to one character, so no other difference gets lost in decoding.
        auto contents = [](const QString& path) {
            QFile in(path);
            in.open(QIODevice::ReadOnly);
            // The folder is named after the time of its download.
            return QString::fromLatin1(in.readAll())
                .replace(
                    QRegularExpression(QStringLiteral("Ondrix \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d")),
                    QStringLiteral("Ondrix *"));
        };
        // Makes sure the pattern matched. Otherwise the comparison below would depend on whether
        // both downloads fell within the same second.
        QVERIFY(contents(first).contains(QStringLiteral("Ondrix *")));
        QCOMPARE(contents(second), contents(first));

        // Nothing answers: the program's message and a non-zero exit, nothing written.
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), qEnvironmentVariable("LD_LIBRARY_PATH"));
        QFile sc(scenario);
        // WriteOnly truncates the old scenario; closing the file afterwards writes the new one out
        // before the program reads it.
        QVERIFY(sc.open(QIODevice::WriteOnly));
        sc.write("devices 0\n");
        sc.close();
        const QString none = dir.filePath(QStringLiteral("none.cd5"));
        QCOMPARE(run(env, {none}, &err), 1);
        QVERIFY2(err.contains(ConnectFailedMessage()), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("No Devices found")), qPrintable(err));
        QVERIFY(!QFile::exists(none));
    }

    // --archive-add puts the saved download into the archive (the one of --archive here), so
    // that `archive list` finds its logs by the file; the output may not be the archive itself.
    void cliDownloadToArchive() {
        const QString cli = qEnvironmentVariable("TREMORA_CLI");
        if (cli.isEmpty())
            QSKIP("tremora-cli not built");
        QTemporaryDir dir;
        QProcessEnvironment env;
        QVERIFY(CliEnvironment(dir, kDemo, env));
        // Result of one program run; inside this test the name hides the member function Run.
        struct Run {
            int code;
            QString out, err;
        };
        auto run = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(cli, args);
            p.waitForFinished(120000);
            return Run{p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                       QString::fromLocal8Bit(p.readAllStandardError())};
        };
        const QString archive = dir.filePath(QStringLiteral("site.sqlite"));
        const QString out = dir.filePath(QStringLiteral("usb.cd5"));
        const QStringList download{QStringLiteral("download"), QStringLiteral("--instrument"), QStringLiteral("usb")};
        Run r = run(download + QStringList{QStringLiteral("--archive-add"), QStringLiteral("--archive"), archive, out});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // The whole output is compared, so the summary must be the one thing written to standard
        // output; progress and errors belong on standard error.
        QCOMPARE(r.out, out + QStringLiteral(": added 2, updated 0, unchanged 0\n"));
        r = run({QStringLiteral("archive"), QStringLiteral("list"), QStringLiteral("--archive"), archive});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        // A title line and one line per log; the loop skips the title with mid(1).
        QCOMPARE(lines.size(), 3);
        for (const QString& line : lines.mid(1))
            QVERIFY2(line.endsWith(QLatin1Char('\t') + QFileInfo(out).canonicalFilePath()), qPrintable(line));
        // The tabs on both sides make these match complete fields, not parts of longer ones.
        QVERIFY(r.out.contains(QStringLiteral("\tJ Smith\t")) && r.out.contains(QStringLiteral("\tA Jones\t")));
        // The default archive is not touched when another is named.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("fresh/Tremora/archive.sqlite"))));

        // Saving over the archive file is refused before the instrument is asked.
        const QByteArray before = [&] {
            QFile a(archive);
            a.open(QIODevice::ReadOnly);
            return a.readAll();
        }();
        // The same path is given as archive and as output file.
        r = run(download + QStringList{QStringLiteral("--archive-add"), QStringLiteral("--archive"), archive, archive});
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(QStringLiteral("is the archive")), qPrintable(r.err));
        QFile a(archive);
        QVERIFY(a.open(QIODevice::ReadOnly));
        // Byte for byte as before: exit code 2 alone would not show that the archive was left
        // untouched.
        QCOMPARE(a.readAll(), before);
        // --archive says where --archive-add goes: alone it is a usage error.
        r = run(download + QStringList{QStringLiteral("--archive"), archive, dir.filePath(QStringLiteral("x.cd5"))});
        QCOMPARE(r.code, 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.cd5"))));
    }

    void missingComponentNamed() {
        DownloadRig rig;
        QTemporaryDir empty;
        // Saved because the variable belongs to the whole process; other tests need the folder
        // where initTestCase registered the bridge.
        const QByteArray user = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", empty.path().toUtf8()); // nothing registered for this user
        QVERIFY(Load(kDemo));
        // Uses the component directly, as Run would not tell whether opening the bridge or the
        // download had failed.
        Ondrix o;
        QVERIFY(!o.OpenBridge());
        qputenv("XDG_DATA_HOME", user);
        QVERIFY2(o.statusText().startsWith(QStringLiteral("Ondrix Error: ERROR - ")), qPrintable(o.statusText()));
        // Unlike a timeout, a missing component is told in a message box as well as in the status
        // text, naming both the component and its library file.
        QCOMPARE(rig.prompts.messages().size(), 1);
        QVERIFY2(rig.prompts.messages()[0].contains(QStringLiteral("\"Linkbridge.Comm.1\" is not registered")),
                 qPrintable(rig.prompts.messages()[0]));
        QVERIFY(rig.prompts.messages()[0].contains(QStringLiteral("libLinkbridge.so")));
    }

    void recordStartAfterLeadBytes() {
        // 0x13 at byte 3: the record is read from byte 5 on.
        std::vector<uint8_t> r(ondrix::kRecordRead, 0);
        // The record starts two bytes after the marker: 3 + 2 = 5.
        r[3] = 0x13;
        // The size is stored with its low byte first: 0x2C + 0x01 x 256 = 44 + 256 = 300.
        r[5] = 0x2C; // history size 300
        r[6] = 0x01;
        QCOMPARE(ondrix::RecordStart(r.data()), 5);
        QCOMPARE(ondrix::ReadRecordExtent(r.data(), 5).historyBytes, 300u);
        // With the marker gone, the bytes left over from the size must not be taken for one; -1
        // reports that no record was found.
        r[3] = 0;
        QCOMPARE(ondrix::RecordStart(r.data()), -1);
    }
};

// Runs without a display: the dialog and the progress window are played by the rig's scripted UI.
QTEST_GUILESS_MAIN(TestOndrix)
#include "tst_ondrix.moc"
