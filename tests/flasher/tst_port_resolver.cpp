// The COM<n> resolver: ports.conf parsing, device discovery order and number assignment.
#include "PortResolver.h"

#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <sys/stat.h>

using namespace tremora::ports;

Q_DECLARE_METATYPE(std::string)

namespace {
// The temporary stream is destroyed at the end of the statement, so the text is flushed and closed
// before the caller reads the file back. The parent directory must exist already: a failed open is
// not reported here.
void WriteFile(const QString& path, const std::string& text) {
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}
}  // namespace

class TestPortResolver : public QObject {
    Q_OBJECT
private slots:
    // Numbers from 0 to 255 are accepted, and the text must be digits alone. For the rows marked
    // false the number column is a filler that the test never compares.
    void parsePortNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("number");
        QTest::newRow("plain") << "3" << true << 3;
        QTest::newRow("zero") << "0" << true << 0;
        QTest::newRow("highest") << "255" << true << 255;
        QTest::newRow("leading zero") << "007" << true << 7;
        QTest::newRow("too high") << "256" << false << 0;
        QTest::newRow("empty") << "" << false << 0;
        QTest::newRow("name") << "COM3" << false << 0;
        QTest::newRow("sign") << "+3" << false << 0;
        QTest::newRow("negative") << "-1" << false << 0;
        QTest::newRow("blank") << " 3" << false << 0;
        QTest::newRow("path") << "/dev/ttyUSB0" << false << 0;
        QTest::newRow("hex") << "0x3" << false << 0;
    }
    void parsePortNumber() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(int, number);
        // -1 is outside the accepted range, so finding it again after a refusal shows that the
        // parser left the output alone.
        int n = -1;
        QCOMPARE(ParsePortNumber(text.toStdString(), n), ok);
        if (ok)
            QCOMPARE(n, number);
        else
            QCOMPARE(n, -1);
    }

    void parsePortsConf() {
        std::vector<std::string> problems;
        PortTable t = ParsePortsConf(
            "# test ports\n"
            "COM3=/dev/pts/7\n"
            "  com12 = /dev/ttyUSB4  \r\n"
            "COM5\n"            // no '='
            "COM999=/dev/x\n"   // not a port number
            "COMx=/dev/y\n"
            "COM4=/dev/a\n"
            "COM4=\n"           // an empty value removes the line before
            "COM9=/dev/ttyUSB0 # the grinder's meter\n"
            "   # indented comment\n"
            "auto=maybe\n"
            "auto=no",
            &problems);
        QCOMPARE(t.listed.size(), size_t(3));
        QCOMPARE(t.listed.at(3), std::string("/dev/pts/7"));
        QCOMPARE(t.listed.at(12), std::string("/dev/ttyUSB4"));
        QCOMPARE(t.listed.at(9), std::string("/dev/ttyUSB0"));
        // The deciding "auto=no" is the last line and has no newline, so this also shows that an
        // unterminated line is read.
        QVERIFY(!t.autoMap);
        QCOMPARE(problems.size(), size_t(4));
        const char* badLines[] = {"line 4: \"COM5\"", "line 5: \"COM999=/dev/x\"", "line 6: \"COMx=/dev/y\"",
                                  "line 11: \"auto=maybe\""};
        // rfind with position 0 matches only at the start, so the wording after the quoted line is
        // free to change. The size check above keeps the index inside badLines.
        for (size_t i = 0; i < problems.size(); ++i)
            QVERIFY2(problems[i].rfind(badLines[i], 0) == 0, problems[i].c_str());
        QVERIFY(ParsePortsConf("").autoMap);
        QVERIFY(ParsePortsConf("auto=yes").autoMap);
    }

    // A scan resolves every number: a bad line is still reported once, with its line number.
    void badLineReportedOnce() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("ports.conf");
        WriteFile(path, "auto=no\nCOM1 /dev/ttyUSB0\n");
        // Static storage lets the lambda below use the vector without a capture.
        static std::vector<std::string> reports;
        reports.clear();
        SetProblemListener([](const std::string& r) { reports.push_back(r); });
        for (int i = 0; i < 3; ++i)
            QVERIFY(ReadPortsConf(path.toStdString()).listed.empty());
        SetProblemListener(nullptr);
        QCOMPARE(reports.size(), size_t(1));
        QCOMPARE(reports[0].rfind(path.toStdString() + ", line 2: \"COM1 /dev/ttyUSB0\"", 0), size_t(0));
    }

    // Listed numbers win; unlisted numbers take the unlisted devices in order, from COM1.
    void assignPorts() {
        PortTable t;
        t.listed = {{1, "/dev/pts/3"}, {3, "/dev/ttyUSB1"}};
        // /dev/ttyUSB1 already belongs to COM3, so it is passed over: ttyUSB0 takes 2, ttyACM0
        // takes 4 because 3 is listed, and ttyS0 takes 5. COM1 keeps its path although the device
        // list does not contain it.
        std::vector<std::string> devs = {"/dev/ttyUSB0", "/dev/ttyUSB1", "/dev/ttyACM0", "/dev/ttyS0"};
        std::vector<PortEntry> want = {
            {1, "/dev/pts/3"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}, {4, "/dev/ttyACM0"}, {5, "/dev/ttyS0"}};
        QVERIFY(AssignPorts(t, devs) == want);
        t.autoMap = false;
        std::vector<PortEntry> listedOnly = {{1, "/dev/pts/3"}, {3, "/dev/ttyUSB1"}};
        QVERIFY(AssignPorts(t, devs) == listedOnly);
        QVERIFY(AssignPorts(PortTable{}, {}).empty());
    }

    // Numeric order inside each kind (ttyUSB10 after ttyUSB2), kinds in fixed order, and
    // ttyS nodes without a UART, ptys and look-alikes left out.
    void machineDevicesOrder() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString dev = dir.filePath("dev"), sys = dir.filePath("sys");
        QVERIFY(QDir().mkpath(dev) && QDir().mkpath(sys));
        // The names are created out of order and as plain files, so the result rests on the names
        // and the sys tree, not on the node type.
        for (const char* n : {"ttyS1", "ttyS0", "ttyS2", "ttyACM0", "ttyUSB10", "ttyUSB2", "ttyUSBx", "tty0",
                              "ptmx", "ttyACM"})
            WriteFile(dev + "/" + n, "");
        // Type 0 drops ttyS0 and type 4 keeps ttyS1; ttyS2 gets no entry at all and is dropped
        // too.
        for (auto [name, type] : {std::pair{"ttyS0", "0"}, {"ttyS1", "4"}}) {
            QVERIFY(QDir().mkpath(sys + "/" + name));
            WriteFile(sys + "/" + name + "/type", std::string(type) + "\n");
        }
        const std::string d = dev.toStdString();
        std::vector<std::string> want = {d + "/ttyUSB2", d + "/ttyUSB10", d + "/ttyACM0", d + "/ttyS1"};
        QCOMPARE(MachineSerialDevices(d, sys.toStdString()), want);
        QVERIFY(MachineSerialDevices(dir.filePath("none").toStdString(), sys.toStdString()).empty());
    }

    // The file is found under XDG_CONFIG_HOME; a missing file lists nothing of its own.
    void resolveThroughConfig() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // The variable belongs to the whole process, so its value is kept for the last line to put
        // back.
        const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        QCOMPARE(ConfigFilePath(), (dir.path() + "/Tremora/ports.conf").toStdString());
        // Only the listed ports are checked, since automatic mapping could still find devices on
        // the host.
        QVERIFY(ReadPortsConf(ConfigFilePath()).listed.empty());
        QVERIFY(QDir().mkpath(dir.filePath("Tremora")));
        // "auto=no" makes the results below independent of the host's own serial devices: COM1
        // resolves to an empty string and COM7 is the single entry.
        WriteFile(dir.filePath("Tremora/ports.conf"), "auto=no\nCOM7=/dev/pts/42\n");
        QCOMPARE(ResolvePort(7), std::string("/dev/pts/42"));
        QCOMPARE(ResolvePort(1), std::string());
        QCOMPARE(ListPorts().size(), size_t(1));
        qputenv("XDG_CONFIG_HOME", oldXdg);
    }
};

// No display is needed to run this. The moc file is included because the Q_OBJECT class is defined
// in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPortResolver)
#include "tst_port_resolver.moc"
