// The meter's bootloader commands on a PtyMeter: 1 identify (12-byte record: version, model,
// serial), 6 erase, 5 write block (address, count, 128 data bytes). The last block of count 4
// at 0x1000 is the checksum word, kept apart from the flash.
#pragma once

#include "PtyMeter.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace tremora::sim {

inline constexpr uint8_t kCmdIdentify = 1;
inline constexpr uint8_t kCmdWriteBlock = 5;
inline constexpr uint8_t kCmdErase = 6;
inline constexpr uint32_t kFlashSize = 0x80000;
inline constexpr uint32_t kChecksumAddress = 0x1000;

struct MeterIdentity {
    uint32_t version = 0x00010203;
    uint32_t model = 50;
    uint32_t serial = 12345;
};

struct WrittenBlock {
    uint32_t address = 0;
    uint32_t count = 0;
};

class Bootloader {
public:
    explicit Bootloader(PtyMeter& meter, MeterIdentity identity = {});

    std::vector<uint8_t> flash() const;
    std::vector<WrittenBlock> blocks() const;
    int eraseCount() const;
    std::optional<uint32_t> checksumWord() const;
    // The word sum the host must send for the flash as it stands.
    uint32_t expectedChecksum() const;
    size_t malformedBlocks() const;

    static uint32_t ChecksumOf(const std::vector<uint8_t>& flash);

private:
    std::optional<std::vector<uint8_t>> OnWrite(const Frame& f);

    MeterIdentity m_identity;
    mutable std::mutex m_mutex;
    std::vector<uint8_t> m_flash;
    std::vector<WrittenBlock> m_blocks;
    std::optional<uint32_t> m_checksum;
    int m_erases = 0;
    size_t m_malformed = 0;
};

}  // namespace tremora::sim
