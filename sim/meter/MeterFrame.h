// Framing shared by every serial meter command: 0x02, command, length L, L bytes, 0x03.
// Plain C++ so that the simulators, Burnkit's tests and the fuzz build can all use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tremora::sim {

inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;

struct Frame {
    uint8_t command = 0;
    std::vector<uint8_t> payload;
};

std::vector<uint8_t> EncodeFrame(uint8_t command, const std::vector<uint8_t>& payload = {});

// Little-endian helpers for payload fields.
uint32_t ReadLe32(const uint8_t* p);
void AppendLe32(std::vector<uint8_t>& out, uint32_t value);

// Byte-at-a-time frame reader. Bytes before a 0x02 are skipped; a frame whose closing byte
// is not 0x03 is dropped (counted in badFrames) and the reader hunts for the next 0x02.
class FrameReader {
public:
    // Returns a frame when this byte completed one.
    std::optional<Frame> Feed(uint8_t byte);
    size_t badFrames() const { return m_bad; }
    size_t skippedBytes() const { return m_skipped; }
    bool midFrame() const { return m_state != State::Start; }
    void reset() { m_state = State::Start; }

private:
    enum class State { Start, Command, Length, Payload, End };
    State m_state = State::Start;
    Frame m_frame;
    size_t m_left = 0;
    size_t m_bad = 0;
    size_t m_skipped = 0;
};

}  // namespace tremora::sim
