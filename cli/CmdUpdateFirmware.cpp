// tremora-cli update-firmware: identifies the serial meter as the program's menu command
// does, asks the firmware server for the newest version and, when it is newer, downloads and
// programs it. Exit codes: 0 updated or already the latest version; 1 failed (the program's
// message on stderr); 2 bad arguments; 3 a newer version exists but was not installed
// (--check-only, or the question was answered no).
#include "CliCommand.h"
#include "CliSelection.h"

#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "firmware/BurnkitFlasher.h"
#include "firmware/FirmwareUpdateFlow.h"
#include "firmware/QtHttp.h"
#include "firmware/UpdateFirmwareCommand.h"
#include "instruments/SerialPort.h"

#include "PortResolver.h"

#include <QEventLoop>
#include <QTextStream>
#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

// Runs a firmware update from start to end in one call, though the work itself is driven by
// signals. CmdUpdateFirmware reads settings and arguments, identifies the meter and lets a
// FirmwareUpdateFlow ask the server; WaitSettled runs an event loop until the flow is idle again.
// After the --check-only and confirmation gates the same flow downloads and programs, while a
// handler on its changed signal prints progress and holds an UninterruptibleSection during
// programming.
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
constexpr int kNotInstalled = 3;

const char* const kCannotInterrupt =
    "Programming the instrument: this cannot be interrupted (Ctrl+C is ignored until it has finished).";

// While it lives, SIGINT and SIGTERM only say that programming cannot be interrupted.
class UninterruptibleSection {
public:
    UninterruptibleSection() {
        struct sigaction refuse{};
        // A signal handler may call just a few functions, so the text goes out through write() and
        // not fprintf. The size is reduced by 1 to leave out the closing NUL.
        refuse.sa_handler = [](int) {
            static const char text[] = "\ntremora-cli update-firmware: the instrument is being programmed and "
                                       "cannot be interrupted; please wait.\n";
            [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
        };
        sigemptyset(&refuse.sa_mask);
        // SA_RESTART lets system calls that can be restarted carry on after the signal, where they
        // would otherwise fail with EINTR in the middle of programming.
        refuse.sa_flags = SA_RESTART;
        ::sigaction(SIGINT, &refuse, &oldInt_);
        ::sigaction(SIGTERM, &refuse, &oldTerm_);
    }
    ~UninterruptibleSection() {
        ::sigaction(SIGINT, &oldInt_, nullptr);
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    // A copy would put the old handlers back when it is destroyed, while the first object is still
    // meant to hold the signals.
    UninterruptibleSection(const UninterruptibleSection&) = delete;
    UninterruptibleSection& operator=(const UninterruptibleSection&) = delete;

private:
    struct sigaction oldInt_{}, oldTerm_{};
};

int Fail(const QString& text, int code = kFailed) {
    std::fprintf(stderr, "tremora-cli update-firmware: %s\n", qPrintable(text));
    return code;
}

// The idle test comes first because a flow that has already settled need not emit the signal
// again, and the loop would then wait without end.
void WaitSettled(FirmwareUpdateFlow& flow) {
    if (flow.activity() == FirmwareUpdateFlow::Activity::Idle)
        return;
    QEventLoop loop;
    QObject::connect(&flow, &FirmwareUpdateFlow::settled, &loop, &QEventLoop::quit);
    loop.exec();
}

bool AskYes(const QString& question) {
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    QTextStream in(stdin);
    // End of input gives an empty answer, which counts as no, like a bare Enter. The answer is
    // lowered, so "Y" and "YES" are accepted.
    const QString answer = in.readLine().trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

int CmdUpdateFirmware(const QStringList& args) {
    IniSettingsStore store;
    SayUnreadableSettings(store);
    // The stored port, or 1 when none is stored, is the starting value that --port replaces.
    gPrefs.gSerialPort = int16_t(store.integer(QStringLiteral("Preferences"), QStringLiteral("UsePort"), 1));
    QString server = FirmwareServerBase(store);
    bool checkOnly = false;
    bool yes = false;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--")) && !once.first(a))
            return kBadArguments;
        bool ok = true;
        if (a == QLatin1String("--port") && i + 1 < args.size()) {
            const int n = args[++i].toInt(&ok);
            // The range is checked before the number is narrowed to 16 bits. A bad number stores
            // 0, but the command returns below before the port is used.
            ok = ok && n >= 0 && n <= tremora::ports::kMaxPortNumber;
            gPrefs.gSerialPort = int16_t(ok ? n : 0);
        } else if (a == QLatin1String("--server") && i + 1 < args.size())
            server = args[++i];
        else if (a == QLatin1String("--check-only"))
            checkOnly = true;
        else if (a == QLatin1String("--yes"))
            yes = true;
        else
            ok = false;
        // a still refers to the option after ++i, so "--port abc" is reported as bad argument
        // '--port'.
        if (!ok)
            return Fail(QStringLiteral("bad argument '%1'").arg(a), kBadArguments);
    }

    const auto meter = IdentifyMeterForUpdate(MainSerialPort());
    if (!meter)
        return Fail(NoInstrumentText());
    std::printf("Instrument: model %s, serial number %s, firmware version %s (COM%d)\n",
                qPrintable(meter->record.model), qPrintable(meter->record.serialNumber),
                qPrintable(meter->record.firmwareVersion), meter->portNumber);

    // flow is given http and flasher, so they are declared before it and destroyed after it.
    QtHttp http;
    BurnkitFlasher flasher;
    FirmwareUpdateFlow flow(http, flasher, FirmwareSetupFor(*meter, server));
    flow.Load(meter->record);
    WaitSettled(flow);
    const UpdateFirmwareView& v = flow.view();
    if (flow.state() == 3)
        return Fail(v.mainMessage);
    if (!flow.server().newestVersion.isEmpty())
        std::printf("Server: firmware version %s\n", qPrintable(flow.server().newestVersion));
    std::printf("%s\n", qPrintable(v.UpdateNotification));
    std::fflush(stdout);
    // No update on offer means one of two things: state 1 without a check error is success,
    // anything else is a failure that shows the check error in brackets.
    if (!v.updateEnabled) {
        if (flow.state() == 1 && flow.checkError().isEmpty())
            return 0; // already the latest version
        return Fail(v.UpdateNotification + QStringLiteral(" (") + flow.checkError() + QLatin1Char(')'));
    }
    if (checkOnly)
        return kNotInstalled;
    // With --yes the question is skipped and stdin is not read.
    if (!yes && !AskYes(QStringLiteral("Download firmware version %1 and program the instrument now?")
                            .arg(flow.server().newestVersion)))
        return kNotInstalled;

    QString lastProgress;
    std::optional<UninterruptibleSection> programming;
    // Connected before DownloadFirmware starts, so that early changes are not missed.
    QObject::connect(&flow, &FirmwareUpdateFlow::changed, [&] {
        const bool busy = flow.activity() == FirmwareUpdateFlow::Activity::Programming;
        // As the window refuses Exit, Ctrl+C must not leave the meter half-written.
        if (busy && !programming) {
            // The handlers are in place before the user is told about them. The section is created
            // once, at the first change seen while programming, and later changes leave it alone.
            programming.emplace();
            std::fprintf(stderr, "%s\n", kCannotInterrupt);
        } else if (!busy) {
            programming.reset();
        }
        const QString line = busy ? flow.view().FirmwareUpdate : flow.view().downloadProgressText;
        if (!line.isEmpty() && line != lastProgress)
            std::fprintf(stderr, "%s\n", qPrintable(line));
        // Remembering the last line prints a repeated text once. An empty line is remembered too,
        // so the same text is printed again after a gap.
        lastProgress = line;
    });
    flow.DownloadFirmware();
    WaitSettled(flow);
    // Gives Ctrl+C back even if no further change was signalled after programming; it does nothing
    // when the section has already ended.
    programming.reset();
    const QString result = flow.view().FirmwareUpdate;
    // programResult has no value if programming gave no result, and 0 means success. Another value
    // is added to the message: 5 with an empty text gives "Programming failed (result 5)".
    if (flow.programResult() && *flow.programResult() == 0) {
        std::printf("%s\n", qPrintable(result));
        return 0;
    }
    if (flow.programResult())
        return Fail(QStringLiteral("%1 (result %2)")
                        .arg(result.isEmpty() ? QStringLiteral("Programming failed") : result)
                        .arg(*flow.programResult()));
    return Fail(result);
}

CliRegistrar reg({"update-firmware", "update-firmware [--port N] [--server URL] [--check-only] [--yes]",
                  &CmdUpdateFirmware});

} // namespace
