/*
 * Downloads logs from the USB instrument through the bridge component, using numbered
 * instructions. After OpenBridge, DownloadLogs reads the log list (1 for the count, then 2, 3 and
 * 6 for each header), lets the user tick rows, and fetches each chosen record with 4 and its time
 * history in blocks with 5. Replies share the bridge's one receive array, so each must be decoded
 * before the next Exchange. RunError leaves a status text and Fail a mark after its message box;
 * OndrixDownloadAttempt picks the failure it notes from these.
 */
#include "instruments/Ondrix.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "core/TextTable.h"
#include "instruments/AcquireDialogModel.h"
#include "instruments/DownloadDriver.h"
#include "instruments/DownloadUi.h"
#include "instruments/FolderImport.h"
#include "instruments/Quivra.h"
#include "model/FolderTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <algorithm>

using namespace ondrix;

namespace {
const QString kProgId = QStringLiteral("Linkbridge.Comm.1");
const QString kTimeOut = QStringLiteral("Ondrix Error: ERROR - TimeOut - No response from instrument");
constexpr int kOverflow = 6;
constexpr int kTreeError = 8050;

void Yield() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
} // namespace

Ondrix::Ondrix() : bridge_(kReceiveRoom) {}

// Does nothing when DownloadLogs has already closed the bridge; otherwise releases it here.
Ondrix::~Ondrix() {
    CloseBridge();
}

void Ondrix::SetStatus(const QString& text) {
    statusText_ = text;
    CallShell(gShell.setStatusText, text);
}

// Reports a bad reply in a message box and leaves the status text alone, so the attempt is noted
// as AlreadyTold. It returns false so that callers can pass the result straight on.
bool Ondrix::Fail(const QString& message) {
    told_ = true;
    prompter().message(message, Prompter::Buttons::OK);
    return false;
}

// Reports through the status text without a box; a non-blank text makes OndrixDownloadAttempt note
// a LinkFault.
bool Ondrix::RunError(int number, const QString& description) {
    SetStatus(QStringLiteral("Ondrix Error: ") + ErrorReplyText(number, description));
    return false;
}

bool Ondrix::BridgeFailed() {
    return RunError(int(bridge_.error().number), bridge_.error().description);
}

void Ondrix::CloseBridge() {
    if (!bridge_.exists())
        return;
    bridge_.Uninitialise(); // its errors change nothing now
    bridge_.Release();
}

bool Ondrix::OpenBridge() {
    auto& ui = downloadUi();
    ui.setProgressText(GetResText(3003)); // "Initialising..."
    ui.showProgress(false);
    if (!bridge_.Create(kProgId)) {
        // Without the component no USB download can ever work: say what is missing.
        BridgeFailed();
        prompter().message(bridge_.missingText(), Prompter::Buttons::OK, Prompter::Icon::Exclamation);
        return false;
    }
    if (!bridge_.Initialise(gPrefs.gOndrixLogPath, gPrefs.gOndrixSimPath, gPrefs.gSimulationMode,
                            gPrefs.gLinkbridgeSleep)) {
        // No instrument here (no converter attached, most often): the next type is tried.
        lastResult_ = ErrorReplyText(int(bridge_.error().number), bridge_.error().description);
        // The error text was copied first because it comes from the bridge being closed. It goes
        // to lastResult_, not the status, so the window shows no error for an absent instrument.
        CloseBridge();
        return false;
    }
    return true;
}

void Ondrix::CatchUp() {
    // The window catches up after reads at a steady pace: a yield per 131-byte block would
    // cost as much as the reads themselves.
    if (sinceYield_.isValid() && sinceYield_.elapsed() < kWaitSliceMs)
        return;
    // The timer restarts after the events have run, so their own time does not shorten the next
    // interval. Before the first start it is invalid, and the first call yields at once.
    Yield();
    sinceYield_.start();
}

void Ondrix::Wait(int ms) {
    // Short sleeps with the events run between them: the window repaints and Cancel is seen,
    // and no core spins.
    QElapsedTimer t;
    t.start();
    // What is left is worked out from the clock, so time spent handling events counts: if they
    // take 30 ms of a 100 ms wait, 70 ms remain.
    for (qint64 left = ms; left > 0; left = ms - t.elapsed()) {
        Yield();
        QThread::msleep(ulong(std::min<qint64>(left, kWaitSliceMs)));
    }
    Yield();
}

// Sends one instruction and leaves its reply in the bridge's array. Instruction 6 sends nothing:
// it reads the header that the 3 sent after a successful 2 has asked for.
bool Ondrix::Exchange(int instruction, const QString& index, int readLength, int offset) {
    if (instruction != 6 && !bridge_.WriteBuffer(instruction, index, offset))
        return BridgeFailed();
    uint8_t* r = bridge_.bytes();
    // Clears the arrival mark, or the first byte of the previous reply would pass for a new one.
    r[0] = 0;
    // The request is sent once; the reply is read up to five times until its first byte is set.
    for (int attempt = 0; attempt < kReadAttempts && r[0] == 0; ++attempt) {
        // The first read follows the request at once; only the retries are preceded by a pause.
        if (attempt > 0)
            Wait(retryWaitMs_);
        if (!bridge_.ReadBuffer(readLength))
            return BridgeFailed();
        CatchUp();
    }
    if (r[0] == 0) {
        SetStatus(kTimeOut);
        return false;
    }
    if (instruction == 2 && !bridge_.WriteBuffer(3, QString(), 0))
        return BridgeFailed();
    return true;
}

// Validates the reply in the array and stores what later steps need: the count, the header length
// or a new group in working_. The caller must run it before another Exchange overwrites the bytes.
bool Ondrix::CheckReply(Kind kind) {
    const uint8_t* r = bridge_.bytes();
    // Kept as a member because ParseHeader uses it to find the header text in this same reply.
    leadOffset_ = LeadOffset(r);
    switch (kind) {
    case Kind::Count:
    case Kind::Length: {
        if (kind == Kind::Count && r[leadOffset_] != 0x10)
            return Fail(QStringLiteral("Error. Invalid response from Instrument  - NFL expected"));
        int n = 0;
        QString digits;
        if (!ReplyNumber(r, leadOffset_, &n, &digits))
            return Fail(QStringLiteral("Error. Invalid response from Instrument - Numeric expected ") +
                        digits);
        if (kind == Kind::Count) {
            if (n < 0)
                return Fail(QStringLiteral("Error. Invalid log count received from instrument: %1").arg(n));
            logCount_ = n;
        } else {
            // The header read must fit the receive array.
            if (n < 3 || n > bridge_.room())
                return Fail(
                    QStringLiteral("Error. Invalid header length received from instrument: %1").arg(n));
            headerLength_ = n;
        }
        return true;
    }
    // Nothing to check yet: the lead offset was the point of this call, and ParseHeader judges the
    // text.
    case Kind::Header:
        return true;
    case Kind::Record: {
        const int d = RecordStart(r);
        if (d < 0)
            return Fail(QStringLiteral("Error. Invalid message received from instrument"));
        // ImportChosen sets currentHeader_ before asking for the record, which ties the reply to
        // its log.
        const Header& h = headers_.at(currentHeader_);
        const RecordExtent extent = ReadRecordExtent(r, d);
        // Both counts are tested below because ReadHistory first allocates the rounded-up one and
        // then trims to the nearest. The sum is done in 64 bits so that a size near the 32-bit
        // limit cannot wrap to a small one.
        const int s = SampleSize(h.iMode);
        // One measurement holds at most 32767 samples: refuse a size beyond that before any
        // memory is set aside for it.
        if ((uint64_t(extent.historyBytes) + uint64_t(s) - 1) / uint64_t(s) > uint64_t(kSampleCapacity) ||
            SampleCount(extent.historyBytes, s) > kSampleCapacity)
            return Fail(QStringLiteral("Error. The time history of log %1 is too long (%2 bytes)")
                            .arg(h.label().trimmed())
                            .arg(extent.historyBytes));
        // The limit is that of a signed 16-bit value; a larger interval is refused here instead of
        // being cut down.
        if (extent.interval > 32767)
            return RunError(kOverflow, QStringLiteral("Overflow"));
        const Measurement m = MeasurementFromRecord(r, d, h);
        MeasurementGroup g;
        g.iMode = h.iMode;
        g.sName = h.sGroupKey;
        g.iUnits = m.iUnits;
        g.iIntegration = m.iIntegration;
        AppendMeasurement(g, m);
        AppendGroup(working_, std::move(g));
        return true;
    }
    }
    return false;
}

bool Ondrix::ParseHeader(int log) {
    ondrix::Header h;
    const QString text = HeaderText(bridge_.bytes(), leadOffset_, headerLength_);
    // An empty message means the header was parsed; otherwise it is the text to show, and headers_
    // is not changed.
    const QString message = ParseHeaderText(text, gPrefs.gDefaultGroupBy, &h);
    if (!message.isEmpty())
        return Fail(message);
    if (headers_.size() <= log)
        headers_.resize(log + 1);
    headers_[log] = h;
    return true;
}

bool Ondrix::ReadLogList() {
    downloadUi().setProgressText(GetResText(3004)); // "Read instrument..."
    if (!Exchange(1, QString(), kNumberRead, 0) || !CheckReply(Kind::Count))
        return false;
    headers_.clear();
    for (int i = 0; i < logCount_; ++i) {
        // The order is essential: CheckReply stores headerLength_ before the second Exchange uses
        // it as the read size. The log index is padded to four characters, so log 7 is asked for
        // as three blanks and a 7.
        if (!Exchange(2, QStringLiteral("%1").arg(i, 4), kNumberRead, 0) || !CheckReply(Kind::Length) ||
            !Exchange(6, QString(), headerLength_, 0) || !CheckReply(Kind::Header) || !ParseHeader(i))
            return false;
        if (gApp.CancelRequested)
            return false;
    }
    return true;
}

bool Ondrix::ReadHistory(Measurement& m, const QString& label, int mode) {
    const uint32_t bytes = uint32_t(m.lHistoryBytes);
    if (bytes == 0)
        return true;
    const int s = SampleSize(mode);
    // Room for every byte below the size (a partial last sample included); the count is
    // the size in samples to the nearest whole number.
    std::vector<TimeHistorySample> history(size_t((bytes + uint32_t(s) - 1) / uint32_t(s)));
    // b is both the byte offset asked of the instrument and the place in the history where the
    // block goes.
    for (uint32_t b = 0; b < bytes; b += kBlockBytes) {
        if (!Exchange(5, label, kBlockRead, int(b)))
            return false;
        CopyBlock(bridge_.bytes(), b, bytes, s, history);
    }
    // If a sample took 4 bytes, 9 bytes would get room for 3 samples and be trimmed to 2.
    history.resize(size_t(SampleCount(bytes, s)));
    m.aHistory = QList<TimeHistorySample>(history.begin(), history.end());
    return true;
}

// Logs are gathered in working_, so a fault or a cancel part-way returns before FinishImport and
// leaves the folder table unchanged.
bool Ondrix::ImportChosen(const QList<int>& chosen) {
    const bool merge = ImportMerges();
    working_ = StartImportFolder(merge);
    for (int i : chosen) {
        currentHeader_ = i;
        const QString label = headers_.at(i).label();
        if (!Exchange(4, label, kRecordRead, 0) || !CheckReply(Kind::Record))
            return false;
        // Collections count from 1, so the group count is the index of the group CheckReply has
        // just appended, and its only measurement is number 1.
        MeasurementGroup& g = working_.aGroups.at(working_.iGroupCount());
        Measurement& m = g.aMeasurements.at(1);
        if (!ReadHistory(m, label, headers_.at(i).iMode))
            return false;
        if (gApp.CancelRequested)
            return false;
    }
    if (!FinishImport(std::move(working_), merge, QStringLiteral("Ondrix")))
        return RunError(kTreeError, QStringLiteral("Failed to create tree"));
    return true;
}

bool Ondrix::DownloadLogs() {
    auto& ui = downloadUi();
    // The destructor runs on every return below, so the windows are unloaded and the bridge closed
    // however the download ends, and only after ImportChosen has finished reading.
    struct Exit {
        Ondrix* o;
        ~Exit() {
            downloadUi().unloadAcquireDialog();
            downloadUi().unloadProgress();
            o->CloseBridge();
        }
    } exit{this};

    // An instrument without logs ends here with neither a status text nor a message, which lets
    // the caller tell it from a fault.
    if (!ReadLogList() || logCount_ == 0 || gApp.CancelRequested)
        return false;

    AcquireDialogModel dialog;
    dialog.Load();
    dialog.SetUsbLayout(gPrefs.gDefaultGroupBy);
    dialog.instrumentLabelVisible = false;
    dialog.MarkLogHeader(gPrefs.gDefaultGroupBy);
    QStringList titles;
    for (const auto& c : dialog.columns)
        titles << c.title;
    // The key carries the index into headers_, since sorting the dialog changes the order of the
    // rows.
    for (int i = 0; i < headers_.size(); ++i)
        dialog.AddRow(QStringLiteral("k%1").arg(i), HeaderRowTexts(headers_.at(i), titles));
    dialog.SortBy(0, true);

    ui.hideProgress();
    ui.runAcquireDialog(dialog);
    if (gApp.CancelRequested || dialog.result != AcquireDialogModel::Result::Accepted) {
        // Closing the dialog without OK counts as a cancel, so code that tests the flag afterwards
        // sees it too.
        gApp.CancelRequested = true;
        return false;
    }
    ui.setProgressText(QStringLiteral("Capturing Logs..."));
    ui.showProgress(false);
    QList<int> chosen;
    for (const auto& row : dialog.CheckedRows()) {
        bool ok = false;
        // Drops the leading k, so "k12" gives header 12; a key that is no number or lies out of
        // range is skipped.
        const int i = row.key.mid(1).toInt(&ok);
        if (ok && i >= 0 && i < headers_.size())
            chosen.append(i);
    }
    ui.unloadAcquireDialog();
    return ImportChosen(chosen);
}

bool OndrixDownloadAttempt(QString* statusText) {
    Ondrix o;
    bool ok = false;
    if (o.OpenBridge()) {
        gApp.InstrumentResponded = true;
        // Goes to the window directly, not through SetStatus, so the stored status stays empty
        // unless an error sets it.
        CallShell(gShell.setStatusText, QStringLiteral(" "));
        ok = o.DownloadLogs();
        // The driver's last word: "no files" only when the instrument listed none.
        if (!ok && !o.statusText().trimmed().isEmpty())
            NoteAnsweredFailure(AnsweredFailure::LinkFault, o.statusText());
        else if (!ok && o.told())
            NoteAnsweredFailure(AnsweredFailure::AlreadyTold);
    }
    // The status text is empty when the bridge could not be initialised; lastResult_ then holds
    // the reason.
    if (statusText)
        *statusText = o.statusText().isEmpty() ? o.lastResult() : o.statusText();
    return ok;
}

bool OndrixDownloadAttempt() {
    return OndrixDownloadAttempt(nullptr);
}
