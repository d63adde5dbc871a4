// The simulated USB instrument, driven through Linkbridge the way the program's download does:
// log count, header length and acknowledgement, header text, the 473-byte record and the
// 131-byte time-history blocks, with lead bytes and every scripted fault. Also the scenario
// file reader.
#include "BridgeClient.h"
#include "OndrixScenarios.h"
#include "Scenario.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>

using namespace bridgetest;

namespace {

// The reply's fields start one byte later after a lead byte 0xAA or 0x02.
int LeadOffset(const QByteArray& r) { return (uint8_t(r[0]) == 0xAA || uint8_t(r[0]) == 0x02) ? 1 : 0; }

// The low byte comes first. The uint8_t casts stop a byte of 0x80 or above from sign-extending
// over the other half; the bytes F9 FF come out as -7. The caller makes sure that at + 1 is still
// inside the reply.
int16_t I16(const QByteArray& b, int at) { return int16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }
// Shifts in the byte at the highest address first, so the one at the lowest address ends up in the
// low 8 bits: 01 00 01 00 gives 65537.
uint32_t U32(const QByteArray& b, int at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(b[at + i]);
    return v;
}
// Copies the bit pattern of the four bytes. Assigning the integer to a float would convert its
// value instead.
float F32(const QByteArray& b, int at) {
    const uint32_t v = U32(b, at);
    float f;
    std::memcpy(&f, &v, 4);
    return f;
}
// One decimal digit in each half of the byte: 0x59 gives 5 * 10 + 9 = 59.
int Bcd(const QByteArray& b, int at) { return (uint8_t(b[at]) >> 4) * 10 + (uint8_t(b[at]) & 0x0F); }

// An interval past 16 bits, and a second log behind the first.
const QByteArray kFullLog = FullLogScenario("06.03.2009", 65537) + "log S001\nmode 2\nsamples 25\n";

} // namespace

// Each exchange test gives the simulator a scenario as text, opens the bridge on it and then talks
// to the instrument only through WriteBuffer and ReadBuffer. The simulator and the bridge are
// members shared by all the tests, so Start and cleanup both let go of the previous bridge object.
// The tests at the end need neither, as they exercise the scenario parser and its command line
// tool.
class TestOndrixInstrument : public QObject {
    Q_OBJECT

private:
    // Has to outlive cleanupTestCase, because XDG_DATA_HOME points here until the last RunRegsvr
    // and the destructor deletes the directory.
    QTemporaryDir m_home;
    Sim m_sim;
    Bridge m_b;

    // Returns false if the scenario is refused, the object cannot be created or Initialise fails,
    // so callers wrap it in QVERIFY and stop before the first exchange.
    bool Start(const QByteArray& scenario) {
        m_b.Release();
        // The old bridge is gone by now, so the new one meets the new scenario from its first
        // call. A refused scenario short-circuits and no object is created.
        if (!m_sim.Load(scenario.constData()) || FAILED(m_b.Create()))
            return false;
        return SUCCEEDED(m_b.Initialise(std::nullopt, std::nullopt, 0).hr);
    }
    // One exchange: a request (unless instruction 6, read only) and its reply.
    QByteArray Exchange(int instruction, const QString& index, int read, int offset = 0, HRESULT* hr = nullptr,
                        QString* why = nullptr) {
        // A failed write returns an empty array and leaves hr and why as the caller set them.
        // Instruction 6 skips the write and so fetches what an earlier request left waiting, such
        // as the header text after the acknowledgement.
        if (instruction != 6 && FAILED(m_b.WriteBuffer(instruction, index, offset).hr))
            return {};
        QByteArray r;
        const CallResult c = m_b.ReadBuffer(read, &r);
        if (hr)
            *hr = c.hr;
        if (why)
            *why = c.description;
        // The reply is handed back even when the read failed; a caller that cares has to pass hr
        // and look at it.
        return r;
    }
    // Fetches one header in the order the instrument needs: length request, acknowledgement, then
    // a plain read of the text. The log number counts from 0 and is padded with spaces to four
    // characters, so log 0 is asked for as three spaces and "0".
    QString HeaderOf(int log) {
        const QByteArray len = Exchange(2, QStringLiteral("%1").arg(log, 4), 7);
        const int off = LeadOffset(len);
        // Four digits follow the code byte and one more byte. Digits that are not a number make
        // toInt return 0, so callers first rule out the replies with bad digits.
        const int length = len.mid(off + 2, 4).toInt();
        // The text only becomes readable after this acknowledgement, and the acknowledgement only
        // counts after a length request. Its own result says nothing about that: it is S_OK even
        // with no request before it.
        m_b.WriteBuffer(3, QString(), 0);
        const QByteArray text = Exchange(6, QString(), length);
        // The length covers two bytes before the text and one after it, hence length - 3. With a
        // lead byte everything moves up by one and the text then runs to the very end of the bytes
        // read, so nothing of it is lost.
        return QString::fromLatin1(text.mid(LeadOffset(text) + 2, std::min(length - 3, 1000)));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Has to come before RunRegsvr and CoInitializeEx, which would otherwise run with the
        // user's own data directory.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QVERIFY2(m_sim.Open(), "the simulated libFTCSPI.so must come first on LD_LIBRARY_PATH");
        QCOMPARE(RunRegsvr(false), 0);
        // S_OK and not merely success: S_FALSE would mean that COM had already been started on
        // this thread.
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }
    // The bridge object goes before CoUninitialize, since an interface must not be released once
    // COM has been shut down on its thread.
    void cleanupTestCase() {
        m_b.Release();
        CoUninitialize();
        QCOMPARE(RunRegsvr(true), 0);
    }
    // Runs after each test and each data row, also when a check failed halfway and the test
    // returned early. The scenario parser tests create no object, hence the test of disp.
    void cleanup() {
        if (m_b.disp)
            m_b.Uninitialise();
        m_b.Release();
    }

    // Runs first: the library reads TREMORA_ONDRIX_SCENARIO on its first call.
    void scenarioFromTheEnvironment() {
        qputenv("TREMORA_ONDRIX_SCENARIO", QByteArray(ONDRIX_SCENARIO_DIR "/slow-two-converters.scn"));
        // Creates the bridge directly, because Start would load a scenario text in place of the
        // one named by the environment.
        QCOMPARE(m_b.Create(), S_OK);
        QCOMPARE(m_b.Initialise(std::nullopt, std::nullopt, 0).hr, S_OK);
        const auto opens = m_sim.Events("SPI_OpenEx");
        QCOMPARE(opens.size(), size_t(1));
        // The one open goes to the second converter; devices count from 0.
        QCOMPARE(opens[0].device, 1u);
        const QByteArray r = Exchange(1, QString(), 7);
        // The literal is split after \x02 because a hex escape takes in all hex digits that
        // follow, and would swallow "0001". The seven bytes are the lead byte, the code 0x10, one
        // more byte and four digits.
        QCOMPARE(r.left(7), QByteArray("\xAA\x10\x02" "0001", 7));
        qunsetenv("TREMORA_ONDRIX_SCENARIO");
    }

    void countReply_data() {
        QTest::addColumn<QByteArray>("lead");
        QTest::addColumn<int>("logs");
        QTest::newRow("no lead byte, 12 logs") << QByteArray("none") << 12;
        QTest::newRow("lead 0xAA") << QByteArray("AA") << 12;
        QTest::newRow("lead 0x02") << QByteArray("02") << 3;
        QTest::newRow("no logs") << QByteArray("none") << 0;
    }
    // Builds a scenario with the wanted number of logs and checks that the count stays at the same
    // place behind the code byte, whether or not a lead byte shifts the reply.
    void countReply() {
        QFETCH(QByteArray, lead);
        QFETCH(int, logs);
        QByteArray sc = "lead " + lead + "\n";
        // Numbering from 100 gives labels such as L100, with the four characters that a label
        // needs at least.
        for (int i = 0; i < logs; ++i)
            sc += "log L" + QByteArray::number(100 + i) + "\n";
        QVERIFY(Start(sc));
        const QByteArray r = Exchange(1, QString(), 7);
        const int off = LeadOffset(r);
        QCOMPARE(off, lead == "none" ? 0 : 1);
        if (off)
            QCOMPARE(int(uint8_t(r[0])), lead == "AA" ? 0xAA : 0x02);
        QCOMPARE(int(uint8_t(r[off])), 0x10);
        // The count is zero-padded text: 12 logs read "0012" and none reads "0000".
        QCOMPARE(r.mid(off + 2, 4), QByteArray::number(logs).rightJustified(4, '0'));
    }

    void headerTexts_data() {
        QTest::addColumn<QByteArray>("lead");
        QTest::newRow("no lead byte") << QByteArray("none");
        QTest::newRow("lead 0xAA") << QByteArray("AA");
    }
    // Reads both headers in one session, so it also shows that a second length request works after
    // a finished header exchange, with and without a lead byte.
    void headerTexts() {
        QFETCH(QByteArray, lead);
        QVERIFY(Start("lead " + lead + "\n" + kFullLog));
        const QByteArray count = Exchange(1, QString(), 7);
        QCOMPARE(count.mid(LeadOffset(count) + 2, 4), QByteArray("0002"));
        const QStringList first = HeaderOf(0).split(',');
        // The last item is the size of the time history in bytes: 2 samples of 36 bytes make 72.
        QCOMPARE(first, QStringList({"SN-4711", "31/12/2010", "3.1", "L042", "12", "A Jones", "Dumper", "Quarry",
                                     "13:05:07", "06.03.2009", "1", "0", "72"}));
        const QStringList second = HeaderOf(1).split(',');
        QCOMPARE(second.size(), 13);
        QCOMPARE(second[3], QStringLiteral("S001"));
        QCOMPARE(second[10], QStringLiteral("2"));
        QCOMPARE(second[12], QStringLiteral("300")); // 25 samples of 12 bytes
    }

    void measurementRecordFields_data() {
        QTest::addColumn<QByteArray>("lead");
        QTest::addColumn<int>("marker");
        QTest::newRow("marker at byte 0") << QByteArray("none") << 0;
        QTest::newRow("marker at byte 1 after 0x02") << QByteArray("02") << 1;
    }
    // Checks the record field by field at fixed offsets. All of them count from two bytes after
    // the 0x13 marker, so the same numbers hold with and without a lead byte.
    void measurementRecordFields() {
        QFETCH(QByteArray, lead);
        QFETCH(int, marker);
        QVERIFY(Start("lead " + lead + "\n" + kFullLog));
        const QByteArray r = Exchange(4, QStringLiteral("L042"), 473);
        QCOMPARE(r.size(), 473);
        // Searches the first 11 bytes only, as 0x13 may well occur as a data byte further on.
        QCOMPARE(int(r.left(11).indexOf(char(0x13))), marker);
        const int d = marker + 2;
        QCOMPARE(U32(r, d + 0), 72u);
        QCOMPARE(I16(r, d + 88), int16_t(3));
        QCOMPARE(I16(r, d + 90), int16_t(4));
        QCOMPARE(I16(r, d + 92), int16_t(2));
        QCOMPARE(I16(r, d + 94), int16_t(1));
        for (int a = 0; a < 3; ++a)
            QCOMPARE(I16(r, d + 96 + 2 * a), int16_t(a + 1));
        QCOMPARE(F32(r, d + 102), 1.4f);
        QCOMPARE(F32(r, d + 106), 2.6f);
        QCOMPARE(F32(r, d + 110), 3.5f);
        QCOMPARE(I16(r, d + 114), int16_t(1000));
        // Start and stop clocks: BCD second, minute, hour, day, month, two-digit year.
        const int startAt[6] = {0, 2, 4, 8, 10, 12};
        const int start[6] = {7, 5, 13, 6, 3, 9}, stop[6] = {59, 16, 14, 6, 3, 9};
        // Both clocks have the same layout, the stop clock 36 bytes behind the start clock. The
        // start values 7, 5, 13, 6, 3, 9 are the 13:05:07 and 06.03.2009 of the header text.
        for (int k = 0; k < 6; ++k) {
            QCOMPARE(Bcd(r, d + 116 + startAt[k]), start[k]);
            QCOMPARE(Bcd(r, d + 152 + startAt[k]), stop[k]);
        }
        QCOMPARE(I16(r, d + 188), int16_t(1));
        QCOMPARE(I16(r, d + 190), int16_t(11));
        QCOMPARE(I16(r, d + 192), int16_t(52));
        QCOMPARE(I16(r, d + 196), int16_t(-7));
        // Needs all 32 bits: cut to 16 bits, 65537 would read as 1.
        QCOMPARE(U32(r, d + 198), 65537u);
        QCOMPARE(I16(r, d + 202), int16_t(9));
        QCOMPARE(I16(r, d + 208), int16_t(2));
        const float axis[3] = {1.5f, 2.25f, -3.125f};
        for (int a = 0; a < 3; ++a) {
            QCOMPARE(F32(r, d + 226 + 4 * a), axis[a]);
            QCOMPARE(F32(r, d + 238 + 4 * a), float(4 + a));
            QCOMPARE(F32(r, d + 262 + 4 * a), float(7 + a));
            QCOMPARE(F32(r, d + 318 + 4 * a), 10.5f + float(a));
        }
        QCOMPARE(I16(r, d + 310), int16_t(3));
        QCOMPARE(I16(r, d + 312), int16_t(45));
    }

    // The program's copy loop: 4 bytes at a time, a new block at every multiple of 128.
    void timeHistoryBlocks_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("sampleSize");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("blocks");
        // 300 bytes need requests at offsets 0, 128 and 256, so 3 blocks, the last only partly
        // used. 72 bytes fit in one.
        QTest::newRow("single axis, 25 samples of 12 bytes") << "S001" << 12 << 300 << 3;
        QTest::newRow("three axes, 2 samples of 36 bytes") << "L042" << 36 << 72 << 1;
    }
    void timeHistoryBlocks() {
        QFETCH(QString, label);
        QFETCH(int, sampleSize);
        QFETCH(int, bytes);
        QFETCH(int, blocks);
        QVERIFY(Start(kFullLog));
        const QByteArray rec = Exchange(4, label, 473);
        // The size is read at byte 2 because this scenario has no lead byte: the marker is at byte
        // 0 and the fields begin two bytes later.
        QCOMPARE(int(U32(rec, 2)), bytes);
        QByteArray samples(bytes, 0);
        QByteArray block;
        int reads = 0;
        for (int b = 0; b < bytes; b += 4) {
            if (b % 128 == 0) {
                // The offset sent is the byte position in the whole history. The reply has two
                // bytes in front, 128 data bytes and a closing 0x03, which makes 131.
                block = Exchange(5, label, 131, b);
                ++reads;
                QCOMPARE(block.size(), 131);
                QCOMPARE(int(uint8_t(block[0])), 0x14);
                QCOMPARE(int(uint8_t(block[130])), 0x03);
            }
            // A 12-byte sample may straddle two blocks: the one at byte 120 takes 8 bytes from the
            // first block and 4 from the second. Its floats stay whole because 128 is a multiple
            // of 4. The target is b split into sample start and remainder, so 40 with 36-byte
            // samples is 36 + 4.
            std::memcpy(samples.data() + (b / sampleSize) * sampleSize + b % sampleSize, block.constData() + 2 + b % 128,
                        4);
        }
        QCOMPARE(reads, blocks);
        const int count = bytes / sampleSize;
        for (int k = 0; k < count; ++k)
            for (int j = 0; j < sampleSize / 4; ++j) {
                // Each value depends on both sample and column, so a swapped or shifted block
                // shows up. In L042 sample 1, column 2 is 10 + 2 + 1 = 13; in S001 sample 2,
                // column 0 is 0.02 + 0.1 = 0.12.
                const float expected = label == QLatin1String("L042") ? float(k * 10 + j + 1)
                                                                      : float(k) * 0.01f + float(j + 1) * 0.1f;
                QCOMPARE(F32(samples, k * sampleSize + 4 * j), expected);
            }
    }

    void faults_data() {
        QTest::addColumn<QByteArray>("fault");
        QTest::newRow("garbage code byte") << QByteArray("garbage-code");
        QTest::newRow("non-numeric digits") << QByteArray("non-numeric");
        QTest::newRow("fewer than 12 header items") << QByteArray("few-items");
        QTest::newRow("bad date") << QByteArray("bad-date");
        QTest::newRow("missing 0x13") << QByteArray("no-marker");
        QTest::newRow("never ready") << QByteArray("never-ready");
        QTest::newRow("silent") << QByteArray("silent");
    }
    // Follows the download through count, header and record until the scripted fault shows. The
    // checks compare two truths, so they prove both that the fault appears at its own step and
    // that the other faults leave that step intact.
    void faults() {
        QFETCH(QByteArray, fault);
        QVERIFY(Start("fault " + fault + "\n" + kFullLog));
        HRESULT hr = S_OK;
        QString why;
        const QByteArray count = Exchange(1, QString(), 7, 0, &hr, &why);
        // The only fault that makes the read itself fail; the others come back as S_OK with wrong
        // or empty content.
        if (fault == "never-ready") {
            QCOMPARE(hr, DISP_E_EXCEPTION);
            QCOMPARE(why, QStringLiteral("Timeout waiting for meter response"));
            return;
        }
        QCOMPARE(hr, S_OK);
        if (fault == "silent") {
            // Every further read attempt is answered, with nothing in it.
            QCOMPARE(count, QByteArray(7, '\0'));
            for (int attempt = 2; attempt <= 5; ++attempt) {
                QCOMPARE(Exchange(6, QString(), 7, 0, &hr), QByteArray(7, '\0'));
                QCOMPARE(hr, S_OK);
            }
            return;
        }
        bool numeric = false;
        count.mid(2, 4).toInt(&numeric);
        QCOMPARE(int(uint8_t(count[0])) == 0x10, fault != "garbage-code");
        QCOMPARE(numeric, fault != "non-numeric");
        // These two already spoil the count reply, and HeaderOf needs a good code byte and good
        // digits.
        if (fault == "non-numeric" || fault == "garbage-code")
            return;
        const QStringList items = HeaderOf(0).split(',');
        QCOMPARE(items.size(), fault == "few-items" ? 11 : 13);
        // The date is item 9, which is still there when the few-items fault cuts the list to 11.
        QCOMPARE(items[9], fault == "bad-date" ? QStringLiteral("99/99/9999") : QStringLiteral("06.03.2009"));
        const QByteArray rec = Exchange(4, QStringLiteral("L042"), 473);
        QCOMPARE(rec.left(11).contains(char(0x13)), fault != "no-marker");
    }

    void malformedRequestsGetANegativeReply_data() {
        QTest::addColumn<int>("instruction");
        QTest::addColumn<QString>("index");
        QTest::newRow("header length of a log that does not exist") << 2 << "  99";
        QTest::newRow("record of an unknown label") << 4 << "ZZZZ";
        QTest::newRow("history of an unknown label") << 5 << "ZZZZ";
    }
    // The refusal keeps the shape of a normal reply: code 0x15 where the good code would be, and
    // four question marks in place of the digits. A reader that only converts the digits therefore
    // gets no number.
    void malformedRequestsGetANegativeReply() {
        QFETCH(int, instruction);
        QFETCH(QString, index);
        QVERIFY(Start(kFullLog));
        const QByteArray r = Exchange(instruction, index, 7);
        QCOMPARE(int(uint8_t(r[0])), 0x15);
        QCOMPARE(r.mid(2, 4), QByteArray("????"));
    }

    // Pins the rule HeaderOf depends on: an acknowledgement on its own is accepted by the write,
    // yet leaves nothing to read.
    void acknowledgementWithoutLengthRequestSendsNothing() {
        QVERIFY(Start(kFullLog));
        QCOMPARE(m_b.WriteBuffer(3, QString(), 0).hr, S_OK);
        HRESULT hr = S_OK;
        Exchange(6, QString(), 7, 0, &hr);
        QCOMPARE(hr, DISP_E_EXCEPTION); // nothing to read: never ready
    }

    void scenarioFiles() {
        // The shipped scenarios all read.
        const QDir dir(QStringLiteral(ONDRIX_SCENARIO_DIR));
        const QStringList files = dir.entryList({QStringLiteral("*.scn")});
        // Without this a wrong directory would give an empty list and the loop would pass without
        // reading anything.
        QVERIFY(!files.isEmpty());
        for (const QString& f : files) {
            OndrixScenario sc;
            std::string error;
            QVERIFY2(LoadOndrixScenario(dir.filePath(f).toStdString(), &sc, &error), error.c_str());
        }
        QVERIFY(!DefaultOndrixScenario().logs.empty());
    }

    void scenarioCheckTool() {
        QProcess ok;
        ok.start(QStringLiteral(ONDRIX_SCENARIO_TOOL), {QStringLiteral(ONDRIX_SCENARIO_DIR "/demo.scn")});
        QVERIFY(ok.waitForFinished(60000));
        QCOMPARE(ok.exitCode(), 0);
        const QString out = QString::fromLatin1(ok.readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("logs: 3\n")), qPrintable(out));
        // Logs are listed from 0, so "2:" is the last of the three. The two commas in a row are an
        // empty item, which must keep its place for the later items to line up.
        QVERIFY2(out.contains(QStringLiteral("2: OX10417,01/06/2010,2.05,0003,3,,Pump P4,Plant room,08:00:00,"
                                             "07/03/2009,2,0,300 (300 history bytes)")),
                 qPrintable(out));

        QTemporaryDir dir;
        const QString bad = dir.filePath(QStringLiteral("bad.scn"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("log 0001\nmode 7\n");
        // Closing flushes the text to disk before the tool, a separate process, opens it.
        f.close();
        QProcess fail;
        fail.start(QStringLiteral(ONDRIX_SCENARIO_TOOL), {bad});
        QVERIFY(fail.waitForFinished(60000));
        QCOMPARE(fail.exitCode(), 1);
        QVERIFY(QString::fromLatin1(fail.readAllStandardError()).contains(QStringLiteral("line 2: mode must be 0..3")));
    }

    // The expected text is only a part of the message, enough to fix the line number and the
    // reason.
    void scenarioErrors_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown setting") << QByteArray("devices 1\ncolour red\n") << "line 2: unknown setting";
        QTest::newRow("log setting before a log") << QByteArray("mode 1\n") << "line 1: unknown setting \"mode\"";
        QTest::newRow("short label") << QByteArray("log AB\n") << "line 1: a log label has at least 4";
        QTest::newRow("unknown fault") << QByteArray("fault sulk\n") << "line 1: unknown fault";
        QTest::newRow("bad clock") << QByteArray("log 0001\nstart 2009-13-01 10:00:00\n") << "line 2: start needs";
        QTest::newRow("bad sample") << QByteArray("log 0001\nsample 1 2\n") << "line 2: sample needs";
        // Two converters are numbered 0 and 1, so 2 is out of range. The message has no line
        // number, unlike those for a single bad line.
        QTest::newRow("instrument past the converters")
            << QByteArray("devices 2\ninstrument-device 2\n") << "instrument-device is not below devices";
        QTest::newRow("unknown call") << QByteArray("fail SPI_Dance 4\n") << "line 1: fail needs";
    }
    void scenarioErrors() {
        QFETCH(QByteArray, text);
        QFETCH(QString, error);
        OndrixScenario sc;
        std::string why;
        QVERIFY(!ParseOndrixScenario(text.toStdString(), &sc, &why));
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
    }
};

QTEST_GUILESS_MAIN(TestOndrixInstrument)
#include "tst_ondrix_instrument.moc"
