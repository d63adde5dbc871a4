// tremora-cli export: workbook, CSV file and CSV folder from a data file, its exit codes,
// and an existing output that survives a failed export.
#include "CliRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestCliExport : public QObject {
    Q_OBJECT
    QTemporaryDir config, out;

    CliRun run(const QStringList& args) {
        return RunCli(config.path(), QStringList{"export"} + args, 240000);
    }
    static QString data(const QString& name) {
        return QString::fromLocal8Bit(qgetenv("TREMORA_TEST_DATA")) + "/analysis/" + name;
    }
    QJsonObject read(const QStringList& paths) {
        QProcess p;
        p.start(QStringLiteral(TREMORA_PYTHON), QStringList{QStringLiteral(TREMORA_READ_WORKBOOK)} + paths);
        // A script that does not start, runs past two minutes or exits with an error gives an
        // empty object, in which a caller finds no sheets.
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    }

private slots:
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("stderrHas");
        // Code 2 goes with arguments that are wrong by themselves, code 1 with a request that
        // fails on the data or the disk. That is why a CSV file with --histories gives 2, but the
        // same file without it gives 1, once the folder turns out to hold several tables.
        QTest::newRow("no output") << QStringList{data("results.cd5")} << 2 << "usage:";
        QTest::newRow("no file") << QStringList{"--out", "x.xlsx"} << 2 << "no data file given";
        QTest::newRow("group not a number")
            << QStringList{data("results.cd5"), "--out", "x.xlsx", "--group", "a"} << 2 << "--group must be";
        QTest::newRow("histories into one CSV file")
            << QStringList{data("results.cd5"), "--out", "x.csv", "--histories"} << 2 << "--histories needs";
        QTest::newRow("missing data file")
            << QStringList{"/nonexistent/none.cd5", "--out", "x.xlsx"} << 1 << "none.cd5";
        QTest::newRow("no such group") << QStringList{data("results.cd5"), "--out", "x.xlsx", "--group", "9"}
                                       << 1 << "the folder has no group 9";
        QTest::newRow("several tables into one CSV file")
            << QStringList{data("results.cd5"), "--out", "x.csv"} << 1 << "A CSV file holds one table";
        QTest::newRow("folder that cannot be made")
            << QStringList{data("results.cd5"), "--out", "/proc/none/x.xlsx"} << 1 << "/proc/none";
    }
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, stderrHas);
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY2(QString::fromUtf8(r.err).contains(stderrHas), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // The rows name x.xlsx and x.csv without a folder, so the check looks in the working
        // directory.
        QVERIFY(!QFile::exists("x.xlsx") && !QFile::exists("x.csv"));
    }

    void workbookOfTheFile() {
        const QString book = out.filePath("results.xlsx");
        const CliRun r = run({data("results.cd5"), "--out", book, "--histories"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        // The local variable hides the method of the same name, hence this->.
        const QJsonObject read = this->read({book});
        QStringList names;
        for (const QJsonValue& s : read["sheets"].toArray())
            names << s.toObject()["name"].toString();
        QCOMPARE(names.first(), QString("Summary"));
        QVERIFY2(names.contains("Drill") && names.contains("Seat VDV") && names.contains("Pump"),
                 qPrintable(names.join('|')));
    }

    // One group into one CSV file: the grid's clipboard texts, comma separated.
    void oneGroupAsCsv() {
        const QString csv = out.filePath("drill.csv");
        const CliRun r = run({data("results.cd5"), "--out", csv, "--group", "1"});
        QCOMPARE(r.code, 0);
        QFile f(csv);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        const CliRun copy =
            RunCli(config.path(), {"copy", data("results.cd5"), "--group", "1", "--tab", "Calculator"});
        QCOMPARE(copy.code, 0);
        // The first row's texts, as the clipboard has them (the date aside, written year first).
        const QList<QByteArray> clip = copy.out.split('\n')[3].trimmed().split('\t');
        // The CSV has one header line before its first row, the clipboard text three lines.
        // Splitting at commas works while no field of this row contains one; a quoted comma would
        // give an extra piece and fail the size check.
        const QList<QByteArray> row = text.split('\n')[1].trimmed().split(',');
        QCOMPARE(row.size(), clip.size());
        for (int c = 0; c < row.size(); ++c)
            if (c != 2)
                QCOMPARE(row[c], clip[c].trimmed()); // blanks only ("OL") leave the field empty
    }

    void failedExportKeepsTheOldFile() {
        const QString book = out.filePath("keep.xlsx");
        QFile f(book);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        // The run has to end in code 1 for its group while a file already stands at the output
        // path.
        const CliRun r = run({data("results.cd5"), "--out", book, "--group", "7"});
        QCOMPARE(r.code, 1);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
    }

    // A folder export replaces an older one whole: no file of the older export stays
    // beside the new ones; the folder keeps its mode.
    void folderExportReplacesAnOlderOne() {
        const QString folder = out.filePath("swap");
        QVERIFY(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                          QFile::ExeGroup);
        QFile stale(folder + "/Old group.csv");
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("old\r\n");
        stale.close();
        const CliRun r = run({data("results.cd5"), "--out", folder});
        QCOMPARE(r.code, 0);
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        QVERIFY2(!files.contains("Old group.csv") && files.contains("Summary.csv") && files.contains("Drill.csv"),
                 qPrintable(files.join('|')));
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions(QFile::ReadGroup));
        // Nothing left beside it.
        QCOMPARE(QDir(out.path()).entryList({".swap*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // A folder export that fails (here: files may not grow, as on a full disk) leaves the
    // old folder as it was, and the message names the target and the system's cause.
    // A folder that holds more than an export's CSV files is not replaced at all.
    void failedFolderExportKeepsTheOldFolder_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");
        QTest::newRow("file size limit") << "limit" << "Summary.csv: File too large";
        QTest::newRow("not only CSV files") << "foreign" << "it holds more than CSV files";
    }
    void failedFolderExportKeepsTheOldFolder() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        const QString folder = out.filePath("keep-" + how);
        QVERIFY(QDir().mkpath(folder));
        const QString kept = folder + (how == "foreign" ? "/notes.txt" : "/Summary.csv");
        QFile f(kept);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
        f.close();
        QStringList args{data("results.cd5"), "--out", folder};
        CliRun r;
        if (how == "limit") {
            // bash passes the ignored SIGXFSZ on: writes past the limit fail with EFBIG.
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("XDG_CONFIG_HOME", config.path());
            p.setProcessEnvironment(env);
            p.start("bash", QStringList{"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" export \"$@\"",
                                        QStringLiteral(TREMORA_CLI)} + args);
            QVERIFY(p.waitForFinished(60000));
            r = {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
        } else {
            r = run(args);
        }
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message) && r.err.contains(folder.toUtf8()), r.err.constData());
        QVERIFY2(!r.err.contains("/.keep-"), r.err.constData()); // the target, not a temporary folder
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(kept).fileName()});
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old"));
        QCOMPARE(QDir(out.path()).entryList({".keep-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
    }

    // The workbook opens in a second spreadsheet program too (when one is installed).
    void spreadsheetProgramConvertsIt() {
        const QString soffice = QStandardPaths::findExecutable("soffice");
        if (soffice.isEmpty())
            QSKIP("no soffice on this machine");
        const QString book = out.filePath("office.xlsx");
        QCOMPARE(run({data("results.cd5"), "--out", book}).code, 0);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", config.path()); // its profile goes to the scratch folder
        p.setProcessEnvironment(env);
        p.start(soffice, {"--headless", "--convert-to", "pdf", "--outdir", out.path(), book});
        QVERIFY(p.waitForFinished(240000));
        QCOMPARE(p.exitCode(), 0);
        // QFileInfo gives size 0 for a missing file, so this also fails when the program exits
        // with 0 but wrote no PDF.
        QVERIFY(QFileInfo(out.filePath("office.pdf")).size() > 1000);
        QProcess text;
        // The "-" sends the extracted text to standard output. Finding "Drill" there shows that
        // the sheets' content reached the PDF, not just blank pages.
        text.start("pdftotext", {"-layout", out.filePath("office.pdf"), "-"});
        QVERIFY(text.waitForFinished(60000));
        QVERIFY(text.readAllStandardOutput().contains("Drill"));
    }
};

QTEST_GUILESS_MAIN(TestCliExport)
#include "tst_cli_export.moc"
