// The exchange, the file check and the programming run behind the exports, over in-memory
// links and files: failures that a real port cannot be made to show on demand.
#include "FirmwareFile.h"
#include "FlasherTestKit.h"
#include "Diagnostics.h"
#include "Programmer.h"
#include "SerialPort.h"
#include "UsbExchange.h"

#include <QTest>

using namespace burnkit;

namespace {

// Replays scripted replies; a read step may be marked to fail.
class FakeLink final : public ByteLink {
public:
    QByteArray input;
    QByteArray written;
    int failReadAt = -1;   // index of the Read() call that fails
    long writeResult = -2;  // -2: write everything
    int reads = 0;

    long Write(const uint8_t* data, size_t size) override {
        if (writeResult != -2)
            return writeResult;
        written.append(reinterpret_cast<const char*>(data), qsizetype(size));
        return long(size);
    }
    long Read(uint8_t* data, size_t size, int) override {
        if (reads++ == failReadAt)
            return -1;
        const size_t n = std::min(size, size_t(input.size()));
        std::memcpy(data, input.constData(), n);
        input.remove(0, qsizetype(n));
        return long(n);
    }
};

// Answers every command with an empty, well-formed reply.
class AckLink final : public ByteLink {
public:
    QByteArray pending;
    size_t frames = 0;
    long Write(const uint8_t* data, size_t size) override {
        ++frames;
        pending.append(char(kStx)).append(char(data[1])).append('\0').append(char(kEtx));
        return long(size);
    }
    long Read(uint8_t* data, size_t size, int) override {
        const size_t n = std::min(size, size_t(pending.size()));
        std::memcpy(data, pending.constData(), n);
        pending.remove(0, qsizetype(n));
        return long(n);
    }
};

void Collect(void* ctx, const char* text) { static_cast<QStringList*>(ctx)->append(QString::fromUtf8(text)); }

QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int x : b)
        out.append(char(x));
    return out;
}

}  // namespace

class TestBurnkitExchange : public QObject {
    Q_OBJECT
    QStringList m_diag;

private slots:
    void init() {
        m_diag.clear();
        SetDiagSink(&Collect, &m_diag);
    }
    void cleanup() { SetDiagSink(nullptr, nullptr); }

    // Every result of the exchange with the texts it leaves, for an identify (capacity 12).
    void exchange_data() {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("failRead");
        QTest::addColumn<long>("writeResult");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("diag");
        const QByteArray rec = kit::Pattern(12, 1);
        const QStringList head = {"WriteFile", "ReadFile 1", "ReadFile 2", "ReadFile 3"};
        QTest::newRow("record") << Bytes({2, 1, 12}) + rec + Bytes({3}) << -1 << -2L << 12
                                << head + QStringList{"ReadFile 4", "ReadFile 5"};
        QTest::newRow("write fails") << QByteArray() << -1 << -1L << -1 << QStringList{"WriteFile"};
        QTest::newRow("short write") << QByteArray() << -1 << 3L << -1 << QStringList{"WriteFile"};
        QTest::newRow("first byte wrong") << Bytes({0x55, 1}) << -1 << -2L << -2
                                          << QStringList{"WriteFile", "ReadFile 1", "ReadFile 1 a"};
        QTest::newRow("no first byte") << QByteArray() << -1 << -2L << -2
                                       << QStringList{"WriteFile", "ReadFile 1", "ReadFile 1 b"};
        QTest::newRow("discarding read fails") << QByteArray() << 1 << -2L << -2
                                               << QStringList{"WriteFile", "ReadFile 1", "ReadFile 1 b", "ReadFile 1 c"};
        QTest::newRow("other code") << Bytes({2, 6, 0, 3}) << -1 << -2L << -3
                                    << QStringList{"WriteFile", "ReadFile 1", "ReadFile 2"};
        QTest::newRow("no length") << Bytes({2, 1}) << -1 << -2L << -4 << head;
        QTest::newRow("payload read fails") << Bytes({2, 1, 12}) << 3 << -2L << -5
                                            << head + QStringList{"ReadFile 4"};
        QTest::newRow("closing read fails") << Bytes({2, 1, 12}) + rec << 4 << -2L << -6
                                            << head + QStringList{"ReadFile 4", "ReadFile 5", "ReadFile 5 not zero"};
        QTest::newRow("no closing byte") << Bytes({2, 1, 12}) + rec << -1 << -2L << -6
                                         << head + QStringList{"ReadFile 4", "ReadFile 5", "ReadFile 5 read not 1"};
        QTest::newRow("N=13") << Bytes({2, 1, 13}) + rec + Bytes({0x55, 3}) << -1 << -2L << -6
                              << head + QStringList{"ReadFile 4", "ReadFile 5", "ReadFile 5 buffer not USB_ETX"};
        QTest::newRow("short record") << Bytes({2, 1, 5, 1, 2, 3, 4, 5, 3}) << -1 << -2L << 5
                                      << head + QStringList{"ReadFile 4", "ReadFile 5"};
        QTest::newRow("empty reply skips the payload read") << Bytes({2, 1, 0, 3}) << -1 << -2L << 0
                                                            << head + QStringList{"ReadFile 5"};
    }
    void exchange() {
        QFETCH(QByteArray, reply);
        QFETCH(int, failRead);
        QFETCH(long, writeResult);
        QFETCH(int, result);
        QFETCH(QStringList, diag);
        FakeLink link;
        link.input = reply;
        link.failReadAt = failRead;
        link.writeResult = writeResult;
        uint8_t buf[12];
        QCOMPARE(UsbExchange(link, 1, nullptr, 0, buf, sizeof buf, 100), result);
        QCOMPARE(m_diag, diag);
        if (writeResult == -2)
            QCOMPARE(link.written, Bytes({2, 1, 0, 3}));
    }

    // The frame carries the payload between length and 0x03; 252 is the most that fits.
    void framesPayload() {
        FakeLink link;
        link.input = Bytes({2, 5, 0, 3});
        const QByteArray payload = kit::Pattern(252, 2);
        QCOMPARE(UsbExchange(link, 5, reinterpret_cast<const uint8_t*>(payload.constData()), 252, nullptr, 0, 100), 0);
        QCOMPARE(link.written, Bytes({2, 5, 252}) + payload + Bytes({3}));
        FakeLink tooLong;
        QByteArray big(253, 'x');
        QCOMPARE(UsbExchange(tooLong, 5, reinterpret_cast<const uint8_t*>(big.constData()), 253, nullptr, 0, 100), -1);
        QVERIFY(tooLong.written.isEmpty());
    }

    // The file check predicts what the programming passes would end with.
    void fileCheckMatchesProgramming_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        const QByteArray two = kit::BuildElf({{0x1000, kit::Pattern(256, 3)}, {0x2000, kit::Pattern(130, 4)}});
        QTest::newRow("valid") << two << 0;
        // The last 2 bytes of a 130-byte segment are never read, so they need not be there.
        QTest::newRow("odd tail missing") << two.left(two.size() - 2) << 0;
        QTest::newRow("a word missing") << two.left(two.size() - 3) << 8;
        QTest::newRow("header short") << two.left(51) << 2;
        QTest::newRow("headers short") << two.left(52 + 63) << 6;
        QTest::newRow("segment of 3 bytes beyond the end")
            << kit::BuildElf({{0x2000, kit::Pattern(128, 6)}, {0x1000, {}, 3, 1 << 20}}) << 0;
        QTest::newRow("huge p_filesz") << kit::BuildElf({{0x1000, kit::Pattern(8, 5), 0xFFFFFFFF}}) << 8;
    }
    void fileCheckMatchesProgramming() {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        const auto* bytes = reinterpret_cast<const uint8_t*>(file.constData());
        MemoryFile check(bytes, size_t(file.size()));
        ElfHeader header;
        QCOMPARE(CheckFirmwareFile(check, header), code);
        if (file.size() < 52)
            return;
        // Without the check, the passes themselves reach the same verdict (after the erase).
        MemoryFile run(bytes, size_t(file.size()));
        header = ParseElfHeader(bytes);
        AckLink link;
        std::vector<uint8_t> image(kImageSize, 0xFF);
        QCOMPARE(ProgramImage(run, header, link, image.data()), code);
    }

    void checksumOfImage() {
        std::vector<uint8_t> image(kImageSize, 0xFF);
        QCOMPARE(ImageChecksum(image.data()), uint32_t(32512u * 0xFFFFFFFFu));
        image[0x1004] = 0x00;               // second word of the first row
        image[0x7FFF4 + 3] = 0x00;          // second word of the last row
        image[0x1000] = image[0x1008] = 0;  // other words do not count
        QCOMPARE(ImageChecksum(image.data()), uint32_t(32512u * 0xFFFFFFFFu - 0xFF - 0xFF000000u));
    }

    // A port that is a plain file opens but has no line settings.
    void portOnPlainFile() {
        kit::Workbench wb;
        QVERIFY(kit::WriteFile(wb.path("plain"), "x"));
        SerialPort port;
        QVERIFY(!port.Open(wb.path("absent").toStdString()));
        QCOMPARE(port.lastError(), ENOENT);
        QVERIFY(port.Open(wb.path("plain").toStdString()));
        QVERIFY(!port.ReadSettings());
        QCOMPARE(port.lastError(), ENOTTY);
    }

    // The simulated meter's pty behaves as a serial line: the set-up applies and a reply is
    // read across the 2000 ms inter-byte rule; a meter that hangs up mid-reply fails the read.
    void portOnSimulatedMeter() {
        kit::Meter m(tremora::sim::MeterIdentity{0x11223344, 5, 6});
        m.pty.AddFault({tremora::sim::FaultKind::HangUp, 1, 1, -1, 3});
        QVERIFY(m.pty.Start());
        SerialPort port;
        QVERIFY(port.Open(m.pty.slavePath()));
        QVERIFY(port.ReadSettings());
        QVERIFY(port.ApplyLineSettings());
        port.ApplyTimeouts();
        uint8_t rec[12];
        QCOMPARE(UsbExchange(port, 1, nullptr, 0, rec, sizeof rec, kIdentifyWaitMs), 12);
        QCOMPARE(tremora::sim::ReadLe32(rec), 0x11223344u);
        QCOMPARE(UsbExchange(port, 1, nullptr, 0, rec, sizeof rec, kIdentifyWaitMs), -5);
    }
};

QTEST_GUILESS_MAIN(TestBurnkitExchange)
#include "tst_burnkit_exchange.moc"
