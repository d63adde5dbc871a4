// A simulated serial meter on a pseudo-terminal: the host opens slavePath() like a serial
// port; request frames go to the handler registered for their command code.
//
// Extending it (another protocol on the same meter): write a file with a function that calls
// meter.SetHandler(code, ...) for each command; a handler gets the request frame and returns
// the raw reply bytes (usually EncodeFrame(code, payload)) or nothing for no reply. Handlers
// run on the meter's thread; guard state the test reads with a mutex.
#pragma once

#include "MeterFrame.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tremora::sim {

// Ways the meter misbehaves. Reply faults assume a framed reply 02 cmd N payload 03.
enum class FaultKind {
    Silent,          // no reply
    WrongStart,      // first reply byte is 0x55 instead of 0x02
    WrongCode,       // reply carries another command code (code + 1)
    ExtraByte,       // N one larger, one more payload byte (param) before the 0x03
    DropEtx,         // the closing 0x03 is left out
    BadEtx,          // the closing byte is 0x55
    Truncate,        // only the first param bytes of the reply are sent
    HangUp,          // the first param bytes are sent, then the meter disappears (pty closed)
    StallThenHangUp, // holds the host's output from the start, hangs up once the host has set the port up
    StallLine        // holds the host's output for good, then replies (the meter stays)
};

struct Fault {
    FaultKind kind = FaultKind::Silent;
    int command = -1;  // request code it applies to; -1 any
    int skip = 0;      // matching requests let through first
    int times = -1;    // how often it applies after that; -1 always
    int param = 0;
};

class PtyMeter {
public:
    using Handler = std::function<std::optional<std::vector<uint8_t>>(const Frame&)>;
    // Pace at the baud rate the host set on the port (a pty itself ignores it).
    static constexpr int kHostBaud = -1;

    PtyMeter();
    ~PtyMeter();
    PtyMeter(const PtyMeter&) = delete;
    PtyMeter& operator=(const PtyMeter&) = delete;

    void SetHandler(uint8_t command, Handler handler);
    // 0: no pacing. Otherwise each byte takes 10 bit times on the way in and on the way out.
    void SetBaud(int baud) { m_baud = baud; }
    void AddFault(const Fault& fault);

    bool Start(std::string* error = nullptr);
    void Stop();
    const std::string& slavePath() const { return m_slavePath; }
    bool alive() const { return m_alive; }

    size_t framesReceived() const { return m_frames; }
    size_t badFrames() const { return m_badFrames; }
    size_t framesReceived(uint8_t command) const;
    // The requests in arrival order, for tests that check what the host sent.
    std::vector<Frame> requests() const;
    // Waits until count requests have arrived (a host that does not wait for replies may be
    // done before the meter has read all it sent). False when the limit passed first.
    bool waitForFrames(size_t count, std::chrono::milliseconds limit) const;
    void keepRequests(bool keep) { m_keepRequests = keep; }

private:
    void Run();
    void Serve(const Frame& request);
    void SendPaced(const std::vector<uint8_t>& bytes);
    void WaitUntilHostRead();
    void HangUpNow();
    int CurrentBaud() const;
    std::optional<Fault> TakeFault(uint8_t command);
    void HoldLine();  // stops the host's output as a held handshake line would
    void StallUntilConfigured();

    int m_master = -1;
    int m_keeper = -1;  // our own slave descriptor: keeps the line up between host sessions
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_thread;
    std::atomic<bool> m_alive{false};
    std::atomic<int> m_baud{0};
    std::atomic<size_t> m_frames{0};
    std::atomic<size_t> m_badFrames{0};
    bool m_keepRequests = true;
    bool m_stalled = false;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_frameArrived;
    std::map<uint8_t, Handler> m_handlers;
    std::vector<Fault> m_faults;
    std::map<uint8_t, size_t> m_seen;
    std::vector<Frame> m_requests;

    std::chrono::steady_clock::time_point m_lineFree{};
    std::chrono::steady_clock::time_point m_replyFrom{};
};

}  // namespace tremora::sim
