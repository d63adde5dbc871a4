/*
 * Simulates a serial line with two buffers: a write queues the device's answer as pending, and a
 * wait moves pending bytes to the input, where bytesWaiting and readAll find them. A caller
 * therefore has to wait between writing and reading, or it sees no reply. The virtual clock also
 * moves in the wait alone, and a port must be chosen before it is opened.
 */
#include "instruments/FakeSerialPort.h"

bool FakeSerialPort::setPortNumber(int n) {
    if (open_)
        return fail(PortAlreadyOpen, QStringLiteral("Port already open"));
    if (n < 1 || n > 255 || !devices.count(n))
        return fail(InvalidPortNumber, QStringLiteral("Invalid port number"));
    port_ = n;
    clearError();
    return true;
}

bool FakeSerialPort::open() {
    if (open_)
        return fail(PortAlreadyOpen, QStringLiteral("Port already open"));
    auto it = devices.find(port_);
    if (it == devices.end())
        return fail(InvalidPortNumber, QStringLiteral("Invalid port number"));
    if (it->second.permissionDenied)
        return fail(PermissionDenied, QStringLiteral("Permission denied"));
    if (it->second.busy)
        return fail(OpenFailed, QStringLiteral("The port is in use"));
    open_ = true;
    input_.clear();
    pending_.clear();
    opened.append(port_);
    clearError();
    return true;
}

bool FakeSerialPort::clearBuffers() {
    if (!open_)
        return fail(PortNotOpen, QStringLiteral("The port is not open"));
    input_.clear();
    return true;
}

bool FakeSerialPort::write(const QByteArray& bytes) {
    if (!open_)
        return fail(PortNotOpen, QStringLiteral("The port is not open"));
    const Device& d = devices.at(port_);
    if (d.failWrites)
        return fail(IoError, QStringLiteral("Write failed"));
    // With a limit of 2, two writes succeed and the third closes the port and fails, unrecorded.
    // Counts are kept per port number and outlive a reopen, so a lost device stays lost.
    if (d.hangUpAfterWrites >= 0 && writeCounts_[port_] >= d.hangUpAfterWrites) {
        open_ = false;
        return fail(PortNotOpen, QStringLiteral("Serial device lost"));
    }
    ++writeCounts_[port_];
    writes.append({port_, bytes});
    if (d.answer)
        pending_.append(d.answer(bytes));
    return true;
}

int FakeSerialPort::bytesWaiting() { return open_ ? static_cast<int>(input_.size()) : 0; }

QByteArray FakeSerialPort::readAll() {
    QByteArray r;
    r.swap(input_);
    return r;
}

void FakeSerialPort::waitForBytes(int msecs) {
    ++waits_;
    if (open_ && !pending_.isEmpty()) {
        const int per = devices.at(port_).bytesPerWait;
        // With bytesPerWait 3 and 8 bytes pending, three waits deliver 3, 3 and 2.
        const qsizetype n = per > 0 ? qMin<qsizetype>(per, pending_.size()) : pending_.size();
        input_.append(pending_.left(n));
        pending_.remove(0, n);
        // An arrival costs 1 ms whatever time was asked for, so a slow trickle still moves the
        // clock.
        clockMs_ += 1;
    } else {
        clockMs_ += idleWaitMs > 0 ? idleWaitMs : msecs;
    }
    if (onWait)
        onWait(waits_);
}

QString FakeSerialPort::devicePath() const { return QStringLiteral("/dev/fake%1").arg(port_); }

int FakeSerialPort::writesTo(int n) const {
    int c = 0;
    for (const auto& w : writes)
        c += w.first == n;
    return c;
}
