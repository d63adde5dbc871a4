#include "instruments/DeviceSerialPort.h"

#include "PortResolver.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <memory>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::unique_ptr<SerialPort> gOwnedPort;
SerialPort* gPort = nullptr;
} // namespace

SerialPort& MainSerialPort() {
    if (gPort)
        return *gPort;
    if (!gOwnedPort)
        gOwnedPort = std::make_unique<DeviceSerialPort>();
    return *gOwnedPort;
}

void SetMainSerialPort(SerialPort* port) { gPort = port; }

double SerialPort::clockSeconds() const {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.nsecsElapsed() / 1e9;
}

QString PortPermissionHint(const QString& devicePath) {
    QString group = QStringLiteral("dialout");
    bool groupMayUse = true;
    struct stat st {};
    if (::stat(devicePath.toLocal8Bit().constData(), &st) == 0) {
        const struct group* g = ::getgrgid(st.st_gid);
        group = g ? QString::fromLocal8Bit(g->gr_name) : QString::number(st.st_gid);
        groupMayUse = (st.st_mode & (S_IRGRP | S_IWGRP)) == (S_IRGRP | S_IWGRP);
    }
    const QString head =
        QStringLiteral("The serial port %1 exists but you do not have permission to open it. ").arg(devicePath);
    // Joining root's group would hand out far more than one port, and joining a group that
    // may not use the device changes nothing.
    if (groupMayUse && group != QLatin1String("root"))
        return head + QStringLiteral("Add your user to the group that owns it (usually %1), for example with "
                                     "\"sudo usermod -aG %1 $USER\", then log out and in again.")
                          .arg(group);
    return head + QStringLiteral("Joining its group (%1) would not help: the device's permissions must be changed, "
                                 "for example with a udev rule such as SUBSYSTEM==\"tty\", KERNEL==\"%2\", "
                                 "GROUP=\"dialout\", MODE=\"0660\" in a file under /etc/udev/rules.d, then unplug "
                                 "the meter, plug it in again and make sure your user is in the group dialout.")
                      .arg(group, QFileInfo(devicePath).fileName());
}

namespace {
// The device exists and this user lacks read/write permission on it.
bool LacksPermission(const QString& path) {
    const QByteArray p = path.toLocal8Bit();
    struct stat st {};
    if (::stat(p.constData(), &st) != 0)
        return false;
    return ::access(p.constData(), R_OK | W_OK) != 0 && errno == EACCES;
}
} // namespace

DeviceSerialPort::DeviceSerialPort() = default;
DeviceSerialPort::~DeviceSerialPort() { close(); }

bool DeviceSerialPort::setPortNumber(int n) {
    if (port_.isOpen())
        return fail(PortAlreadyOpen, QStringLiteral("Port already open"));
    if (n < 1 || n > 255)
        return fail(InvalidPortNumber, QStringLiteral("Invalid port number"));
    const std::string path = tremora::ports::ResolvePort(n);
    if (path.empty())
        return fail(InvalidPortNumber, QStringLiteral("Invalid port number"));
    number_ = n;
    path_ = QString::fromStdString(path);
    clearError();
    return true;
}

bool DeviceSerialPort::open() {
    if (port_.isOpen())
        return fail(PortAlreadyOpen, QStringLiteral("Port already open"));
    if (path_.isEmpty() && !setPortNumber(number_))
        return false;
    port_.setPortName(path_);
    if (!port_.open(QIODevice::ReadWrite)) {
        const auto e = port_.error();
        const QString text = port_.errorString();
        port_.clearError();
        if (e == QSerialPort::PermissionError && LacksPermission(path_))
            return fail(PermissionDenied, QStringLiteral("Permission denied: %1").arg(path_));
        return fail(OpenFailed, QStringLiteral("Cannot open %1: %2").arg(path_, text));
    }
    // The meters' fixed line settings.
    const bool set = port_.setBaudRate(QSerialPort::Baud2400) && port_.setDataBits(QSerialPort::Data8) &&
                     port_.setParity(QSerialPort::NoParity) && port_.setStopBits(QSerialPort::OneStop) &&
                     port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!set) {
        const QString text = port_.errorString();
        port_.close();
        return fail(OpenFailed, QStringLiteral("Cannot set line settings on %1: %2").arg(path_, text));
    }
    lowLatency_.Enable(static_cast<int>(port_.handle()));
    clearError();
    return true;
}

void DeviceSerialPort::close() {
    lowLatency_.Restore();
    if (port_.isOpen())
        port_.close();
}

bool DeviceSerialPort::isOpen() const { return port_.isOpen(); }

bool DeviceSerialPort::checkDevice() {
    if (!port_.isOpen())
        return fail(PortNotOpen, QStringLiteral("The port is not open"));
    const auto e = port_.error();
    if (e == QSerialPort::ResourceError) {
        // The device went away (cable pulled): from now on it is a port that is not open,
        // which the driver treats as "no serial meter".
        const QString text = port_.errorString();
        port_.clearError();
        lose(text);
        return false;
    }
    return true;
}

bool DeviceSerialPort::clearBuffers() {
    if (!checkDevice())
        return false;
    port_.clear(QSerialPort::AllDirections);
    // Bytes already in Qt's own buffer are not dropped by clear(): read them away.
    port_.readAll();
    return true;
}

bool DeviceSerialPort::write(const QByteArray& bytes) {
    if (!checkDevice())
        return false;
    if (port_.write(bytes) != bytes.size())
        return fail(IoError, QStringLiteral("Write failed: %1").arg(port_.errorString()));
    // Hand the request to the device now; the reply may start before the next event loop.
    port_.flush();
    return true;
}

int DeviceSerialPort::bytesWaiting() {
    if (!checkDevice())
        return 0;
    return static_cast<int>(port_.bytesAvailable());
}

QByteArray DeviceSerialPort::readAll() {
    if (!checkDevice())
        return {};
    return port_.readAll();
}

void DeviceSerialPort::waitForBytes(int msecs) {
    if (!port_.isOpen()) {
        QThread::msleep(static_cast<unsigned long>(msecs));
        return;
    }
    // Sleeps in poll() on the device: no busy loop, and new bytes end the wait at once.
    // Qt raises no error for a line that hung up (it stays "readable" and every read gives
    // 0 bytes), so that is recognised here: otherwise every wait would return at once.
    pollfd p{static_cast<int>(port_.handle()), POLLIN, 0};
    const int ready = ::poll(&p, 1, msecs);
    if (ready < 0)
        return; // a signal: the caller polls again
    if (ready == 0) {
        struct stat st {};
        if (::stat(path_.toLocal8Bit().constData(), &st) != 0 && errno == ENOENT)
            lose(QStringLiteral("the device is gone"));
        return;
    }
    const qint64 before = port_.bytesAvailable();
    port_.waitForReadyRead(0); // Qt reads what arrived into its buffer
    if (port_.error() == QSerialPort::TimeoutError)
        port_.clearError();
    if (!checkDevice())
        return;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        lose(QStringLiteral("the line hung up"));
    else if (port_.bytesAvailable() == before)
        lose(QStringLiteral("the line hung up (no data after it signalled data)"));
}

void DeviceSerialPort::lose(const QString& why) {
    close();
    fail(PortNotOpen, QStringLiteral("Serial device lost: %1").arg(why));
}
