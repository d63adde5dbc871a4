// Any file given as firmware: the whole-file check must not fault, and must predict the code
// the programming passes end with, so that nothing is erased for a file that would fail.
#include "FirmwareFile.h"
#include "Programmer.h"
#include "UsbExchange.h"

#include <cstring>
#include <vector>

namespace {

// A meter that acknowledges every command at once.
class AckLink final : public burnkit::ByteLink {
public:
    long Write(const uint8_t* data, size_t size) override {
        const uint8_t reply[4] = {burnkit::kStx, data[1], 0, burnkit::kEtx};
        m_pending.assign(reply, reply + 4);
        m_at = 0;
        return long(size);
    }
    long Read(uint8_t* data, size_t size, int) override {
        const size_t n = std::min(size, m_pending.size() - m_at);
        std::memcpy(data, m_pending.data() + m_at, n);
        m_at += n;
        return long(n);
    }

private:
    std::vector<uint8_t> m_pending;
    size_t m_at = 0;
};

// Blocks the run would send; large counts are skipped to keep each input quick.
uint64_t BlockCount(const uint8_t* data, size_t size, const burnkit::ElfHeader& h) {
    uint64_t blocks = 0;
    for (uint32_t i = 0; i < h.phnum; ++i) {
        const uint64_t at = uint64_t(h.phoff) + uint64_t(i) * burnkit::kProgramHeaderSize;
        if (at + burnkit::kProgramHeaderSize > size)
            break;
        blocks += (uint64_t(burnkit::ParseProgramHeader(data + at).filesz) + 127) / 128;
    }
    return blocks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    burnkit::MemoryFile check(data, size);
    burnkit::ElfHeader header;
    const int verdict = burnkit::CheckFirmwareFile(check, header);
    if (verdict == 2 || BlockCount(data, size, header) > 2000)
        return 0;
    static std::vector<uint8_t> image(burnkit::kImageSize);
    std::memset(image.data(), 0xFF, image.size());
    burnkit::MemoryFile run(data, size);
    AckLink link;
    const int result = burnkit::ProgramImage(run, header, link, image.data());
    if (result != verdict)
        __builtin_trap();
    return 0;
}
