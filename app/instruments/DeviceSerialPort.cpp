#include "instruments/DeviceSerialPort.h"

#include "PortResolver.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <memory>
#include <grp.h>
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
    struct stat st {};
    if (::stat(devicePath.toLocal8Bit().constData(), &st) == 0)
        if (const struct group* g = ::getgrgid(st.st_gid))
            group = QString::fromLocal8Bit(g->gr_name);
    return QStringLiteral("The serial port %1 exists but you do not have permission to open it. "
                          "Add your user to the group that owns it (usually %2), for example with "
                          "\"sudo usermod -aG %2 $USER\", then log out and in again.")
        .arg(devicePath, group);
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
DeviceSerialPort::~DeviceSerialPort() { port_.close(); }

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
    clearError();
    return true;
}

void DeviceSerialPort::close() {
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
        port_.close();
        return fail(PortNotOpen, QStringLiteral("Serial device lost: %1").arg(text));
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
    if (!port_.waitForReadyRead(msecs) && port_.error() == QSerialPort::TimeoutError)
        port_.clearError();
}
