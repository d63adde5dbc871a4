// tremora-cli download: tries the instruments as the program's Download does (or the one
// given), downloads every log into a new folder (Merge Folders off) and saves it to OUT;
// with --archive-add the saved file then goes into the exposure archive, as a download in the
// window does with File > Archive downloads ticked.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"

#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/SettingsStore.h"
#include "files/FileManager.h"
#include "instruments/AcquireDialogModel.h"
#include "instruments/DownloadDriver.h"
#include "instruments/DownloadUi.h"
#include "instruments/MeterProtocol.h"
#include "worker/StoredExposureDays.h"
#include "instruments/Ondrix.h"
#include "instruments/Quivra.h"
#include "model/FolderTable.h"
#include "model/GroupMatching.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeManager.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

// Progress lines on stderr; the dialog ticks every log and accepts.
class CliDownloadUi : public HeadlessDownloadUi {
public:
    // Prints a text only when it differs from the one before, so a driver that reports the same
    // state again and again gives a single line. An empty first text prints nothing, as it equals
    // the initial last_.
    void setProgressText(const QString& text) override {
        if (text != last_)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        last_ = text;
    }
    // The row count is told before the base class handles the dialog, so it shows what the meter
    // offered.
    void runAcquireDialog(AcquireDialogModel& model) override {
        std::fprintf(stderr, "%d log(s) on the meter\n", int(model.rows.size()));
        HeadlessDownloadUi::runAcquireDialog(model);
    }

private:
    QString last_;
};

const char* const kUsage = "download [--port N] [--group-by KEY] [--no-combine] [--timeout S] "
                           "[--instrument serial|usb|auto] [--record FILE | --playback FILE] "
                           "[--archive-add [--archive URL|PATH]] OUT";

// A batch run has nobody to press Cancel: when the meter sends nothing for a while in
// the middle of an exchange, give up as Cancel would. Identification is left alone: it ends
// by its own 2-second quiet rule, and a silent port must not stop the port scan.
class WatchdogPort : public SerialPort {
public:
    // Holds a reference only, so the inner port must outlive this object. The seconds are widened
    // to 64 bits before the multiplication; the default of 30 becomes 30000 ms, and 0 switches the
    // watch off.
    WatchdogPort(SerialPort& inner, int quietSeconds) : inner_(inner), quietMs_(qint64(quietSeconds) * 1000) {}
    // Set when the quiet limit was passed and not cleared again. CmdDownload reads it after the
    // run to tell a meter that fell silent from other failures.
    bool timedOut = false;

    bool setPortNumber(int n) override { return pass(inner_.setPortNumber(n)); }
    int portNumber() const override { return inner_.portNumber(); }
    bool open() override { return pass(inner_.open()); }
    void close() override { inner_.close(); }
    bool isOpen() const override { return inner_.isOpen(); }
    bool clearBuffers() override { return pass(inner_.clearBuffers()); }
    // Each request decides anew whether silence is watched: the identify request turns the watch
    // off, any other request turns it on. The quiet time starts again with each write, so it is
    // measured from the latest request or the latest bytes, whichever came last.
    bool write(const QByteArray& b) override {
        watching_ = b != meter::BuildRequest(meter::CmdIdentify);
        quiet_.start();
        return pass(inner_.write(b));
    }
    int bytesWaiting() override { return inner_.bytesWaiting(); }
    QByteArray readAll() override { return inner_.readAll(); }
    void waitForBytes(int msecs) override {
        // Only bytes that arrive during this wait count as a sign of life. With 10 bytes waiting
        // before and 10 after, the clock runs on; with 14 after, it restarts.
        const int before = inner_.bytesWaiting();
        inner_.waitForBytes(msecs);
        if (!inner_.isOpen() && inner_.errorNumber())
            pass(false); // the device went away while waiting: keep its reason
        if (inner_.bytesWaiting() > before)
            quiet_.start();
        // The limit must be exceeded, not just reached. The check runs only when a wait returns,
        // so the timeout is noticed at the end of the wait in which it passes.
        if (watching_ && quietMs_ > 0 && quiet_.isValid() && quiet_.elapsed() > quietMs_) {
            timedOut = true;
            // The watchdog does not close the port itself. It raises the shared cancel flag, so
            // that the download winds down the way a cancelled one does.
            gApp.CancelRequested = true;
        }
    }
    QString devicePath() const override { return inner_.devicePath(); }
    double clockSeconds() const override { return inner_.clockSeconds(); }

private:
    // Callers see this wrapper and not the inner port, so each result that passes through here
    // also copies the error state: success clears the wrapper's error, failure takes over the
    // inner number and description. The result itself is returned unchanged.
    bool pass(bool ok) {
        if (ok)
            clearError();
        else
            fail(inner_.errorNumber(), inner_.errorDescription());
        return ok;
    }
    SerialPort& inner_;
    qint64 quietMs_;
    QElapsedTimer quiet_;
    // False until the first write, so waiting on a port that has been sent nothing does not time
    // out.
    bool watching_ = false;
};

// The program's messages (the USB instrument's reply checks) go to stderr.
class CliPrompter : public ScriptedPrompter {
public:
    // Shows the text at once, then lets the base class give the answer, so no question waits for a
    // user.
    Answer message(const QString& text, Buttons buttons, Icon icon, const QString& title) override {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return ScriptedPrompter::message(text, buttons, icon, title);
    }
};

// Returns 1 so that callers can print and leave in one statement. For usage errors the callers
// follow it with ", 2", which replaces that result.
int Fail(const QString& text) {
    std::fprintf(stderr, "tremora-cli download: %s\n", qPrintable(text));
    return 1;
}

int CmdDownload(const QStringList& args) {
    IniSettingsStore store;
    SayUnreadableSettings(store);
    ReadMainWindowSettings(store); // "UseMeter" and the USB instrument's four settings
    gPrefs.gSerialPort = int16_t(store.integer(QStringLiteral("Preferences"), QStringLiteral("UsePort"), 1));
    // A stored key that is none of the five falls back to the default.
    const QString storedGroupBy =
        GroupByKeyOf(store.text(QStringLiteral("Preferences"), QStringLiteral("GroupBy"), gPrefs.gDefaultGroupBy));
    if (!storedGroupBy.isEmpty())
        gPrefs.gDefaultGroupBy = storedGroupBy;
    bool combine = true;
    int quietSeconds = 30;
    QString out, instrument = QStringLiteral("auto"), record, playback;
    bool archiveAdd = false;
    std::optional<QString> archiveGiven;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--")) && !once.first(a))
            return kExitUsage;
        bool ok = true;
        if (a == QLatin1String("--port") && i + 1 < args.size()) {
            const int n = args[++i].toInt(&ok);
            if (ok && (n < 0 || n > 255)) {
                Fail(QStringLiteral("--port takes a number from 0 to 255"));
                std::fprintf(stderr, "usage: tremora-cli %s\n", kUsage);
                return 2;
            }
            gPrefs.gSerialPort = int16_t(n);
        } else if (a == QLatin1String("--group-by") && i + 1 < args.size()) {
            const QString key = GroupByKeyOf(args[++i]);
            if (key.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(GroupByRefusal(args[i])));
                return kExitUsage;
            }
            gPrefs.gDefaultGroupBy = key;
        } else if (a == QLatin1String("--no-combine"))
            combine = false;
        else if (a == QLatin1String("--timeout") && i + 1 < args.size())
            quietSeconds = args[++i].toInt(&ok), ok = ok && quietSeconds >= 0 && quietSeconds <= 86400;
        else if (a == QLatin1String("--instrument") && i + 1 < args.size())
            instrument = args[++i], ok = instrument == QLatin1String("serial") ||
                                         instrument == QLatin1String("usb") || instrument == QLatin1String("auto");
        else if (a == QLatin1String("--record") && i + 1 < args.size())
            record = args[++i];
        else if (a == QLatin1String("--playback") && i + 1 < args.size())
            playback = args[++i];
        else if (a == QLatin1String("--archive-add"))
            archiveAdd = true;
        else if (a == QLatin1String("--archive") && i + 1 < args.size())
            archiveGiven = args[++i];
        else if (!a.startsWith(QLatin1String("--")) && out.isEmpty())
            out = a;
        else
            ok = false;
        if (!ok)
            return Fail(QStringLiteral("bad argument '%1'").arg(a)), 2;
    }
    if (out.isEmpty())
        return Fail(QStringLiteral("no output file given")), 2;
    if (archiveGiven && !archiveAdd)
        return Fail(QStringLiteral("--archive names the archive of --archive-add")), 2;
    // Checked before the meter is touched: saving over the archive file would destroy it.
    if (archiveAdd) {
        const QString file = Archive::SqliteFileOf(archiveGiven ? *archiveGiven
                                                                 : ArchiveLocationFromPreferences(IniSettingsStore()));
        if (!file.isEmpty() && IsSameFile(file, out))
            return Fail(QStringLiteral("the output %1 is the archive: it would be replaced").arg(out)), 2;
    }
    if (!record.isEmpty() && !playback.isEmpty())
        return Fail(QStringLiteral("--record and --playback exclude each other")), 2;
    if ((!record.isEmpty() || !playback.isEmpty()) && instrument == QLatin1String("serial"))
        return Fail(QStringLiteral("--record and --playback apply to the USB instrument only")), 2;
    // The bridge's simulation modes for this run only: 1 records replies, 2 plays them back.
    if (!record.isEmpty())
        gPrefs.gOndrixSimPath = record, gPrefs.gSimulationMode = 1;
    if (!playback.isEmpty())
        gPrefs.gOndrixSimPath = playback, gPrefs.gSimulationMode = 2;
    QVector<int> order = AttemptOrder(gPrefs.gUseMeter);
    if (instrument == QLatin1String("serial"))
        order = {InstrumentSerial};
    else if (instrument == QLatin1String("usb"))
        order = {InstrumentUsb};

    MemoryTreeControl treeControl;
    TreeManager tree(treeControl);
    gApp.gTreeManager = &tree;
    gApp.MergeFoldersChoice = false;
    gApp.CombineLogsChoice = combine;
    CliDownloadUi ui;
    setDownloadUi(&ui);
    WatchdogPort port(MainSerialPort(), quietSeconds);

    CliPrompter prompts;
    setPrompter(&prompts);
    QString serialResult, usbResult, hint;
    bool serialTried = false, serialAnswered = false;
    SetSerialDownloadAttempt([&] {
        serialTried = true;
        const bool done = SerialDownloadAttempt(port, &serialResult, &hint);
        serialAnswered = gApp.InstrumentResponded;
        return done;
    });
    SetUsbDownloadAttempt([&] {
        const bool done = OndrixDownloadAttempt(&usbResult);
        usbResult = usbResult.trimmed();
        return done;
    });
    gApp.InstrumentResponded = false;
    gApp.CancelRequested = false;
    const bool ok = RunDownloadAttempts(order) != 0;
    SetSerialDownloadAttempt({});
    SetUsbDownloadAttempt({});
    setPrompter(nullptr);
    setDownloadUi(nullptr);
    gApp.gTreeManager = nullptr;
    // The reason shown is the answering instrument's, else the serial meter's search.
    const QString result = serialAnswered || (serialTried && !gApp.InstrumentResponded) ? serialResult : usbResult;

    if (!ok) {
        if (port.timedOut)
            return Fail(QStringLiteral("the meter stopped answering for %1 s; nothing saved").arg(quietSeconds));
        QString text = gApp.InstrumentResponded ? NoFilesMessage() : ConnectFailedMessage();
        if (!result.isEmpty() && result != QLatin1String("0"))
            text += QStringLiteral(" (") + result.section(QStringLiteral("\n\n"), 0, 0) + QLatin1Char(')');
        if (!hint.isEmpty())
            text += QStringLiteral("\n") + hint;
        return Fail(text);
    }
    const Folder* folder = CurrentFolder();
    if (!folder)
        return Fail(QStringLiteral("nothing was imported"));
    QString error;
    if (!SaveFolderToFile(*folder, out, error))
        return Fail(error);
    int logs = 0;
    for (const auto& g : folder->aGroups)
        logs += g.iMeasurementCount();
    std::fprintf(stderr, "saved %d log(s) in %d group(s) of folder \"%s\" to %s\n", logs, int(folder->iGroupCount()),
                 qPrintable(folder->sName), qPrintable(out));
    if (!archiveAdd)
        return 0;
    // The saved file, as File > Save adds it in the window: the archive then names the file.
    Archive archive;
    ArchiveAddCounts n;
    if (!OpenCliArchive(archiveGiven, archive, Archive::Access::CreateIfMissing) || !archive.addFile(out, n, error)) {
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return Fail(QStringLiteral("%1 was saved but not added to the archive").arg(out));
    }
    WriteOut(QStringLiteral("%1: added %2, updated %3, unchanged %4\n").arg(out).arg(n.added).arg(n.updated).arg(n.unchanged));
    UpdateTouchedStoredDays(archive, Criteria::FromPreferences(gPrefs), 0);
    return 0;
}

CliRegistrar reg({"download", kUsage, &CmdDownload});

} // namespace
