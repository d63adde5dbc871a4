#pragma once
// The serial port over a real device (or a pseudo-terminal) found through the COM<n>
// resolver.

#include "instruments/SerialPort.h"

#include "LowLatency.h"

#include <QSerialPort>

class DeviceSerialPort : public SerialPort {
public:
    DeviceSerialPort();
    ~DeviceSerialPort() override;

    bool setPortNumber(int n) override;
    int portNumber() const override { return number_; }
    bool open() override;
    void close() override;
    bool isOpen() const override;
    bool clearBuffers() override;
    bool write(const QByteArray& bytes) override;
    int bytesWaiting() override;
    QByteArray readAll() override;
    void waitForBytes(int msecs) override;
    QString devicePath() const override { return path_; }

private:
    bool checkDevice();
    // A device that went away (unplugged, line hung up) is a port that is not open.
    void lose(const QString& why);

    QSerialPort port_;
    tremora::ports::LowLatencyMode lowLatency_; // while open: replies are not held back
    int number_ = 1;
    QString path_;
};
