// Low-latency mode of serial devices: asked for while a port is held, the old flags back on
// close, and a device that refuses (a pseudo-terminal) working as before.
#include "SerialDriverFake.h"
#include "LowLatency.h"
#include "SerialPort.h"

#include <QTest>

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

using tremora::ports::LowLatencyMode;

namespace {

// Both ends of a fresh pseudo-terminal.
struct Pty {
    int master = -1;
    int slave = -1;
    std::string path;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            return;
        path = ptsname(master);
        slave = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~Pty() {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    bool valid() const { return slave >= 0; }
};

// Reads what the master end received within a second.
QByteArray ReadMaster(int master, size_t expected) {
    QByteArray got;
    char buf[64];
    while (size_t(got.size()) < expected) {
        pollfd p{master, POLLIN, 0};
        if (::poll(&p, 1, 1000) <= 0)
            break;
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n <= 0)
            break;
        got.append(buf, qsizetype(n));
    }
    return got;
}

} // namespace

class TestLowLatency : public QObject {
    Q_OBJECT
private slots:
    // A pseudo-terminal has no serial driver: the request is refused, nothing is left to
    // restore, and bytes pass as before.
    void ptyRefusesAndStillWorks() {
        Pty pty;
        QVERIFY(pty.valid());
        serial_struct s{};
        QVERIFY(ioctl(pty.slave, TIOCGSERIAL, &s) != 0); // what the refusal rests on
        LowLatencyMode mode;
        QVERIFY(!mode.Enable(pty.slave));
        QVERIFY(!mode.changed());
        mode.Restore();
        QCOMPARE(::write(pty.slave, "\x02\x01\x00\x03", 4), ssize_t(4));
        QCOMPARE(ReadMaster(pty.master, 4), QByteArray("\x02\x01\x00\x03", 4));
    }

    // Only the low-latency flag changes, and only while held; a flag already on stays on.
    void flagOnWhileHeldAndBackAfter_data() {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("sets");
        QTest::newRow("off") << 0 << int(ASYNC_LOW_LATENCY) << 2;
        QTest::newRow("off, other flags kept") << int(ASYNC_SPD_HI | ASYNC_SKIP_TEST)
                                               << int(ASYNC_SPD_HI | ASYNC_SKIP_TEST | ASYNC_LOW_LATENCY) << 2;
        QTest::newRow("already on") << int(ASYNC_LOW_LATENCY) << int(ASYNC_LOW_LATENCY) << 0;
    }
    void flagOnWhileHeldAndBackAfter() {
        QFETCH(int, before);
        QFETCH(int, held);
        QFETCH(int, sets);
        SerialDriverFake driver;
        driver.startFlags = before;
        LowLatencyMode mode;
        QVERIFY(mode.Enable(7));
        QCOMPARE(driver.flags[7], held);
        mode.Restore();
        QCOMPARE(driver.flags[7], before);
        QCOMPARE(driver.sets, sets);
        mode.Restore(); // a second restore changes nothing
        QCOMPARE(driver.sets, sets);
    }

    // A setting the driver changed while the port was held is not undone by the restore.
    void restoreTouchesOnlyItsFlag() {
        SerialDriverFake driver;
        LowLatencyMode mode;
        QVERIFY(mode.Enable(7));
        driver.flags[7] |= ASYNC_SPD_VHI;
        mode.Restore();
        QCOMPARE(driver.flags[7], int(ASYNC_SPD_VHI));
    }

    void refusedChangeLeavesNothingToRestore() {
        SerialDriverFake driver;
        driver.refuseSet = true;
        LowLatencyMode mode;
        QVERIFY(!mode.Enable(7));
        QVERIFY(!mode.changed());
        driver.refuseSet = false;
        mode.Restore();
        QCOMPARE(driver.sets, 0);
        QCOMPARE(driver.flags[7], 0);
    }

    // Burnkit's port asks for it on open and gives it back on close.
    void burnkitPortHoldsLowLatency() {
        Pty pty;
        QVERIFY(pty.valid());
        SerialDriverFake driver;
        burnkit::SerialPort port;
        QVERIFY(port.Open(pty.path));
        QCOMPARE(SerialDriverFake::onlyFlags(), int(ASYNC_LOW_LATENCY));
        port.Close();
        QCOMPARE(SerialDriverFake::onlyFlags(), 0);
        QCOMPARE(driver.sets, 2);
    }

    // Without the fake, Burnkit's port on a pseudo-terminal opens and passes bytes as before.
    void burnkitPortOnPtyWorks() {
        Pty pty;
        QVERIFY(pty.valid());
        burnkit::SerialPort port;
        QVERIFY(port.Open(pty.path));
        QVERIFY(port.ReadSettings());
        QVERIFY(port.ApplyLineSettings());
        const uint8_t frame[] = {0x02, 0x06, 0x00, 0x03};
        QCOMPARE(port.Write(frame, sizeof frame), long(sizeof frame));
        QCOMPARE(ReadMaster(pty.master, 4), QByteArray("\x02\x06\x00\x03", 4));
        port.Close();
    }
};

QTEST_GUILESS_MAIN(TestLowLatency)
#include "tst_low_latency.moc"
