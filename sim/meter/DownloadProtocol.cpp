/*
 * Routes command codes 1 to 4 from the meter to one DownloadResponder, under a lock that replies()
 * takes as well.
 */
#include "DownloadProtocol.h"

namespace tremora::sim {

DownloadProtocol::DownloadProtocol(PtyMeter& meter, DownloadScenario scenario) : m_responder(std::move(scenario)) {
    for (uint8_t code = 0x01; code <= 0x04; ++code)
        meter.SetHandler(code, [this](const Frame& f) -> std::optional<std::vector<uint8_t>> {
            std::lock_guard lock(m_mutex);
            std::vector<uint8_t> reply = m_responder.Answer(f);
            // The responder signals silence with an empty vector, which the handler turns into no
            // value.
            if (reply.empty())
                return std::nullopt;
            return reply;
        });
}

size_t DownloadProtocol::replies() const {
    std::lock_guard lock(m_mutex);
    return m_responder.replies();
}

}  // namespace tremora::sim
