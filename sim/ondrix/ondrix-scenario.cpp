// Checks a scenario file for the simulated instrument and shows what the instrument will answer:
//   ondrix-scenario <file>
#include "Instrument.h"

#include <cstdio>

// Loads the scenario named on the command line and prints its converters, faults and one header
// line per log, taken from a real OndrixInstrument; it exits with 2 for wrong usage and 1 for a
// scenario that doesn't load.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ondrix-scenario <scenario file>\n");
        return 2;
    }
    OndrixScenario sc;
    std::string error;
    if (!LoadOndrixScenario(argv[1], &sc, &error)) {
        std::fprintf(stderr, "ondrix-scenario: %s\n", error.c_str());
        return 1;
    }
    // Must match InstrumentDevice in the simulated library: negative means the last converter, so
    // 3 devices give 2.
    const int device = sc.instrumentDevice >= 0 ? sc.instrumentDevice : int(sc.devices) - 1;
    std::printf("converters: %u, instrument behind converter %d\n", sc.devices, device);
    std::string faults;
    for (const std::string& f : sc.faults)
        faults += " " + f;
    std::printf("faults:%s\n", faults.empty() ? " none" : faults.c_str());
    std::printf("logs: %zu\n", sc.logs.size());
    OndrixInstrument ins(sc);
    for (size_t i = 0; i < sc.logs.size(); ++i)
        std::printf("%zu: %s (%u history bytes)\n", i, ins.HeaderText(i).c_str(), sc.logs[i].HistoryBytes());
    return 0;
}
