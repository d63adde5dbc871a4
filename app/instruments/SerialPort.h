#pragma once
// The one serial port of the main window, behind a small interface so that the meter
// protocol runs against a real device, a pseudo-terminal or an in-memory fake.
// Bytes pass unchanged in both directions (a QByteArray holds one character per byte).

#include <QByteArray>
#include <QString>

class SerialPort {
public:
    // Error numbers a caller may see in the "ERROR - n: text" replies.
    enum ErrorCode : int {
        NoError = 0,
        InvalidPortNumber = 8002, // not in 1..255, or no device behind the number
        PortAlreadyOpen = 8005,
        OpenFailed = 8010,        // the device exists but could not be opened
        PortNotOpen = 8012,       // an exchange on a closed port; the driver treats it as "no meter"
        PermissionDenied = 8020,  // the device exists but the user may not open it
        IoError = 8030,
    };

    virtual ~SerialPort() = default;

    // 1..255. False (with an error) when the machine has no device for the number.
    virtual bool setPortNumber(int n) = 0;
    virtual int portNumber() const = 0;

    // 2400 baud, 8 data bits, no parity. False with an error for a missing or busy device.
    virtual bool open() = 0;
    // Harmless on a closed port.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // Drops every received and every unsent byte.
    virtual bool clearBuffers() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    // Received, unread bytes.
    virtual int bytesWaiting() = 0;
    // Everything waiting, removed from the buffer; empty when nothing arrived.
    virtual QByteArray readAll() = 0;

    // Blocks up to msecs until more bytes may be waiting. Waiting loops use it in short
    // slices so that they neither spin a core nor miss Cancel.
    virtual void waitForBytes(int msecs) = 0;

    // Seconds on a monotonic clock, for quiet-time rules. A fake port keeps its own
    // virtual time so that tests need not wait.
    virtual double clockSeconds() const;

    int errorNumber() const { return errorNumber_; }
    QString errorDescription() const { return errorText_; }
    // The device path behind the port number, when known (for messages).
    virtual QString devicePath() const { return {}; }

protected:
    bool fail(int number, const QString& text) {
        errorNumber_ = number;
        errorText_ = text;
        return false;
    }
    void clearError() {
        errorNumber_ = NoError;
        errorText_.clear();
    }

private:
    int errorNumber_ = NoError;
    QString errorText_;
};

// The main window's port. Tests and tremora-cli install their own; without one a
// device port over the shared COM<n> resolver is created on first use.
SerialPort& MainSerialPort();
void SetMainSerialPort(SerialPort* port);

// What to tell the user about a port that exists but that they may not open: the group
// that owns the device (usually dialout) and how to join it.
QString PortPermissionHint(const QString& devicePath);
