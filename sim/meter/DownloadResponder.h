// The download side of the simulated serial meter: answers identify, log count, log header
// and log body-chunk requests from a scenario, with its faults. Replies are frames of their
// own (0x02, command, payload length, payload, 0x03), so the program's "three leading bytes,
// payload, one trailing byte" holds. Plain C++.
#pragma once

#include "DownloadScenario.h"
#include "MeterFrame.h"

#include <cstdint>
#include <vector>

namespace tremora::sim {

class DownloadResponder {
public:
    explicit DownloadResponder(DownloadScenario scenario) : m_scenario(std::move(scenario)) {}

    // Whether this command code belongs to the download protocol.
    static bool Handles(uint8_t command) { return command >= 0x01 && command <= 0x04; }
    // The reply to one request frame; empty when the meter stays silent.
    std::vector<uint8_t> Answer(const Frame& request);
    // The same for raw request bytes (one whole frame); for in-memory use.
    std::vector<uint8_t> AnswerBytes(const std::vector<uint8_t>& requestBytes);

    size_t replies() const { return m_replies; }
    const DownloadScenario& scenario() const { return m_scenario; }

private:
    std::vector<uint8_t> Reply(uint8_t command, const std::vector<uint8_t>& payload);

    DownloadScenario m_scenario;
    size_t m_replies = 0;
};

}  // namespace tremora::sim
