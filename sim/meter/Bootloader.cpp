/*
 * Plays the flash side of a meter: handlers registered on the PtyMeter answer identify, erase and
 * write-block frames and keep the outcome for inspection. Flash, block list and counters share one
 * mutex, so the accessors can copy them while commands come in. The handlers capture this object,
 * so it must outlive their use by the meter.
 */
#include "Bootloader.h"

#include <algorithm>

namespace tremora::sim {

Bootloader::Bootloader(PtyMeter& meter, MeterIdentity identity)
    : m_identity(identity), m_flash(kFlashSize, 0xFF) {
    meter.SetHandler(kCmdIdentify, [this](const Frame&) {
        std::vector<uint8_t> record;
        AppendLe32(record, m_identity.version);
        AppendLe32(record, m_identity.model);
        AppendLe32(record, m_identity.serial);
        return std::optional(EncodeFrame(kCmdIdentify, record));
    });
    meter.SetHandler(kCmdErase, [this](const Frame&) {
        std::lock_guard lock(m_mutex);
        std::fill(m_flash.begin(), m_flash.end(), 0xFF);
        m_checksum.reset();
        ++m_erases;
        return std::optional(EncodeFrame(kCmdErase));
    });
    meter.SetHandler(kCmdWriteBlock, [this](const Frame& f) { return OnWrite(f); });
}

std::optional<std::vector<uint8_t>> Bootloader::OnWrite(const Frame& f) {
    std::lock_guard lock(m_mutex);
    // 4 address bytes, 4 count bytes and 128 data bytes; the size is fixed even when count is
    // smaller.
    if (f.payload.size() != 136) {
        ++m_malformed;
        return EncodeFrame(kCmdWriteBlock, {1});
    }
    const uint32_t address = ReadLe32(f.payload.data());
    const uint32_t count = ReadLe32(f.payload.data() + 4);
    m_blocks.push_back({address, count});
    if (count > 128 || count % 4 != 0) {
        ++m_malformed;
        return EncodeFrame(kCmdWriteBlock, {1});
    }
    if (address == kChecksumAddress && count == 4) {
        m_checksum = ReadLe32(f.payload.data() + 8);
        return EncodeFrame(kCmdWriteBlock, {0});
    }
    // The 64-bit sum keeps an address near 0xFFFFFFFF from wrapping to 0. Bytes past the flash are
    // dropped and the block is still acknowledged.
    for (uint32_t i = 0; i < count && uint64_t(address) + i < kFlashSize; ++i)
        m_flash[address + i] = f.payload[8 + i];
    return EncodeFrame(kCmdWriteBlock, {0});
}

std::vector<uint8_t> Bootloader::flash() const {
    std::lock_guard lock(m_mutex);
    return m_flash;
}

std::vector<WrittenBlock> Bootloader::blocks() const {
    std::lock_guard lock(m_mutex);
    return m_blocks;
}

int Bootloader::eraseCount() const {
    std::lock_guard lock(m_mutex);
    return m_erases;
}

std::optional<uint32_t> Bootloader::checksumWord() const {
    std::lock_guard lock(m_mutex);
    return m_checksum;
}

size_t Bootloader::malformedBlocks() const {
    std::lock_guard lock(m_mutex);
    return m_malformed;
}

// Adds one word of every 16 bytes from 0x1004 on, modulo 2^32, so the word at 0x1000 stays out of
// the sum. Erased flash has 32512 such words of 0xFFFFFFFF, giving 0xFFFF8100.
uint32_t Bootloader::ChecksumOf(const std::vector<uint8_t>& flash) {
    uint32_t sum = 0;
    for (size_t at = 0x1004; at + 4 <= flash.size() && at < kFlashSize; at += 16)
        sum += ReadLe32(flash.data() + at);
    return sum;
}

uint32_t Bootloader::expectedChecksum() const {
    std::lock_guard lock(m_mutex);
    return ChecksumOf(m_flash);
}

}  // namespace tremora::sim
