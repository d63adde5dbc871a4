// Shared by the Burnkit fuzz targets: a meter that acknowledges every command, and the
// number of blocks a file's run would send (to skip the long ones).
#pragma once

#include "FirmwareFile.h"
#include "Programmer.h"
#include "UsbExchange.h"

#include <cstring>
#include <vector>

namespace fuzzkit {

// Acknowledges every command at once; onWrite sees each frame sent.
class AckLink : public burnkit::ByteLink {
public:
    long Write(const uint8_t* data, size_t size) override {
        onWrite(data, size);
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

protected:
    virtual void onWrite(const uint8_t*, size_t) {}

private:
    std::vector<uint8_t> m_pending;
    size_t m_at = 0;
};

inline uint64_t BlockCount(const uint8_t* data, size_t size, const burnkit::ElfHeader& h) {
    uint64_t blocks = 0;
    for (uint32_t i = 0; i < h.phnum; ++i) {
        const uint64_t at = uint64_t(h.phoff) + uint64_t(i) * burnkit::kProgramHeaderSize;
        if (at + burnkit::kProgramHeaderSize > size)
            break;
        blocks += (uint64_t(burnkit::ParseProgramHeader(data + at).filesz) + 127) / 128;
    }
    return blocks;
}

}  // namespace fuzzkit
