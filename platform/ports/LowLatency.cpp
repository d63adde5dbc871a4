#include "LowLatency.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>

namespace tremora::ports {
namespace {

int RealIoctl(int fd, unsigned long request, void* arg) { return ::ioctl(fd, request, arg); }

LowLatencyMode::Ioctl gIoctl = &RealIoctl;

// One TIOCGSERIAL or TIOCSSERIAL, retried when a signal cut it short.
bool Call(int fd, unsigned long request, serial_struct& s) {
    int r;
    do
        r = gIoctl(fd, request, &s);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

} // namespace

void LowLatencyMode::SetIoctlForTests(Ioctl ioctl) { gIoctl = ioctl ? ioctl : &RealIoctl; }

bool LowLatencyMode::Enable(int fd) {
    Restore();
    serial_struct s{};
    if (fd < 0 || !Call(fd, TIOCGSERIAL, s))
        return false; // no serial driver behind it (a pseudo-terminal): nothing to ask
    if (s.flags & ASYNC_LOW_LATENCY)
        return true;
    // Everything else goes back as read, so the change needs no privilege.
    s.flags |= ASYNC_LOW_LATENCY;
    if (!Call(fd, TIOCSSERIAL, s))
        return false;
    fd_ = fd;
    return true;
}

void LowLatencyMode::Restore() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    // Enable switched the flag on only when it was off, so off it goes again, and nothing
    // else: the driver may have changed other settings meanwhile. An unplugged device fails
    // here, which leaves nothing to restore.
    serial_struct s{};
    if (!Call(fd, TIOCGSERIAL, s))
        return;
    s.flags &= ~ASYNC_LOW_LATENCY;
    Call(fd, TIOCSSERIAL, s);
}

} // namespace tremora::ports
