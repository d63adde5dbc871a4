// Linkbridge through the component layer, as the program uses it: registration, creation by
// programmatic identifier, Initialise, request frames, chunked reads with status polling, the
// record/playback file, the diagnostic log and the error records. The simulated converter
// (LD_LIBRARY_PATH) stands in for the hardware.
#include "BridgeClient.h"
#include "ClassRegistry.h"
#include "Linkbridge.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>

#include <sys/stat.h>

using namespace bridgetest;

namespace {

// The base scenario: one log, number 0001, with 20 samples. Tests put setting lines such as "busy
// 3" or "devices 2" in front of it.
const char* kOneLog = R"(
log 0001
mode 0
samples 20
)";

// A file that cannot be opened reads as empty text, so the comparison in the test fails and shows
// it.
QString ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Requests have a fixed length of 24 bytes filled up with 0xAA; the acknowledgement is 06 followed
// by 23 of them.
QByteArray Frame(std::initializer_list<int> bytes) { return Hex(bytes, 24); }

} // namespace

// The slots share one simulator, one temporary folder and one registration. The simulator keeps
// its state between slots, so each test that reaches the converter loads its own scenario first,
// and initTestCase registers the bridge for all of them.
class TestLinkbridge : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_home;
    Sim m_sim;
    QString Path(const QString& name) const { return m_home.filePath(name); }

    // A live object on the simulated converter with the given scenario, initialised.
    bool Live(Bridge& b, const char* scenario, const std::optional<QString>& log = std::nullopt) {
        // The scenario has to be in place before Initialise, which looks for the converter and
        // opens it.
        if (!m_sim.Load(scenario) || FAILED(b.Create()))
            return false;
        const CallResult r = b.Initialise(log, std::nullopt, 0);
        if (FAILED(r.hr))
            qWarning() << "Initialise:" << r.description;
        // Drops the calls made by Initialise, so a test counts only what its own requests cause.
        m_sim.clear();
        return SUCCEEDED(r.hr);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_home.isValid());
        // Set before the registration tool starts, because the tool inherits it and writes to the
        // same temporary registry that this process reads.
        qputenv("XDG_DATA_HOME", m_home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY2(m_sim.Open(), "the simulated libFTCSPI.so must come first on LD_LIBRARY_PATH");
        QString out;
        QCOMPARE(RunRegsvr(false, &out), 0);
        QCOMPARE(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }

    void cleanupTestCase() {
        CoUninitialize();
        QCOMPARE(RunRegsvr(true), 0);
    }

    // Puts an unrelated class into the registry, registers the bridge and compares the whole
    // content, then unregisters and compares with the snapshot taken before. Both a missing key
    // and a leftover one are found this way.
    void registrationWritesAndRemovesExactlyTheKeys() {
        // initTestCase has already registered the bridge, so the keys are removed first to get a
        // clean start.
        QCOMPARE(RunRegsvr(true), 0);
        ClassRegistry before;
        // Stops the test before it writes anything if the registry is not the temporary one.
        QVERIFY(before.Path().starts_with(m_home.filePath(QStringLiteral("data/Tremora/")).toStdString()));
        before.SetValue("Other.Thing.1\\CLSID", "", "{00000000-0000-0000-0000-000000000001}");
        QVERIFY(before.Save());
        const std::vector<ClassRegistry::Key> original = before.Keys();

        QString out;
        QCOMPARE(RunRegsvr(false, &out), 0);
        ClassRegistry reg;
        QVERIFY(reg.Load());
        const QString clsid = QStringLiteral("{54A208B9-C418-41E4-8AC4-80AE10739838}");
        const QString libid = QStringLiteral("{486EC4F3-C8F3-4AB8-9C6C-4A89C90F4572}");
        const QString iid = QStringLiteral("{C668F042-D7CC-4CAF-8607-0427B790394B}");
        // The registry holds the path with links resolved, so the expected one is made canonical
        // too.
        const QString server = QFileInfo(QStringLiteral(LINKBRIDGE_PATH)).canonicalFilePath();
        const QString dir = QFileInfo(server).path();
        // One text per key: the path, a bar, then name=value pairs joined by bars, with @ for the
        // default value. A key without values, such as Programmable, ends in the bare bar.
        QStringList expected = {
            "Other.Thing.1\\CLSID|@={00000000-0000-0000-0000-000000000001}",
            "Linkbridge.Comm.1|@=Comm Class",
            "Linkbridge.Comm.1\\CLSID|@=" + clsid,
            "Linkbridge.Comm|@=Comm Class",
            "Linkbridge.Comm\\CLSID|@=" + clsid,
            "Linkbridge.Comm\\CurVer|@=Linkbridge.Comm.1",
            "CLSID\\" + clsid + "|@=Comm Class",
            "CLSID\\" + clsid + "\\ProgID|@=Linkbridge.Comm.1",
            "CLSID\\" + clsid + "\\VersionIndependentProgID|@=Linkbridge.Comm",
            "CLSID\\" + clsid + "\\Programmable|",
            "CLSID\\" + clsid + "\\InprocServer32|@=" + server + "|ThreadingModel=Apartment",
            "CLSID\\" + clsid + "\\TypeLib|@=" + libid,
            "TypeLib\\" + libid + "\\1.0|@=Linkbridge 1.0 Type Library",
            "TypeLib\\" + libid + "\\1.0\\FLAGS|@=0",
            "TypeLib\\" + libid + "\\1.0\\HELPDIR|@=" + dir,
            "TypeLib\\" + libid + "\\1.0\\409\\elf|@=" + server,
            "Interface\\" + iid + "|@=IComm",
            "Interface\\" + iid + "\\TypeLib|@=" + libid + "|Version=1.0",
        };
        QStringList actual;
        for (const auto& k : reg.Keys()) {
            QString line = QString::fromStdString(k.path) + "|";
            QStringList values;
            for (const auto& [name, value] : k.values)
                values << (name.empty() ? QStringLiteral("@") : QString::fromStdString(name)) + "=" +
                              QString::fromStdString(value);
            actual << line + values.join('|');
        }
        // Both lists are sorted the same way, so the order in which the keys were written does not
        // matter.
        expected.sort(Qt::CaseInsensitive);
        actual.sort(Qt::CaseInsensitive);
        QCOMPARE(actual, expected);

        QCOMPARE(RunRegsvr(true), 0);
        ClassRegistry after;
        QVERIFY(after.Load());
        const auto left = after.Keys();
        QCOMPARE(left.size(), original.size());
        // Comparing by position needs Keys to give the same order for the same content. The
        // unrelated class has to be there with its value unchanged.
        for (size_t i = 0; i < left.size(); ++i) {
            QCOMPARE(left[i].path, original[i].path);
            QVERIFY(left[i].values == original[i].values);
        }
        // The slots after this one create objects, so the registration is put back.
        QCOMPARE(RunRegsvr(false), 0);
    }

    void createByProgrammaticIdentifier_data() {
        QTest::addColumn<QString>("progId");
        QTest::addColumn<bool>("known");
        QTest::newRow("versioned") << "Linkbridge.Comm.1" << true;
        QTest::newRow("version-independent") << "Linkbridge.Comm" << true;
        QTest::newRow("unknown") << "Linkbridge.Nothing.1" << false;
    }
    void createByProgrammaticIdentifier() {
        QFETCH(QString, progId);
        QFETCH(bool, known);
        CLSID clsid{};
        const HRESULT hr = CLSIDFromProgID(reinterpret_cast<LPCOLESTR>(progId.utf16()), &clsid);
        // An unknown name ends at the lookup; there is no class identifier to create an object
        // from.
        if (!known) {
            QCOMPARE(hr, CO_E_CLASSSTRING);
            return;
        }
        QCOMPARE(hr, S_OK);
        QVERIFY(clsid == CLSID_Comm);
        IComm* comm = nullptr;
        QCOMPARE(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IComm, reinterpret_cast<void**>(&comm)),
                 S_OK);
        ISupportErrorInfo* sei = nullptr;
        QCOMPARE(comm->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&sei)), S_OK);
        QCOMPARE(sei->InterfaceSupportsErrorInfo(IID_IComm), S_OK);
        // Error records are promised for IComm alone; another interface gets S_FALSE, which is an
        // answer and not a failure.
        QCOMPARE(sei->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
        void* none = nullptr;
        // The object does not pass itself off as its own factory, and a refused query leaves the
        // pointer null.
        QCOMPARE(comm->QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
        QVERIFY(!none);
        // Each successful query added a reference, so both pointers have to be released.
        sei->Release();
        comm->Release();
    }

    void aggregationIsRefused() {
        // Lives on the stack, so the counts are constants and Release never deletes it.
        struct Outer final : IUnknown {
            HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
            ULONG AddRef() override { return 1; }
            ULONG Release() override { return 1; }
        } outer;
        void* p = nullptr;
        QCOMPARE(CoCreateInstance(CLSID_Comm, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &p), CLASS_E_NOAGGREGATION);
        QVERIFY(!p);
    }

    void typeInformationNamesAndHelpTexts() {
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        UINT n = 0;
        QCOMPARE(b.disp->GetTypeInfoCount(&n), S_OK);
        QCOMPARE(n, 1u);
        ITypeInfo* ti = nullptr;
        QCOMPARE(b.disp->GetTypeInfo(0, 0x409, &ti), S_OK);
        BSTR name = nullptr, doc = nullptr;
        // MEMBERID_NIL asks about the interface itself instead of one of its methods.
        QCOMPARE(ti->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
        QCOMPARE(FromBstr(name), QStringLiteral("IComm"));
        QCOMPARE(FromBstr(doc), QStringLiteral("IComm Interface"));
        SysFreeString(name);
        SysFreeString(doc);
        const char* methods[] = {"Initialise", "Uninitialise", "WriteAndRead", "WriteBuffer", "ReadBuffer"};
        // Dispatch identifiers run from 1 in the order of the array, so identifier 5 is
        // methods[4], ReadBuffer.
        for (int id = 1; id <= 5; ++id) {
            QCOMPARE(ti->GetDocumentation(id, &name, &doc, nullptr, nullptr), S_OK);
            QCOMPARE(FromBstr(name), QString::fromLatin1(methods[id - 1]));
            QCOMPARE(FromBstr(doc), "method " + QString::fromLatin1(methods[id - 1]));
            SysFreeString(name);
            SysFreeString(doc);
        }
        GUID g{};
        QCOMPARE(ti->GetTypeGuid(&g), S_OK);
        QVERIFY(g == IID_IComm);
        ti->Release();

        // Names resolve without regard to case; parameters by their position.
        std::u16string m = u"readBUFFER", p = u"plReadLength", bad = u"Flush";
        LPOLESTR names[2] = {m.data(), p.data()};
        DISPID ids[2] = {};
        QCOMPARE(b.disp->GetIDsOfNames(IID_NULL, names, 2, 0x409, ids), S_OK);
        QCOMPARE(ids[0], DISPID(5));
        // Parameters are numbered from 0; plReadLength is the second of ReadBuffer, hence 1.
        QCOMPARE(ids[1], DISPID(1));
        LPOLESTR unknown[1] = {bad.data()};
        QCOMPARE(b.disp->GetIDsOfNames(IID_NULL, unknown, 1, 0x409, ids), DISP_E_UNKNOWNNAME);
    }

    void invokeChecksItsArguments() {
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        // No Initialise has run here, so these results come from checking the arguments and not
        // from the state of the converter. WriteBuffer takes three and gets one.
        QCOMPARE(b.Call("WriteBuffer", {Bridge::Long(1)}).hr, DISP_E_BADPARAMCOUNT);
        QCOMPARE(b.Call("WriteBuffer", {Bridge::Str(QStringLiteral("x")), Bridge::Str(QString()), Bridge::Long(0)}).hr,
                 DISP_E_TYPEMISMATCH);
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // The identifiers end at 5, so 99 names no method.
        QCOMPARE(b.disp->Invoke(99, IID_NULL, 0x409, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
                 DISP_E_MEMBERNOTFOUND);
    }

    void writeAndReadAnswersHelloWorld() {
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        VARIANT out;
        VariantInit(&out);
        // The answer does not depend on the text passed in, and the method works without
        // Initialise.
        QCOMPARE(b.Call("WriteAndRead", {Bridge::Str(QStringLiteral("anything"))}, &out).hr, S_OK);
        QCOMPARE(out.vt, VARTYPE(VT_BSTR));
        QCOMPARE(FromBstr(out.bstrVal), QStringLiteral("Hello World"));
        // The returned string belongs to the caller.
        VariantClear(&out);
    }

    void noConverterFailsWithNoDevicesFound() {
        QVERIFY(m_sim.Load("devices 0\n"));
        const QString log = Path(QStringLiteral("nodev.log"));
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        const CallResult r = b.Initialise(log, std::nullopt, 0);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QCOMPARE(r.description, QStringLiteral(" No Devices found\n"));
        QCOMPARE(r.source, QStringLiteral("Linkbridge.Comm.1"));
        // The log stops at the step that failed and repeats the message, leading space and line
        // end included.
        QVERIFY(ReadAll(log).endsWith(QStringLiteral("SPI_GetNumDevices\n No Devices found\n")));
        QVERIFY(m_sim.Events("SPI_OpenEx").empty());

        // An early-bound caller reads the same error record from the thread.
        IComm* comm = nullptr;
        QCOMPARE(b.disp->QueryInterface(IID_IComm, reinterpret_cast<void**>(&comm)), S_OK);
        // Called through the interface, the method itself returns DISP_E_EXCEPTION, and the texts
        // have to be fetched from the thread's error record.
        QCOMPARE(comm->Initialise(nullptr, nullptr, 0, 25), DISP_E_EXCEPTION);
        IErrorInfo* info = nullptr;
        QCOMPARE(GetErrorInfo(0, &info), S_OK);
        BSTR desc = nullptr, src = nullptr;
        GUID g{};
        info->GetDescription(&desc);
        info->GetSource(&src);
        info->GetGUID(&g);
        QCOMPARE(FromBstr(desc), QStringLiteral(" No Devices found\n"));
        QCOMPARE(FromBstr(src), QStringLiteral("Linkbridge.Comm.1"));
        // The record names the interface the error came from.
        QVERIFY(g == IID_IComm);
        SysFreeString(desc);
        SysFreeString(src);
        info->Release();
        QCOMPARE(comm->Uninitialise(), S_OK); // after a failed Initialise
        comm->Release();
    }

    void converterChoice_data() {
        QTest::addColumn<int>("devices");
        QTest::addColumn<int>("opened"); // -1: none
        QTest::addColumn<uint>("nameBuffer");
        QTest::newRow("one converter") << 1 << 0 << 100u;
        QTest::newRow("two converters: the second") << 2 << 1 << 50u;
        QTest::newRow("three converters: refused") << 3 << -1 << 0u;
    }
    // Runs Initialise with one, two and three converters and reads from the simulator which one
    // was chosen. With two it is the one at index 1; with three the bridge will not guess.
    void converterChoice() {
        QFETCH(int, devices);
        QFETCH(int, opened);
        QFETCH(uint, nameBuffer);
        QVERIFY(m_sim.Load(QByteArray("devices " + QByteArray::number(devices) + "\n" + kOneLog).constData()));
        const QString log = Path(QStringLiteral("choice%1.log").arg(devices));
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        const CallResult r = b.Initialise(log, std::nullopt, 0);
        const auto names = m_sim.Events("SPI_GetDeviceNameLocID");
        const auto opens = m_sim.Events("SPI_OpenEx");
        if (opened < 0) {
            QCOMPARE(r.hr, DISP_E_EXCEPTION);
            QVERIFY2(r.description.contains(QStringLiteral("3 converter devices found")), qPrintable(r.description));
            // After a refusal nothing has been opened, set up or written, so no device that might
            // be something else receives data.
            QVERIFY(opens.empty());
            QVERIFY(m_sim.Events("SPI_InitDevice").empty());
            QVERIFY(m_sim.Events("SPI_Write").empty());
        } else {
            QCOMPARE(r.hr, S_OK);
            QCOMPARE(names.size(), size_t(1));
            // arg is the device index asked for and arg2 the size of the name buffer, which
            // differs between the two paths: 100 bytes for one converter, 50 for the second of
            // two.
            QCOMPARE(names[0].arg, uint32_t(opened));
            QCOMPARE(names[0].arg2, uint32_t(nameBuffer));
            QCOMPARE(opens.size(), size_t(1));
            QCOMPARE(opens[0].device, uint32_t(opened));
            const auto clock = m_sim.Events("SPI_GetClock");
            const auto init = m_sim.Events("SPI_InitDevice");
            QCOMPARE(clock.size(), size_t(1));
            // The clock is asked for and the device set up with the same divisor.
            QCOMPARE(clock[0].arg, 29u);
            QCOMPARE(init.size(), size_t(1));
            QCOMPARE(init[0].arg, 29u);
            QCOMPARE(init[0].device, uint32_t(opened));
            // One converter logs each step; the second-of-two path names none of them.
            const QString text = ReadAll(log);
            // Only the end of the log is compared, since the lines before it contain the date.
            const QString steps = devices == 1 ? QStringLiteral("SPI_GetNumDevices\nSPI_GetDeviceNameLocID\n"
                                                                 "SPI_OpenEx\nSPI_GetClock\nSPI_InitDevice\n"
                                                                 "SPI_SetMode\nSuccess\n")
                                               : QStringLiteral("SPI_GetNumDevices\nSPI_GetClock\nSPI_InitDevice\n"
                                                                "SPI_SetMode\nSuccess\n");
            QVERIFY2(text.endsWith(steps), qPrintable(text));
        }
        QCOMPARE(b.Uninitialise().hr, S_OK);
        QCOMPARE(m_sim.openHandles(), 0u);
    }

    void releaseWithoutUninitialiseClosesTheConverter() {
        Bridge b;
        QVERIFY(Live(b, kOneLog));
        QCOMPARE(m_sim.openHandles(), 1u);
        // This drops the last reference, so destroying the object has to close the converter
        // without Uninitialise.
        b.Release();
        QCOMPARE(m_sim.openHandles(), 0u);
    }

    // Each row gives the arguments, the exact frame and the label written to the log. A frame
    // starts with 05 and the request code; an index, where there is one, stands between 02 and 03.
    void requestFramesByteForByte_data() {
        QTest::addColumn<int>("instruction");
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("label");
        QTest::newRow("1 headers") << 1 << "" << 0 << Frame({0x05, 0x10}) << "*** Request Headers           ***  ";
        // The index goes in as given, spaces included: "  12" is four characters.
        QTest::newRow("2 header length")
            << 2 << "  12" << 0 << Frame({0x05, 0x11, 0x02, ' ', ' ', '1', '2', 0x03})
            << "*** Request Header Length     ***  ";
        // An index and an offset are passed but must not show up: the frame is 06 and padding.
        QTest::newRow("3 acknowledge, index ignored")
            << 3 << "0001" << 7 << Frame({0x06}) << "*** Send acknowledgement      ***  ";
        // Only "0001" of "0001XY" is sent; the rest is dropped without an error.
        QTest::newRow("4 record, first four characters")
            << 4 << "0001XY" << 0 << Frame({0x05, 0x13, 0x02, '0', '0', '0', '1', 0x03})
            << "*** Request Measurement Record ***  ";
        // The offset follows the index as eight decimal digits with leading zeros: 131 becomes
        // 00000131.
        QTest::newRow("5 history offset 131")
            << 5 << "0001" << 131
            << Frame({0x05, 0x14, 0x02, '0', '0', '0', '1', '0', '0', '0', '0', '0', '1', '3', '1', 0x03})
            << "*** Request Time History Record ***  ";
        // Fills all eight digits, the largest value the field can hold.
        QTest::newRow("5 largest offset")
            << 5 << "0001" << 99999999
            << Frame({0x05, 0x14, 0x02, '0', '0', '0', '1', '9', '9', '9', '9', '9', '9', '9', '9', 0x03})
            << "*** Request Time History Record ***  ";
        // The first character is U+0141, and its low byte 0x41 is what goes out.
        QTest::newRow("index keeps the low 8 bits")
            << 4 << QString::fromUtf16(u"\u0141bcd") << 0 << Frame({0x05, 0x13, 0x02, 0x41, 'b', 'c', 'd', 0x03})
            << "*** Request Measurement Record ***  ";
    }
    void requestFramesByteForByte() {
        QFETCH(int, instruction);
        QFETCH(QString, index);
        QFETCH(int, offset);
        QFETCH(QByteArray, frame);
        QFETCH(QString, label);
        const QString log = Path(QStringLiteral("frame%1.log").arg(QTest::currentDataTag()).replace(' ', '_'));
        Bridge b;
        QVERIFY(Live(b, kOneLog, log));
        QCOMPARE(b.WriteBuffer(instruction, index, offset).hr, S_OK);
        const auto writes = m_sim.Events("SPI_Write");
        // A request is one single write, so the device sees the frame in one piece.
        QCOMPARE(writes.size(), size_t(1));
        const OndrixSimEvent& w = writes[0];
        QCOMPARE(w.controlBits, 8u);
        QCOMPARE(int(w.control[0]), 0xCC);
        QVERIFY(w.writeData);
        // 24 bytes of 8 bits each.
        QCOMPARE(w.dataBits, 192u);
        QCOMPARE(EventData(w).toHex(' '), frame.toHex(' '));
        // Bus settings: idle-low pins, chip select 0, LSB first, falling edge, no wait, high pins low.
        QVERIFY(!w.clockHigh && !w.dataOutHigh && !w.chipSelectHigh);
        QCOMPARE(w.chipSelectPin, 0u);
        QVERIFY(!w.controlMsbFirst && !w.controlRisingEdge && !w.waitForCompletion);
        QVERIFY(w.higherPinsAllInactiveLow);

        QString bytes;
        // The log writes bytes without leading zeros: 0x05 becomes "5 " and 0xAA "AA ". The cast
        // keeps bytes from 0x80 up from turning into negative numbers.
        for (char c : frame)
            bytes += QString::number(uint8_t(c), 16).toUpper() + ' ';
        const QString text = ReadAll(log);
        // The day may be padded with a space, so its first position allows a space or a digit.
        const QRegularExpression call(QStringLiteral("\nCComm::WriteBuffer\\(\\) \\w{3} \\w{3} [ \\d]\\d "
                                                     "\\d\\d:\\d\\d:\\d\\d \\d{4}\n"));
        QVERIFY2(text.contains(call), qPrintable(text));
        QVERIFY2(text.endsWith(label + bytes), qPrintable(text));
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    void refusedRequests_data() {
        QTest::addColumn<int>("instruction");
        QTest::addColumn<QString>("index");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("why");
        QTest::newRow("instruction 0") << 0 << "0001" << 0 << "Unknown instruction 0";
        QTest::newRow("instruction 6") << 6 << "0001" << 0 << "Unknown instruction 6";
        QTest::newRow("negative instruction") << -3 << "0001" << 0 << "Unknown instruction -3";
        QTest::newRow("short index for 2") << 2 << "12" << 0 << "needs four characters";
        QTest::newRow("empty index for 4") << 4 << "" << 0 << "needs four characters";
        QTest::newRow("short index for 5") << 5 << "001" << 0 << "needs four characters";
        QTest::newRow("negative offset") << 5 << "0001" << -1 << "outside 0 to 99,999,999";
        // 100,000,000 is the first value with nine digits, one more than the field in the frame
        // holds.
        QTest::newRow("nine-digit offset") << 5 << "0001" << 100000000 << "outside 0 to 99,999,999";
    }
    void refusedRequests() {
        QFETCH(int, instruction);
        QFETCH(QString, index);
        QFETCH(int, offset);
        QFETCH(QString, why);
        Bridge b;
        QVERIFY(Live(b, kOneLog));
        const CallResult r = b.WriteBuffer(instruction, index, offset);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QVERIFY2(r.description.contains(why), qPrintable(r.description));
        // The arguments are checked before anything is sent, so a refused request leaves the
        // converter untouched.
        QVERIFY(m_sim.Events("SPI_Write").empty());
        // The object stays usable.
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    void chunkedReadPollsBeforeEveryChunk_data() {
        QTest::addColumn<QByteArray>("ready");
        QTest::addColumn<int>("busy");
        QTest::newRow("0xAC at once") << QByteArray("AC") << 0;
        QTest::newRow("0xAC after 3 busy polls") << QByteArray("AC") << 3;
        QTest::newRow("0xAB drops a byte") << QByteArray("AB") << 0;
        QTest::newRow("alternating") << QByteArray("alternate") << 1;
    }
    // Reads one record of 473 bytes and then walks through the recorded reads, checking that each
    // chunk had its own polls and that the array holds exactly the chunks put together.
    void chunkedReadPollsBeforeEveryChunk() {
        QFETCH(QByteArray, ready);
        QFETCH(int, busy);
        const QByteArray scenario = "ready " + ready + "\nbusy " + QByteArray::number(busy) + "\n" + kOneLog;
        Bridge b;
        QVERIFY(Live(b, scenario.constData()));
        QCOMPARE(b.WriteBuffer(4, QStringLiteral("0001"), 0).hr, S_OK);
        // Removes the request just sent from the event list.
        m_sim.clear();
        QByteArray got;
        QCOMPARE(b.ReadBuffer(473, &got).hr, S_OK);
        QCOMPARE(b.locksAfterRead, 0u);

        // Expected: per chunk, busy not-ready polls, one ready poll, then n (+1 after 0xAB) bytes.
        const auto reads = m_sim.Events("SPI_Read");
        // 473 = 7 * 64 + 25, so the last chunk is shorter and still gets its own poll.
        const int chunks[] = {64, 64, 64, 64, 64, 64, 64, 25};
        size_t at = 0;
        QByteArray joined;
        for (int n : chunks) {
            for (int p = 0; p < busy; ++p) {
                QVERIFY(at < reads.size());
                QCOMPARE(reads[at].dataBits, 8u);
                QCOMPARE(int(uint8_t(reads[at].data[0])), 0x00);
                ++at;
            }
            // A ready poll and a data read have to follow; checking both here keeps the two index
            // steps below within the list.
            QVERIFY(at + 1 < reads.size());
            const OndrixSimEvent& poll = reads[at++];
            QCOMPARE(poll.dataBits, 8u);
            QCOMPARE(int(poll.control[0]), 0xCD);
            QVERIFY(!poll.dataMsbFirst && !poll.dataRisingEdge && !poll.controlMsbFirst && poll.higherPinsAllInactiveLow);
            const int status = uint8_t(poll.data[0]);
            QVERIFY(status == 0xAB || status == 0xAC);
            // After 0xAB one extra byte comes ahead of the data and has to be dropped: a 64-byte
            // chunk is then read as 65 bytes, 520 bits, against 512 after 0xAC.
            const int skip = status == 0xAB ? 1 : 0;
            const OndrixSimEvent& data = reads[at++];
            QCOMPARE(data.dataBits, uint32_t(8 * (n + skip)));
            if (skip)
                QCOMPARE(int(data.data[0]), 0xEE);
            joined += EventData(data).mid(skip);
        }
        // No read is left over, neither a further poll nor a second data read.
        QCOMPARE(at, reads.size());
        QCOMPARE(got.size(), 473);
        QCOMPARE(got, joined);
        // The simulator sends 0xEE as the extra byte, so finding one in the result would mean it
        // was not dropped.
        QVERIFY(!got.contains(char(0xEE)));
        // The reply starts with the code of the request: 0x13, as in the frame for instruction 4.
        QCOMPARE(uint8_t(got[0]), uint8_t(0x13));
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    void pollLimit_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("polls");
        // 498 busy answers, the ready one as poll 499 and then the data read: 500 reads in all.
        QTest::newRow("ready on poll 499") << QByteArray("busy 498") << true << 499;
        // The limit is hit when the 500th poll has been made, even if that very poll says ready,
        // so no data read follows.
        QTest::newRow("ready on poll 500 does not count") << QByteArray("busy 499") << false << 500;
        QTest::newRow("never ready") << QByteArray("fault never-ready") << false << 500;
    }
    void pollLimit() {
        QFETCH(QByteArray, setting);
        QFETCH(bool, ok);
        QFETCH(int, polls);
        const QString log = Path(QStringLiteral("polls%1.log").arg(polls + ok));
        Bridge b;
        QVERIFY(Live(b, (setting + "\n" + kOneLog).constData(), log));
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
        m_sim.clear();
        QByteArray got;
        const CallResult r = b.ReadBuffer(7, &got);
        const auto reads = m_sim.Events("SPI_Read");
        if (ok) {
            QCOMPARE(r.hr, S_OK);
            QCOMPARE(reads.size(), size_t(polls + 1));
        } else {
            QCOMPARE(r.hr, DISP_E_EXCEPTION);
            QCOMPARE(r.description, QStringLiteral("Timeout waiting for meter response"));
            QCOMPARE(reads.size(), size_t(polls));
            // The last poll is logged before the error. It shows AC when the converter became
            // ready just too late and 0 when it never did.
            QVERIFY(ReadAll(log).endsWith(QStringLiteral("Poll:0 Thrown Error : Timeout waiting for meter response")) ||
                    ReadAll(log).endsWith(QStringLiteral("Poll:AC Thrown Error : Timeout waiting for meter response")));
            // No data was read, so the caller's array still holds its fill pattern.
            QCOMPARE(got, QByteArray(7, char(0x5A)));
        }
        QCOMPARE(b.locksAfterRead, 0u);
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    void timeoutKeepsEarlierChunks() {
        Bridge b;
        // The converter delivers 64 bytes and then never becomes ready again, so the first chunk
        // of 100 arrives and the second one times out.
        QVERIFY(Live(b, (QByteArray("stall-after 64\n") + kOneLog).constData()));
        QCOMPARE(b.WriteBuffer(4, QStringLiteral("0001"), 0).hr, S_OK);
        QByteArray got;
        const CallResult r = b.ReadBuffer(100, &got);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QCOMPARE(r.description, QStringLiteral("Timeout waiting for meter response"));
        QCOMPARE(uint8_t(got[0]), uint8_t(0x13));
        // The 36 bytes after the first chunk are untouched.
        QCOMPARE(got.mid(64), QByteArray(36, char(0x5A)));
        QCOMPARE(b.locksAfterRead, 0u);
        // The object can be used again.
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    // Covers arrays that are too small, unused, missing or passed by value. The order matters: the
    // refused read at the start leaves an error record that the missing-array check must not see
    // again.
    void arrayChecks() {
        Bridge b;
        QVERIFY(Live(b, kOneLog));
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
        m_sim.clear();
        QByteArray got;
        // Too small an array: refused before anything is read; nothing is written past it.
        CallResult r = b.ReadBuffer(20, &got, 10);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QVERIFY2(r.description.contains(QStringLiteral("fewer than the 20 bytes")), qPrintable(r.description));
        QCOMPARE(got, QByteArray(10, char(0x5A)));
        QCOMPARE(b.locksAfterRead, 0u);
        // The size is checked against the whole count first, not chunk by chunk.
        QVERIFY(m_sim.Events("SPI_Read").empty());
        // A count of 0 or less reads nothing and succeeds.
        QCOMPARE(b.ReadBuffer(0, &got, 4).hr, S_OK);
        QCOMPARE(b.ReadBuffer(-5, &got, 4).hr, S_OK);
        QVERIFY(m_sim.Events("SPI_Read").empty());
        // A missing array fails to lock; that result comes back unchanged.
        IComm* comm = nullptr;
        QCOMPARE(b.disp->QueryInterface(IID_IComm, reinterpret_cast<void**>(&comm)), S_OK);
        SAFEARRAY* none = nullptr;
        // Called directly, the method returns the failure of the lock as it is, without turning it
        // into an exception.
        QCOMPARE(comm->ReadBuffer(&none, 7), E_INVALIDARG);
        // Late-bound, it arrives as an exception carrying that result, and no older record
        // (the refused read above left one) is passed off as its description.
        VARIANT nullArray;
        VariantInit(&nullArray);
        nullArray.vt = VT_ARRAY | VT_UI1 | VT_BYREF;
        nullArray.pparray = &none;
        r = b.Call("ReadBuffer", {nullArray, Bridge::Long(7)});
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        // hr says only that the method failed; the method's own result comes through in scode.
        QCOMPARE(r.scode, E_INVALIDARG);
        QVERIFY2(r.description.isEmpty(), qPrintable(r.description));
        // A by-value array works as well as a by-reference one.
        SAFEARRAY* arr = SafeArrayCreateVector(VT_UI1, 0, 7);
        VARIANT a;
        VariantInit(&a);
        a.vt = VT_ARRAY | VT_UI1;
        a.parray = arr;
        // Call frees only strings, so the array is still there to be looked at afterwards.
        QCOMPARE(b.Call("ReadBuffer", {a, Bridge::Long(7)}).hr, S_OK);
        QCOMPARE(int(static_cast<uint8_t*>(arr->pvData)[0]), 0x10);
        // Destroy would refuse a locked array, so this success also shows that the bridge gave its
        // lock back.
        QCOMPARE(SafeArrayDestroy(arr), S_OK);
        comm->Release();
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    // Records four exchanges to a file, checks the file byte by byte, then plays it back with no
    // converter present and expects the same replies.
    void recordThenPlayback() {
        const QString file = Path(QStringLiteral("replies.sim"));
        // A file left from before would upset the size checks.
        QFile::remove(file);
        struct Step {
            int instruction;
            const char* index;
            int offset;
            int read;
        };
        // The read lengths cover a single short chunk and longer replies: 473 bytes are 8 chunks
        // and 131 bytes are 3, namely 64, 64 and 3.
        const Step steps[] = {{1, "", 0, 7}, {2, "   0", 0, 7}, {4, "0001", 0, 473}, {5, "0001", 128, 131}};
        // Divides by 64 and rounds up: 7 gives 1, 131 gives 3.
        auto chunks = [](int n) { return (n + 63) / 64; };

        QVERIFY(m_sim.Load(kOneLog));
        QList<QByteArray> recorded;
        {
            Bridge b;
            QCOMPARE(b.Create(), S_OK);
            QCOMPARE(b.Initialise(std::nullopt, file, 1).hr, S_OK);
            qint64 size = 0;
            for (const Step& s : steps) {
                QCOMPARE(b.WriteBuffer(s.instruction, QString::fromLatin1(s.index), s.offset).hr, S_OK);
                QByteArray got;
                QCOMPARE(b.ReadBuffer(s.read, &got).hr, S_OK);
                recorded << got;
                // n + 1 bytes per chunk.
                size += s.read + chunks(s.read);
                // Checked after every read, so the data has to reach the file at once and not just
                // when the session ends. The steps add 8, 8, 481 and 134 bytes, 631 in total.
                QCOMPARE(QFileInfo(file).size(), size);
            }
            QCOMPARE(b.Uninitialise().hr, S_OK);
        }
        // The file is the chunks, each followed by 0x0A.
        QByteArray expectedFile;
        // Chunks start afresh with each read, so the 25-byte end of one reply is not joined to the
        // next.
        for (const QByteArray& r : recorded)
            for (int at = 0; at < r.size(); at += 64)
                expectedFile += r.mid(at, 64) + '\n';
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), expectedFile);

        // Playback needs no converter and sends nothing.
        QVERIFY(m_sim.Load("devices 0\n"));
        Bridge p;
        QCOMPARE(p.Create(), S_OK);
        QCOMPARE(p.Initialise(std::nullopt, file, 2).hr, S_OK);
        int i = 0;
        for (const Step& s : steps) {
            QCOMPARE(p.WriteBuffer(s.instruction, QString::fromLatin1(s.index), s.offset).hr, S_OK);
            QByteArray got;
            QCOMPARE(p.ReadBuffer(s.read, &got).hr, S_OK);
            // The file holds replies only, with no requests, so playback gives the right answers
            // only when the reads come in the recorded order and lengths.
            QCOMPARE(got, recorded[i++]);
        }
        // Past the end of the recording: 0xFF, no error.
        QByteArray tail;
        QCOMPARE(p.ReadBuffer(5, &tail).hr, S_OK);
        QCOMPARE(tail, QByteArray(5, char(0xFF)));
        QCOMPARE(p.Uninitialise().hr, S_OK);
        // Not one call reached the library during playback, not even the device count.
        QCOMPARE(m_sim.count(), 0u);
    }

    void simulationFileMustOpen_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("file");
        QTest::newRow("playback of a missing file") << 2 << "missing/none.sim";
        QTest::newRow("recording into a missing folder") << 1 << "missing/rec.sim";
        // A FIFO would block the open for ever (no writer, or no reader): refused at once.
        QTest::newRow("playback of a FIFO") << 2 << "play.fifo";
        QTest::newRow("recording into a FIFO") << 1 << "rec.fifo";
    }
    void simulationFileMustOpen() {
        QFETCH(int, mode);
        QFETCH(QString, file);
        // The FIFO is made once and reused if it exists already.
        if (file.endsWith(".fifo") && !QFileInfo::exists(Path(file)))
            QCOMPARE(::mkfifo(QFile::encodeName(Path(file)).constData(), 0600), 0);
        QVERIFY(m_sim.Load(kOneLog));
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        const CallResult r = b.Initialise(std::nullopt, Path(file), mode);
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QVERIFY2(r.description.startsWith(QStringLiteral("Cannot open the simulation file")), qPrintable(r.description));
        // The simulation file is opened before the converter, so its failure leaves no device
        // open.
        QVERIFY(m_sim.Events("SPI_OpenEx").empty());
        // Nothing to play back and no device: exchanges fail cleanly.
        QByteArray got;
        // The object still exists after the failed Initialise; its methods have to report an error
        // and not use a file or device that was never opened.
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, DISP_E_EXCEPTION);
        const CallResult read = b.ReadBuffer(7, &got);
        QCOMPARE(read.hr, DISP_E_EXCEPTION);
        QVERIFY2(read.description.contains(QStringLiteral("not open")), qPrintable(read.description));
        QCOMPARE(b.locksAfterRead, 0u);
        QCOMPARE(b.Uninitialise().hr, S_OK);
    }

    // A row names the library call that fails and its status, the method where that shows, and the
    // expected message and log ending. "fail SPI_Read 4 after 1" lets one read pass, so the poll
    // succeeds and the data read fails.
    void libraryErrors_data() {
        QTest::addColumn<QByteArray>("setting");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logTail");
        QTest::newRow("count")
            << QByteArray("fail SPI_GetNumDevices 5") << "Initialise" << "Insufficient resources"
            << " Thrown Error Insufficient resources";
        QTest::newRow("open") << QByteArray("fail SPI_OpenEx 10") << "Initialise" << "Device in use"
                              << " Thrown Error Device in use";
        QTest::newRow("init") << QByteArray("fail SPI_InitDevice 4") << "Initialise"
                              << "Input/output error on the USB converter"
                              << " Thrown Error Input/output error on the USB converter";
        QTest::newRow("write") << QByteArray("fail SPI_Write 4") << "WriteBuffer"
                               << "Input/output error on the USB converter"
                               << "Thrown Error Input/output error on the USB converter";
        QTest::newRow("poll") << QByteArray("fail SPI_Read 17") << "ReadBuffer" << "Timeout on the USB converter"
                              << "Thrown Error Timeout on the USB converter";
        QTest::newRow("data read") << QByteArray("fail SPI_Read 4 after 1") << "ReadBuffer"
                                   << "Input/output error on the USB converter"
                                   << "Poll:AC Thrown Error Input/output error on the USB converter";
        // The library reports success here but delivers too little; the bridge has to compare the
        // count with the 7 bytes it asked for.
        QTest::newRow("short data read") << QByteArray("short-read") << "ReadBuffer"
                                         << "The converter returned 6 bytes instead of 7"
                                         << "Poll:AC Thrown Error The converter returned 6 bytes instead of 7";
    }
    void libraryErrors() {
        QFETCH(QByteArray, setting);
        QFETCH(QString, method);
        QFETCH(QString, description);
        QFETCH(QString, logTail);
        QVERIFY(m_sim.Load((setting + "\n" + kOneLog).constData()));
        const QString log = Path(QStringLiteral("lib-%1.log").arg(QTest::currentDataTag()).replace(' ', '_'));
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        CallResult r = b.Initialise(log, std::nullopt, 0);
        // Goes only as far as the method under test; the calls before it have to succeed, so the
        // error cannot have come from an earlier step.
        if (method != QLatin1String("Initialise")) {
            QCOMPARE(r.hr, S_OK);
            r = b.WriteBuffer(1, QString(), 0);
            if (method == QLatin1String("ReadBuffer")) {
                QCOMPARE(r.hr, S_OK);
                QByteArray got;
                r = b.ReadBuffer(7, &got);
                QCOMPARE(b.locksAfterRead, 0u);
            }
        }
        QCOMPARE(r.hr, DISP_E_EXCEPTION);
        QCOMPARE(r.description, description);
        QCOMPARE(r.source, QStringLiteral("Linkbridge.Comm.1"));
        QVERIFY2(ReadAll(log).endsWith(logTail), qPrintable(ReadAll(log)));
        QCOMPARE(b.Uninitialise().hr, S_OK);
        // Whatever step failed, Uninitialise leaves no converter open.
        QCOMPARE(m_sim.openHandles(), 0u);
    }

    // Writes a live session and a playback session to one log and compares the whole text, with
    // the dates replaced because they change from run to run.
    void logFileTexts() {
        const QString log = Path(QStringLiteral("session.log"));
        // The bridge appends to the log, so an old file would add to the text compared below.
        QFile::remove(log);
        QVERIFY(m_sim.Load(kOneLog));
        {
            Bridge b;
            QCOMPARE(b.Create(), S_OK);
            QCOMPARE(b.Initialise(log, std::nullopt, 0).hr, S_OK);
            QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
            QByteArray got;
            QCOMPARE(b.ReadBuffer(7, &got).hr, S_OK);
            QCOMPARE(b.Uninitialise().hr, S_OK);
        }
        {
            // Playback writes its file position before each chunk; the log is appended to.
            const QString sim = Path(QStringLiteral("session.sim"));
            QFile f(sim);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One recorded reply of 7 bytes and its 0x0A. The literal is split because a hex
            // escape takes in all hex digits after it and would swallow the 0001.
            f.write(QByteArray("\x10\x02" "0001\x03\n", 8));
            f.close();
            Bridge b;
            QCOMPARE(b.Create(), S_OK);
            QCOMPARE(b.Initialise(log, sim, 2).hr, S_OK);
            QByteArray got;
            QCOMPARE(b.ReadBuffer(7, &got).hr, S_OK);
            QCOMPARE(b.Uninitialise().hr, S_OK);
        }
        QString text = ReadAll(log);
        // Every date is the C library's 24-character form.
        const QRegularExpression date(QStringLiteral("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                                                     "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                                                     "[ 1-3]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n"));
        // Four dates from the live session and three from playback, which skips WriteBuffer.
        // Counting before replacing catches a date in the wrong form.
        QCOMPARE(text.count(date), 7);
        text.replace(date, QStringLiteral("<date>\n"));
        // The live reads log each poll; playback logs the file position between the dashes
        // instead, 0 for the first chunk. Its Initialise lists no library calls.
        const QString expected = QStringLiteral(
            "\nREVISED DRIVER PROTOCOL\n\nCComm::Initialise() <date>\n"
            "SPI_GetNumDevices\nSPI_GetDeviceNameLocID\nSPI_OpenEx\nSPI_GetClock\nSPI_InitDevice\nSPI_SetMode\n"
            "Success\n"
            "\nCComm::WriteBuffer() <date>\n*** Request Headers           ***  "
            "5 10 AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA AA "
            "\nCComm::ReadBuffer() <date>\nPoll:AC 10 2 30 30 30 31 3 \n"
            "\nCComm::UnInitialise() <date>\n"
            "\nREVISED DRIVER PROTOCOL\n\nCComm::Initialise() <date>\n"
            "\nCComm::ReadBuffer() <date>\nBef----0----10 2 30 30 30 31 3 \n"
            "\nCComm::UnInitialise() <date>\n");
        QCOMPARE(text, expected);
    }

    void nullOrEmptyLogNameLogsNothing_data() {
        QTest::addColumn<bool>("null");
        QTest::newRow("null string") << true;
        QTest::newRow("empty string") << false;
    }
    // Works in an empty folder, so a file created by mistake under a relative name would show up
    // there.
    void nullOrEmptyLogNameLogsNothing() {
        QFETCH(bool, null);
        QTemporaryDir cwd;
        const QString old = QDir::currentPath();
        QDir::setCurrent(cwd.path());
        Bridge b;
        QVERIFY(Live(b, kOneLog, null ? std::nullopt : std::optional<QString>(QString())));
        QCOMPARE(b.WriteBuffer(1, QString(), 0).hr, S_OK);
        QByteArray got;
        QCOMPARE(b.ReadBuffer(7, &got).hr, S_OK);
        QCOMPARE(b.Uninitialise().hr, S_OK);
        // The old folder comes back before the temporary one is removed at the end of the test.
        QDir::setCurrent(old);
        QVERIFY(QDir(cwd.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void callsFromAnotherThreadAreRefused() {
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        IComm* comm = nullptr;
        QCOMPARE(b.disp->QueryInterface(IID_IComm, reinterpret_cast<void**>(&comm)), S_OK);
        HRESULT there = S_OK;
        // The raw pointer is handed to the thread as it is, with no marshalling, so the bridge
        // itself has to notice the foreign thread.
        std::thread t([&] { there = comm->Uninitialise(); });
        t.join();
        // The result is read after the join, when the thread can no longer be writing it.
        QCOMPARE(there, RPC_E_WRONG_THREAD);
        // The same call succeeds on the thread that created the object, so the refusal was about
        // the thread alone.
        QCOMPARE(comm->Uninitialise(), S_OK);
        comm->Release();
    }

    // Watches the server library load and unload. It may go only when there are no live objects
    // and no server locks, so each of the two is tried on its own.
    void serverUnloadsWhenCountsReachZero() {
        const QByteArray server = QFileInfo(QStringLiteral(LINKBRIDGE_PATH)).canonicalFilePath().toUtf8();
        auto loaded = [&] {
            // RTLD_NOLOAD gives a handle only if the library is already loaded. That handle counts
            // as a use, so it is closed again or the check itself would keep the library in
            // memory.
            void* h = dlopen(server.constData(), RTLD_NOW | RTLD_NOLOAD);
            if (h)
                dlclose(h);
            return h != nullptr;
        };
        // Earlier slots may have left the unused server loaded, so it is unloaded first to get a
        // known start.
        CoFreeUnusedLibraries();
        QVERIFY(!loaded());
        Bridge b;
        QCOMPARE(b.Create(), S_OK);
        QVERIFY(loaded());
        CoFreeUnusedLibraries();
        QVERIFY(loaded()); // a live object keeps it
        b.Release();

        IClassFactory* factory = nullptr;
        QCOMPARE(CoGetClassObject(CLSID_Comm, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory)),
                 S_OK);
        // The lock belongs to the server, not to this factory, and so outlives the release on the
        // next line.
        QCOMPARE(factory->LockServer(1), S_OK);
        factory->Release();
        CoFreeUnusedLibraries();
        QVERIFY(loaded()); // a lock keeps it
        // The first factory is gone, so a new one is fetched just to take the lock back.
        QCOMPARE(CoGetClassObject(CLSID_Comm, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory)),
                 S_OK);
        QCOMPARE(factory->LockServer(0), S_OK);
        factory->Release();
        CoFreeUnusedLibraries();
        // Objects, factories and locks are all gone, and now the library has to be unloaded.
        QVERIFY(!loaded());
    }
};

QTEST_GUILESS_MAIN(TestLinkbridge)
#include "tst_linkbridge.moc"
