// POSIX serial devices (ttyUSB, ttyACM, ttyS, ptys) behind SerialPort.
#include "SerialPort.h"

#include "LowLatency.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace burnkit {

struct SerialPort::Impl {
    int fd = -1;
    int error = 0;
    termios settings{};
    unsigned oldInterByteMs = 0;
    tremora::ports::LowLatencyMode lowLatency; // while open: replies are not held back

    bool Fail() {
        error = errno ? errno : EIO;
        return false;
    }
};

SerialPort::SerialPort() : d(std::make_unique<Impl>()) {}

SerialPort::~SerialPort() { Close(); }

int SerialPort::lastError() const { return d->error; }

bool SerialPort::Open(const std::string& devicePath) {
    Close();
    errno = 0;
    // Non-blocking: a line without carrier must not hold up the open, and a write must be
    // able to give up on a line that takes no more data (Write waits for room with a limit).
    d->fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (d->fd < 0)
        return d->Fail();
    // Exclusive: no second opener (TIOCEXCL), and none among ourselves even as root (flock).
    if ((ioctl(d->fd, TIOCEXCL) != 0 && errno != ENOTTY) || flock(d->fd, LOCK_EX | LOCK_NB) != 0) {
        d->Fail();
        ::close(d->fd);
        d->fd = -1;
        return false;
    }
    // A freshly opened port starts with empty buffers: nothing stale reaches the first reply.
    tcflush(d->fd, TCIOFLUSH);
    d->lowLatency.Enable(d->fd);
    return true;
}

bool SerialPort::ReadSettings() {
    if (tcgetattr(d->fd, &d->settings) != 0)
        return d->Fail();
    d->oldInterByteMs = unsigned(d->settings.c_cc[VTIME]) * 100;
    return true;
}

bool SerialPort::ApplyLineSettings() {
    termios t = d->settings;
    // Binary like any serial line elsewhere: no echo, line editing, signals, character
    // translation or output processing. Software flow control goes too: a fresh Linux serial
    // device has IXON on, which would swallow 0x11/0x13 in replies and let a reply byte 0x13
    // stop our output. INPCK, PARENB, PARODD, CSTOPB and CRTSCTS are left as they were.
    t.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL | IXON |
                           IXOFF | IXANY);
    t.c_oflag &= ~tcflag_t(OPOST);
    t.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag = (t.c_cflag & ~tcflag_t(CSIZE)) | CS8 | CREAD | CLOCAL;
    if (cfsetispeed(&t, B115200) != 0 || cfsetospeed(&t, B115200) != 0)
        return d->Fail();
    if (tcsetattr(d->fd, TCSANOW, &t) != 0)
        return d->Fail();
    d->settings = t;
    return true;
}

unsigned SerialPort::OldInterByteTimeoutMs() const { return d->oldInterByteMs; }

void SerialPort::ApplyTimeouts() {
    // VMIN 0 / VTIME 20: a read returns after 2.0 s without a byte. Read() adds the wait for
    // the first byte with poll(), so no total timeout ever cuts a reply short.
    termios t = d->settings;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = kInterByteTimeoutMs / 100;
    if (tcsetattr(d->fd, TCSANOW, &t) == 0)
        d->settings = t;
}

void SerialPort::Close() {
    if (d->fd < 0)
        return;
    d->lowLatency.Restore();
    // The flag belongs to the tty, which may outlive this descriptor (a pty whose other end
    // is still open): clear it so the next opener is not refused.
    ioctl(d->fd, TIOCNXCL);
    ::close(d->fd);
    d->fd = -1;
}

long SerialPort::Write(const uint8_t* data, size_t size) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + milliseconds(kWriteTimeoutMs);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(d->fd, data + done, size - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            d->Fail();
            return -1;
        }
        // The line takes nothing now (held by flow control, or its buffer is full): wait for
        // room, but not for ever.
        const long left = long(duration_cast<milliseconds>(deadline - steady_clock::now()).count());
        pollfd p{d->fd, POLLOUT, 0};
        const int ready = left > 0 ? ::poll(&p, 1, int(left)) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || !(p.revents & POLLOUT)) {
            errno = ready < 0 ? errno : ready == 0 ? ETIMEDOUT : EIO;
            d->Fail();
            // What is stuck in the driver would otherwise hold up the close as well.
            tcflush(d->fd, TCOFLUSH);
            return -1;
        }
    }
    return long(done);
}

long SerialPort::Read(uint8_t* data, size_t size, int firstByteWaitMs) {
    size_t got = 0;
    while (got < size) {
        pollfd p{d->fd, POLLIN, 0};
        int ready = ::poll(&p, 1, got == 0 ? firstByteWaitMs : kInterByteTimeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            d->Fail();
            return -1;
        }
        if (ready == 0)
            break;  // the line went quiet
        const bool gone = p.revents & (POLLHUP | POLLERR | POLLNVAL);
        ssize_t n = (p.revents & POLLIN) ? ::read(d->fd, data + got, size - got) : 0;
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n < 0 || (n == 0 && gone)) {
            // The device went away (unplugged, or the other end of a pty closed).
            if (n == 0)
                errno = EIO;
            d->Fail();
            return -1;
        }
        if (n == 0)
            break;
        got += size_t(n);
    }
    return long(got);
}

}  // namespace burnkit
