/*
 * Turns a request frame into the bytes of a reply frame built from the scenario, or into nothing
 * where the meter stays silent. Answer picks the data, Reply frames and counts it, and that count
 * drives the stop-after fault. The short faults trim the finished frame afterwards.
 */
#include "DownloadResponder.h"

#include <algorithm>

namespace tremora::sim {

std::vector<uint8_t> DownloadResponder::Reply(uint8_t command, const std::vector<uint8_t>& payload) {
    ++m_replies;
    return EncodeFrame(command, payload);
}

std::vector<uint8_t> DownloadResponder::Answer(const Frame& request) {
    const DownloadFault fault = m_scenario.fault;
    if (fault == DownloadFault::Silent)
        return {};
    // With an argument of 2, two replies go out and the third request meets silence; unanswered
    // requests do not count.
    if (fault == DownloadFault::StopAfter && m_replies >= size_t(m_scenario.faultArg))
        return {};
    const auto& p = request.payload;
    const auto& logs = m_scenario.logs;
    switch (request.command) {
    case 0x01: {
        std::vector<uint8_t> info;
        AppendLe32(info, uint32_t(m_scenario.firmware));
        AppendLe32(info, uint32_t(m_scenario.model));
        AppendLe32(info, uint32_t(m_scenario.serial));
        std::vector<uint8_t> r = Reply(request.command, info);
        if (fault == DownloadFault::ShortIdentify)
            r.resize(15); // the trailing byte never comes; the payload is whole
        return r;
    }
    case 0x02: {
        std::vector<uint8_t> count;
        AppendLe32(count, fault == DownloadFault::ZeroLogs ? 0u : uint32_t(logs.size()));
        return Reply(request.command, count);
    }
    case 0x03: {
        if (p.size() < 4)
            return {};
        const uint32_t k = ReadLe32(p.data());
        if (k >= logs.size())
            return {};
        std::vector<uint8_t> r = Reply(request.command, LogHeaderBytes(logs[k]));
        // The full frame is 3 + 56 + 1 = 60 bytes, so this cut falls inside the payload.
        if (fault == DownloadFault::ShortHeader)
            r.resize(30);
        return r;
    }
    case 0x04: {
        if (p.size() < 8)
            return {};
        const uint32_t k = ReadLe32(p.data());
        const uint32_t offset = ReadLe32(p.data() + 4);
        if (k >= logs.size())
            return {};
        const std::vector<uint8_t> image = LogImage(logs[k]);
        if (offset >= image.size())
            return {};
        // The frame's payload length is a single byte, hence 255 at most: an image of 600 bytes is
        // read as 255, 255 and 90 bytes from offsets 0, 255 and 510.
        const size_t n = std::min<size_t>(255, image.size() - offset);
        return Reply(request.command, std::vector<uint8_t>(image.begin() + offset, image.begin() + offset + n));
    }
    default:
        return {};
    }
}

// Answers the first whole frame and ignores what follows it; an incomplete one gives an empty
// reply.
std::vector<uint8_t> DownloadResponder::AnswerBytes(const std::vector<uint8_t>& requestBytes) {
    FrameReader reader;
    for (uint8_t b : requestBytes)
        if (auto f = reader.Feed(b))
            return Answer(*f);
    return {};
}

}  // namespace tremora::sim
