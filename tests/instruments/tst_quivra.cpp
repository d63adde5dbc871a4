// The serial meter link, log download and import against the in-memory port with the
// simulated meter's protocol behind it, and the download driver.
#include "DownloadRig.h"
#include "instruments/MeterProtocol.h"
#include "instruments/Quivra.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

using tremora::sim::DownloadScenario;

namespace {
// The logs are deliberately out of date order: the second, GRINDER on 4 March, is the earliest,
// then DRILL on the 5th and DRILL on the 6th. Sorting by start time gives k2, k1, k3, and the
// repeated name gives the combine tests something to join. Many expected values below depend on
// these days and names.
const char* kThreeLogs = R"(
model = 1
firmware = 215
serial = 99001
[log]
model = 1
start = 05/03/09 10:00:00
end = 05/03/09 11:00:00
duration = 3600
name = DRILL
x = 1.5
[log]
model = 1
start = 04/03/09 08:30:00
name = GRINDER
x = 2.5
[log]
model = 1
start = 06/03/09 07:00:00
name = DRILL
x = 3.5
)";

// Compares the whole frame, not just the command byte, so a write counts as an identify try only
// if it matches the built request exactly.
int IdentifyWrites(const FakeSerialPort& port, int n) {
    int c = 0;
    for (const auto& w : port.writes)
        c += w.first == n && w.second == meter::BuildRequest(meter::CmdIdentify);
    return c;
}

// Lists the start offset asked for by each body request, in the order sent. The length test comes
// first so that the command byte at index 1 and the offset at index 7 are read only from frames
// long enough to hold them.
QList<int> BodyOffsets(const FakeSerialPort& port) {
    QList<int> offsets;
    for (const auto& w : port.writes)
        if (w.second.size() == 12 && quint8(w.second[1]) == meter::CmdLogBody)
            offsets << meter::ReadInt32(w.second, 7);
    return offsets;
}
} // namespace

// Qt Test runs the private slots as test functions, and a slot whose name ends in _data supplies
// the rows for the slot of the same name. Each test sets up its simulated ports and global choices
// before it calls the code under test. The rig is declared before the Quivra object, so it is
// destroyed after it.
class TestQuivra : public QObject {
    Q_OBJECT

private slots:
    // Port 1 exists too but stays silent. The list of opened ports holds nothing but 3, which
    // shows that the preferred port was tried first and that the search ended there.
    void preferredPortAnswersFirst() {
        DownloadRig rig;
        rig.meterOn(3, Scenario(kThreeLogs));
        rig.silentOn(1);
        gPrefs.gSerialPort = 3;
        Quivra q;
        QString message;
        QVERIFY(q.StartPortUseAndGetMeterInfo(message));
        QVERIFY(message.isEmpty());
        QVERIFY(rig.port.isOpen());
        QCOMPARE(rig.port.portNumber(), 3);
        QCOMPARE(rig.port.opened, QList<int>({3, 3})); // the probe, then the exchange
        QVERIFY(gApp.InstrumentResponded);
        QCOMPARE(gMeterLabels.FirmwareVersion, QStringLiteral("215"));
        QCOMPARE(gMeterLabels.DeviceModel, QStringLiteral("1"));
        QCOMPARE(gMeterLabels.DeviceSerialNumber, QStringLiteral("99001"));
        QCOMPARE(rig.ui.progressTexts.first(), QStringLiteral("Initialising..."));
    }

    // The preferred port 2 gets one try and is not visited again by the scan, while port 4 gets
    // two.
    void silentPortsTriedTwicePreferredOnce() {
        DownloadRig rig;
        rig.silentOn(2);
        rig.silentOn(4);
        rig.meterOn(6, Scenario(kThreeLogs));
        gPrefs.gSerialPort = 2;
        Quivra q;
        QString message;
        QVERIFY(q.StartPortUseAndGetMeterInfo(message));
        // One silent try on port 2 and two on port 4 make three waits of 2 seconds, which is where
        // the bound of 6 seconds on the simulated clock below comes from.
        QCOMPARE(IdentifyWrites(rig.port, 2), 1);
        QCOMPARE(IdentifyWrites(rig.port, 4), 2);
        QCOMPARE(IdentifyWrites(rig.port, 6), 1);
        QCOMPARE(rig.port.portNumber(), 6);
        // Each silent try waited out the 2-second quiet rule.
        QVERIFY(rig.port.clockSeconds() > 6.0);
    }

    // None of these values may be used as a port number, so each must lead to a scan that starts
    // at port 1. All three fit in the 16-bit preference and reach the code unchanged.
    void preferredOutOfRangeScansFromOne_data() {
        QTest::addColumn<int>("usePort");
        QTest::newRow("0") << 0;
        QTest::newRow("256") << 256;
        QTest::newRow("-1") << -1;
    }
    // Meters sit on ports 1 and 5. The scan must stop at the first one that answers, so nothing
    // may be written to port 5.
    void preferredOutOfRangeScansFromOne() {
        QFETCH(int, usePort);
        DownloadRig rig;
        rig.meterOn(1, Scenario(kThreeLogs));
        rig.meterOn(5, Scenario(kThreeLogs));
        gPrefs.gSerialPort = int16_t(usePort);
        Quivra q;
        QString message;
        QVERIFY(q.StartPortUseAndGetMeterInfo(message));
        QCOMPARE(rig.port.portNumber(), 1);
        QCOMPARE(rig.port.writesTo(5), 0);
    }

    // Each case has its own scope, so one rig is destroyed before the next is built.
    void failureMessages() {
        {
            // With no device added, there is no port to open, which gives a different message from
            // a port that opens but stays silent.
            DownloadRig rig;
            Quivra q;
            QString message;
            QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
            QCOMPARE(message, QStringLiteral("Could not find a valid serial port on this machine"));
            QVERIFY(!gApp.InstrumentResponded);
        }
        {
            DownloadRig rig;
            rig.silentOn(9);
            Quivra q;
            QString message;
            QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
            QCOMPARE(message, QStringLiteral("Instrument not responding. Acquire function aborted."));
            QVERIFY(!gApp.InstrumentResponded);
            // The port may be left closed or open after the failure, but if it is open it has to
            // be the one that was tried.
            QVERIFY(!rig.port.isOpen() || rig.port.portNumber() == 9);
        }
        {
            // A port error during the exchange counts as an answer and wins over silence.
            DownloadRig rig;
            // The silent port 2 alone would give the "not responding" message. The write error on
            // port 5 must replace it, and it also sets InstrumentResponded.
            rig.silentOn(2);
            FakeSerialPort::Device broken;
            broken.failWrites = true;
            rig.port.devices[5] = broken;
            Quivra q;
            QString message;
            QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
            QCOMPARE(message, QStringLiteral("ERROR - 8030: Write failed"));
            QVERIFY(gApp.InstrumentResponded);
        }
    }

    // A port that exists but may not be opened still gives the "no valid port" text, followed by a
    // blank line and the hint that names the device and the group.
    void permissionHintAppended() {
        DownloadRig rig;
        FakeSerialPort::Device locked;
        locked.permissionDenied = true;
        rig.port.devices[1] = locked;
        Quivra q;
        QString message;
        QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
        QVERIFY(message.startsWith(QStringLiteral("Could not find a valid serial port on this machine\n\n")));
        QVERIFY(message.contains(QStringLiteral("/dev/fake1")));
        QVERIFY(message.contains(QStringLiteral("dialout")));
        QCOMPARE(q.permissionHint(), PortPermissionHint(QStringLiteral("/dev/fake1")));

        // The driver's connect-failure message carries the same hint.
        rig.prompts.clear();
        // The same rig is used again, so port 1 is still locked when the driver runs. Exactly one
        // prompt is expected, with the hint added to it and not shown separately.
        RunDownload();
        QCOMPARE(rig.prompts.messages().size(), 1);
        QVERIFY(rig.prompts.messages().first().startsWith(ConnectFailedMessage() + QStringLiteral("\n\n")));
        QVERIFY(rig.prompts.messages().first().contains(QStringLiteral("dialout")));
    }

    void permissionHintNamesOwningGroup() {
        // Without a device to look at, the usual group is named.
        QVERIFY(PortPermissionHint(QStringLiteral("/nonexistent/ttyUSB0")).contains(QStringLiteral("(usually dialout)")));
    }

    // Joining the device's group is advised only when that helps and is safe; otherwise
    // the device's permissions have to change (a udev rule).
    void permissionHintAdvice_data() {
        // The mode matters only where the device is empty, because the test changes permissions on
        // its own temporary file and on nothing else.
        QTest::addColumn<QString>("device"); // empty: a temporary file
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("joinGroup");
        // With 0660 the group may read and write, so joining it gives access. With 0600 a member
        // of the group would still be refused, so the usermod advice must not appear.
        QTest::newRow("group may read and write") << QString() << 0660 << true;
        QTest::newRow("no group permission") << QString() << 0600 << false;
        // The device here is a real one and the mode of 0 is never applied to it.
        QTest::newRow("group root") << QStringLiteral("/dev/null") << 0 << false;
    }
    void permissionHintAdvice() {
        QFETCH(QString, device);
        QFETCH(int, mode);
        QFETCH(bool, joinGroup);
        // Declared outside the branch so that the file lives until the function ends. Its
        // permissions and group are still needed when the hint is built further down.
        QTemporaryFile file;
        if (device.isEmpty()) {
            QVERIFY(file.open());
            device = file.fileName();
            // Set explicitly, so that the permissions do not depend on those the temporary file
            // was created with.
            QCOMPARE(::chmod(QFile::encodeName(device).constData(), mode_t(mode)), 0);
            if (QFileInfo(device).group() == QLatin1String("root")) {
                // Running as root: give the file an ordinary group.
                const struct group* g = ::getgrnam("users");
                // An owner id of -1 tells chown to leave the owner alone and change only the
                // group. Without an ordinary group, the 0660 row would turn into the "group root"
                // case, so the test is skipped instead.
                if (!g || ::chown(QFile::encodeName(device).constData(), uid_t(-1), g->gr_gid) != 0)
                    QSKIP("no ordinary group to give the file");
            }
        }
        // Read through a new QFileInfo after the possible chown, so that the expected command
        // names the group the file has now.
        const QString group = QFileInfo(device).group();
        const QString hint = PortPermissionHint(device);
        QVERIFY(hint.contains(device));
        // The word usermod must be present exactly when joining the group is the right advice. The
        // branches below then check the wording of each kind of advice.
        QCOMPARE(hint.contains(QStringLiteral("usermod")), joinGroup);
        if (joinGroup)
            QVERIFY(hint.contains(QStringLiteral("sudo usermod -aG %1 $USER").arg(group)));
        else
            QVERIFY2(hint.contains(QStringLiteral("permissions must be changed")) && hint.contains(QStringLiteral("udev rule")),
                     qPrintable(hint));
    }

    void shortIdentifyReply() {
        // 15 bytes (no trailing byte): identified once the line has been quiet for 2 s.
        DownloadRig rig;
        rig.meterOn(1, Scenario("fault = short-identify\nserial = 77"), 4);
        Quivra q;
        QString message;
        QVERIFY(q.StartPortUseAndGetMeterInfo(message));
        QCOMPARE(gMeterLabels.DeviceSerialNumber, QStringLiteral("77"));
        // A simulated time above 2 seconds shows that the exchange ended by the quiet rule and not
        // by reaching its expected byte count.
        QVERIFY(rig.port.clockSeconds() > 2.0);

        // Fewer than the 15 bytes that hold the numbers: an error reply, the scan goes on.
        DownloadRig rig2;
        // The stub answers each request with the same five bytes, too few to hold the numbers. It
        // is the only port, so its error is still the message when the scan ends, and the reply
        // counts as a response.
        FakeSerialPort::Device stub;
        stub.answer = [](const QByteArray&) { return QByteArray::fromHex("0201000102"); };
        rig2.port.devices[1] = stub;
        Quivra q2;
        QVERIFY(!q2.StartPortUseAndGetMeterInfo(message));
        QVERIFY(message.startsWith(QStringLiteral("ERROR - ")));
        QVERIFY(gApp.InstrumentResponded);
    }

    // Cancel arrives while silent port 1 is being waited on. The search must end there, without
    // opening port 2 or writing to it, although a working meter is on it.
    void cancelDuringSearch() {
        DownloadRig rig;
        rig.silentOn(1);
        rig.meterOn(2, Scenario(kThreeLogs));
        rig.port.onWait = [](int waits) {
            if (waits == 50)
                gApp.CancelRequested = true;
        };
        Quivra q;
        // Starts out non-empty so that the check below proves the call clears the message on a
        // cancel.
        QString message = QStringLiteral("x");
        QVERIFY(!q.StartPortUseAndGetMeterInfo(message));
        QVERIFY(message.isEmpty());
        QCOMPARE(rig.port.writesTo(2), 0);
        QVERIFY(!rig.port.opened.contains(2));
    }

    // The limit passed is 16 in both rows. With the flag off, 16 bytes are received; with it on, 8
    // are enough, because each byte then counts as two. At 2 bytes per poll that is eight polls or
    // four.
    void sendAndReceiveCountsUnits_data() {
        QTest::addColumn<bool>("units");
        QTest::addColumn<int>("received");
        QTest::newRow("characters") << false << 16;
        QTest::newRow("16-bit units") << true << 8;
    }
    void sendAndReceiveCountsUnits() {
        // The meter trickles 2 bytes per poll; the exchange stops once the count is reached.
        QFETCH(bool, units);
        DownloadRig rig;
        FakeSerialPort::Device d;
        d.bytesPerWait = 2;
        // The answer of 40 bytes is longer than either expected count, so the exchange has to stop
        // because of its limit and not because the data ran out.
        d.answer = [](const QByteArray&) { return QByteArray(40, '\xAA'); };
        rig.port.devices[1] = d;
        // SendAndReceive is called directly here, without the port search, so the test selects and
        // opens the port itself.
        QVERIFY(rig.port.setPortNumber(1));
        QVERIFY(rig.port.open());
        Quivra q(rig.port);
        const Quivra::Reply r = q.SendAndReceive(meter::BuildRequest(0x07), 16, units);
        QVERIFY(r.ok());
        QTEST(int(r.bytes.size()), "received");
        // Shows the layout of a request without arguments: the command is the second byte, the
        // same position that BodyOffsets reads.
        QCOMPARE(rig.port.writes.last().second, QByteArray::fromHex("02070003"));
    }

    // Of the 652 bytes, the first 52 are not part of the body, which leaves 600 to fetch. Requests
    // advance by 255 bytes: 52, then 307, then 562, where the last one has 90 bytes left to cover.
    void bodyReadInChunks() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("[log]\nlength = 652\nduration = 90\nname = LONG\nstart = 01/02/10 03:04:05\n"), 37);
        Quivra q;
        QVERIFY(q.DownloadData());
        QCOMPARE(BodyOffsets(rig.port), QList<int>({52, 307, 562}));
        QCOMPARE(q.logs().size(), 1);
        // The name and duration must come through whole although the reply arrives in small
        // pieces.
        QCOMPARE(q.logs().first().sName, QStringLiteral("LONG"));
        QCOMPARE(q.logs().first().data.lDuration, uint32_t(90));
        // The port is closed and the progress display unloaded once on success too, as on the
        // cancel paths tested below.
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.ui.progressUnloads, 1);
    }

    // A length of 52 leaves nothing after the point where the body starts, and a length of 10 lies
    // below it. Neither may cause a body request, which a negative remainder could otherwise do.
    void emptyBody() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("[log]\nlength = 52\nstart = 01/02/10 03:04:05\n[log]\nlength = 10\n"));
        Quivra q;
        QVERIFY(q.DownloadData());
        QVERIFY(BodyOffsets(rig.port).isEmpty());
        const auto& d = q.logs().first().data;
        QCOMPARE(d.lDuration, uint32_t(0));
        QCOMPARE(d.adResult[0], 0.0);
        QCOMPARE(q.logs().first().sName, QString());
        // Folders, groups and measurements are numbered from 1 in the workspace, so at(1) is the
        // first of each. The plain list returned by logs() starts at 0. A log without a body is
        // still imported, with default values.
        const Measurement& m = gWorkspace.gFolders.at(1).aGroups.at(1).aMeasurements.at(1);
        QCOMPARE(m.sOverloadX, QStringLiteral("N"));
        QCOMPARE(m.iStopYear, int16_t(0));
    }

    // A meter that reports no logs makes the download fail, yet InstrumentResponded stays set. The
    // driver needs that to tell "no files" from "no meter". No dialog is shown and no folder is
    // created.
    void zeroLogs() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("fault = zero-logs\n[log]\nname = A\n"));
        Quivra q;
        QVERIFY(!q.DownloadData());
        QCOMPARE(q.lastResult(), QStringLiteral("0"));
        QCOMPARE(rig.ui.dialogsShown, 0);
        QVERIFY(gApp.InstrumentResponded);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QVERIFY(!rig.port.isOpen());
    }

    // Each row stops the download at a different step, and the same state must be left behind
    // whichever step it was.
    void cancelAtEachStage_data() {
        QTest::addColumn<int>("command"); // the request whose wait is cancelled; 0 = the dialog
        QTest::newRow("log count") << int(meter::CmdLogCount);
        QTest::newRow("log header") << int(meter::CmdLogHeader);
        QTest::newRow("log body") << int(meter::CmdLogBody);
        QTest::newRow("dialog") << 0;
    }
    void cancelAtEachStage() {
        QFETCH(int, command);
        DownloadRig rig;
        auto scenario = Scenario(kThreeLogs);
        // Long enough to go past the 52 bytes before the body, so the "log body" row is sure to
        // meet a body request that it can silence.
        scenario.logs[1].length = 600;
        rig.meterOn(1, scenario);
        // The meter falls silent at the chosen request; the user then presses Cancel.
        if (command != 0) {
            // Takes a copy of the meter's answer function before the next line replaces it. The
            // replacement calls the copy, so the other requests are still answered normally.
            auto answer = rig.port.devices[1].answer;
            rig.port.devices[1].answer = [answer, command](const QByteArray& req) {
                return quint8(req[1]) == command ? QByteArray() : answer(req);
            };
            rig.port.onWait = [](int waits) {
                if (waits > 300)
                    gApp.CancelRequested = true;
            };
        } else {
            // Rows are ticked before Cancel is pressed, to show that a selection alone imports
            // nothing.
            rig.ui.dialog = [](AcquireDialogModel& m) {
                m.SelectMenu(0, true);
                m.Cancel();
            };
        }
        // An open folder is in place beforehand. After the cancel it must be the only one and
        // still have no groups, so no partial import may reach it.
        Folder existing;
        existing.sName = QStringLiteral("Kept");
        AppendFolder(existing);
        gWorkspace.gCurFolder = 1;
        Quivra q;
        QVERIFY(!q.DownloadData());
        QVERIFY(gApp.CancelRequested);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(gWorkspace.gFolders.at(1).iGroupCount(), int16_t(0));
        QVERIFY(!rig.port.isOpen());
        QCOMPARE(rig.ui.progressUnloads, 1);
        QCOMPARE(rig.ui.dialogsShown, command == 0 ? 1 : 0);
    }

    void shortHeaderWaitsUntilCancel() {
        // A header reply that stops short leaves the exchange waiting; only Cancel ends it.
        DownloadRig rig;
        rig.meterOn(1, Scenario("fault = short-header\n[log]\nname = A\n"));
        rig.port.onWait = [](int waits) {
            // A high count, so that a time limit on the exchange would end it sooner and make the
            // check on the number of waits below fail.
            if (waits == 2000)
                gApp.CancelRequested = true;
        };
        Quivra q;
        QVERIFY(!q.DownloadData());
        QVERIFY(rig.port.waits() >= 2000);
        QCOMPARE(rig.ui.dialogsShown, 0);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
    }

    // The default grouping, Tool, is marked in the column title with a leading ">". The list opens
    // sorted by column 8, the last of nine, in ascending order.
    void dialogFilledInSerialLayout() {
        DownloadRig rig;
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        rig.meterOn(1, Scenario(kThreeLogs));
        Quivra q;
        QVERIFY(q.DownloadData());
        const AcquireDialogModel& d = rig.ui.lastDialog;
        QVERIFY(d.instrumentLabelVisible);
        QCOMPARE(d.instrumentLabel, QStringLiteral("HAV - RM5520H"));
        QCOMPARE(d.columns.size(), 9);
        QCOMPARE(d.columns[2].title, QStringLiteral("File Name"));
        QCOMPARE(d.columns[6].title, QStringLiteral(">Tool"));
        QCOMPARE(d.sortColumn, 8);
        QVERIFY(d.sortAscending);
        // Keys are numbered in the order the logs were read, so k2 is the GRINDER log of 4 March
        // and comes first when sorted by start time.
        QStringList keys;
        for (const auto& r : d.rows)
            keys << r.key;
        QCOMPARE(keys, QStringList({"k2", "k1", "k3"})); // by start time
        QCOMPARE(d.rows[0].texts.mid(0, 3), QStringList({"04/03/2009", "08:30:00", "GRINDER"}));
        // The extra parentheses keep the commas in the type and in the braces from being taken as
        // separators between macro arguments.
        QCOMPARE(d.selectVisible, (std::array<bool, 5>{true, true, false, false, false}));
        QCOMPARE(d.clearVisible, (std::array<bool, 5>{true, true, false, false, false}));
        QVERIFY(rig.ui.progressTexts.contains(QStringLiteral("Identifying Instrument.")));
        QVERIFY(rig.ui.progressTexts.contains(QStringLiteral("Acquiring list of logs...")));
        QCOMPARE(rig.ui.progressTexts.last(), QStringLiteral("Capturing Logs..."));
        // The list phase counts its logs, so that a slow meter is seen to move on.
        QCOMPARE(rig.ui.progressCounts, QStringList({"1/3", "2/3", "3/3"}));
    }

    // Neither log is of model 1, so the label reads "Single" instead of "HAV" and the fourth
    // select entry is visible in place of the second. The first entry is visible in both cases.
    void singleAxisLabelAndMenus() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("[log]\nmodel = 2\napplication = 1\n[log]\nmodel = 0\n"));
        Quivra q;
        QVERIFY(q.DownloadData());
        QCOMPARE(rig.ui.lastDialog.instrumentLabel, QStringLiteral("Single - KM3185S"));
        QCOMPARE(rig.ui.lastDialog.selectVisible, (std::array<bool, 5>{true, false, false, true, false}));
        QCOMPARE(rig.ui.lastDialog.rows[0].texts[3], QStringLiteral("Bearing"));
    }

    // Groups are expected in order of start time: GRINDER on the 4th, then DRILL on the 5th and
    // 6th. Combining joins the two DRILL logs into one group of two; without it, each log has a
    // group of its own.
    void importIntoNewFolder_data() {
        QTest::addColumn<bool>("combine");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("combine on") << true << QStringList({"GRINDER", "DRILL"}) << QList<int>({1, 2});
        QTest::newRow("combine off") << false << QStringList({"GRINDER", "DRILL", "DRILL"}) << QList<int>({1, 1, 1});
    }
    void importIntoNewFolder() {
        QFETCH(bool, combine);
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, sizes);
        DownloadRig rig;
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        gApp.CombineLogsChoice = combine;
        rig.meterOn(1, Scenario(kThreeLogs));
        Quivra q;
        QVERIFY(q.DownloadData());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        const Folder& f = gWorkspace.gFolders.at(1);
        // The name holds a date and time that differ from run to run, so just its pattern can be
        // checked.
        QVERIFY(QRegularExpression(QStringLiteral("^Talix \\d\\d/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(f.sName)
                    .hasMatch());
        QCOMPARE(f.sGroupBy, QStringLiteral("Tool"));
        // A folder made by a download starts as unsaved.
        QVERIFY(!f.bSaved);
        QVERIFY(!f.bViewAllModes);
        QCOMPARE(f.iNodeNo, int16_t(1));
        QStringList names;
        QList<int> counts;
        for (const auto& g : f.aGroups) {
            names << g.sName;
            counts << g.iMeasurementCount();
            QCOMPARE(g.iMode, int16_t(ModeHAV));
        }
        QCOMPARE(names, groups);
        QCOMPARE(counts, sizes);
        if (combine) {
            // The DRILL group's logs are in start order, numbered by position.
            const auto& drill = f.aGroups.at(2);
            QCOMPARE(drill.aMeasurements.at(1).iStartDay, int16_t(5));
            QCOMPARE(drill.aMeasurements.at(2).iStartDay, int16_t(6));
            QCOMPARE(drill.aMeasurements.at(2).iNo, int16_t(2));
        }
        // The tree shows the folder with its HAV groups and no empty mode nodes.
        QVERIFY(rig.treeControl.exists(QStringLiteral("I/1")));
        QCOMPARE(rig.treeControl.text(QStringLiteral("I/1")), f.sName);
        QCOMPARE(rig.treeControl.childKeys(QStringLiteral("T/1/1")).size(), groups.size());
        QVERIFY(!rig.treeControl.exists(QStringLiteral("T/1/3")));
    }

    // The import ends by unloading the dialog and then refreshing the commands.
    void dialogUnloadedBeforeCommandsRefresh() {
        DownloadRig rig;
        rig.meterOn(1, Scenario(kThreeLogs));
        // Writes the refreshes into the same event list as the dialog's own events, so that their
        // order can be compared.
        gShell.setTreeCommandsEnabled = [&rig](bool) { rig.ui.events << QStringLiteral("refresh commands"); };
        Quivra q;
        QVERIFY(q.DownloadData());
        const qsizetype unload = rig.ui.events.indexOf(QStringLiteral("unload dialog"));
        // Needed before the comparison: indexOf gives -1 for a missing event, and -1 would pass as
        // being earlier than a refresh that did happen.
        QVERIFY(unload >= 0);
        // Compares with the last refresh, so refreshes that come before the unload are allowed as
        // long as one follows it.
        QVERIFY2(unload < rig.ui.events.lastIndexOf(QStringLiteral("refresh commands")),
                 qPrintable(rig.ui.events.join(QStringLiteral(", "))));
    }

    // The logs name no employee, so their group keys are equal. With combining off they still
    // become separate groups, one for each ticked row.
    void onlyTickedRowsInShownOrder() {
        DownloadRig rig;
        gPrefs.gDefaultGroupBy = QStringLiteral("Employee");
        gApp.CombineLogsChoice = false;
        rig.meterOn(1, Scenario(kThreeLogs));
        rig.ui.dialog = [](AcquireDialogModel& m) {
            // The order becomes k3, k1, k2. Ticking rows 0 and 2 picks the logs of the 6th and the
            // 4th and leaves out the one of the 5th.
            m.ColumnClick(0); // Date: newest first
            m.rows[0].checked = true; // k3
            m.rows[2].checked = true; // k2
            // On failure QVERIFY returns from the enclosing function, which here is the lambda, so
            // the lambda has to return void.
            QVERIFY(m.Ok());
        };
        Quivra q;
        QVERIFY(q.DownloadData());
        const Folder& f = gWorkspace.gFolders.at(1);
        QCOMPARE(f.iGroupCount(), int16_t(2));
        // Equal (empty) keys keep the shown order; iGroupNo is the position at import.
        QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).iStartDay, int16_t(6));
        QCOMPARE(f.aGroups.at(1).iGroupNo, int16_t(1));
        QCOMPARE(f.aGroups.at(2).aMeasurements.at(1).iStartDay, int16_t(4));
    }

    void mergeFolders() {
        // Merge on without an open folder makes a new one.
        {
            DownloadRig rig;
            gApp.MergeFoldersChoice = true;
            rig.meterOn(1, Scenario(kThreeLogs));
            Quivra q;
            QVERIFY(q.DownloadData());
            QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
            QVERIFY(gWorkspace.gFolders.at(1).sName.startsWith(QStringLiteral("Talix ")));
        }
        // With a current folder the logs join it; nothing else is added.
        {
            DownloadRig rig;
            gApp.MergeFoldersChoice = true;
            gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
            // The branch is created first because its node number has to be stored in the folder.
            // That number ties the folder to its place in the tree.
            const int node = rig.tree.CreateFolderBranch(false, QStringLiteral("Site"), QStringLiteral("Tool"));
            Folder site;
            site.sName = QStringLiteral("Site");
            site.sGroupBy = QStringLiteral("Tool");
            site.iNodeNo = int16_t(node);
            // Marked as saved so that the later check proves the merge turns the folder back to
            // unsaved.
            site.bSaved = true;
            MeasurementGroup g;
            g.sName = QStringLiteral("DRILL");
            g.iMode = ModeHAV;
            // Logs with differing codes are not combined, so the existing group needs codes that
            // match the downloaded DRILL logs if it is to take them in.
            g.iIntegration = 2;
            Measurement old;
            old.iStartDay = 1;
            old.iStartMonth = 3;
            old.iStartYear = 9;
            AppendMeasurement(g, old);
            AppendGroup(site, g);
            AppendFolder(site);
            gWorkspace.gCurFolder = 1;
            rig.meterOn(1, Scenario(kThreeLogs));
            Quivra q;
            QVERIFY(q.DownloadData());
            QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
            const Folder& f = gWorkspace.gFolders.at(1);
            QCOMPARE(f.sName, QStringLiteral("Site"));
            QVERIFY(!f.bSaved);
            QCOMPARE(f.iGroupCount(), int16_t(2));
            QCOMPARE(f.aGroups.at(2).sName, QStringLiteral("DRILL"));
            // One old log and two downloaded DRILL logs make three. GRINDER gets a group of its
            // own, which gives the folder two groups and the tree two group nodes.
            QCOMPARE(f.aGroups.at(2).iMeasurementCount(), int16_t(3));
            QCOMPARE(f.aGroups.at(2).aMeasurements.at(1).iStartDay, int16_t(1)); // the old log, earliest
            QCOMPARE(rig.treeControl.childKeys(QStringLiteral("T/1/1")).size(), 2);
        }
    }

    // The meter's codes are translated on import. In the first log units 1 becomes 2, integration
    // 0 becomes 2 and range 1 becomes 3; in the second, units 0 stays 0 and integration 2 becomes
    // 0.
    void unitsAndIntegrationRewrittenInGroups() {
        DownloadRig rig;
        gApp.CombineLogsChoice = true;
        rig.meterOn(1, Scenario("[log]\nunits = 1\nintegration = 0\nrange = 1\n[log]\nunits = 0\nintegration = 2\n"));
        Quivra q;
        QVERIFY(q.DownloadData());
        const Folder& f = gWorkspace.gFolders.at(1);
        QCOMPARE(f.iGroupCount(), int16_t(2)); // codes differ, so no combining
        QCOMPARE(f.aGroups.at(1).iUnits, int16_t(2));
        QCOMPARE(f.aGroups.at(1).iIntegration, int16_t(2));
        QCOMPARE(f.aGroups.at(1).aMeasurements.at(1).iRange, int16_t(3));
        QCOMPARE(f.aGroups.at(2).iUnits, int16_t(0));
        QCOMPARE(f.aGroups.at(2).iIntegration, int16_t(0));
    }

    // A log with an unknown model is kept and not dropped. The label ends after the dash, the
    // group gets mode 0 and the instrument name is a single space.
    void modelOutsideCatalogue() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("[log]\nmodel = 42\nname = ODD\n"));
        Quivra q;
        QVERIFY(q.DownloadData());
        QCOMPARE(rig.ui.lastDialog.instrumentLabel, QStringLiteral("HAV - "));
        const MeasurementGroup& g = gWorkspace.gFolders.at(1).aGroups.at(1);
        QCOMPARE(g.iMode, int16_t(0));
        QCOMPARE(g.aMeasurements.at(1).sInstrument, QStringLiteral(" "));
    }

    // --- the driver ---

    void attemptOrder_data() {
        // Choices 2 and 3 give the same order, with 3 first; choice 1 puts itself ahead of that
        // pair. Values outside 1 to 3 give an empty list, so nothing is tried.
        QTest::addColumn<int>("useMeter");
        QTest::addColumn<QVector<int>>("order");
        QTest::newRow("1") << 1 << QVector<int>({1, 3, 2});
        QTest::newRow("2") << 2 << QVector<int>({3, 2, 1});
        QTest::newRow("3") << 3 << QVector<int>({3, 2, 1});
        QTest::newRow("0") << 0 << QVector<int>();
        QTest::newRow("4") << 4 << QVector<int>();
    }
    void attemptOrder() {
        QFETCH(int, useMeter);
        QTEST(AttemptOrder(useMeter), "order");
    }

    void driverOutcomes_data() {
        // The "tried" column spells out the attempts in order, so "32" means serial and then USB.
        // The choice stored afterwards is the attempt that succeeded; when none does, it stays as
        // it was.
        QTest::addColumn<int>("useMeter");
        QTest::addColumn<QString>("serial");  // "ok", "silent", "answered", "cancel"
        QTest::addColumn<QString>("usb");
        QTest::addColumn<QString>("tried");
        QTest::addColumn<int>("useMeterAfter");
        QTest::addColumn<QString>("message");
        const QString noFiles = NoFilesMessage();
        const QString failed = ConnectFailedMessage();
        QTest::newRow("serial ok") << 3 << "ok" << "silent" << "3" << 3 << "";
        QTest::newRow("usb ok after silent serial") << 3 << "silent" << "ok" << "32" << 2 << "";
        QTest::newRow("2 starts with serial") << 2 << "ok" << "ok" << "3" << 3 << "";
        // USB would succeed here but must not be reached: a meter that answered without giving
        // logs ends the run with the "no files" message.
        QTest::newRow("answered without logs") << 3 << "answered" << "ok" << "3" << 3 << noFiles;
        QTest::newRow("all silent") << 3 << "silent" << "silent" << "32" << 3 << failed;
        // No attempt for type 1 is set in this test, so the log shows just the two that follow it
        // in the order.
        QTest::newRow("1 tries none first") << 1 << "silent" << "silent" << "32" << 1 << failed;
        QTest::newRow("0 tries nothing") << 0 << "ok" << "ok" << "" << 0 << failed;
        // A cancel also ends the run before USB, but without a prompt, since the user asked for
        // it.
        QTest::newRow("cancel is silent") << 3 << "cancel" << "ok" << "3" << 3 << "";
    }
    void driverOutcomes() {
        QFETCH(int, useMeter);
        QFETCH(QString, serial);
        QFETCH(QString, usb);
        QFETCH(QString, tried);
        QFETCH(int, useMeterAfter);
        QFETCH(QString, message);
        DownloadRig rig;
        gPrefs.gUseMeter = int16_t(useMeter);
        QString log;
        // Builds one fake attempt. The type and outcome are captured by value because these
        // parameters are gone once the outer lambda returns; the log is captured by reference so
        // that both attempts add to the same string.
        auto attempt = [&log](QChar type, QString how) {
            return [&log, type, how]() {
                log += type;
                // The flags are set from inside the attempt, as a real one would do, so that the
                // driver finds them when it gets the false result.
                if (how == QLatin1String("answered"))
                    gApp.InstrumentResponded = true;
                if (how == QLatin1String("cancel"))
                    gApp.CancelRequested = true;
                return how == QLatin1String("ok");
            };
        };
        SetSerialDownloadAttempt(attempt(QLatin1Char('3'), serial));
        SetUsbDownloadAttempt(attempt(QLatin1Char('2'), usb));
        RunDownload();
        QCOMPARE(log, tried);
        QCOMPARE(int(gPrefs.gUseMeter), useMeterAfter);
        // An empty message in the table means that no prompt may appear at all, not a prompt with
        // empty text.
        QCOMPARE(rig.prompts.messages(), message.isEmpty() ? QStringList() : QStringList({message}));
    }

    // The nested call is made while the first run is still in progress. If it were not ignored,
    // the attempt would start itself again without end.
    void secondDownloadDuringARunIsIgnored() {
        DownloadRig rig;
        int serialRuns = 0;
        SetSerialDownloadAttempt([&] {
            ++serialRuns;
            RunDownload(); // e.g. a queued click on Download while the run waits
            return true;
        });
        RunDownload();
        QCOMPARE(serialRuns, 1);
        RunDownload(); // a later run starts normally
        // The count rises by exactly one, so the block set by the first run was lifted when that
        // run ended, and the nested call inside this run was ignored as well.
        QCOMPARE(serialRuns, 2);
    }

    void driverWithMeterWithoutLogs() {
        DownloadRig rig;
        rig.meterOn(1, Scenario("fault = zero-logs\n"));
        bool usbTried = false;
        // The assignment is also the return value, so this attempt records that it ran and reports
        // success. If the driver did reach it, the checks below would fail.
        SetUsbDownloadAttempt([&] { return usbTried = true; });
        RunDownload();
        QVERIFY(!usbTried);
        QCOMPARE(rig.prompts.messages(), QStringList({NoFilesMessage()}));
        QCOMPARE(rig.prompts.asked.first().buttons, Prompter::Buttons::OK);
    }

    void portLostMidDownloadCountsAsNoMeter() {
        DownloadRig rig;
        rig.meterOn(1, Scenario(kThreeLogs));
        rig.port.devices[1].hangUpAfterWrites = 3; // identify, count, first header
        bool usbTried = false;
        // The comma operator sets the flag and then returns false, unlike the USB attempt in the
        // previous test. Both attempts therefore fail, and the connect-failure message is
        // expected.
        SetUsbDownloadAttempt([&] { return usbTried = true, false; });
        RunDownload();
        QVERIFY(usbTried);
        QCOMPARE(rig.prompts.messages(), QStringList({ConnectFailedMessage()}));
        // The log count had already been read when the port went away, but an incomplete download
        // must not leave a folder behind.
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
    }

    // Starting from 2, the driver still tries serial first, succeeds and stores 3 as the new
    // choice.
    void driverImportsAndRemembersSerial() {
        DownloadRig rig;
        gPrefs.gUseMeter = 2;
        QString status = QStringLiteral("x");
        // Keeps just the latest text, so the check at the end sees the summary and not the blank
        // status set before it.
        gShell.setStatusText = [&](const QString& s) { status = s; };
        rig.meterOn(1, Scenario(kThreeLogs));
        RunDownload();
        QVERIFY(rig.prompts.messages().isEmpty());
        QCOMPARE(int(gPrefs.gUseMeter), 3);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        // The blank status of a success, then what went where.
        QCOMPARE(status, QStringLiteral("3 logs downloaded into ") + gWorkspace.gFolders.at(1).sName);
    }
};

// Provides a main function with a QCoreApplication and no GUI, so the tests need no display. The
// moc output is included afterwards because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(TestQuivra)
#include "tst_quivra.moc"
