// tremora-cli report: the printed report of a view as a PDF, read back with pdftotext;
// refusals for what the file does not hold, and an existing OUT kept when nothing is written.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"

// Runs the report command through RunCli and judges it by exit code, error text and the PDF it
// leaves behind. Each data function supplies rows of arguments, and its partner appends "--pdf"
// with a path in the shared output folder. Successful reports are turned back into text and
// searched for expected strings and a page count. Refused ones must leave a file already at that
// path unchanged.
class TestCliReport : public QObject {
    Q_OBJECT
    QTemporaryDir config;
    QTemporaryDir out;

    using Run = CliRun;
    Run run(const QStringList& args) { return RunCli(config.path(), args, 120000); }
    // The environment variable must name the test data folder. If it is unset, "files/survey.cd5"
    // becomes "/files/survey.cd5", a path from the root.
    static QString data(const QString& name) { return QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/" + name; }
    static QString pdfText(const QString& pdf) {
        QProcess p;
        // The final "-" sends the text to standard output, and "-layout" keeps columns side by
        // side so that a printed line stays a line.
        p.start("pdftotext", {"-layout", pdf, "-"});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase() {
        // QSKIP here skips the whole class, so the refusals, which never read a PDF, do not run
        // either.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    void reports_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("pages");
        const QString survey = data("files/survey.cd5");
        QTest::newRow("calculator") << QStringList{data("analysis/results.cd5"), "--group", "1", "--tab", "Calculator"}
                                    << QStringList{"HARM Data - Calculator", "Page 1", "Total A(8):", "Produced using"}
                                    << 1;
        QTest::newRow("history table")
            << QStringList{survey, "--group", "1", "--tab", "History (Table)"}
            << QStringList{"History (Table)", "08:00:13", "Log Information:"} << 1;
        // The only row that expects two pages, so it also looks for the second page's number.
        QTest::newRow("history graph") << QStringList{survey, "--group", "1", "--tab", "History (Graph)"}
                                       << QStringList{"History (Graph)", "Page 2"} << 2;
        QTest::newRow("location table") << QStringList{survey, "--location", "1"}
                                        << QStringList{"Location Data Table", "Pump room", "1.3ms-2", "Page 1"} << 1;
        QTest::newRow("location report") << QStringList{survey, "--location", "1", "--chart", "--portrait"}
                                         << QStringList{"Location Report", "Acceleration"} << 1;
        QTest::newRow("snapshot") << QStringList{survey, "--snapshot", "1"}
                                  << QStringList{"Octave Snapshot", "16Hz:", "8kHz:", "Recorded on"} << 1;
    }
    void reports() {
        QFETCH(QStringList, args);
        QFETCH(QStringList, texts);
        QFETCH(int, pages);
        // The row's tag names the file, so "history table" writes history_table.pdf. Tags must
        // stay unique, or one row would overwrite another's PDF.
        const QString pdf = out.filePath(QString(QTest::currentDataTag()).replace(' ', '_') + ".pdf");
        const Run r = run(QStringList{"report"} + args + QStringList{"--pdf", pdf});
        QVERIFY2(r.code == 0, r.err.constData());
        QVERIFY(r.out.isEmpty());
        const QString text = pdfText(pdf);
        for (const QString& t : texts)
            QVERIFY2(text.contains(t), qPrintable(t + " missing in:\n" + text));
        // pdftotext ends each page with a form feed, the last one included, so a two-page report
        // gives two.
        QCOMPARE(text.count(QChar('\f')), pages);
    }

    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("message");
        const QString survey = data("files/survey.cd5");
        QTest::newRow("no such group") << QStringList{survey, "--group", "9", "--tab", "Calculator"} << 1
                                       << QByteArray("the folder has no group 9");
        // This tab name is known but not shown for the group, and the message differs from the one
        // for the unknown name "Pies".
        QTest::newRow("hidden tab") << QStringList{data("analysis/results.cd5"), "--group", "1", "--tab", "Alarms"} << 1
                                    << QByteArray("does not show the tab \"Alarms\"");
        QTest::newRow("unknown tab") << QStringList{survey, "--group", "1", "--tab", "Pies"} << 1
                                     << QByteArray("unknown tab \"Pies\"");
        QTest::newRow("no such location") << QStringList{survey, "--location", "7"} << 1
                                          << QByteArray("the folder has no survey location 7");
        // Snapshot 1 exists, as the successful snapshot row prints it, so the refusal must come
        // from the comparison number 5.
        QTest::newRow("no such snapshot") << QStringList{survey, "--snapshot", "1", "--compare", "5"} << 1
                                          << QByteArray("the folder has no octave snapshot 5");
        // An empty message is contained in any error text, so this row checks only the exit code
        // and the kept file.
        QTest::newRow("missing file") << QStringList{data("files/nothing.cd5"), "--location", "1"} << 1 << QByteArray();
        // Exit code 2 goes with the usage text for arguments that do not combine; code 1 is for
        // well-formed requests that cannot be met.
        QTest::newRow("two views") << QStringList{survey, "--location", "1", "--snapshot", "1"} << 2
                                   << QByteArray("usage: tremora-cli report");
        QTest::newRow("chart without location") << QStringList{survey, "--snapshot", "1", "--chart"} << 2
                                                << QByteArray("usage: tremora-cli report");
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, message);
        const QString pdf = out.filePath("kept.pdf");
        {
            // The inner scope closes the file, which flushes "old" to disk before the command
            // runs. Writing it anew for each row keeps one row's outcome from affecting the next.
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        const Run r = run(QStringList{"report"} + args + QStringList{"--pdf", pdf});
        QCOMPARE(r.code, code);
        QVERIFY2(r.err.contains(message), r.err.constData());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    void unwritableOutput() {
        // The parent folders are never created, so the view itself is valid and only opening the
        // output can fail.
        const Run r = run({"report", data("files/survey.cd5"), "--location", "1", "--pdf",
                           out.filePath("no/such/folder/r.pdf")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("could not write"), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliReport)
#include "tst_cli_report.moc"
