// tremora-sim-meter: serves a simulated meter on a pty and prints the pty's path.
//   tremora-sim-meter [--baud N|host] [--version N] [--model N] [--serial N]
//                     [--fault KIND[:COMMAND[:SKIP[:PARAM]]]]... [--dump FILE] [--scenario FILE]
// KIND: silent, wrong-start, wrong-code, extra-byte, drop-etx, bad-etx, truncate, hangup, stall,
// stall-line.
// --scenario serves the log download protocol from a scenario file (DownloadScenario.h).
// Put "COM<n>=<path>" into ports.conf to let the program or Burnkit find it.
#include "Bootloader.h"
#include "DownloadProtocol.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

using namespace tremora::sim;

namespace {
// The handler only sets this flag, as little else is allowed inside a signal handler; main looks
// at it between sleeps.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// Cuts the text at colons into up to four parts; missing or empty ones give any command, no skips
// and param 0. Used alone, truncate::2:5 lets two requests through, then cuts each later reply to
// its first five bytes, as times stays at -1.
bool ParseFault(const std::string& text, Fault& f) {
    static const std::map<std::string, FaultKind> kinds = {
        {"silent", FaultKind::Silent},       {"wrong-start", FaultKind::WrongStart},
        {"wrong-code", FaultKind::WrongCode}, {"extra-byte", FaultKind::ExtraByte},
        {"drop-etx", FaultKind::DropEtx},     {"bad-etx", FaultKind::BadEtx},
        {"truncate", FaultKind::Truncate},    {"hangup", FaultKind::HangUp},
        {"stall", FaultKind::StallThenHangUp}, {"stall-line", FaultKind::StallLine}};
    std::string parts[4];
    size_t at = 0;
    for (int i = 0; i < 4 && at != std::string::npos; ++i) {
        size_t colon = text.find(':', at);
        parts[i] = text.substr(at, colon == std::string::npos ? std::string::npos : colon - at);
        at = colon == std::string::npos ? colon : colon + 1;
    }
    auto it = kinds.find(parts[0]);
    if (it == kinds.end())
        return false;
    f.kind = it->second;
    // atoi reads decimal only, so 0x10 gives 0 here, while the identity options in main accept hex
    // as well.
    f.command = parts[1].empty() ? -1 : std::atoi(parts[1].c_str());
    f.skip = parts[2].empty() ? 0 : std::atoi(parts[2].c_str());
    f.param = parts[3].empty() ? 0 : std::atoi(parts[3].c_str());
    return true;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: tremora-sim-meter [--baud N|host] [--version N] [--model N] [--serial N]\n"
                 "                         [--fault KIND[:COMMAND[:SKIP[:PARAM]]]]... [--dump FILE]\n"
                 "                         [--scenario FILE]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    PtyMeter meter;
    MeterIdentity id;
    std::string dump;
    std::string scenarioFile;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Options come in pairs with a value, so a last word without a partner, such as a lone
        // --help, ends in the usage text.
        if (i + 1 >= argc)
            return Usage();
        std::string v = argv[++i];
        if (a == "--baud")
            meter.SetBaud(v == "host" ? PtyMeter::kHostBaud : std::atoi(v.c_str()));
        else if (a == "--version")
            id.version = uint32_t(std::strtoul(v.c_str(), nullptr, 0));
        else if (a == "--model")
            id.model = uint32_t(std::strtoul(v.c_str(), nullptr, 0));
        else if (a == "--serial")
            id.serial = uint32_t(std::strtoul(v.c_str(), nullptr, 0));
        else if (a == "--dump")
            dump = v;
        else if (a == "--scenario")
            scenarioFile = v;
        else if (a == "--fault") {
            Fault f;
            if (!ParseFault(v, f))
                return Usage();
            meter.AddFault(f);
        } else
            return Usage();
    }
    // Serve would otherwise store each request for as long as the program runs. Set before Start,
    // because the meter's thread reads this plain flag.
    meter.keepRequests(false);
    Bootloader boot(meter, id);
    std::unique_ptr<DownloadProtocol> download;
    if (!scenarioFile.empty()) {
        DownloadScenario scenario;
        std::string why;
        if (!LoadDownloadScenario(scenarioFile, scenario, why)) {
            std::fprintf(stderr, "tremora-sim-meter: %s\n", why.c_str());
            return 1;
        }
        download = std::make_unique<DownloadProtocol>(meter, std::move(scenario));
    }
    std::string error;
    // Faults must be added by now: Start looks for a stall fault once and holds the line before a
    // host can learn the path.
    if (!meter.Start(&error)) {
        std::fprintf(stderr, "tremora-sim-meter: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", meter.slavePath().c_str());
    // Output to a pipe is normally buffered in full, so without the flush a script waiting for the
    // path could get nothing until exit.
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // A hang-up clears alive, so the program then ends by itself; otherwise it looks for a signal
    // about ten times a second.
    while (!gStop && meter.alive())
        usleep(100000);
    // Joins the meter's thread, so no handler is running while the counts and the flash are read
    // below.
    meter.Stop();
    auto sum = boot.checksumWord();
    // A wrong checksum shows only in this line; the exit status is still 0.
    std::fprintf(stderr, "frames %zu, erases %d, blocks %zu, checksum %s\n", meter.framesReceived(),
                 boot.eraseCount(), boot.blocks().size(),
                 !sum ? "not sent" : *sum == boot.expectedChecksum() ? "correct" : "WRONG");
    if (!dump.empty()) {
        auto flash = boot.flash();
        std::ofstream(dump, std::ios::binary).write(reinterpret_cast<const char*>(flash.data()), flash.size());
    }
    return 0;
}
