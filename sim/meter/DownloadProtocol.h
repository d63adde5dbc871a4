// Serves the download protocol (identify, log count, log headers, log body chunks) of a
// scenario on a PtyMeter. Replaces the bootloader's identify handler when both are used.
#pragma once

#include "DownloadResponder.h"
#include "PtyMeter.h"

#include <mutex>

namespace tremora::sim {

class DownloadProtocol {
public:
    DownloadProtocol(PtyMeter& meter, DownloadScenario scenario);
    size_t replies() const;

private:
    mutable std::mutex m_mutex;
    DownloadResponder m_responder;
};

}  // namespace tremora::sim
