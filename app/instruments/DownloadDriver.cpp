#include "instruments/DownloadDriver.h"

#include "core/AppState.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "instruments/DownloadOutcome.h"
#include "instruments/DownloadUi.h"
#include "instruments/Quivra.h"

#include <QCoreApplication>

namespace {
DownloadAttempt gUsbAttempt;
DownloadAttempt gSerialAttempt;
// How to get permission for a port, when the last serial attempt met one it may not open.
QString gPermissionHint;
// How the run of an instrument that answered failed.
AnsweredFailure gAnsweredFailure = AnsweredFailure::NoLogs;
QString gFailureCause;

bool SerialAttempt() {
    QString result;
    return SerialDownloadAttempt(MainSerialPort(), &result, &gPermissionHint);
}

bool RunAttempt(int type) {
    switch (type) {
    case InstrumentSerial:
        return gSerialAttempt ? gSerialAttempt() : SerialAttempt();
    case InstrumentUsb:
        return gUsbAttempt ? gUsbAttempt() : false;
    default:
        return false;
    }
}

void CatchUp() { QCoreApplication::processEvents(); }
} // namespace

QVector<int> AttemptOrder(int useMeter) {
    switch (useMeter) {
    case 1:
        return {InstrumentNone, InstrumentSerial, InstrumentUsb};
    case 2:
    case 3:
        return {InstrumentSerial, InstrumentUsb, InstrumentNone};
    default:
        return {};
    }
}

bool SerialDownloadAttempt(SerialPort& port, QString* result, QString* permissionHint) {
    Quivra q(port);
    const bool ok = q.DownloadData();
    *result = q.lastResult();
    *permissionHint = q.permissionHint();
    // A port that is not open (or went away) means no serial meter: let the next type try.
    if (!ok && q.lastResult().startsWith(ErrorReplyText(SerialPort::PortNotOpen, QString())))
        gApp.InstrumentResponded = false;
    return ok;
}

void SetUsbDownloadAttempt(DownloadAttempt attempt) { gUsbAttempt = std::move(attempt); }
void SetSerialDownloadAttempt(DownloadAttempt attempt) { gSerialAttempt = std::move(attempt); }

void NoteAnsweredFailure(AnsweredFailure kind, const QString& cause) {
    gAnsweredFailure = kind;
    gFailureCause = cause.trimmed();
}

QString LinkFaultMessage(const QString& cause) {
    return QStringLiteral(
               "The download from the instrument did not complete:\n%1\n\nPlease check that the download "
               "cable is connected and that the instrument is switched on and its batteries are charged, "
               "then try again.")
        .arg(cause);
}

QString NoFilesMessage() {
    return QStringLiteral("No files exist on the Host Instrument. Please create some recordings and try again.");
}

QString ConnectFailedMessage() {
    return gAppTitle +
           QStringLiteral(" Failed to Connect to Your Instrument.  Please Ensure Your Download Cable is Connected and "
                          "Try Again.");
}

int RunDownloadAttempts(const QVector<int>& order) {
    for (int type : order) {
        if (gApp.InstrumentResponded)
            break;
        if (RunAttempt(type)) {
            gPrefs.gUseMeter = static_cast<int16_t>(type);
            CallShell(gShell.setStatusText, QStringLiteral(" "));
            CatchUp();
            return type;
        }
        if (gApp.CancelRequested)
            return 0;
    }
    return 0;
}

void RunDownload() {
    // The waiting loops let events run; a second Download from a queued event must not
    // start another run on the same port.
    static bool running = false;
    if (running)
        return;
    running = true;
    struct Done {
        ~Done() { running = false; }
    } done;

    gApp.InstrumentResponded = false;
    gApp.CancelRequested = false;
    gPermissionHint.clear();
    NoteAnsweredFailure(AnsweredFailure::NoLogs);

    const DownloadTally before = DownloadTally::Take();
    if (RunDownloadAttempts(AttemptOrder(gPrefs.gUseMeter))) {
        // Show where the logs went; the blank status of a success gives way to the count.
        ShowDownloadOutcome(before.compare());
        return;
    }
    if (gApp.CancelRequested)
        return;

    CatchUp();
    if (gApp.InstrumentResponded) {
        if (gAnsweredFailure == AnsweredFailure::NoLogs)
            prompter().message(NoFilesMessage());
        else if (gAnsweredFailure == AnsweredFailure::LinkFault)
            prompter().message(LinkFaultMessage(gFailureCause), Prompter::Buttons::OK,
                               Prompter::Icon::Exclamation);
    } else {
        QString text = ConnectFailedMessage();
        if (!gPermissionHint.isEmpty())
            text += QStringLiteral("\n\n") + gPermissionHint;
        prompter().message(text);
    }
    downloadUi().unloadProgress();
}
