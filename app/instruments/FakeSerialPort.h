#pragma once
// An in-memory serial port for tests and benchmarks: a table of port numbers, each with
// a device that answers every write, and a virtual clock that advances while a waiting
// loop sleeps so that quiet-time rules run without real delays.

#include "instruments/SerialPort.h"

#include <QList>
#include <QPair>
#include <functional>
#include <map>

class FakeSerialPort : public SerialPort {
public:
    struct Device {
        bool busy = false;             // exists but another program holds it
        bool permissionDenied = false; // exists but this user may not open it
        // Reply to one write; empty = silence. Null device = silent port.
        std::function<QByteArray(const QByteArray& request)> answer;
        int bytesPerWait = 0;          // 0: a reply arrives whole at the next wait
        bool failWrites = false;       // every write fails with an I/O error
        int hangUpAfterWrites = -1;    // the device vanishes after this many writes
    };

    std::map<int, Device> devices; // port numbers that exist on this "machine"

    // Every open, and every write with its port number, in order.
    QList<int> opened;
    QList<QPair<int, QByteArray>> writes;
    // Called at every wait, after the virtual clock moved; tests use it to press Cancel.
    std::function<void(int waits)> onWait;
    // Virtual milliseconds that a wait with nothing arriving takes; 0: the time asked for.
    // A host may sleep longer than it asked, so the waiting loops must hold up under larger
    // steps, and large steps let a fuzzer get through quiet-time rules in a few waits.
    int idleWaitMs = 0;

    bool setPortNumber(int n) override;
    int portNumber() const override { return port_; }
    bool open() override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    bool clearBuffers() override;
    bool write(const QByteArray& bytes) override;
    int bytesWaiting() override;
    QByteArray readAll() override;
    void waitForBytes(int msecs) override;
    QString devicePath() const override;

    // Seconds on the virtual clock.
    double clockSeconds() const override { return clockMs_ / 1000.0; }
    int waits() const { return waits_; }
    // Writes that went to port n.
    int writesTo(int n) const;

private:
    int port_ = 1;
    std::map<int, int> writeCounts_;
    bool open_ = false;
    QByteArray input_;   // arrived, unread
    QByteArray pending_; // answered, not yet arrived
    double clockMs_ = 0;
    int waits_ = 0;
};
