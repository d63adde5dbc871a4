/*
 * Runs a whole download from a meter on a serial port: finding the port, identifying the meter,
 * reading the logs, letting the user choose and importing the choice. DownloadData drives it:
 * StartPortUseAndGetMeterInfo leaves the port open on success, ReadLogs fills logs_ over that
 * port, and ReadLogsAndImport shows the dialog and passes on the ticked entries. Results travel as
 * texts, where an empty one means success or Cancel, so gApp.CancelRequested has to be checked
 * beside them. DownloadData closes the port at the end.
 */
#include "instruments/Quivra.h"

#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/Shell.h"
#include "core/TextTable.h"
#include "instruments/AcquireDialogModel.h"
#include "instruments/DownloadUi.h"
#include "instruments/FolderImport.h"

#include <QCoreApplication>
#include <QEventLoop>

MeterLabels gMeterLabels;

namespace {
const QString kNoPort = QStringLiteral("Could not find a valid serial port on this machine");
const QString kSilent = QStringLiteral("Instrument not responding. Acquire function aborted.");
// Numbers for failures found here and not by the port, so that both kinds share the "ERROR - n:
// text" form.
constexpr int kShortReplyError = 8040;
constexpr int kTreeError = 8050;
} // namespace

QString ErrorReplyText(int number, const QString& description) {
    // The description goes in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("ERROR - %1: %2").arg(number).arg(description);
}

Quivra::Quivra(SerialPort& port) : port_(port) {
    downloadUi().setProgressText(GetResText(3003)); // "Initialising..."
    downloadUi().showProgress(false);
}

// Lets the window repaint and a Cancel click get through during a wait. Other handlers can run
// here too, so the polling loops test CancelRequested and the port again after it.
void Quivra::Yield() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

Quivra::Reply Quivra::PortError() const {
    Reply r;
    r.kind = Reply::Kind::Error;
    // With no error recorded by the port, the closed port itself is reported, so the text never
    // carries number 0.
    const int n = port_.errorNumber() ? port_.errorNumber() : int(SerialPort::PortNotOpen);
    const QString text = port_.errorNumber() ? port_.errorDescription() : QStringLiteral("The port is not open");
    r.error = ErrorReplyText(n, text);
    return r;
}

// Tests whether port n can be opened and leaves it closed on every way out. The close at the start
// also ends the use of a port that an earlier try left open. Only the first permission hint of a
// scan is kept.
bool Quivra::ProbePort(int n) {
    port_.close();
    if (!port_.setPortNumber(n)) {
        port_.close();
        return false;
    }
    const bool opened = port_.open();
    if (!opened && port_.errorNumber() == SerialPort::PermissionDenied && permissionHint_.isEmpty())
        permissionHint_ = PortPermissionHint(port_.devicePath());
    port_.close();
    return opened;
}

Quivra::Reply Quivra::RequestMeterInfo() {
    if (!port_.clearBuffers() || !port_.write(meter::BuildRequest(meter::CmdIdentify)))
        return PortError();
    // No real count equals -1, so the first pass always starts the quiet period afresh.
    int lastCount = -1;
    double lastChange = port_.clockSeconds();
    for (;;) {
        if (gApp.CancelRequested)
            return {Reply::Kind::Cancelled, {}, {}};
        if (!port_.isOpen())
            return PortError();
        const int n = port_.bytesWaiting();
        if (n != lastCount) {
            lastCount = n;
            lastChange = port_.clockSeconds();
        }
        // Ends at exactly the expected size, or once the count has stood still for more than two
        // seconds. A partial reply is therefore returned as data, and DecodeMeterInfo decides
        // whether it is long enough.
        if (n == meter::kIdentifyReply || port_.clockSeconds() - lastChange > 2.0)
            break;
        port_.waitForBytes(kPollSliceMs);
        Yield();
    }
    Reply r;
    r.bytes = port_.readAll();
    if (r.bytes.isEmpty())
        r.kind = Reply::Kind::NoResponse;
    return r;
}

Quivra::Reply Quivra::SendAndReceive(const QByteArray& request, int expected, bool countInUnits) {
    const int need = countInUnits ? expected / 2 : expected;
    // Old bytes are cleared first, otherwise the rest of an earlier reply would count towards this
    // one.
    if (!port_.clearBuffers() || !port_.write(request))
        return PortError();
    Reply r;
    for (;;) {
        if (gApp.CancelRequested)
            return {Reply::Kind::Cancelled, {}, {}};
        if (!port_.isOpen())
            return PortError();
        // Bytes add up over the polls and may exceed the need, so callers cut out the part they
        // want. The loop ends on enough bytes, Cancel or a closed port.
        r.bytes.append(port_.readAll());
        if (r.bytes.size() >= need)
            return r;
        port_.waitForBytes(kPollSliceMs);
        Yield();
    }
}

bool Quivra::StartPortUseAndGetMeterInfo(QString& message) {
    message.clear();
    permissionHint_.clear();
    bool portFound = false;
    bool silentSeen = false;
    QString lastError;

    enum class Outcome { NoPort, Silent, Answered, Identified, Cancelled, Failed };
    // Tries one port from probe to identification. Identified, Cancelled and Failed end the scan;
    // after the other outcomes it moves on, and the port may still be open.
    auto tryPort = [&](int n) -> Outcome {
        if (!ProbePort(n))
            return Outcome::NoPort;
        // ProbePort closed the port again, so it is set and opened anew for the exchange.
        if (!port_.setPortNumber(n) || !port_.open()) {
            message = ErrorReplyText(port_.errorNumber(), port_.errorDescription());
            return Outcome::Failed;
        }
        portFound = true;
        const Reply reply = RequestMeterInfo();
        if (gApp.CancelRequested)
            return Outcome::Cancelled;
        switch (reply.kind) {
        case Reply::Kind::Cancelled:
            return Outcome::Cancelled;
        case Reply::Kind::NoResponse:
            silentSeen = true;
            return Outcome::Silent;
        case Reply::Kind::Error:
            // The scan goes on after this, so a later port's error replaces this one.
            lastError = reply.error;
            gApp.InstrumentResponded = true;
            return Outcome::Answered;
        case Reply::Kind::Data:
            break;
        }
        gApp.InstrumentResponded = true;
        meter::MeterInfo info;
        if (!meter::DecodeMeterInfo(reply.bytes, info)) {
            lastError = ErrorReplyText(kShortReplyError, QStringLiteral("Identification reply too short (%1 bytes)")
                                                             .arg(reply.bytes.size()));
            return Outcome::Answered;
        }
        gMeterLabels.FirmwareVersion = QString::number(info.lFirmwareVersion);
        gMeterLabels.DeviceModel = QString::number(info.lModel);
        gMeterLabels.DeviceSerialNumber = QString::number(info.lSerialNumber);
        return Outcome::Identified;
    };

    auto finish = [&](Outcome o) -> bool {
        if (o == Outcome::Cancelled)
            message.clear();
        return o == Outcome::Identified;
    };

    const int preferred = gPrefs.gSerialPort;
    // A preference outside 1 to 255 goes straight to the full scan.
    if (preferred >= 1 && preferred <= 255) {
        const Outcome o = tryPort(preferred);
        if (o == Outcome::Identified || o == Outcome::Cancelled || o == Outcome::Failed)
            return finish(o);
    }
    for (int n = 1; n <= 255; ++n) {
        if (n == preferred)
            continue;
        Outcome o = tryPort(n);
        // A silent port gets one second try, which costs at least another two seconds if it stays
        // silent.
        if (o == Outcome::Silent)
            o = tryPort(n);
        if (o == Outcome::Identified || o == Outcome::Cancelled || o == Outcome::Failed)
            return finish(o);
    }

    // The message is picked by how far the scan got: no port opened, then the last error, then
    // silence. The permission hint is added to whichever was chosen.
    if (!portFound)
        message = kNoPort;
    else if (!lastError.isEmpty())
        message = lastError;
    else if (silentSeen)
        message = kSilent;
    if (!permissionHint_.isEmpty())
        message += QStringLiteral("\n\n") + permissionHint_;
    return false;
}

QString Quivra::permissionHint() const { return permissionHint_; }

bool Quivra::DownloadData() {
    auto& ui = downloadUi();
    ui.setProgressText(GetResText(2005)); // "Identifying Instrument."
    ui.showProgress(true);
    gApp.CancelRequested = false;
    lastResult_.clear();

    QString message;
    bool ok = false;
    if (StartPortUseAndGetMeterInfo(message)) {
        gApp.InstrumentResponded = true;
        CallShell(gShell.setStatusText, QStringLiteral(" "));
        lastResult_ = ReadLogsAndImport();
        // An empty result also comes from Cancel, so the flag decides whether the run succeeded.
        ok = lastResult_.isEmpty() && !gApp.CancelRequested;
    } else {
        lastResult_ = message;
    }
    // Reached on success and failure alike. A failed scan can leave its last port open, hence the
    // test before closing.
    ui.unloadAcquireDialog();
    ui.unloadProgress();
    if (port_.isOpen())
        port_.close();
    return ok;
}

QString Quivra::ReadLogs() {
    auto& ui = downloadUi();
    logs_.clear();
    ui.setProgressText(QStringLiteral("Acquiring list of logs..."));
    Reply r = SendAndReceive(meter::BuildRequest(meter::CmdLogCount), meter::kLogCountReply, false);
    // A cancelled reply has an empty error text, so this returns "" and the caller must look at
    // CancelRequested.
    if (!r.ok())
        return r.error;
    const int32_t count = meter::ReadInt32(r.bytes, meter::kReplyLead);
    gApp.InstrumentResponded = true;
    // Gives "ERROR - 6: Overflow" for 32768 logs or more.
    if (count > 32767)
        return ErrorReplyText(6, QStringLiteral("Overflow"));
    // "0" is not empty, so ReadLogsAndImport stops there and can rely on logs_ having a first
    // entry.
    if (count <= 0)
        return QStringLiteral("0");

    ModelKind kind = ModelKind::HandArm;
    for (int k = 1; k <= count; ++k) {
        ui.setProgressCount(k, count);
        // k counts from 1 for the progress display, while the meter's log index starts at 0.
        r = SendAndReceive(meter::BuildRequest(meter::CmdLogHeader, k - 1), meter::kLogHeaderReply, false);
        if (!r.ok())
            return r.error;
        const meter::LogHeaderRecord header = meter::DecodeLogHeader(r.bytes.mid(meter::kReplyLead, meter::kHeaderSize));

        QByteArray body;
        // Computed in 64 bits so the subtraction cannot overflow. A length up to kBodyOffset skips
        // the loop and leaves the body empty.
        int64_t remaining = static_cast<int64_t>(header.lLength) - meter::kBodyOffset;
        int64_t offset = meter::kBodyOffset;
        while (remaining > 0) {
            const int n = static_cast<int>(remaining > meter::kBodyChunk ? meter::kBodyChunk : remaining);
            // Expects four bytes more than the n data bytes. Every chunk is requested up to the
            // end of the log, even when enough has been kept.
            r = SendAndReceive(meter::BuildRequest(meter::CmdLogBody, k - 1, static_cast<int32_t>(offset)), n + 4, false);
            if (!r.ok())
                return r.error;
            // Only the data record at the start of the body is used: keep no more, so that
            // a long log does not fill memory.
            if (body.size() < meter::kDataRecordSize)
                body.append(r.bytes.mid(meter::kReplyLead, n));
            offset += n;
            remaining -= n;
        }
        logs_.append(MakeLogListEntry(header, meter::DecodeLogData(body),
                                      gPrefs.gDefaultGroupBy, kind));
    }
    return {};
}

QString Quivra::ReadLogsAndImport() {
    const QString readResult = ReadLogs();
    if (!readResult.isEmpty() || gApp.CancelRequested)
        return readResult;

    auto& ui = downloadUi();
    AcquireDialogModel dialog;
    dialog.Load();
    dialog.SetSerialLayout();
    const LogListEntry& first = logs_.first();
    dialog.instrumentLabelVisible = true;
    dialog.instrumentLabel = first.model.kind == ModelKind::HandArm
                                 ? QStringLiteral("HAV - ") + first.model.sModelCode
                                 : first.model.sMode + QStringLiteral(" - ") + first.model.sModelCode;
    if (logs_.last().model.kind == ModelKind::HandArm)
        dialog.HideModeEntries({2, 3, 4});
    else
        dialog.HideModeEntries({1, 2, 4});
    dialog.MarkLogHeader(gPrefs.gDefaultGroupBy);
    // The key carries the log number, so a ticked row still leads to its entry after sorting.
    for (int k = 1; k <= logs_.size(); ++k)
        dialog.AddRow(QStringLiteral("k%1").arg(k), LogRowTexts(logs_.at(k - 1)));
    dialog.SortBy(dialog.ColumnIndex(QStringLiteral("TimeOrder")), true);

    ui.hideProgress();
    ui.runAcquireDialog(dialog);
    // Closing the dialog in any way but accepting counts as Cancel: DownloadData then returns
    // false with no error text.
    if (gApp.CancelRequested || dialog.result != AcquireDialogModel::Result::Accepted) {
        gApp.CancelRequested = true;
        return {};
    }

    ui.setProgressText(QStringLiteral("Capturing Logs..."));
    ui.showProgress(false);
    // These pointers refer into logs_, which must stay unchanged until ImportLogs returns.
    QList<const LogListEntry*> chosen;
    for (const auto& row : dialog.CheckedRows()) {
        bool ok = false;
        // "k12" gives 12, the entry at index 11. A key without a valid number is skipped.
        const int k = row.key.mid(1).toInt(&ok);
        if (ok && k >= 1 && k <= logs_.size())
            chosen.append(&logs_.at(k - 1));
    }
    // The ticks are read: the dialog goes before the import refreshes the commands.
    ui.unloadAcquireDialog();
    const bool imported = ImportLogs(chosen);
    // The tree refused the new folder (the user was told); nothing was kept.
    return imported ? QString() : ErrorReplyText(kTreeError, QStringLiteral("Failed to create tree"));
}
