// What the bootloader exchange needs of a port, so that it also runs over test fakes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace burnkit {

// A pause of this length between two received bytes ends a read.
inline constexpr int kInterByteTimeoutMs = 2000;
// A write that cannot get its bytes out within this time fails: the line is stalled. A frame
// needs at most 23 ms at 115200 baud.
inline constexpr int kWriteTimeoutMs = 2000;

class ByteLink {
public:
    virtual ~ByteLink() = default;
    // Bytes written, or -1 when the write failed or did not finish within kWriteTimeoutMs.
    virtual long Write(const uint8_t* data, size_t size) = 0;
    // Reads up to size bytes: waits up to firstByteWaitMs for the first one, then stops at a
    // pause of kInterByteTimeoutMs. Bytes read (0 when none came), or -1 when the read failed.
    virtual long Read(uint8_t* data, size_t size, int firstByteWaitMs) = 0;
};

}  // namespace burnkit
