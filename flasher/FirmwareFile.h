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

// Reads the 52-byte header and checks everything programming will read: every program
// header, and the whole words of every segment. 0 when all of it is in the file; otherwise
// the code programming would end with: 2 short header, 6 program header, 8 segment data.
int CheckFirmwareFile(FileSource& file, ElfHeader& header);

}  // namespace burnkit
