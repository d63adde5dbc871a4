/*
 * Builds frames and takes them apart again. EncodeFrame wraps a payload for sending, while
 * FrameReader keeps its place between calls to Feed, so a frame may arrive split across several
 * reads.
 */
#include "MeterFrame.h"

namespace tremora::sim {

std::vector<uint8_t> EncodeFrame(uint8_t command, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> out;
    out.reserve(payload.size() + 4);
    out.push_back(kStx);
    out.push_back(command);
    out.push_back(static_cast<uint8_t>(payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
    out.push_back(kEtx);
    return out;
}

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void AppendLe32(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

std::optional<Frame> FrameReader::Feed(uint8_t byte) {
    switch (m_state) {
    case State::Start:
        if (byte == kStx)
            m_state = State::Command;
        else
            ++m_skipped;
        return std::nullopt;
    case State::Command:
        m_frame = Frame{byte, {}};
        m_state = State::Length;
        return std::nullopt;
    case State::Length:
        m_left = byte;
        m_frame.payload.reserve(byte);
        // An empty payload must skip the Payload state, which takes a byte and lowers m_left
        // before testing it, so 0 would wrap.
        m_state = byte ? State::Payload : State::End;
        return std::nullopt;
    case State::Payload:
        m_frame.payload.push_back(byte);
        if (--m_left == 0)
            m_state = State::End;
        return std::nullopt;
    case State::End:
        m_state = State::Start;
        // The wrong closing byte is used up here, so even a 0x02 in this place does not start the
        // next frame.
        if (byte != kEtx) {
            ++m_bad;
            return std::nullopt;
        }
        return std::move(m_frame);
    }
    return std::nullopt;
}

}  // namespace tremora::sim
