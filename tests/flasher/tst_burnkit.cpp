// libBurnkit through its two exports, against the simulated meter on a pty.
#include "FlasherTestKit.h"

#include <QTest>

#include <chrono>
#include <dlfcn.h>
#include <future>
#include <fcntl.h>
#include <sys/file.h>

using namespace tremora::sim;
using kit::Segment;

using GetDeviceVersionFn = int32_t (*)();
using ProgFirmwareFn = int32_t (*)(const char*, const char*);
using ProgressFn = void (*)(void*, int32_t, int32_t);
using ProgFirmwareWithProgressFn = int32_t (*)(const char*, const char*, ProgressFn, void*);

// Loads the flasher library once, calls its exported functions, and checks the returned codes
// against what a simulated meter on a pty received. A test creates a kit::Workbench and a
// kit::Meter, and StartMeter() starts the pty and lists it as COM3 in the workbench's ports.conf.
// Program() then writes an ELF file and runs the library on it; afterwards the test reads the
// recorded frames, the flash content and the checksum word from the meter. The tests share the
// library handle and function pointers, which initTestCase() must set first.
Q_DECLARE_METATYPE(std::vector<uint32_t>)
Q_DECLARE_METATYPE(tremora::sim::FaultKind)

namespace {
// Makes no length check: the caller must know that four bytes exist at the offset. A block payload
// is 136 bytes, with the address at 0, the byte count at 4 and 128 bytes of data from 8.
uint32_t Le32(const std::vector<uint8_t>& p, size_t at) { return ReadLe32(p.data() + at); }

// Addresses (and counts) of the command-5 frames the meter received, checksum frame included.
std::vector<uint32_t> BlockAddresses(const PtyMeter& m) {
    // Keeps the order of arrival, so a test can compare the whole send order. It needs the
    // recorded requests; fullImage() switches those off and counts frames instead.
    std::vector<uint32_t> out;
    for (const Frame& f : m.requests())
        if (f.command == kCmdWriteBlock)
            out.push_back(Le32(f.payload, 0));
    return out;
}
std::vector<uint32_t> BlockCounts(const PtyMeter& m) {
    std::vector<uint32_t> out;
    for (const Frame& f : m.requests())
        if (f.command == kCmdWriteBlock)
            out.push_back(Le32(f.payload, 4));
    return out;
}
}  // namespace

// The library's result codes fall into groups: 1, 2, 6, 8 and 9 for the file, 3 and 4 for the
// port, negative ones for a failed exchange or scan. The helpers add 1000 and 1001, well away from
// these, for a file that could not be written and a run that hung.
class TestBurnkit : public QObject {
    Q_OBJECT

    void* m_lib = nullptr;
    GetDeviceVersionFn m_getVersion = nullptr;
    ProgFirmwareFn m_prog = nullptr;
    ProgFirmwareWithProgressFn m_progWithProgress = nullptr;

    int32_t Program(kit::Workbench& wb, const QByteArray& elf, const char* port = "3") {
        const QString file = wb.path("firmware_update");
        if (!kit::WriteFile(file, elf))
            return 1000;
        return m_prog(file.toLocal8Bit().constData(), port);
    }

    // A run still going after the limit is ended by unplugging the meter (which frees a
    // blocked write) and reported as kHung.
    static constexpr int32_t kHung = 1001;
    int32_t ProgramWithin(kit::Workbench& wb, kit::Meter& m, const QByteArray& elf, int seconds) {
        // launch::async forces a separate thread; a deferred call would not start until get(), and
        // the time limit could not work.
        auto run = std::async(std::launch::async, [&] { return Program(wb, elf); });
        if (run.wait_for(std::chrono::seconds(seconds)) == std::future_status::ready)
            return run.get();
        m.pty.Stop();
        // The run is waited for even after the limit, because the lambda holds references to wb
        // and elf that must outlive it. Its own result is dropped, since unplugging the meter
        // shaped it.
        run.get();
        return kHung;
    }

    bool StartMeter(kit::Meter& m, kit::Workbench& wb, const QStringList& extra = {}) {
        if (!m.pty.Start())
            return false;
        return wb.SetPorts(QStringList{"COM3=" + QString::fromStdString(m.pty.slavePath())} + extra);
    }

private slots:
    void initTestCase() {
        // Set before dlopen, because the attach text is written while the library loads. The
        // capture has to start first for the same reason.
        qputenv("BURNKIT_DEBUG", "1");
        kit::StderrCapture cap;
        m_lib = dlopen(BURNKIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(m_lib, dlerror());
        QCOMPARE(cap.finish(), QStringList{"DLL_PROCESS_ATTACH"});
        m_getVersion = reinterpret_cast<GetDeviceVersionFn>(dlsym(m_lib, "GetDeviceVersion"));
        m_prog = reinterpret_cast<ProgFirmwareFn>(dlsym(m_lib, "ProgFirmware"));
        m_progWithProgress = reinterpret_cast<ProgFirmwareWithProgressFn>(dlsym(m_lib, "ProgFirmwareWithProgress"));
        // If this fails, Qt Test runs none of the test functions, so they can call the pointers
        // unchecked.
        QVERIFY(m_getVersion && m_prog && m_progWithProgress);
        qunsetenv("BURNKIT_DEBUG");
    }

    void cleanupTestCase() {
        qputenv("BURNKIT_DEBUG", "1");
        kit::StderrCapture cap;
        // The detach text comes only if this was the last reference and the library really
        // unloads. The three function pointers must not be called from here on.
        dlclose(m_lib);
        QCOMPARE(cap.finish(), QStringList{"DLL_PROCESS_DETACH"});
        qunsetenv("BURNKIT_DEBUG");
    }

    // One 256-byte segment at 0x1000: erase, blocks at 0x1000 and 0x1080, the checksum frame.
    void oneSegmentProgramsTwoBlocksAndChecksum() {
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        const QByteArray data = kit::Pattern(256, 1);
        QCOMPARE(Program(wb, kit::BuildElf({{0x1000, data}})), 0);

        const std::vector<Frame> req = m.pty.requests();
        QCOMPARE(req.size(), size_t(4));
        QCOMPARE(req[0].command, kCmdErase);
        QVERIFY(req[0].payload.empty());
        for (int b = 0; b < 2; ++b) {
            const Frame& f = req[1 + b];
            QCOMPARE(f.command, kCmdWriteBlock);
            QCOMPARE(f.payload.size(), size_t(136));
            QCOMPARE(Le32(f.payload, 0), uint32_t(0x1000 + 0x80 * b));
            QCOMPARE(Le32(f.payload, 4), 128u);
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.payload.data() + 8), 128), data.mid(128 * b, 128));
        }
        const Frame& sum = req[3];
        QCOMPARE(sum.command, kCmdWriteBlock);
        QCOMPARE(sum.payload.size(), size_t(136));
        // The checksum frame has the same address as the first block, and its count of 4 instead
        // of 128 tells them apart. The word sits in payload bytes 8 to 11, and the remaining 124
        // bytes, 12 to 135, are 0xFF filler.
        QCOMPARE(Le32(sum.payload, 0), 0x1000u);
        QCOMPARE(Le32(sum.payload, 4), 4u);
        QCOMPARE(*m.boot.checksumWord(), m.boot.expectedChecksum());
        QVERIFY(std::all_of(sum.payload.begin() + 12, sum.payload.end(), [](uint8_t b) { return b == 0xFF; }));
        // Although the checksum frame names 0x1000, flash there must still hold the first data
        // word: that frame is not stored as data.
        const std::vector<uint8_t> flash = m.boot.flash();
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(flash.data() + 0x1000), 256), data);
    }

    // The texts mark the steps, in this order, on stderr when BURNKIT_DEBUG is set.
    void diagnosticTextsInOrder() {
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        qputenv("BURNKIT_DEBUG", "1");
        kit::StderrCapture cap;
        const int32_t r = Program(wb, kit::BuildElf({{0x1000, kit::Pattern(128, 2)}}));
        const QStringList got = cap.finish();
        // Unset before the first QCOMPARE, which returns from the test on failure and would leave
        // the variable set for the tests after it.
        qunsetenv("BURNKIT_DEBUG");
        QCOMPARE(r, 0);
        const QString t = "Open port for writing firmware";
        const QStringList exchange = {"WriteFile", "ReadFile 1", "ReadFile 2", "ReadFile 3"};
        const QStringList withReply = exchange + QStringList{"ReadFile 4", "ReadFile 5"};
        // The "0" is the timeout of a port not used before; the scan below finds 2000 in its
        // place. The erase reply goes from ReadFile 3 straight to ReadFile 5, while block and
        // checksum replies also pass ReadFile 4. With 128 bytes there is one block, so its
        // exchange appears once.
        QStringList want = {t, "3", t + " - GetCommState", t + " - SetCommState", "0", t + " - Erase firmware"};
        want << exchange << "ReadFile 5" << t + " - get total length" << t + " - read sections"
             << t + " - read usb" << withReply << t + " - checksum" << withReply;
        QCOMPARE(got, want);

        // A scan that finds the meter.
        qputenv("BURNKIT_DEBUG", "1");
        kit::StderrCapture scan;
        QCOMPARE(m_getVersion(), int32_t(MeterIdentity{}.version));
        const QStringList scanned = scan.finish();
        qunsetenv("BURNKIT_DEBUG");
        // The port was set to a 2000 ms inter-byte timeout by the run before and keeps it.
        QCOMPARE(scanned, (QStringList{"Finding device", QString::fromStdString(m.pty.slavePath()), "GetCommState",
                                       "SetCommState", "2000", "ReadUSB"} +
                           withReply + QStringList{"Success!"}));
    }

    // Blocks outside 0x1000 .. 2^28 are neither sent nor copied; the checksum frame follows.
    // Each file also holds a segment at 0x2000, so that it programs something.
    void addressWindow_data() {
        // Each list ends with 0x1000, the address of the checksum frame, so that last entry is not
        // data. A block is judged by its start address alone: from 0xFFF, 127 of 128 bytes lie in
        // the window, yet none is sent. From 0xF80, 256 bytes make blocks at 0xF80 and 0x1000, and
        // only the second goes out.
        QTest::addColumn<uint32_t>("paddr");
        QTest::addColumn<int>("size");
        QTest::addColumn<std::vector<uint32_t>>("sent");
        QTest::newRow("below 0x1000") << 0x0u << 256 << std::vector<uint32_t>{0x2000, 0x1000};
        QTest::newRow("0xFFF not sent") << 0xFFFu << 128 << std::vector<uint32_t>{0x2000, 0x1000};
        QTest::newRow("straddles 0x1000") << 0xF80u << 256 << std::vector<uint32_t>{0x1000, 0x2000, 0x1000};
        QTest::newRow("2^28 and above") << 0x10000000u << 256 << std::vector<uint32_t>{0x2000, 0x1000};
        // 0xFFFFFF80 + 0x80 is 0 in 32 bits, so the second block must not turn up as a write at
        // the bottom of flash.
        QTest::newRow("wraps past 2^32 into the flash") << 0xFFFFFF80u << 256 << std::vector<uint32_t>{0x2000, 0x1000};
        QTest::newRow("up to the image end") << 0x7FF80u << 128 << std::vector<uint32_t>{0x7FF80, 0x2000, 0x1000};
    }
    void addressWindow() {
        QFETCH(uint32_t, paddr);
        QFETCH(int, size);
        QFETCH(std::vector<uint32_t>, sent);
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        QCOMPARE(Program(wb, kit::BuildElf({{paddr, kit::Pattern(size, 3)}, {0x2000, kit::Pattern(128, 8)}})), 0);
        // Blocks go out in file order, so the row's segment comes before the one at 0x2000
        // whatever its address.
        QCOMPARE(BlockAddresses(m.pty), sent);
        // The checksum covers only what was sent inside the image.
        QCOMPARE(*m.boot.checksumWord(), m.boot.expectedChecksum());
    }

    // Whole words only; a remainder shorter than a word still sends a block of count 0.
    void blockCounts_data() {
        // The last count in each list is the checksum frame's 4. For 130 bytes: 128, then 2 left,
        // which hold no whole word, so 0. For 262: 128, 128, then 6 left, rounded down to 4.
        QTest::addColumn<int>("filesz");
        QTest::addColumn<std::vector<uint32_t>>("counts");
        QTest::newRow("130") << 130 << std::vector<uint32_t>{128, 0, 4};
        QTest::newRow("4") << 4 << std::vector<uint32_t>{4, 4};
        QTest::newRow("262") << 262 << std::vector<uint32_t>{128, 128, 4, 4};
    }
    void blockCounts() {
        QFETCH(int, filesz);
        QFETCH(std::vector<uint32_t>, counts);
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        QCOMPARE(Program(wb, kit::BuildElf({{0x2000, kit::Pattern(filesz, 4)}})), 0);
        QCOMPARE(BlockCounts(m.pty), counts);
    }

    // A bad file ends before the meter hears anything: it is not erased.
    void badFileLeavesMeterUntouched_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("code");
        // This file is 52 + 2 * 32 + 512 + 256 = 884 bytes, and the cut rows stop just short of
        // something: 51 misses the header by one byte, 92 ends inside the second program header,
        // and 880 lacks the last 4 bytes of the second segment.
        const QByteArray good = kit::BuildElf({{0x1000, kit::Pattern(512, 5)}, {0x3000, kit::Pattern(256, 6)}});
        QTest::newRow("text shorter than a header") << QByteArray("not firmware\n") << 2;
        QTest::newRow("51 bytes") << good.left(51) << 2;
        QTest::newRow("more headers claimed than held")
            << kit::BuildElf({{0x1000, {}}, {0x2000, {}}}, 3) << 6;
        QTest::newRow("header table cut") << good.left(52 + 40) << 6;
        QTest::newRow("second segment cut short") << good.left(good.size() - 4) << 8;
        QTest::newRow("segment offset beyond the end")
            << kit::BuildElf({{0x1000, kit::Pattern(8, 7), -1, 1 << 20}}) << 8;
        QByteArray farTable = good;
        // 0xFFFFFFF0 plus two 32-byte headers is 0x30 in 32 bits, which lies inside the file. Code
        // 6 is expected all the same, so the end of the table must be worked out without that
        // wrap.
        kit::PutLe(farTable, 28, 0xFFFFFFF0u, 4);
        QTest::newRow("header table offset beyond the end") << farTable << 6;
        // Not a firmware image: refused before the erase, whatever programming would do.
        QTest::newRow("text of 80 bytes") << QByteArray(80, 'A') << 9;
        QTest::newRow("100 zero bytes") << QByteArray(100, '\0') << 9;
        QByteArray wide = good, bigEndian = good;
        wide[4] = 2;
        bigEndian[5] = 2;
        QTest::newRow("64-bit class") << wide << 9;
        QTest::newRow("big-endian") << bigEndian << 9;
        QTest::newRow("no program header") << kit::BuildElf({}) << 9;
        // In this row and the next three, each block falls outside the window or holds no whole
        // word, so an erase would leave the meter with nothing to replace its firmware.
        QTest::newRow("only below 0x1000") << kit::BuildElf({{0x0, kit::Pattern(256, 3)}}) << 9;
        QTest::newRow("only at 2^28") << kit::BuildElf({{0x10000000u, kit::Pattern(256, 3)}}) << 9;
        QTest::newRow("segment of 3 bytes: no whole word") << kit::BuildElf({{0x2000, kit::Pattern(3, 3)}}) << 9;
        QTest::newRow("empty segment") << kit::BuildElf({{0x2000, {}}}) << 9;
        // One good segment does not save the file. 0x80000 is the first address past 512 KiB, and
        // 0x7FFC0 + 128 = 0x80040 runs 64 bytes over. 0x0FFFFF80 is still below 2^28, so it is not
        // skipped like the blocks above the window but refused for lying past the flash.
        QTest::newRow("beyond 512 KiB") << kit::BuildElf({{0x1000, kit::Pattern(128, 3)}, {0x80000, kit::Pattern(128, 3)}})
                                        << 9;
        QTest::newRow("across the flash end") << kit::BuildElf({{0x7FFC0, kit::Pattern(128, 3)}}) << 9;
        QTest::newRow("last block below 2^28") << kit::BuildElf({{0x0FFFFF80u, kit::Pattern(256, 3)}}) << 9;
    }
    void badFileLeavesMeterUntouched() {
        QFETCH(QByteArray, file);
        QFETCH(int, code);
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        QCOMPARE(Program(wb, file), code);
        QCOMPARE(m.pty.framesReceived(), size_t(0));
    }

    void missingFiles() {
        kit::Workbench wb;
        // No port is listed, so looking at the port would give 3. Getting 1 shows that the file is
        // opened first.
        QVERIFY(wb.SetPorts({}));
        QCOMPARE(m_prog(wb.path("absent").toLocal8Bit().constData(), "3"), 1);
        QCOMPARE(m_prog(wb.path("").toLocal8Bit().constData(), "3"), 1);  // a folder
        QCOMPARE(m_prog(nullptr, "3"), 1);
    }

    void portCannotBeUsed_data() {
        QTest::addColumn<QByteArray>("port");
        QTest::addColumn<QStringList>("conf");
        QTest::addColumn<int>("code");
        // StartMeter() lists COM3 in each row, so a lenient number parser that skipped the prefix,
        // the sign or the blank would find the meter and program it.
        QTest::newRow("not a number") << QByteArray("COM3") << QStringList{} << 3;
        QTest::newRow("empty") << QByteArray("") << QStringList{} << 3;
        QTest::newRow("negative") << QByteArray("-3") << QStringList{} << 3;
        QTest::newRow("trailing blank") << QByteArray("3 ") << QStringList{} << 3;
        QTest::newRow("unlisted number") << QByteArray("4") << QStringList{} << 3;
        QTest::newRow("listed device missing") << QByteArray("5") << QStringList{"COM5=/dev/nonexistent-tty"} << 3;
        // A plain file can be opened, so it gets past code 3 and fails with 4, when it turns out
        // to have no serial settings.
        QTest::newRow("not a serial device") << QByteArray("6") << QStringList{"COM6=@plainfile"} << 4;
    }
    void portCannotBeUsed() {
        QFETCH(QByteArray, port);
        QFETCH(QStringList, conf);
        QFETCH(int, code);
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(kit::WriteFile(wb.path("plainfile"), "x"));
        conf.replaceInStrings("@", wb.path("") + "/");
        QVERIFY(StartMeter(m, wb, conf));
        QCOMPARE(Program(wb, kit::BuildElf({{0x1000, kit::Pattern(128, 8)}}), port.constData()), code);
        QCOMPARE(m.pty.framesReceived(), size_t(0));
    }

    // Someone else holds the port: it cannot be opened.
    void busyPort() {
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        // O_NOCTTY keeps the pty from becoming this process's controlling terminal. flock() is
        // advisory and would not stop a plain open(), so code 3 means the library asks for the
        // lock itself.
        const int holder = open(m.pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
        QVERIFY(holder >= 0);
        QCOMPARE(flock(holder, LOCK_EX | LOCK_NB), 0);
        QCOMPARE(Program(wb, kit::BuildElf({{0x1000, kit::Pattern(128, 9)}})), 3);
        close(holder);
        QCOMPARE(m.pty.framesReceived(), size_t(0));
        // Closing the descriptor dropped the lock, and the same call now succeeds: the refusal
        // left nothing behind.
        QCOMPARE(Program(wb, kit::BuildElf({{0x1000, kit::Pattern(128, 9)}})), 0);
    }

    // Only the erase reply decides; its failure is the result, and no block follows.
    void eraseFailures_data() {
        QTest::addColumn<FaultKind>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<int>("code");
        // The codes follow how far the exchange got: -1 when the request could not be written,
        // then -2 for the reply's first byte, -3 for the command code, -4 for the length and -6
        // for the closing byte. For Truncate and HangUp the parameter is the number of reply bytes
        // let through, so 2 ends before the length and 3 before the closing byte.
        QTest::newRow("line stalled, meter gone: write fails") << FaultKind::StallThenHangUp << 0 << -1;
        QTest::newRow("wrong first byte") << FaultKind::WrongStart << 0 << -2;
        QTest::newRow("meter gone before replying") << FaultKind::HangUp << 0 << -2;
        QTest::newRow("wrong command code") << FaultKind::WrongCode << 0 << -3;
        QTest::newRow("no length byte") << FaultKind::Truncate << 2 << -4;
        QTest::newRow("payload where the end belongs") << FaultKind::ExtraByte << 0x55 << -6;
        QTest::newRow("closing byte missing") << FaultKind::DropEtx << 0 << -6;
        QTest::newRow("closing byte wrong") << FaultKind::BadEtx << 0 << -6;
        QTest::newRow("meter gone before the closing byte") << FaultKind::HangUp << 3 << -6;
    }
    void eraseFailures() {
        QFETCH(FaultKind, fault);
        QFETCH(int, param);
        QFETCH(int, code);
        kit::Workbench wb;
        kit::Meter m;
        m.pty.AddFault({fault, kCmdErase, 0, -1, param});
        QVERIFY(StartMeter(m, wb));
        QCOMPARE(Program(wb, kit::BuildElf({{0x1000, kit::Pattern(256, 10)}})), code);
        QCOMPARE(m.pty.framesReceived(kCmdWriteBlock), size_t(0));
    }

    // Block replies are not examined: wrong answers still finish with 0. A reply byte 0x13
    // (XOFF) must not stop our output, although the port starts with software flow control on.
    void blockRepliesNotExamined_data() {
        QTest::addColumn<FaultKind>("fault");
        QTest::addColumn<int>("param");
        QTest::newRow("wrong code") << FaultKind::WrongCode << 0;
        QTest::newRow("wrong first byte") << FaultKind::WrongStart << 0;
        QTest::newRow("bad closing byte") << FaultKind::BadEtx << 0;
        QTest::newRow("extra payload byte") << FaultKind::ExtraByte << 0x55;
        QTest::newRow("extra payload byte XOFF") << FaultKind::ExtraByte << 0x13;
    }
    void blockRepliesNotExamined() {
        QFETCH(FaultKind, fault);
        QFETCH(int, param);
        kit::Workbench wb;
        kit::Meter m;
        m.pty.AddFault({fault, kCmdWriteBlock, 0, -1, param});
        QVERIFY(StartMeter(m, wb));
        // 1024 bytes make 8 blocks; the checksum frame brings that to 9 and the erase to 10. The
        // time limit matters for the XOFF row: if 0x13 were obeyed, output would stop and the run
        // might not end.
        QCOMPARE(ProgramWithin(wb, m, kit::BuildElf({{0x1000, kit::Pattern(1024, 11)}}), 60), 0);
        // Out of step with the replies, the host may finish before the meter has read it all.
        QVERIFY(m.pty.waitForFrames(10, std::chrono::seconds(30)));
        QCOMPARE(m.pty.framesReceived(kCmdWriteBlock), size_t(9));
        QCOMPARE(*m.boot.checksumWord(), m.boot.expectedChecksum());
    }

    // A meter that disappears halfway is not reported as programmed, and the progress told
    // stops where the blocks stopped leaving the port.
    void meterGoneHalfway() {
        kit::Workbench wb;
        kit::Meter m;
        m.pty.AddFault({FaultKind::HangUp, kCmdWriteBlock, 20, -1, 0});
        QVERIFY(StartMeter(m, wb));
        const QString file = wb.path("firmware_update");
        QVERIFY(kit::WriteFile(file, kit::BuildElf({{0x1000, kit::Pattern(64 * 128, 12)}})));
        std::vector<std::pair<int32_t, int32_t>> told;
        // A lambda without captures converts to the plain function pointer the library takes, so
        // the vector has to travel through the context pointer.
        const ProgressFn note = [](void* context, int32_t sent, int32_t total) {
            static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->push_back({sent, total});
        };
        QCOMPARE(m_progWithProgress(file.toLocal8Bit().constData(), "3", note, &told), -1);
        QCOMPARE(m.pty.framesReceived(kCmdWriteBlock), size_t(21));
        QVERIFY(!m.boot.checksumWord());
        // 64 data blocks and the checksum; the 21st block went out before the line broke.
        QVERIFY(!told.empty());
        for (size_t i = 0; i < told.size(); ++i)
            QCOMPARE(told[i], std::make_pair(int32_t(i + 1), int32_t(65)));
        // Twenty blocks were answered before the fault. Whether the 21st is told depends on
        // whether its write is counted before the broken line is noticed, so both numbers are
        // accepted.
        QVERIFY2(told.size() >= 20 && told.size() <= 21, qPrintable(QString::number(told.size())));
    }

    // A run that succeeds tells every block, the checksum frame last.
    void progressReachesTheEnd() {
        kit::Workbench wb;
        kit::Meter m;
        QVERIFY(StartMeter(m, wb));
        const QString file = wb.path("firmware_update");
        // The segment at 0x0 is two skipped blocks, which are not counted. 300 bytes make blocks
        // of 128, 128 and 44, and the checksum brings the total to 4.
        QVERIFY(kit::WriteFile(file, kit::BuildElf({{0x0, kit::Pattern(256, 1)}, {0x1000, kit::Pattern(300, 2)}})));
        std::vector<std::pair<int32_t, int32_t>> told;
        const ProgressFn note = [](void* context, int32_t sent, int32_t total) {
            static_cast<std::vector<std::pair<int32_t, int32_t>>*>(context)->push_back({sent, total});
        };
        QCOMPARE(m_progWithProgress(file.toLocal8Bit().constData(), "3", note, &told), 0);
        using P = std::pair<int32_t, int32_t>;
        QCOMPARE(told, (std::vector<P>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    }

    // A line that stops taking data (the meter still there) ends the run with an error
    // instead of a write that never returns.
    void stalledLineGivesUp() {
        kit::Workbench wb;
        kit::Meter m;
        m.pty.AddFault({FaultKind::StallLine, kCmdWriteBlock, 0, 1, 0});
        QVERIFY(StartMeter(m, wb));
        // ProgramWithin() turns a write that never returns into 1001 after 20 seconds, so a hang
        // fails this comparison instead of blocking the tests that follow.
        QCOMPARE(ProgramWithin(wb, m, kit::BuildElf({{0x1000, kit::Pattern(1024, 16)}}), 20), -1);
        QCOMPARE(m.pty.framesReceived(kCmdWriteBlock), size_t(1));
        QVERIFY(!m.boot.checksumWord());
    }

    // A whole 512 KiB image, several segments, ends as the flash content the meter verifies.
    void fullImage() {
        kit::Workbench wb;
        kit::Meter m;
        m.pty.keepRequests(false);
        QVERIFY(StartMeter(m, wb));
        const QByteArray boot = kit::Pattern(0x1000, 13);          // the bootloader's area: skipped
        const QByteArray low = kit::Pattern(0x40000 - 0x1000, 14);
        const QByteArray high = kit::Pattern(0x40000, 15);
        // The high half first: the file order decides nothing.
        QCOMPARE(Program(wb, kit::BuildElf({{0x40000, high}, {0x0, boot}, {0x1000, low}})), 0);
        const std::vector<uint8_t> flash = m.boot.flash();
        QVERIFY(std::all_of(flash.begin(), flash.begin() + 0x1000, [](uint8_t b) { return b == 0xFF; }));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(flash.data() + 0x1000), low.size()), low);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(flash.data() + 0x40000), high.size()), high);
        QVERIFY(m.boot.checksumWord().has_value());
        QCOMPARE(*m.boot.checksumWord(), m.boot.expectedChecksum());
        // (524288 - 4096) / 128 = 4064 data blocks, 2048 from the high half and 2016 from the low
        // one, and one checksum frame.
        QCOMPARE(m.pty.framesReceived(kCmdWriteBlock), size_t((0x80000 - 0x1000) / 128 + 1));
        QCOMPARE(m.boot.malformedBlocks(), size_t(0));
    }

    void versionFromIdentify_data() {
        QTest::addColumn<uint32_t>("version");
        QTest::addColumn<FaultKind>("fault");
        QTest::addColumn<int>("param");
        QTest::addColumn<int32_t>("result");
        const int32_t version = 0x04030201;
        // A parameter of -1 means that no fault is added, and the fault column is then ignored.
        // The silent row needs 0 for its fault to count.
        QTest::newRow("12-byte record") << uint32_t(version) << FaultKind::Silent << -1 << version;
        // XOFF and XON in the reply arrive as data, although the port starts with them active.
        QTest::newRow("version holds 0x13 0x11") << 0x04131105u << FaultKind::Silent << -1 << int32_t(0x04131105);
        QTest::newRow("N=13") << uint32_t(version) << FaultKind::ExtraByte << 0x55 << int32_t(-7);
        // The extra byte makes the record 13 long. 0x55 there is refused, but 0x03 stands where
        // the closing byte is expected and is taken for it, so the version comes through.
        QTest::newRow("N=13, 13th byte 0x03") << uint32_t(version) << FaultKind::ExtraByte << 0x03 << version;
        QTest::newRow("silent") << uint32_t(version) << FaultKind::Silent << 0 << int32_t(-7);
        QTest::newRow("wrong code") << uint32_t(version) << FaultKind::WrongCode << 0 << int32_t(-7);
        QTest::newRow("short record") << uint32_t(version) << FaultKind::Truncate << 10 << int32_t(-7);
    }
    void versionFromIdentify() {
        QFETCH(uint32_t, version);
        QFETCH(FaultKind, fault);
        QFETCH(int, param);
        QFETCH(int32_t, result);
        kit::Workbench wb;
        kit::Meter m(MeterIdentity{version, 7, 99});
        if (param >= 0)
            m.pty.AddFault({fault, kCmdIdentify, 0, -1, param});
        QVERIFY(StartMeter(m, wb));
        QCOMPARE(m_getVersion(), result);
    }

    // The outcome of the last port that could be opened decides.
    void scanOutcome_data() {
        QTest::addColumn<QStringList>("conf");
        QTest::addColumn<int32_t>("result");
        // 0 means that no port could be opened. A port that opens but fails replaces the earlier
        // result, so -7 from COM2 outlasts a missing COM200 but gives way to -ENOTTY from COM7.
        QTest::newRow("no port at all") << QStringList{} << int32_t(0);
        QTest::newRow("listed ports missing") << QStringList{"COM1=/dev/nonexistent-a", "COM9=/dev/nonexistent-b"}
                                              << int32_t(0);
        QTest::newRow("another port that does not answer") << QStringList{"COM2=@mute"} << int32_t(-7);
        QTest::newRow("mute, then a missing port")
            << QStringList{"COM2=@mute", "COM200=/dev/nonexistent"} << int32_t(-7);
        QTest::newRow("settings unreadable last") << QStringList{"COM2=@mute", "COM7=@plain"} << int32_t(-ENOTTY);
        QTest::newRow("mute last") << QStringList{"COM0=@plain", "COM2=@mute"} << int32_t(-7);
        QTest::newRow("meter after a mute port") << QStringList{"COM2=@mute", "COM3=@meter"} << int32_t(0x0A0B0C0D);
        // Had the scan gone on after the meter, COM4 would have left -7, so a success ends it.
        QTest::newRow("meter found first") << QStringList{"COM3=@meter", "COM4=@mute"} << int32_t(0x0A0B0C0D);
    }
    void scanOutcome() {
        QFETCH(QStringList, conf);
        QFETCH(int32_t, result);
        kit::Workbench wb;
        kit::Meter meter(MeterIdentity{0x0A0B0C0D, 1, 2});
        kit::Meter mute;
        // This meter does answer, but with the wrong command code, so its port counts as opened
        // and failed.
        mute.pty.AddFault({FaultKind::WrongCode, kCmdIdentify, 0, -1, 0});
        QVERIFY(meter.pty.Start() && mute.pty.Start());
        QVERIFY(kit::WriteFile(wb.path("plain"), "x"));
        conf.replaceInStrings("@mute", QString::fromStdString(mute.pty.slavePath()));
        conf.replaceInStrings("@meter", QString::fromStdString(meter.pty.slavePath()));
        conf.replaceInStrings("@plain", wb.path("plain"));
        QVERIFY(wb.SetPorts(conf));
        QCOMPARE(m_getVersion(), result);
        // Where the meter is not in the list it must hear nothing, even though its pty is running:
        // the scan keeps to the ports in ports.conf.
        if (!conf.join(' ').contains("COM3=" + QString::fromStdString(meter.pty.slavePath())))
            QCOMPARE(meter.pty.framesReceived(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(TestBurnkit)
#include "tst_burnkit.moc"
