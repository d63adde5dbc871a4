// tremora-cli's outputs and exit codes as a script sees them: output that cannot be written
// is a failure, files are replaced only safely and only when regular, an output is never the
// input, and every usage error ends with 2.
#include "CliProcess.h"
#include "FixtureFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {
using Run = CliResult;

// Runs tremora-cli through sh, so that a test can close its standard output, send it to a
// device or limit the size of the files it writes. "$@" holds the arguments.
Run Shell(const QString& script, const QStringList& args, const QString& config) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("TREMORA_CLI", qEnvironmentVariable("TREMORA_CLI"));
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start("/bin/sh", QStringList{"-c", script, "sh"} + args);
    return FinishCli(p);
}

bool IsFifo(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}
} // namespace

class TestCliOutputs : public QObject {
    Q_OBJECT
    QTemporaryDir config;

    Run Cli(const QStringList& args) { return Shell(R"(exec "$TREMORA_CLI" "$@")", args, config.path()); }

private slots:
    // Text that never reached standard output is no success.
    void unwritableStandardOutput_data() {
        QTest::addColumn<QString>("redirect");
        QTest::addColumn<QStringList>("args");
        const QString survey = FixturePath("survey.cd5");
        const QStringList commands[] = {
            {"results", survey},
            {"copy", survey, "--group", "1", "--tab", "Calculator"},
            {"dump", survey},
            {"summary", survey, "--group", "1"},
            {"help"},
        };
        for (const QStringList& args : commands) {
            QTest::newRow(qPrintable(args.first() + " > /dev/full")) << ">/dev/full" << args;
            QTest::newRow(qPrintable(args.first() + " >&-")) << ">&-" << args;
        }
    }
    void unwritableStandardOutput() {
        QFETCH(QString, redirect);
        QFETCH(QStringList, args);
        const Run ok = Cli(args);
        QVERIFY2(ok.code == 0 && !ok.out.isEmpty(), ok.err.constData());
        const Run r = Shell(R"(exec "$TREMORA_CLI" "$@" )" + redirect, args, config.path());
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("tremora-cli: the output could not be written ("), r.err.constData());
    }

    // Usage errors end with 2 before any work is done.
    void usageErrors_data() {
        QTest::addColumn<QStringList>("args");
        const QString survey = FixturePath("survey.cd5");
        QTest::newRow("number out of range") << QStringList{"copy", survey, "--group", "99999", "--tab", "Calculator"};
        QTest::newRow("zero measurement") << QStringList{"summary", survey, "--group", "1", "--measurement", "0"};
        QTest::newRow("param 3") << QStringList{"chart", survey, "--group", "1", "--tab", "History (Graph)", "--param",
                                                "3", "--png", "/nonexistent/x.png"};
        QTest::newRow("malformed --size") << QStringList{"chart", survey, "--snapshot", "1", "--size", "big", "--png",
                                                         "/nonexistent/x.png"};
        QTest::newRow("repeated option") << QStringList{"copy", survey, "--group", "1", "--group", "1", "--tab",
                                                        "Calculator"};
        QTest::newRow("repeated --portrait")
            << QStringList{"report", survey, "--group", "1", "--tab", "Calculator", "--portrait", "--portrait", "--pdf",
                           "/nonexistent/x.pdf"};
        QTest::newRow("results --defaults twice") << QStringList{"results", survey, "--defaults", "--defaults"};
        QTest::newRow("convert --group-by twice")
            << QStringList{"convert", "--group-by", "Tool", "--group-by", "Date", survey, "/nonexistent/x.cd5"};
        QTest::newRow("update-firmware --port 65537") << QStringList{"update-firmware", "--port", "65537"};
        QTest::newRow("update-firmware --port 256") << QStringList{"update-firmware", "--port", "256"};
        QTest::newRow("update-firmware --port twice") << QStringList{"update-firmware", "--port", "1", "--port", "1"};
        QTest::newRow("download --group-by Nonsense")
            << QStringList{"download", "--group-by", "Nonsense", "/nonexistent/x.cd5"};
        QTest::newRow("download --timeout -5") << QStringList{"download", "--timeout", "-5", "/nonexistent/x.cd5"};
        QTest::newRow("download --port twice")
            << QStringList{"download", "--port", "1", "--port", "2", "/nonexistent/x.cd5"};
    }
    void usageErrors() {
        QFETCH(QStringList, args);
        const Run r = Cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    void helpListsExitCodes() {
        const Run r = Cli({"help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("exit codes:\n  0  done\n"));
        QVERIFY(r.out.contains("  2  usage error"));
        QVERIFY(r.out.contains("  3  update-firmware only"));
    }

    // A report or chart whose output is its own data file (by name or through a link) is
    // refused, and the data file stays as it was.
    void outputOverInput_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("link");
        QTest::newRow("report, same name") << "report" << "";
        QTest::newRow("report, hard link") << "report" << "hard";
        QTest::newRow("chart, symbolic link") << "chart" << "symbolic";
    }
    void outputOverInput() {
        QFETCH(QString, kind);
        QFETCH(QString, link);
        QTemporaryDir dir;
        const QString data = dir.filePath("a.cd5");
        QVERIFY(QFile::copy(FixturePath("survey.cd5"), data));
        const QByteArray before = ReadAll(data);
        QString out = data;
        if (link == "hard") {
            out = dir.filePath("b.cd5");
            QCOMPARE(::link(QFile::encodeName(data).constData(), QFile::encodeName(out).constData()), 0);
        } else if (link == "symbolic") {
            out = dir.filePath("b.png");
            QVERIFY(QFile::link(data, out));
        }
        const QStringList args = kind == "report"
                                     ? QStringList{"report", data, "--group", "1", "--tab", "Calculator", "--pdf", out}
                                     : QStringList{"chart", data, "--snapshot", "1", "--png", out};
        const Run r = Cli(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains("is the data file read"), r.err.constData());
        QCOMPARE(ReadAll(data), before);
    }

    // Only a regular file or a new name is replaced: a FIFO in the output's place stays a FIFO.
    void nonRegularOutputRefused_data() {
        QTest::addColumn<QStringList>("args");
        const QString survey = FixturePath("survey.cd5");
        QTest::newRow("convert") << QStringList{"convert", survey};
        QTest::newRow("chart") << QStringList{"chart", survey, "--snapshot", "1", "--png"};
        QTest::newRow("report") << QStringList{"report", survey, "--group", "1", "--tab", "Calculator", "--pdf"};
    }
    void nonRegularOutputRefused() {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        const QString fifo = dir.filePath("out.cd5");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        const Run r = Cli(args << fifo);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("it is not a regular file"), r.err.constData());
        QVERIFY(IsFifo(fifo));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"out.cd5"});
    }

    // A chart picture that cannot be written whole (here: larger than the file size limit)
    // leaves the old picture as it was, and a new name leaves nothing behind.
    void chartWriteFailureKeepsOldPicture() {
        QTemporaryDir dir;
        const QString old = dir.filePath("old.png");
        const QByteArray oldBytes(600, 'p');
        {
            QFile f(old);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(oldBytes), oldBytes.size());
        }
        const QString limited = R"(trap '' XFSZ; ulimit -f 2; exec "$TREMORA_CLI" "$@")";
        const QString survey = FixturePath("survey.cd5");
        for (const QString& target : {old, dir.filePath("new.png")}) {
            const Run r = Shell(limited, {"chart", survey, "--snapshot", "1", "--png", target}, config.path());
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(target.toLocal8Bit()), r.err.constData());
        }
        QCOMPARE(ReadAll(old), oldBytes);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{"old.png"});
    }
};

QTEST_GUILESS_MAIN(TestCliOutputs)
#include "tst_cli_outputs.moc"
