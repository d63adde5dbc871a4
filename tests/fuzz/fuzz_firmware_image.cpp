// The firmware image check that runs before the meter is erased: for any file it must not
// fault, and its verdict must match what programming would really send: 0 only for a 32-bit
// little-endian ELF whose run writes data into the flash and never past it.
#include "FlasherFuzzKit.h"

namespace {

// Notes where each data block would go.
class RecordingLink final : public fuzzkit::AckLink {
public:
    bool wroteData = false;
    bool wroteOutside = false;

    // The last block is the checksum frame, which the library adds itself.
    void Judge() {
        for (size_t i = 0; i + 1 < m_blocks.size(); ++i) {
            const auto [address, count] = m_blocks[i];
            wroteData |= count > 0;
            wroteOutside |= address >= burnkit::kImageSize || address + count > burnkit::kImageSize;
        }
    }

private:
    void onWrite(const uint8_t* data, size_t size) override {
        if (data[1] != burnkit::kCmdWriteBlock || size < 3 + burnkit::kBlockPayload)
            return;
        const uint8_t* p = data + 3;
        m_blocks.push_back({uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24),
                            uint32_t(p[4] | p[5] << 8 | p[6] << 16 | uint32_t(p[7]) << 24)});
    }
    struct Block {
        uint64_t address, count;
    };
    std::vector<Block> m_blocks;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    burnkit::MemoryFile check(data, size);
    burnkit::ElfHeader header;
    const int verdict = burnkit::CheckFirmwareFile(check, header);
    if (verdict == 2 || verdict == 6 || verdict == 8)
        return 0;  // fuzz_flasher holds these to the programming passes
    const bool elf = burnkit::IsElf32LittleEndian(data);
    if (verdict != 0 && verdict != burnkit::kNotFirmwareImage)
        __builtin_trap();
    if (!elf) {
        if (verdict == 0)
            __builtin_trap();
        return 0;
    }
    // Runs that send many blocks are skipped to keep each input quick.
    if (fuzzkit::BlockCount(data, size, header) > 4000)
        return 0;
    static std::vector<uint8_t> image(burnkit::kImageSize);
    std::memset(image.data(), 0xFF, image.size());
    burnkit::MemoryFile run(data, size);
    RecordingLink link;
    if (burnkit::ProgramImage(run, header, link, image.data()) != 0)
        __builtin_trap();
    link.Judge();
    const bool good = link.wroteData && !link.wroteOutside;
    if (good != (verdict == 0))
        __builtin_trap();
    return 0;
}
