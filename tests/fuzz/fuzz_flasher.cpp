// Any file given as firmware: the whole-file check must not fault, and must predict the code
// the programming passes end with, so that nothing is erased for a file that would fail.
#include "FlasherFuzzKit.h"

using fuzzkit::AckLink;
using fuzzkit::BlockCount;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    burnkit::MemoryFile check(data, size);
    burnkit::ElfHeader header;
    const int verdict = burnkit::CheckFirmwareFile(check, header);
    // Files refused as no firmware image are fuzzed by fuzz_firmware_image.
    if (verdict == 2 || verdict == burnkit::kNotFirmwareImage || BlockCount(data, size, header) > 2000)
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
