#include "FirmwareFile.h"

#include <algorithm>
#include <cstring>
#include <sys/stat.h>

namespace burnkit {
namespace {
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}  // namespace

StdioFile::~StdioFile() {
    if (m_file)
        std::fclose(m_file);
}

bool StdioFile::Open(const char* path) {
    m_file = std::fopen(path, "rb");
    if (!m_file)
        return false;
    // A folder opens for reading here but is no file.
    struct stat st{};
    if (fstat(fileno(m_file), &st) != 0 || S_ISDIR(st.st_mode)) {
        std::fclose(m_file);
        m_file = nullptr;
        return false;
    }
    return true;
}

bool StdioFile::Seek(uint64_t offset) { return fseeko(m_file, off_t(offset), SEEK_SET) == 0; }

size_t StdioFile::Read(uint8_t* data, size_t size) { return std::fread(data, 1, size, m_file); }

uint64_t StdioFile::Size() {
    struct stat st{};
    return fstat(fileno(m_file), &st) == 0 ? uint64_t(st.st_size) : 0;
}

bool MemoryFile::Seek(uint64_t offset) {
    m_pos = offset;
    return true;
}

size_t MemoryFile::Read(uint8_t* data, size_t size) {
    if (m_pos >= m_size)
        return 0;
    const size_t n = size_t(std::min<uint64_t>(size, m_size - m_pos));
    std::memcpy(data, m_data + m_pos, n);
    m_pos += n;
    return n;
}

ElfHeader ParseElfHeader(const uint8_t* b) {
    return {Le32(b + 28), uint16_t(b[44] | b[45] << 8)};
}

ProgramHeader ParseProgramHeader(const uint8_t* b) {
    return {Le32(b + 4), Le32(b + 12), Le32(b + 16)};
}

bool IsElf32LittleEndian(const uint8_t* b) {
    return b[0] == 0x7F && b[1] == 'E' && b[2] == 'L' && b[3] == 'F' && b[4] == 1 /* 32-bit */ &&
           b[5] == 1 /* little-endian */;
}

SegmentReach CheckSegmentReach(const ProgramHeader& seg, uint64_t* sentBlocks) {
    // Follows the blocks programming would send (addresses counting in 32 bits, as the meter
    // does), jumping over the runs that are not sent, so a huge segment costs no more.
    constexpr uint64_t kAddressSpace = uint64_t(1) << 32;
    const uint64_t blocks = (uint64_t(seg.filesz) + kBlockData - 1) / kBlockData;
    const uint64_t lastCount = std::min<uint64_t>((seg.filesz - (blocks ? blocks - 1 : 0) * kBlockData) / 4, 32) * 4;
    uint64_t k = 0;
    if (sentBlocks)
        *sentBlocks = 0;
    while (k < blocks) {
        const uint64_t address = uint32_t(seg.paddr + uint32_t(k * kBlockData));
        if (address >= kEndAddress) {
            k += (kAddressSpace - address + kBlockData - 1) / kBlockData;
            continue;
        }
        if (address < kFirstAddress) {
            k += (kFirstAddress - address + kBlockData - 1) / kBlockData;
            continue;
        }
        // Every block from here on is sent, one after the other: all of them must fit.
        const uint64_t last = address + (blocks - 1 - k) * kBlockData;
        if (address >= kImageSize || last >= kImageSize || last + lastCount > kImageSize)
            return SegmentReach::OutsideFlash;
        if (sentBlocks)
            *sentBlocks = blocks - k;
        return (blocks - 1 - k > 0 || lastCount > 0) ? SegmentReach::Programs : SegmentReach::Nothing;
    }
    return SegmentReach::Nothing;
}

int CheckFirmwareFile(FileSource& file, ElfHeader& header, uint64_t* sentBlocks) {
    uint8_t bytes[kElfHeaderSize];
    if (!file.Seek(0) || file.Read(bytes, sizeof bytes) != sizeof bytes)
        return 2;
    header = ParseElfHeader(bytes);
    if (!IsElf32LittleEndian(bytes))
        return kNotFirmwareImage;
    const uint64_t size = file.Size();
    // Same order as programming: every program header first, then the segments.
    const uint64_t tableEnd = uint64_t(header.phoff) + uint64_t(header.phnum) * kProgramHeaderSize;
    if (header.phnum > 0 && tableEnd > size)
        return 6;
    for (uint32_t i = 0; i < header.phnum; ++i) {
        uint8_t ph[kProgramHeaderSize];
        if (!file.Seek(uint64_t(header.phoff) + uint64_t(i) * kProgramHeaderSize) ||
            file.Read(ph, sizeof ph) != sizeof ph)
            return 6;
        const ProgramHeader seg = ParseProgramHeader(ph);
        // Programming reads whole words only; a trailing 1..3 bytes are never read.
        const uint64_t used = uint64_t(seg.filesz) / 4 * 4;
        if (used > 0 && uint64_t(seg.offset) + used > size)
            return 8;
    }
    // Only then the addresses: a file that programs nothing, or that would write past the
    // flash, must not cost the meter its firmware.
    bool programs = false;
    uint64_t total = 0;
    for (uint32_t i = 0; i < header.phnum; ++i) {
        uint8_t ph[kProgramHeaderSize];
        if (!file.Seek(uint64_t(header.phoff) + uint64_t(i) * kProgramHeaderSize) ||
            file.Read(ph, sizeof ph) != sizeof ph)
            return 6;
        uint64_t sent = 0;
        const SegmentReach reach = CheckSegmentReach(ParseProgramHeader(ph), &sent);
        total += sent;
        switch (reach) {
        case SegmentReach::OutsideFlash:
            return kNotFirmwareImage;
        case SegmentReach::Programs:
            programs = true;
            break;
        case SegmentReach::Nothing:
            break;
        }
    }
    if (sentBlocks)
        *sentBlocks = total;
    return programs ? 0 : kNotFirmwareImage;
}

}  // namespace burnkit
