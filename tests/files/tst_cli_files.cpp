// tremora-cli dump and convert, run as a separate program the way batch users run it.
#include "CliProcess.h"
#include "FixtureFiles.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
using Run = CliResult;

// The arguments go straight to the program named by TREMORA_CLI, with no shell between, so spaces
// and special characters arrive as written. FinishCli waits up to 60 seconds. A program that could
// not be started, for instance because the variable is unset, comes back with code -1 and empty
// output, so checking the code first tells this from a wrong answer.
Run Cli(const QStringList& args) {
    QProcess p;
    p.start(qEnvironmentVariable("TREMORA_CLI"), args);
    return FinishCli(p);
}
} // namespace

class TestCliFiles : public QObject {
    Q_OBJECT
private slots:
    void dumpsEveryFolderInFileOrder() {
        const Run r = Cli({"dump", FixturePath("survey.cd5")});
        QCOMPARE(r.code, 0);
        // An exact comparison with nothing, so even a harmless warning fails this test.
        QCOMPARE(r.err, QByteArray());
        QCOMPARE(r.out, ReadAll(FixturePath("survey.dump.txt")));
    }

    void dumpsSeveralFolders() {
        QTemporaryDir dir;
        QStringList lines = {"2/Date"};
        // mid(1) drops the example's own first line, because the folder count stands once at the
        // top: one header and twice 36 lines make 73.
        lines += Example37Lines().mid(1);
        lines += Example37Lines().mid(1);
        WriteAll(dir.filePath("two.cd3"), Lines(lines));
        const Run r = Cli({"dump", dir.filePath("two.cd3")});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("folders: 2\nfolder: 1\n"));
        QVERIFY(r.out.contains("\nfolder: 2\n  name: Site A\n  grouped by: Date\n"));
    }

    // Qt Test runs refusesBadInput once for each row here. The column names and types must match
    // its QFETCH lines. Code 1 goes with input that cannot be used, code 2 with wrong arguments.
    void refusesBadInput_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("code");
        QTest::newRow("damaged") << QStringList{"dump", FixturePath("damaged_duration.cd3")}
                                 << QByteArray("Duration is not numeric \"01a005\" (line 33 of damaged_duration.cd3)\n") << 1;
        QTest::newRow("cut short") << QStringList{"dump", FixturePath("damaged_cut_short.cd5")}
                                   << QByteArray("Input past end of file (line 100 of damaged_cut_short.cd5)\n") << 1;
        QTest::newRow("missing") << QStringList{"dump", "/nonexistent/a.cd5"}
                                 << QByteArray("Cannot open /nonexistent/a.cd5: the file does not exist\n") << 1;
        // /dev/zero has no end, so a program that tried to read it whole would not finish and
        // FinishCli would return -1 instead of 1.
        QTest::newRow("device never read") << QStringList{"dump", "/dev/zero"}
                                           << QByteArray("Cannot open /dev/zero: not a data file\n") << 1;
        QTest::newRow("no file given") << QStringList{"dump"} << QByteArray("usage: tremora-cli dump FILE\n") << 2;
        QTest::newRow("convert one argument") << QStringList{"convert", "a"}
                                              << QByteArray("usage: tremora-cli convert IN OUT\n") << 2;
        QTest::newRow("convert damaged") << QStringList{"convert", FixturePath("damaged_mode.cd3"), "/tmp/never.cd5"}
                                         << QByteArray("Unknown measurement mode code \"6\" (line 17 of damaged_mode.cd3)\n") << 1;
    }
    void refusesBadInput() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        QFETCH(int, code);
        const Run r = Cli(args);
        QCOMPARE(r.code, code);
        QCOMPARE(r.err, message);
        QCOMPARE(r.out, QByteArray());
    }

    void warnsAndGoesOn() {
        QTemporaryDir dir;
        QStringList lines = Example37Lines();
        lines[34] = "abc/1/2";
        WriteAll(dir.filePath("vdv.cd3"), Lines(lines));
        const Run r = Cli({"dump", dir.filePath("vdv.cd3")});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray("Error. Non-numeric value found in file\n"));
        QVERIFY(r.out.contains("folders: 1\n"));
    }

    void convertsBetweenForms() {
        QTemporaryDir dir;
        const QString newer = dir.filePath("example.cd5");
        // The output's name selects the form to write, and the capitals in .CD3 must select the
        // older form just as .cd3 does.
        const QString older = dir.filePath("back.CD3");
        Run r = Cli({"convert", FixturePath("example37.cd3"), newer});
        QCOMPARE(r.code, 0);
        // The newer form of this one-log example has 58 lines more than the older, 95 in all.
        QCOMPARE(ReadAll(newer).count("\r\n"), 37 + 58);
        r = Cli({"convert", newer, older});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(older), ReadAll(FixturePath("example37.cd3")));
        r = Cli({"convert", FixturePath("survey.cd5"), dir.filePath("same.cd5")});
        QCOMPARE(r.code, 0);
        QCOMPARE(ReadAll(dir.filePath("same.cd5")), ReadAll(FixturePath("survey.cd5")));
    }

    void convertRefusesSeveralFoldersAndBadTargets() {
        QTemporaryDir dir;
        QStringList lines = {"2"};
        lines += Example37Lines().mid(1);
        lines += Example37Lines().mid(1);
        WriteAll(dir.filePath("two.cd3"), Lines(lines));
        Run r = Cli({"convert", dir.filePath("two.cd3"), dir.filePath("out.cd5")});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err, QByteArray("Error. Cannot save a file with multiple folders \n"));
        QVERIFY(!QFile::exists(dir.filePath("out.cd5")));
        r = Cli({"convert", FixturePath("example37.cd3"), dir.filePath("no/such/dir/out.cd5")});
        QCOMPARE(r.code, 1);
        // Only the beginning is compared, which leaves the reason after the path open.
        QVERIFY(r.err.startsWith("Cannot write " + dir.filePath("no/such/dir/out.cd5").toUtf8()));
    }

    void convertRegroupsLikeGroupFolderBy() {
        QTemporaryDir dir;
        const QString out = dir.filePath("by-date.cd3");
        // The lower-case "date" must be accepted like "Date".
        Run r = Cli({"convert", "--group-by", "date", FixturePath("example37.cd3"), out});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.err, QByteArray());
        QStringList expected = Example37Lines();
        expected[0] = "1/Date";
        // Index 12 is the name of the only group. Apart from it and the header, regrouping must
        // leave every line as it was.
        expected[12] = "15/03/11"; // the group is named by the log's start date
        QCOMPARE(ReadAll(out), Lines(expected));
        r = Cli({"convert", "--group-by", "Shift", FixturePath("example37.cd3"), out});
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.startsWith("Error. --group-by takes Date, Location, Tool, Record or Employee"));
    }

    // Two groups of 16400 logs, every log on another date: by date they would need 32800
    // groups, more than a folder can hold. Nothing is written.
    void convertRefusesRegroupingPastTheLimit() {
        QTemporaryDir dir;
        const QStringList one = Example37Lines();
        QStringList lines = one.mid(0, 11); // header, folder lines, no locations
        lines[0] = "1/Tool";
        lines << "2";
        int n = 0;
        for (int g = 0; g < 2; ++g) {
            // Five lines open each group, matching indexes 12 to 16 of the example. The fourth is
            // the number of logs that follow.
            lines << QString("Tool %1").arg(g + 1) << QString::number(g + 1) << "" << "16400" << "1";
            for (int i = 0; i < 16400; ++i, ++n) {
                // Indexes 17 to 35 are the 19 lines of the example's single log.
                QStringList m = one.mid(17, 19);
                // Day, month and year count up like digits, so no two n give the same three. n
                // runs on across both groups: the second starts at 16400 with 2/2/44, and the
                // last, 32799, gives 2/3/88, which keeps the year within two digits.
                m[4] = QString::number(1 + n % 31);        // day
                m[5] = QString::number(1 + n / 31 % 12);   // month
                m[6] = QString::number(n / (31 * 12));     // two-digit year
                lines += m;
            }
        }
        lines << "0";
        const QString in = dir.filePath("survey.cd3");
        QVERIFY(WriteAll(in, Lines(lines)));
        const QString out = dir.filePath("out.cd5");
        Run r = Cli({"convert", "--group-by", "Date", in, out});
        QCOMPARE(r.code, 1);
        // 32800 groups are 33 over the limit.
        QCOMPARE(r.err, QByteArray("Error. A folder cannot hold more than 32767 measurement groups. Nothing was changed.\n"));
        QVERIFY(!QFile::exists(out));
        // The older form has no employee: by employee all 32800 logs would share one group.
        r = Cli({"convert", "--group-by", "Employee", in, out});
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err,
                 QByteArray("Error. A measurement group cannot hold more than 32767 measurements. Nothing was changed.\n"));
        QVERIFY(!QFile::exists(out));
        // Without regrouping, the same file converts, since its two groups of 16400 are within
        // both limits. This shows that the refusals came from the regrouping and not from the
        // input. It has to run last, because it creates the file whose absence is checked above.
        r = Cli({"convert", in, out});
        QCOMPARE(r.code, 0);
    }
};

// The guiless main sets up no window system, so the tests also run without a display.
QTEST_GUILESS_MAIN(TestCliFiles)
#include "tst_cli_files.moc"
