// tremora-cli copy, summary and chart: the texts a tab, a location or the log information
// box would give, the chart pictures, and the refusals for what the file does not show.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"

// Runs the copy, summary and chart commands on sample folders and compares text output byte for
// byte, with literals for short tables and golden files for long ones. Charts are written to a
// temporary directory, loaded back and checked for size, not for what they draw. The last test
// feeds in well-formed commands that ask for something the folder lacks and expects exit code 1, a
// message and no output. No test here writes a settings store, so the field lists are the
// defaults.
class TestCliViews : public QObject {
    Q_OBJECT
    QTemporaryDir config;

    using Run = CliRun;
    Run run(const QStringList& args) { return RunCli(config.path(), args); }
    static QString data(const QString& name) { return QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/" + name; }
    // A file that cannot be opened gives empty text, so a missing golden file shows up as a failed
    // comparison with the real output.
    static QByteArray file(const QString& name) {
        QFile f(data(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void calculatorCopyIsTheGroupTable() {
        const Run r = run({"copy", data("analysis/results.cd5"), "--group", "1", "--tab", "Calculator"});
        QCOMPARE(r.code, 0);
        const QByteArray golden = file("analysis/results_clipboard.txt");
        // The results command writes the same table first, then a blank line before the next.
        QVERIFY(!r.out.isEmpty());
        // The copy itself ends without a line end, so the CRLF that closes the table's last line
        // and the blank line after it are added here. They also make a copy that breaks off inside
        // a row fail.
        QVERIFY2(golden.startsWith(r.out + "\r\n\r\n"), r.out.constData());
    }

    void historyTableCopy() {
        const Run r = run({"copy", data("files/survey.cd5"), "--group", "1", "--tab", "History (Table)", "--param", "1"});
        QCOMPARE(r.code, 0);
        // Rows end with a tab but the header does not, unlike the results table, whose header has
        // one.
        QCOMPARE(r.out, QByteArray("Time\tX\tY\tZ\r\n"
                                   "08:00:13\t1.00\t1.25\t1.50\t\r\n"
                                   "08:00:14\t2.00\t2.25\t2.50\t\r\n"
                                   "08:00:15\t3.00\t3.25\t3.50\t\r\n"));
    }

    void locationCopy() {
        // A location is copied as a whole, so neither --group nor --tab is given.
        const Run r = run({"copy", data("files/survey.cd5"), "--location", "1"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("Pump room\r\nNo\tDate\tTime\tUnit\tDetector\tFilter\tType\tInc\r\n\r\n"
                                   "1\t15/03/11\t10:05\t1.25um\tRMS\tLinear\tACC\tYes\r\n"
                                   "2\t15/03/11\t10:06\t0.00um\tPeak\tHigh Pass\tVEL\tNo\r\n"));
    }

    void summaryMatchesTheGoldenText() {
        const Run r = run({"summary", data("files/survey.cd5"), "--group", "1"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, file("analysis/survey_summary.txt"));
    }

    void chartPictures_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("history") << QStringList{"--group", "1", "--tab", "History (Graph)"};
        QTest::newRow("snapshot") << QStringList{"--snapshot", "1"};
        QTest::newRow("location") << QStringList{"--location", "1", "--size", "640x480"};
    }
    void chartPictures() {
        QFETCH(QStringList, args);
        // A new directory for each data row, so a picture left by an earlier row cannot satisfy a
        // run that wrote none.
        QTemporaryDir out;
        const QString png = out.filePath("chart.png");
        const Run r = run(QStringList{"chart", data("files/survey.cd5"), "--png", png} + args);
        QVERIFY2(r.code == 0, r.err.constData());
        const QImage image(png);
        // A null image means the file is absent or is not a readable picture.
        QVERIFY(!image.isNull());
        // Only the location row passes --size and expects 640x480; the other two pin the default
        // of 1000x600.
        QCOMPARE(image.size(), args.contains("--size") ? QSize(640, 480) : QSize(1000, 600));
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QByteArray>("message");
        const QString survey = data("files/survey.cd5");
        QTest::newRow("no such group") << QStringList{"copy", survey, "--group", "9", "--tab", "Calculator"}
                                       << QByteArray("the folder has no group 9");
        // A name that is no tab at all gets a different message from a real tab that the group
        // does not show, as in the next row.
        QTest::newRow("unknown tab") << QStringList{"copy", survey, "--group", "1", "--tab", "Graphs"}
                                     << QByteArray("unknown tab \"Graphs\"");
        QTest::newRow("tab not shown") << QStringList{"copy", survey, "--group", "1", "--tab", "VDV Calculator"}
                                       << QByteArray("group 1 does not show the tab \"VDV Calculator\"");
        // The same tab is copied in historyTableCopy() when no measurement is named, so whether a
        // tab is shown depends on the measurement as well as the group.
        QTest::newRow("no history for measurement 2")
            << QStringList{"copy", survey, "--group", "1", "--tab", "History (Table)", "--measurement", "2"}
            << QByteArray("group 1 does not show the tab \"History (Table)\"");
        QTest::newRow("no such location") << QStringList{"copy", survey, "--location", "4"}
                                          << QByteArray("the folder has no survey location 4");
        QTest::newRow("no such snapshot") << QStringList{"chart", survey, "--snapshot", "3", "--png", "x.png"}
                                          << QByteArray("the folder has no octave snapshot 3");
        QTest::newRow("summary of no group") << QStringList{"summary", survey, "--group", "5"}
                                             << QByteArray("the folder has no group 5");
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(QByteArray, message);
        const Run r = run(args);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        // Looks for the message anywhere in the error output, so text around it may change freely.
        QVERIFY2(r.err.contains(message), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliViews)
#include "tst_cli_views.moc"
