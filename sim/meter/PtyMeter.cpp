#include "PtyMeter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tremora::sim {
namespace {

using Clock = std::chrono::steady_clock;

int SpeedToBaud(speed_t s) {
    switch (s) {
    case B1200: return 1200;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

}  // namespace

PtyMeter::PtyMeter() = default;

PtyMeter::~PtyMeter() { Stop(); }

void PtyMeter::SetHandler(uint8_t command, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_handlers[command] = std::move(handler);
}

void PtyMeter::AddFault(const Fault& fault) {
    std::lock_guard lock(m_mutex);
    m_faults.push_back(fault);
}

size_t PtyMeter::framesReceived(uint8_t command) const {
    std::lock_guard lock(m_mutex);
    auto it = m_seen.find(command);
    return it == m_seen.end() ? 0 : it->second;
}

bool PtyMeter::waitForFrames(size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_frameArrived.wait_for(lock, limit, [&] { return m_frames >= count; });
}

std::vector<Frame> PtyMeter::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool PtyMeter::Start(std::string* error) {
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        Stop();
        return false;
    };
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[128];
    if (ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_slavePath = name;
    m_keeper = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_keeper < 0)
        return fail("open slave");
    // Start like a freshly plugged serial device at 9600 baud: software flow control on,
    // which a host must turn off for binary replies; a host that sets 115200 is visible.
    termios t{};
    if (tcgetattr(m_keeper, &t) == 0) {
        cfmakeraw(&t);
        t.c_iflag |= IXON;
        cfsetispeed(&t, B9600);
        cfsetospeed(&t, B9600);
        tcsetattr(m_keeper, TCSANOW, &t);
    }
    if (pipe2(m_wake, O_CLOEXEC) != 0)
        return fail("pipe");
    m_alive = true;
    for (const Fault& f : m_faults)
        m_stalled = m_stalled || f.kind == FaultKind::StallThenHangUp;
    if (m_stalled)
        HoldLine();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void PtyMeter::Stop() {
    if (m_thread.joinable()) {
        char c = 'q';
        [[maybe_unused]] ssize_t w = ::write(m_wake[1], &c, 1);
        m_thread.join();
    }
    for (int* fd : {&m_master, &m_keeper, &m_wake[0], &m_wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    m_alive = false;
}

int PtyMeter::CurrentBaud() const {
    int baud = m_baud;
    if (baud != kHostBaud)
        return baud;
    termios t{};
    if (m_keeper < 0 || tcgetattr(m_keeper, &t) != 0)
        return 0;
    return SpeedToBaud(cfgetospeed(&t));
}

std::optional<Fault> PtyMeter::TakeFault(uint8_t command) {
    std::lock_guard lock(m_mutex);
    for (Fault& f : m_faults) {
        if (f.kind == FaultKind::StallThenHangUp || (f.command >= 0 && f.command != command))
            continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        if (f.times == 0)
            continue;
        if (f.times > 0)
            --f.times;
        return f;
    }
    return std::nullopt;
}

void PtyMeter::Run() {
    if (m_stalled) {
        StallUntilConfigured();
        return;
    }
    FrameReader reader;
    uint8_t buf[512];
    while (m_alive) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents)
            break;
        if (!(fds[0].revents & POLLIN)) {
            // No reader on the other side for a moment; avoid spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0 && errno == EIO) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (n <= 0)
            break;
        // The bytes reach the meter no sooner than the line can carry them.
        const int baud = CurrentBaud();
        if (baud > 0) {
            const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
            m_lineFree = std::max(m_lineFree, Clock::now()) + byteTime * n;
        }
        for (ssize_t i = 0; i < n && m_alive; ++i) {
            if (auto frame = reader.Feed(buf[i])) {
                // The reply cannot start before the request's last byte is in; SendPaced
                // waits for that together with the reply's own line time (one wake-up).
                m_replyFrom = Clock::now();
                if (baud > 0)
                    m_replyFrom = m_lineFree - std::chrono::nanoseconds(10'000'000'000LL / baud) * (n - 1 - i);
                Serve(*frame);
                {
                    std::lock_guard lock(m_mutex);
                    ++m_frames;
                }
                m_frameArrived.notify_all();
            }
        }
        m_badFrames = reader.badFrames();
    }
}

void PtyMeter::Serve(const Frame& request) {
    Handler handler;
    {
        std::lock_guard lock(m_mutex);
        ++m_seen[request.command];
        if (m_keepRequests)
            m_requests.push_back(request);
        auto it = m_handlers.find(request.command);
        if (it != m_handlers.end())
            handler = it->second;
    }
    std::optional<std::vector<uint8_t>> reply;
    if (handler)
        reply = handler(request);
    std::optional<Fault> fault = TakeFault(request.command);
    if (!fault) {
        if (reply)
            SendPaced(*reply);
        return;
    }
    std::vector<uint8_t> r = reply.value_or(std::vector<uint8_t>{});
    switch (fault->kind) {
    case FaultKind::Silent:
        return;
    case FaultKind::WrongStart:
        if (!r.empty())
            r[0] = 0x55;
        break;
    case FaultKind::WrongCode:
        if (r.size() > 1)
            r[1] = static_cast<uint8_t>(r[1] + 1);
        break;
    case FaultKind::ExtraByte:
        if (r.size() >= 4) {
            r[2] = static_cast<uint8_t>(r[2] + 1);
            r.insert(r.end() - 1, static_cast<uint8_t>(fault->param));
        }
        break;
    case FaultKind::DropEtx:
        if (!r.empty())
            r.pop_back();
        break;
    case FaultKind::BadEtx:
        if (!r.empty())
            r.back() = 0x55;
        break;
    case FaultKind::Truncate:
        r.resize(std::min(r.size(), size_t(std::max(fault->param, 0))));
        break;
    case FaultKind::HangUp:
        r.resize(std::min(r.size(), size_t(std::max(fault->param, 0))));
        SendPaced(r);
        if (!r.empty())
            WaitUntilHostRead();
        HangUpNow();
        return;
    case FaultKind::StallThenHangUp:
        break;
    case FaultKind::StallLine:
        // Held before the reply goes out: the host's very next write must not slip through.
        HoldLine();
        break;
    }
    SendPaced(r);
}

void PtyMeter::SendPaced(const std::vector<uint8_t>& bytes) {
    const int baud = CurrentBaud();
    if (baud <= 0) {
        WriteAll(m_master, bytes.data(), bytes.size());
        return;
    }
    // Bytes go out as they would finish on the line, a millisecond's worth at a time, so
    // that the host is not woken for every byte at high rates.
    const auto byteTime = std::chrono::nanoseconds(10'000'000'000LL / baud);
    const size_t perChunk = std::max<size_t>(1, size_t(std::chrono::milliseconds(1) / byteTime));
    auto due = std::max(Clock::now(), m_replyFrom);
    for (size_t at = 0; at < bytes.size(); at += perChunk) {
        const size_t n = std::min(perChunk, bytes.size() - at);
        due += byteTime * n;
        std::this_thread::sleep_until(due);
        if (!WriteAll(m_master, bytes.data() + at, n))
            return;
    }
}

// Hanging up discards what the host has not read yet, so first let it read what was sent.
// The bytes reach the host's side a moment after our write; wait to see them there first.
void PtyMeter::WaitUntilHostRead() {
    bool seen = false;
    for (int i = 0; i < 5000; ++i) {
        int pending = 0;
        if (ioctl(m_keeper, FIONREAD, &pending) != 0)
            return;
        seen = seen || pending > 0;
        if (pending == 0 && (seen || i >= 200))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PtyMeter::HangUpNow() {
    m_alive = false;
    ::close(m_keeper);
    m_keeper = -1;
    ::close(m_master);
    m_master = -1;
}

// Stopping the line (TCOOFF) holds the host's output whatever its flow-control settings
// are, so a write of the host cannot get out. Done before Start() returns for a stall from
// the start, so that the host cannot open the port first.
void PtyMeter::HoldLine() {
    tcflow(m_keeper, TCOOFF);
    // A stopped line offers no room for output.
    for (int i = 0; i < 1000; ++i) {
        pollfd p{m_keeper, POLLOUT, 0};
        if (::poll(&p, 1, 0) == 0)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void PtyMeter::StallUntilConfigured() {
    while (m_alive) {
        pollfd p{m_wake[0], POLLIN, 0};
        if (::poll(&p, 1, 1) > 0)
            return;
        termios now{};
        if (tcgetattr(m_keeper, &now) == 0 && cfgetospeed(&now) != B9600) {
            HangUpNow();
            return;
        }
    }
}

}  // namespace tremora::sim
