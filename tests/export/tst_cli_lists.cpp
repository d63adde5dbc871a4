// --xlsx and --csv of the list commands (archive list, exposure, surveillance, tools): the
// rows and columns the command prints as TSV, read back with openpyxl and Python's csv
// module, numbers as numbers; and the refusals.
#include "CliRun.h"
#include "ArchiveFixture.h"
#include "ExportFixture.h"

#include "archive/Archive.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Skipping empty parts drops the piece after the last line end, which would otherwise count as a
// row. Empty cells stay, because the split at tabs keeps them, so a column number means the same
// in every row.
QList<QStringList> TsvRows(const QByteArray& out) {
    QList<QStringList> rows;
    for (const QString& line : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows << line.split(QLatin1Char('\t'));
    return rows;
}

// Seconds of "h:mm" or "h:mm:ss"; -1 for any other text.
int ClockSeconds(const QString& text) {
    // Hours may have any number of digits, but minutes and seconds need exactly two.
    static const QRegularExpression clock(QStringLiteral("^(\\d+):(\\d\\d)(?::(\\d\\d))?$"));
    const QRegularExpressionMatch m = clock.match(text);
    if (!m.hasMatch())
        return -1;
    // "1:30" gives 3600 + 1800 = 5400. Without a seconds part the third capture is empty and
    // toInt() makes it 0.
    return m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
}

// What a workbook cell must be for a TSV text: a number, a date, a time or the text itself.
void CompareCell(const QJsonObject& cell, const QString& text, const QString& where) {
    // The pattern takes neither an exponent nor a leading plus, so "1e5" and ">24 hrs" match none
    // of the three forms and must be text cells.
    static const QRegularExpression number(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d$"));
    // The reader's type of the cell: "n" for a number, "d" for a date, "time" for a time of day or
    // duration, "s" for text, and null for an empty cell.
    const QString t = cell[QStringLiteral("t")].toString();
    const QString why = where + QStringLiteral(": \"") + text + QStringLiteral("\" read as ") +
                        QString::fromUtf8(QJsonDocument(cell).toJson(QJsonDocument::Compact));
    if (text.isEmpty()) {
        // An empty text must be a truly empty cell; a cell holding an empty string has a type and
        // fails here.
        QVERIFY2(cell[QStringLiteral("t")].isNull(), qPrintable(why));
    } else if (number.match(text).hasMatch()) {
        QVERIFY2(t == QLatin1String("n"), qPrintable(why));
        // The cell must hold the number as printed, not a more exact one behind it: for "3.00" a
        // cell value of 3.001 fails. The tolerance only absorbs floating-point noise.
        QVERIFY2(qAbs(cell[QStringLiteral("v")].toDouble() - text.toDouble()) < 1e-9, qPrintable(why));
    } else if (date.match(text).hasMatch()) {
        QVERIFY2(t == QLatin1String("d") && cell[QStringLiteral("v")].toString() == text, qPrintable(why));
    } else if (ClockSeconds(text) >= 0) {
        // Times are compared in whole seconds, so "8:00" must read back as 28800.
        QVERIFY2(t == QLatin1String("time") && cell[QStringLiteral("v")].toInt() == ClockSeconds(text),
                 qPrintable(why));
    } else {
        QVERIFY2(t == QLatin1String("s") && cell[QStringLiteral("v")].toString() == text, qPrintable(why));
    }
}
} // namespace

// initTestCase() builds one data file and one archive, which the tests then share; they must only
// read them, since the expected row counts follow from those four logs. A test that needs other
// logs makes its own archive, as hostileNamesKeepTheirCells() does. Commands run as separate
// processes, and their files are read back through ReadExported().
class TestCliLists : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set in initTestCase(), which QtTest runs before any data function, so the _data() functions
    // can already put these paths into their rows.
    QString m_archive, m_file;

    CliRun run(const QStringList& args) { return RunCli(m_dir.filePath(QStringLiteral("config")), args); }

private slots:
    // A failure in here keeps QtTest from running any of the tests, which would otherwise all fail
    // for want of the archive.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_archive = m_dir.filePath(QStringLiteral("archive.sqlite"));
        // Ada reaches the action value on the 2nd; the saw's 0.4 m/s² never reaches a value
        // (">24 hrs"); Bea's log has no exposure time.
        Measurement low =
            ArchLog(QStringLiteral("S9"), 3, 8, 0.4, QStringLiteral("Bea"), QStringLiteral("Saw"));
        low.lExpHours = 0;
        m_file =
            WriteArchFile(m_dir.filePath(QStringLiteral("lists.cd5")),
                          ArchFolder(QStringLiteral("Lists"),
                                     {ArchLog(QStringLiteral("S1"), 2, 8, 6.0, QStringLiteral("Ada")),
                                      ArchLog(QStringLiteral("S1"), 2, 9, 4.0, QStringLiteral("Ada")),
                                      ArchLog(QStringLiteral("S1"), 3, 8, 2.0, QStringLiteral("Ada")), low}));
        // The archive is filled by the command itself, so its four rows come from the same data
        // file the "tools" rows read directly.
        QCOMPARE(run({"archive", "add", m_file, "--archive", m_archive}).code, 0);
    }

    void listsAsFiles_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("rows"); // below the header
        // The header block's first line (a "Report" sheet, the CSV file's first lines), or none;
        // and the sheets of the workbook.
        QTest::addColumn<QString>("about");
        QTest::addColumn<QStringList>("sheets");
        const QStringList archive{"--archive", m_archive};
        // All four logs are listed, one row each.
        QTest::newRow("archive list") << QStringList{"archive", "list"} + archive << 4 << QString()
                                      << QStringList{"Archive"};
        // Ada's three logs lie on the 2nd and 3rd, hence two days. The TSV prints the days only,
        // while the workbook adds a sheet of weeks.
        QTest::newRow("exposure days") << QStringList{"exposure", "--employee", "Ada"} + archive << 2
                                       << "Employee,Ada" << QStringList{"Report", "Days", "Weeks"};
        // Both days fall in one week, so a single row remains.
        QTest::newRow("exposure weeks") << QStringList{"exposure", "--employee", "Ada", "--weekly"} + archive
                                        << 1 << "Employee,Ada" << QStringList{"Report", "Weeks"};
        QTest::newRow("exposure logs") << QStringList{"exposure", "--employee", "Ada", "--logs"} + archive << 3
                                       << "Employee,Ada" << QStringList{"Report", "Logs"};
        QTest::newRow("surveillance") << QStringList{"surveillance"} + archive << 1 << "Mode,Hand-arm and whole-body"
                                      << QStringList{"Report", "Surveillance"};
        // Ada's logs share one tool and the saw is the other, which makes two rows.
        QTest::newRow("tools of the archive") << QStringList{"tools"} + archive << 2 << QString()
                                              << QStringList{"Tools"};
        QTest::newRow("tools of a file by location")
            << QStringList{"tools", "--by-location", m_file} << 2 << QString() << QStringList{"Tools"};
    }
    // The command runs twice: the TSV of the first run is the reference for the workbook and the
    // CSV file of the second. Only the row count, the sheet names and the header block's first
    // line are fixed in the data rows, so a new column needs no change here.
    void listsAsFiles() {
        QFETCH(QStringList, args);
        QFETCH(int, rows);
        QFETCH(QString, about);
        QFETCH(QStringList, sheets);
        const CliRun tsv = run(args);
        QCOMPARE(tsv.code, 0);
        const QList<QStringList> expected = TsvRows(tsv.out);
        // Without a fixed count an empty table would match an equally empty export. The 1 is the
        // header.
        QCOMPARE(expected.size(), rows + 1);

        // The row's tag in the name keeps the files of the data rows apart in their shared folder.
        const QString book = m_dir.filePath(QStringLiteral("%1.xlsx").arg(QTest::currentDataTag()));
        const QString csv = m_dir.filePath(QStringLiteral("%1.csv").arg(QTest::currentDataTag()));
        const CliRun written = run(args + QStringList{"--xlsx", book, "--csv", csv});
        QCOMPARE(written.code, 0);
        QVERIFY2(written.out.isEmpty(), written.out.constData()); // the files instead of the TSV

        // ReadExported() returns an empty object when Python fails. The list of names is then
        // empty too, and the comparison below stops the test before any sheet is indexed.
        const QJsonArray book_sheets = ReadExported({book})[QStringLiteral("sheets")].toArray();
        QStringList names;
        for (const QJsonValue& s : book_sheets)
            names << s.toObject()[QStringLiteral("name")].toString();
        QCOMPARE(names, sheets);
        // The table the TSV prints is the sheet after the header block's.
        const QJsonObject sheet = book_sheets[about.isEmpty() ? 0 : 1].toObject();
        if (!about.isEmpty()) {
            // The pair is in the second row of the "Report" sheet, though it is the first line of
            // the CSV file; joined with a comma, both give "Employee,Ada".
            const QJsonArray first = book_sheets[0].toObject()[QStringLiteral("rows")].toArray()[1].toArray();
            QCOMPARE(first[0].toObject()[QStringLiteral("v")].toString() + QLatin1Char(',') +
                         first[1].toObject()[QStringLiteral("v")].toString(),
                     about);
        }
        // Freezing at A2 keeps row 1, the header, in view while the rest scrolls.
        QCOMPARE(sheet[QStringLiteral("freeze")].toString(), QStringLiteral("A2"));
        // A single letter is enough for up to 26 columns: 12 columns give 'A' + 11 = 'L'.
        const QChar lastColumn(QLatin1Char('A' + expected[0].size() - 1));
        // The filter covers the header as well as the rows: 4 rows in 12 columns make "A1:L5".
        QCOMPARE(sheet[QStringLiteral("filter")].toString(),
                 QStringLiteral("A1:%1%2").arg(lastColumn).arg(rows + 1));
        const QJsonArray cells = sheet[QStringLiteral("rows")].toArray();
        QCOMPARE(cells.size(), expected.size());
        // Every column is as wide as what it shows (a date as dd/mm/yy), its heading with the
        // filter button: no "###" and no name cut at the next cell.
        const QJsonArray widths = sheet[QStringLiteral("widths")].toArray();
        QCOMPARE(widths.size(), expected[0].size());
        for (int c = 0; c < widths.size(); ++c) {
            // The heading needs two characters more for the button: "Employee" asks for a width of
            // 10.
            qsizetype needed = expected[0][c].size() + 2;
            // The length is tested first, so the character at index 4 exists. A text of ten
            // characters with a hyphen there is taken for a date and counts as 8, the length of
            // dd/mm/yy.
            for (int r = 1; r < expected.size(); ++r)
                needed = std::max(needed, expected[r][c].size() == 10 && expected[r][c][4] == QLatin1Char('-')
                                              ? qsizetype(8)
                                              : expected[r][c].size());
            QVERIFY2(widths[c].toDouble() >= double(needed),
                     qPrintable(QStringLiteral("%1: width %2 for %3 characters")
                                    .arg(expected[0][c])
                                    .arg(widths[c].toDouble())
                                    .arg(needed)));
        }
        for (int r = 0; r < expected.size(); ++r) {
            const QJsonArray row = cells[r].toArray();
            // Empty cells at the end of a row must be present as well, or the columns would not
            // pair up.
            QCOMPARE(row.size(), expected[r].size());
            for (int c = 0; c < row.size(); ++c) {
                const QJsonObject cell = row[c].toObject();
                if (r == 0) {
                    QCOMPARE(cell[QStringLiteral("v")].toString(), expected[0][c]);
                    QVERIFY(cell[QStringLiteral("b")].toBool());
                } else {
                    // A mismatch returns from CompareCell() only, so the loop goes on and reports
                    // every wrong cell with its row and heading.
                    CompareCell(cell, expected[r][c],
                                QStringLiteral("row %1, %2").arg(r).arg(expected[0][c]));
                }
            }
        }

        const QJsonObject file = ReadExported({csv})[QStringLiteral("files")].toArray()[0].toObject();
        QVERIFY(file[QStringLiteral("crlf")].toBool());
        QJsonArray csvRows = file[QStringLiteral("rows")].toArray();
        // The header block's lines and the empty line after them come first.
        if (!about.isEmpty()) {
            // The CSV file has one table per file and no sheets, so the header block stands above
            // the table in the same rows.
            const QJsonArray first = csvRows[0].toArray();
            QCOMPARE(first[0].toString() + QLatin1Char(',') + first[1].toString(), about);
            // Python's csv module reads an empty line as a row without fields, so the first empty
            // array ends the header block. The check after the loop fails if there is no such
            // line; then the empty line itself goes, leaving the table.
            while (!csvRows.isEmpty() && !csvRows[0].toArray().isEmpty())
                csvRows.removeFirst();
            QVERIFY(!csvRows.isEmpty());
            csvRows.removeFirst();
        }
        QCOMPARE(csvRows.size(), expected.size());
        for (int r = 0; r < expected.size(); ++r) {
            QStringList row;
            for (const QJsonValue& v : csvRows[r].toArray())
                row << v.toString();
            // A CSV file has no cell types, so its texts must equal the TSV's exactly, "3.00"
            // included.
            QCOMPARE(row, expected[r]);
        }
    }

    // The saw's time to the action value is text in the workbook, and its mode a word.
    void textsStayText() {
        const QString book = m_dir.filePath(QStringLiteral("tools.xlsx"));
        QCOMPARE(run({"tools", "--archive", m_archive, "--xlsx", book}).code, 0);
        const QJsonArray rows = ReadExported({book})[QStringLiteral("sheets")]
                                    .toArray()[0]
                                    .toObject()[QStringLiteral("rows")]
                                    .toArray();
        // Row 0 is the header and row 1 Ada's tool. The name is checked first, so a changed order
        // shows up as a wrong tool and not as a wrong time.
        const QJsonArray saw = rows[2].toArray();
        QCOMPARE(saw[1].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Saw"));
        QCOMPARE(saw[11].toObject()[QStringLiteral("v")].toString(), QStringLiteral(">24 hrs"));
        QCOMPARE(saw[11].toObject()[QStringLiteral("t")].toString(), QStringLiteral("s"));
    }

    // Code 2 stands for arguments refused as given, code 1 for an output that cannot be written.
    // ARCHIVE, DATA and DIR are replaced by the real paths in refusals().
    void refusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("no file name")
            << QStringList{"surveillance", "--xlsx"} << 2 << "--xlsx needs a file name";
        QTest::newRow("given twice") << QStringList{"tools", "--csv", "a.csv", "--csv", "b.csv", "x.cd5"} << 2
                                     << "given more than once";
        QTest::newRow("over the archive")
            << QStringList{"archive", "list", "--xlsx", "ARCHIVE"} << 2 << "would be replaced";
        // Both arguments become the same path, so the output would overwrite the file being read.
        QTest::newRow("over the data file")
            << QStringList{"tools", "DATA", "--csv", "DATA"} << 2 << "would be replaced";
        QTest::newRow("a folder") << QStringList{"surveillance", "--xlsx", "DIR"} << 1 << "DIR";
        QTest::newRow("a device") << QStringList{"surveillance", "--csv", "/dev/null"} << 1 << "/dev/null";
    }
    void refusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, message);
        // The message names the folder by its real path, so the expected text needs the same
        // replacement as the arguments.
        message.replace(QLatin1String("DIR"), m_dir.path());
        for (QString& a : args)
            a.replace(QLatin1String("ARCHIVE"), m_archive)
                .replace(QLatin1String("DATA"), m_file)
                .replace(QLatin1String("DIR"), m_dir.path());
        // Only the row whose tools command reads m_file goes without --archive. The replacements
        // come first, because the test looks for the real path.
        if (args[0] != QLatin1String("tools") || !args.contains(m_file))
            args << QStringLiteral("--archive") << m_archive;
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
        // The inputs are as they were.
        QCOMPARE(TsvRows(run({"archive", "list", "--archive", m_archive}).out).size(), 5);
        // Two tools and the header. A refused command that had already replaced or emptied its
        // input would change one of these two counts.
        QCOMPARE(TsvRows(run({"tools", m_file}).out).size(), 3);
    }

    // Names an unlucky or hostile user typed: TAB, CR or LF inside, a NUL, or a leading
    // character a spreadsheet runs as a formula. The TSV keeps every row's columns, the
    // CSV and TSV show formulas as text (numbers stay numbers), the workbook keeps the
    // whole name.
    void hostileNamesKeepTheirCells() {
        // The order matters: the first four names hold a control character, the last four begin
        // like a formula, and the CSV check below tells the groups apart by i < 4. "-3" would be a
        // plain number in a number column, but as a name it gets the apostrophe.
        const QStringList typed{QStringLiteral("Tab\tName"), QStringLiteral("Line\nBreak"),
                                QStringLiteral("Carriage\rReturn"), QStringLiteral("Nul") + QChar(0) + QStringLiteral("Name"),
                                QStringLiteral("=1+2"), QStringLiteral("-3"), QStringLiteral("@SUM(A1)"),
                                QStringLiteral("+x")};
        const QStringList shown{"Tab Name", "Line Break", "Carriage Return", "Nul Name",
                                "'=1+2",    "'-3",        "'@SUM(A1)",       "'+x"};
        QList<Measurement> logs;
        // The start hours run from 8 to 15, one per name. The checks below expect row i + 1 to
        // belong to typed[i].
        for (int i = 0; i < typed.size(); ++i)
            logs << ArchLog(QStringLiteral("H1"), 2, 8 + i, 3.0, typed[i]);
        const QString archive = m_dir.filePath(QStringLiteral("hostile.sqlite"));
        {
            // The inner block destroys the Archive object before the command, a process of its
            // own, opens the same file.
            Archive a;
            QString error;
            QVERIFY2(a.open(archive, error), qPrintable(error));
            ArchiveAddCounts n;
            QVERIFY2(a.addFolders(QStringLiteral("hostile"), {ArchFolder(QStringLiteral("H"), logs)}, n, error),
                     qPrintable(error));
        }
        const CliRun tsv = run({"archive", "list", "--archive", archive});
        QCOMPARE(tsv.code, 0);
        const QList<QStringList> rows = TsvRows(tsv.out);
        QCOMPARE(rows.size(), typed.size() + 1);
        // The columns are looked up by heading in the TSV; the same positions then serve the CSV
        // file and the workbook, which carry the same columns.
        const int employee = int(rows[0].indexOf(QStringLiteral("Employee")));
        const int x = int(rows[0].indexOf(QStringLiteral("X")));
        for (int i = 0; i < typed.size(); ++i) {
            // A TAB left in a name would give its row an extra cell, and a line end left in would
            // have added a row to the count above.
            QCOMPARE(rows[i + 1].size(), rows[0].size());
            QCOMPARE(rows[i + 1][employee], shown[i]);
            // A number beside a changed name must stay in its column and get no apostrophe.
            QCOMPARE(rows[i + 1][x], QStringLiteral("3.00"));
        }

        const QString csv = m_dir.filePath(QStringLiteral("hostile.csv"));
        const QString book = m_dir.filePath(QStringLiteral("hostile.xlsx"));
        QCOMPARE(run({"archive", "list", "--archive", archive, "--csv", csv, "--xlsx", book}).code, 0);
        const QJsonArray csvRows =
            ReadExported({csv})[QStringLiteral("files")].toArray()[0].toObject()[QStringLiteral("rows")].toArray();
        QCOMPARE(csvRows.size(), typed.size() + 1);
        for (int i = 0; i < typed.size(); ++i) {
            const QJsonArray row = csvRows[i + 1].toArray();
            // For the first four names the expected text is the one typed, with only the NUL
            // turned into a blank: "Tab\tName" keeps its TAB here, while the TSV shows a blank.
            // The replacement works on a copy because it changes the string in place.
            const QString name = row[employee].toString();
            // CSV quotes TAB and line ends; only the formula starts get the apostrophe.
            QCOMPARE(name, i < 4 ? QString(typed[i]).replace(QChar(0), QLatin1Char(' ')) : shown[i]);
            QCOMPARE(row[x].toString(), QStringLiteral("3.00"));
        }
        const QJsonArray sheet = ReadExported({book})[QStringLiteral("sheets")]
                                     .toArray()[0]
                                     .toObject()[QStringLiteral("rows")]
                                     .toArray();
        // Index 4 is the header plus typed[3], the name with the NUL. XML, in which a workbook
        // stores its cells, cannot hold that character, so a blank takes its place.
        QCOMPARE(sheet[4].toArray()[employee].toObject()[QStringLiteral("v")].toString(), QStringLiteral("Nul Name"));
    }
};

// The guiless main needs no display, as the test only starts processes and reads files.
QTEST_GUILESS_MAIN(TestCliLists)
#include "tst_cli_lists.moc"
