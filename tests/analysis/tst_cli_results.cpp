// tremora-cli results: the clipboard text of every group table, with the field lists
// of the settings store or the defaults.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"

// Runs the results command against a temporary settings folder and checks the exact bytes it
// writes, its error output and its exit code. All tests share that folder, so init() removes the
// store before each of them, and a test that needs stored field lists writes them before it calls
// run(). Expected text comes from a golden file where the default lists apply and from literals
// where stored ones do.
class TestCliResults : public QObject {
    Q_OBJECT
    QTemporaryDir config;

    using Run = CliRun;
    Run run(const QStringList& args) { return RunCli(config.path(), QStringList{"results"} + args); }
    QString data(const QString& name) const {
        return QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/analysis/" + name;
    }
    void writeStore(const QByteArray& text) {
        QDir().mkpath(config.filePath("Tremora"));
        QFile f(config.filePath("Tremora/Tremora.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

private slots:
    void init() { QFile::remove(config.filePath("Tremora/Tremora.ini")); }

    void defaultListsMatchTheGoldenText() {
        QFile golden(data("results_clipboard.txt"));
        // Opened without QIODevice::Text, so the CRLF line ends reach the comparison unchanged.
        QVERIFY(golden.open(QIODevice::ReadOnly));
        const Run r = run({data("results.cd5")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, golden.readAll());
        QVERIFY(r.err.isEmpty());
    }

    void storedListsApplyUnlessDefaults() {
        // Each id is a slot number plus one, and the first negative id ends the list: 1,19,-2
        // shows slot 0 (No) and slot 18 (Exposure Points).
        writeStore("[Settings]\nVersion=100\n[Preferences]\nFields\\HARM_Clipboard=\"1,19,-2\"\n"
                   "Fields\\HARM_Screen=\"1,14\"\nFields\\WBV_Clipboard=\"1\"\nFields\\VDV_Clipboard=\"13\"\n"
                   "Fields\\SingleAxis_Clipboard=\"6\"\n");
        const Run r = run({data("results.cd5")});
        QCOMPARE(r.code, 0);
        // The totals are not plain column sums: 250 is 100 + 150 without the third row's 4, and
        // the last shift VDV is the fourth root of 8.00^4 + 10.09^4, about 10.97.
        QCOMPARE(r.out, QByteArray("Drill\r\nNo\tExposure Points\t\r\n\r\n1\t100\r\n2\t150\r\n3\t4\r\n\t250\t\r\n\r\n"
                                   "Seat\r\nNo\t\r\n\r\n1\r\n2\r\n\r\n"
                                   "Seat\r\nShift VDV\t\r\n\r\n8.00\r\n10.09\r\n10.97\t\r\n\r\n"
                                   "Pump\r\nX\t\r\n\r\n3.100\r\n"));
        // HARM_Screen holds 1,14, so the second column is now slot 13, Ai(8).
        const Run screen = run({data("results.cd5"), "--output", "screen"});
        QVERIFY(screen.out.startsWith("Drill\r\nNo\tAi(8)\t\r\n\r\n1\t2.50\r\n"));
        // The store is still in place here; --defaults has to pass over it.
        const Run defaults = run({data("results.cd5"), "--defaults"});
        QFile golden(data("results_clipboard.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(defaults.out, golden.readAll());
    }

    void storeOfAnotherVersionKeepsDefaultLists() {
        writeStore("[Settings]\nVersion=99\n[Preferences]\nFields\\HARM_Clipboard=\"1\"\n");
        const Run r = run({data("results.cd5")});
        // Had the list from version 99 applied, the header would end after No.
        QVERIFY(r.out.startsWith("Drill\r\nNo\tTime\tDate\t"));
    }

    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // Code 2 means the arguments themselves are refused, code 1 that they are well formed but
        // the file cannot be read.
        QTest::newRow("no file") << QStringList{} << 2;
        QTest::newRow("bad output") << QStringList{"x.cd5", "--output", "paper"} << 2;
        QTest::newRow("output without value") << QStringList{"x.cd5", "--output"} << 2;
        QTest::newRow("two files") << QStringList{"a.cd5", "b.cd5"} << 2;
        QTest::newRow("missing file") << QStringList{"/nonexistent/x.cd5"} << 1;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const Run r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliResults)
#include "tst_cli_results.moc"
