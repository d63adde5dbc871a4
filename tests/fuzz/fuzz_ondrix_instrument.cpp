// Input: scenario text, a NUL byte, then bus operations for the instrument. Each operation byte
// says write (odd) or read (even) and a length; writes take their bytes from the input.
#include "Instrument.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const void* nul = std::memchr(data, 0, size);
    const size_t textLen = nul ? size_t(static_cast<const uint8_t*>(nul) - data) : size;
    OndrixScenario sc;
    std::string error;
    if (!ParseOndrixScenario(std::string_view(reinterpret_cast<const char*>(data), textLen), &sc, &error))
        sc = OndrixScenario{};
    // Keep generated histories small so that a run stays quick.
    for (auto& log : sc.logs)
        if (log.samples.size() > 4096)
            log.samples.resize(4096);
    OndrixInstrument ins(sc);
    size_t at = nul ? textLen + 1 : size;
    uint8_t buf[128];
    while (at < size) {
        const uint8_t op = data[at++];
        const size_t n = (op >> 1) % 100;
        if (op & 1) {
            const size_t take = n < size - at ? n : size - at;
            ins.Write(data + at, take);
            at += take;
        } else {
            ins.Read(buf, n);
        }
    }
    return 0;
}
