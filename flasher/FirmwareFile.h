// The ELF firmware file: where it is read from, the fields used, and the check of the whole
// file that runs before the meter is touched.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace burnkit {

inline constexpr size_t kElfHeaderSize = 52;
inline constexpr size_t kProgramHeaderSize = 32;
inline constexpr uint32_t kImageSize = 0x80000;   // FirmwareImage: the meter's flash from 0
inline constexpr uint32_t kFirstAddress = 0x1000;  // below: the bootloader's own area
inline constexpr uint32_t kEndAddress = 0x10000000; // blocks from here on are not sent
inline constexpr size_t kBlockData = 128;
// ProgFirmware's result for a file that is no 32-bit little-endian ELF image of this meter.
inline constexpr int kNotFirmwareImage = 9;

class FileSource {
public:
    virtual ~FileSource() = default;
    virtual bool Seek(uint64_t offset) = 0;
    // Bytes read (fewer at the end of the file).
    virtual size_t Read(uint8_t* data, size_t size) = 0;
    virtual uint64_t Size() = 0;
};

// A file opened for reading as raw bytes.
class StdioFile final : public FileSource {
public:
    ~StdioFile() override;
    bool Open(const char* path);
    bool Seek(uint64_t offset) override;
    size_t Read(uint8_t* data, size_t size) override;
    uint64_t Size() override;

private:
    std::FILE* m_file = nullptr;
};

class MemoryFile final : public FileSource {
public:
    MemoryFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Seek(uint64_t offset) override;
    size_t Read(uint8_t* data, size_t size) override;
    uint64_t Size() override { return m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_pos = 0;
};

struct ElfHeader {
    uint32_t phoff = 0;  // e_phoff
    uint16_t phnum = 0;  // e_phnum
};

struct ProgramHeader {
    uint32_t offset = 0;  // p_offset
    uint32_t paddr = 0;   // p_paddr
    uint32_t filesz = 0;  // p_filesz
};

ElfHeader ParseElfHeader(const uint8_t* bytes);
ProgramHeader ParseProgramHeader(const uint8_t* bytes);

bool IsElf32LittleEndian(const uint8_t* header);

// What a segment's blocks would do: nothing sent (or only empty blocks), data sent inside
// the flash, or a block sent that reaches past it.
enum class SegmentReach { Nothing, Programs, OutsideFlash };
// sentBlocks, when given, receives how many blocks programming would send for it.
SegmentReach CheckSegmentReach(const ProgramHeader& segment, uint64_t* sentBlocks = nullptr);

// Reads the 52-byte header and checks everything programming will read: every program
// header, and the whole words of every segment. 0 when all of it is in the file and the file
// programs the meter; otherwise: 2 short header, 9 (kNotFirmwareImage) not a 32-bit
// little-endian ELF, 6 program header, 8 segment data, 9 no data for the flash or a block
// past its end.
// sentBlocks, when given, receives the number of data blocks a run sends.
int CheckFirmwareFile(FileSource& file, ElfHeader& header, uint64_t* sentBlocks = nullptr);

}  // namespace burnkit
