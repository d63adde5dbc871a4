// The serial device as the bootloader needs it. The only file that knows the operating
// system is its implementation (SerialPortPosix.cpp); another system adds its own beside it.
#pragma once

#include "ByteLink.h"

#include <memory>
#include <string>

namespace burnkit {

class SerialPort final : public ByteLink {
public:
    SerialPort();
    ~SerialPort() override;
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Read-write, exclusive, never the controlling terminal.
    bool Open(const std::string& devicePath);
    // Reads the current line settings and timeouts.
    bool ReadSettings();
    // 115200 baud, 8 data bits, binary, no software flow control; parity, stop bits and
    // hardware flow control stay as read.
    bool ApplyLineSettings();
    // The inter-byte read timeout the port had before, in milliseconds.
    unsigned OldInterByteTimeoutMs() const;
    // kInterByteTimeoutMs between bytes, no total timeout. The outcome does not matter.
    void ApplyTimeouts();
    // The system error code of the last failed step (never 0 after a failure).
    int lastError() const;
    void Close();

    long Write(const uint8_t* data, size_t size) override;
    long Read(uint8_t* data, size_t size, int firstByteWaitMs) override;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace burnkit
