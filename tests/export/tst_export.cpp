// The export: typed cells from the grid's texts, sheet and file names, CSV quoting, and
// whole workbooks and CSV folders read back by openpyxl and Python's csv module, compared
// with what the results grid shows.
#include "ExportFixture.h"

#include "analysis/ResultsTable.h"
#include "core/FieldCatalogue.h"
#include "export/CsvTable.h"
#include "export/ExportJob.h"
#include "export/FieldCells.h"
#include "export/SurveyExport.h"
#include "export/TypedTable.h"
#include "export/UniqueNames.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {
// Grid texts are built with this locale so that thousands carry no comma. A text such as
// "1,234.50" counts as text when it is typed (see fieldCells_data), so a grouping separator would
// turn number cells into text cells.
QLocale GridLocale() {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::OmitGroupSeparator);
    return c;
}

// Formats seconds as hh:mm or hh:mm:ss. Without span the value wraps at 86400, so 90000 gives
// "01:00"; with span it gives "25:00". The width of 2 is a minimum, so 125 hours print in full as
// "125".
QString Clock(int64_t seconds, bool withSeconds, bool span) {
    if (!span)
        seconds %= 86400;
    const QString hm = QStringLiteral("%1:%2")
                           .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                           .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'));
    return withSeconds ? hm + QStringLiteral(":%1").arg(seconds % 60, 2, 10, QLatin1Char('0')) : hm;
}

// What a spreadsheet shows for a cell, from its value and number format.
QString Shown(const QJsonObject& cell) {
    // A cell as the reader returns it: t is the type, f the number format and v the value.
    const QString t = cell["t"].toString(), f = cell["f"].toString();
    const QJsonValue v = cell["v"];
    // An empty cell has a null type. It has to be caught here, since as a string null reads as "",
    // matches no branch below and would end in the fallback text.
    if (cell["t"].isNull())
        return {};
    if (t == "s")
        return v.toString();
    if (t == "n") {
        // 15 significant digits hide the binary noise of a double, so 0.1 shows as "0.1".
        if (f == "General")
            return QString::number(v.toDouble(), 'g', 15);
        // The digits after the point in the format give the decimals: "0.00" has size 4 and its
        // point at 1, so 4 - 1 - 1 = 2. A format without a point, such as "0", gives none.
        const int decimals = f.contains('.') ? int(f.size() - f.indexOf('.') - 1) : 0;
        return QString::number(v.toDouble(), 'f', decimals);
    }
    // A date passes in this one format. Any other date format reaches the fallback and fails the
    // comparison with the grid.
    if (t == "d" && f == "dd/mm/yy") {
        const QDate d = QDate::fromString(v.toString(), Qt::ISODate);
        return d.toString("dd/MM/yy");
    }
    if (t == "time") {
        // Times arrive as whole seconds, for clock times and durations alike; the format tells
        // them apart. Brackets around hh mean that the hours run on past 24, so 125 h 30 min shows
        // as "125:30" and not as "05:30".
        const int64_t s = v.toInteger();
        if (f == "hh:mm" || f == "hh:mm:ss")
            return Clock(s, f.endsWith(":ss"), false);
        if (f == "[hh]:mm" || f == "[hh]:mm:ss")
            return Clock(s, f.endsWith(":ss"), true);
    }
    // A type and format that no branch knows give a text no grid cell holds, so the comparison
    // fails and its message names the type, format and value.
    return QStringLiteral("<%1 %2 %3>").arg(t, f, v.toVariant().toString());
}

// Row 0 is the header, so grid row r is sheet row r + 1.
QJsonArray Row(const QJsonObject& sheet, int r) {
    return sheet["rows"].toArray()[r].toArray();
}

// Looks a sheet up by its exact name. An unknown name gives an empty object, whose row count is 0,
// so a check of the rows fails.
QJsonObject Sheet(const QJsonObject& book, const QString& name) {
    for (const QJsonValue& s : book["sheets"].toArray())
        if (s.toObject()["name"].toString() == name)
            return s.toObject();
    return {};
}

// Keeps the order of the workbook, so comparing this list checks the order of the sheets as well
// as their names.
QStringList SheetNames(const QJsonObject& book) {
    QStringList names;
    for (const QJsonValue& s : book["sheets"].toArray())
        names << s.toObject()["name"].toString();
    return names;
}

// The grid of a group table as the results table shows it with the clipboard list.
struct Grid {
    QStringList headers;
    QVector<QStringList> rows; // measurement rows, then the totals row
    // True if the last entry of rows is the totals row. The expected filter range and the check
    // for bold totals depend on it.
    bool totals = false;
};

// Builds the expected side of the comparisons straight from a group, without the export. The
// columns come from the clipboard field list in the preferences, which init() resets before each
// test, so a changed preference can't leak in from another test.
Grid GridOf(MeasurementGroup g, int set) {
    const ResultsTable t =
        BuildResultsTable(g, set, gPrefs.gFieldIds[size_t(set)][OutputClipboard], {}, true, GridLocale());
    Grid grid{t.headers, {}, t.hasTotalsRow};
    for (int r = 0; r < t.rowCount(); ++r)
        grid.rows << ResultsRowTexts(t, g, r);
    return grid;
}

// A text of blanks only (the "OL" field's "   ") is an empty cell.
QString Blank(const QString& text) {
    // A null QString compares equal to "", so the result matches both an empty sheet cell and an
    // empty CSV field. Other texts come back untrimmed, so stray blanks around a value still count
    // as a difference.
    return text.trimmed().isEmpty() ? QString() : text;
}

// Holds for columns 0 to 25 only: 0 is A and 15 is P. A table with more than 26 columns would need
// two letters here.
QString Letter(int column) {
    return QString(QChar('A' + column));
}
} // namespace

// Qt Test runs the private slots as tests and calls a slot once per row of the slot with the same
// name plus _data. The tests share one temporary directory, removed with the object, so each test
// writes under names that no other test uses; a few of them check that a file does not exist.
class TestExport : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Runs one export of the fixture's folder on the calling thread. Group 0 exports all groups
    // together with locations and snapshots, another number just that group. The reason text is
    // handed over on success too, so callers can print it in any failed check.
    bool exportTo(const QString& out, bool histories, int group = 0, const SheetLimits& limits = {},
                  QString* error = nullptr, const ExportProgress& progress = {}) {
        SurveyExportRequest request;
        request.folders.push_back(ExportSurveyFolder());
        request.histories = histories;
        request.group = group;
        SurveyExport job(std::move(request));
        job.setSheetLimits(limits);
        QString why;
        const bool ok = job.write(out, progress, why);
        if (error)
            *error = why;
        return ok;
    }

private slots:
    // Qt Test calls init() before every test and every data row, so each starts from the default
    // preferences.
    void init() { gPrefs.reset(); }

    // The kind travels as an int, which needs no metatype registration. Times, durations and dates
    // are expected in a spreadsheet's unit, days, with the time as a fraction. A value of 0.0
    // beside Text or Empty and decimals of -1 are placeholders that the test does not compare.
    void fieldCells_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::newRow("number with the grid's decimals") << "X"
                                                         << "2.53" << int(CellKind::Number) << 2.53 << 2;
        QTest::newRow("negative dB") << "Y"
                                     << "-12.5" << int(CellKind::Number) << -12.5 << 1;
        QTest::newRow("whole points") << "Exposure Points"
                                      << "101" << int(CellKind::Number) << 101.0 << 0;
        // Text that is no plain number must survive as it is, rather than be cut at the comma and
        // read as 1.
        QTest::newRow("grouped text stays text") << "X"
                                                 << "1,234.50" << int(CellKind::Text) << 0.0 << -1;
        QTest::newRow("a number field's other text") << "Ai(8)"
                                                     << "n/a" << int(CellKind::Text) << 0.0 << -1;
        QTest::newRow("empty") << "Ai(8)"
                               << "" << int(CellKind::Empty) << 0.0 << -1;
        // As a number this would lose its leading zeros and read 123. The header decides here, not
        // the look of the text.
        QTest::newRow("a serial number stays text") << "Serial No."
                                                    << "00123" << int(CellKind::Text) << 0.0 << -1;
        // 8 * 60 + 5 = 485 minutes of the 1440 in a day.
        QTest::newRow("clock time") << "Time"
                                    << "08:05" << int(CellKind::Time) << 485.0 / 1440 << -1;
        // The same text would be fine as a duration; a time of day ends before 24:00.
        QTest::newRow("no clock time") << "Time"
                                       << "25:00" << int(CellKind::Text) << 0.0 << -1;
        // 3600 + 2 * 60 + 3 = 3723 seconds of the 86400 in a day.
        QTest::newRow("duration") << "Duration"
                                  << "01:02:03" << int(CellKind::Duration) << 3723.0 / 86400 << -1;
        // 125 hours 30 minutes are 125.5 / 24, about 5.23 days: durations are not wrapped at a
        // day.
        QTest::newRow("exposure past a day") << "Exp"
                                             << "125:30" << int(CellKind::Duration) << 125.5 / 24 << -1;
        QTest::newRow(">24 hrs") << "Max Dur(AV)(rms)"
                                 << ">24 hrs" << int(CellKind::Text) << 0.0 << -1;
        QTest::newRow("max duration") << "Max Dur(LV)(rms)"
                                      << "03:20" << int(CellKind::Duration) << 200.0 / 1440 << -1;
        // Day numbers count from 30 December 1899, which makes 7 March 2026 day 46088. The
        // two-digit year 26 means 2026, while 99 in the next row means 1999.
        QTest::newRow("date of this century") << "Date"
                                              << "07/03/26" << int(CellKind::Date) << 46088.0 << -1;
        QTest::newRow("date of the last") << "Date"
                                          << "31/12/99" << int(CellKind::Date) << 36525.0 << -1;
        // An impossible date is kept as typed and not rolled over to 3 March.
        QTest::newRow("no such date") << "Date"
                                      << "31/02/26" << int(CellKind::Text) << 0.0 << -1;
        QTest::newRow("no date at all") << "Date"
                                        << "00/00/00" << int(CellKind::Text) << 0.0 << -1;
        // The lists over the archive print dates year first; "nan" or "inf" is no number.
        QTest::newRow("date year first") << "Date"
                                         << "2026-03-07" << int(CellKind::Date) << 46088.0 << -1;
        QTest::newRow("no such date year first") << "Date"
                                                 << "2026-02-30" << int(CellKind::Text) << 0.0 << -1;
        // In a number column the cell becomes empty, unlike "n/a" above, which stays as text. A
        // text column keeps the word "nan", as the last row shows.
        QTest::newRow("nan") << "X"
                             << "nan" << int(CellKind::Empty) << 0.0 << -1;
        QTest::newRow("minus infinity") << "Ai(8)"
                                        << "-inf" << int(CellKind::Empty) << 0.0 << -1;
        QTest::newRow("nan in a text column") << "Employee"
                                              << "nan" << int(CellKind::Text) << 0.0 << -1;
    }
    void fieldCells() {
        QFETCH(QString, header);
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        QFETCH(int, decimals);
        // Typing takes two steps: the header picks the field's kind, then the text is tried as
        // that kind and falls back to Text if it doesn't fit.
        const ExportCell c = TypedCell(FieldKindOf(header), text);
        QCOMPARE(int(c.kind), kind);
        // The kind already matched, so only the members that mean something for it are compared.
        // The tolerance of 1e-9 days is far below one second (about 1.2e-5 days), so a time that
        // is one second off still fails.
        if (c.kind == CellKind::Text)
            QCOMPARE(c.text, text);
        else if (c.kind != CellKind::Empty)
            QVERIFY2(std::abs(c.value - value) < 1e-9, qPrintable(QString::number(c.value, 'g', 17)));
        if (c.kind == CellKind::Number)
            QCOMPARE(int(c.decimals), decimals);
    }

    // The extension decides the format whatever its case. An unknown extension stays part of the
    // name and ".xlsx" is added behind it, so the user's "a.txt" is never written as a workbook
    // under that name.
    void typedTableTargets_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("format");
        QTest::newRow("workbook") << "/d/a.XLSX"
                                  << "/d/a.XLSX" << int(ExportFormat::Xlsx);
        QTest::newRow("csv") << "/d/a.csv"
                             << "/d/a.csv" << int(ExportFormat::Csv);
        QTest::newRow("no extension") << "/d/a"
                                      << "/d/a.xlsx" << int(ExportFormat::Xlsx);
        QTest::newRow("another extension") << "/d/a.txt"
                                           << "/d/a.txt.xlsx" << int(ExportFormat::Xlsx);
    }
    void typedTableTargets() {
        QFETCH(QString, chosen);
        QFETCH(QString, target);
        QFETCH(int, format);
        // Starts with a format that no data row expects, so a call that leaves f unset fails the
        // comparison.
        ExportFormat f = ExportFormat::CsvFolder;
        QCOMPARE(TypedTableTarget(chosen, f), target);
        QCOMPARE(int(f), format);
    }

    // A short row, a NaN and text where a number was expected: still a whole table.
    void typedTableFiles() {
        TypedTable t;
        t.name = "Tools";
        t.headers = QStringList{"Tool", "Energy Average", "Max Dur(AV)"};
        t.kinds = {FieldKind::Text, FieldKind::Number, FieldKind::Duration};
        // The third row has one field of three. In both formats its missing fields must come out
        // empty and not shift or shorten the table.
        t.rows = {{"Breaker", "7.91", "00:48"}, {"Saw", "nan", ">24 hrs"}, {"Drill"}};
        QString error;
        const QString book = path("typed.xlsx"), csv = path("typed.csv");
        QVERIFY2(WriteTypedTable(t, ExportFormat::Xlsx, book, error), qPrintable(error));
        QVERIFY2(WriteTypedTable(t, ExportFormat::Csv, csv, error), qPrintable(error));
        const QJsonObject sheet = ReadExported({book})["sheets"].toArray()[0].toObject();
        QCOMPARE(sheet["name"].toString(), QString("Tools"));
        // Three columns, and the header plus three rows: this table has no totals row to leave out
        // of the filter.
        QCOMPARE(sheet["filter"].toString(), QString("A1:C4"));
        const QJsonArray rows = sheet["rows"].toArray();
        QCOMPARE(rows[1].toArray()[1].toObject()["t"].toString(), QString("n"));
        // "00:48" is 48 minutes, read back as 2880 seconds.
        QCOMPARE(rows[1].toArray()[2].toObject()["v"].toInt(), 48 * 60);
        QVERIFY(rows[2].toArray()[1].toObject()["t"].isNull());
        QCOMPARE(rows[2].toArray()[2].toObject()["v"].toString(), QString(">24 hrs"));
        QVERIFY(rows[3].toArray()[2].toObject()["t"].isNull());
        const QJsonArray lines = ReadExported({csv})["files"].toArray()[0].toObject()["rows"].toArray();
        QCOMPARE(lines[0].toArray()[1].toString(), QString("Energy Average"));
        // The "nan" of the Saw row becomes an empty field, as it becomes an empty cell in the
        // workbook.
        QCOMPARE(lines[2].toArray()[1].toString(), QString());
        // The Drill row is padded, so every CSV line has as many fields as the header.
        QCOMPARE(lines[3].toArray().size(), 3);
    }

    void sheetNames_data() {
        QTest::addColumn<QStringList>("wishes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("characters a sheet cannot hold")
            << QStringList{"A/B:C*D?E[F]G\\H"} << QStringList{"A_B_C_D_E_F_G_H"};
        QTest::newRow("cut to 31") << QStringList{QString(40, 'x')} << QStringList{QString(31, 'x')};
        // Each name keeps its own spelling; only the comparison ignores case. The number counts up
        // with each further clash.
        QTest::newRow("unique ignoring case")
            << QStringList{"Drill", "DRILL", "drill"} << QStringList{"Drill", "DRILL (2)", "drill (3)"};
        // Both wishes are equal once cut to 31. The suffix " (2)" takes 4 characters, so the
        // second name is cut again, to 27, and 27 + 4 stays within 31.
        QTest::newRow("unique after the cut") << QStringList{QString(31, 'g') + "1", QString(31, 'g') + "2"}
                                              << QStringList{QString(31, 'g'), QString(27, 'g') + " (2)"};
        // Excel keeps the name "History" for itself in any case, so a number is added even though
        // nothing else in the book has that name.
        QTest::newRow("reserved name") << QStringList{"history"} << QStringList{"history 1"};
        QTest::newRow("apostrophes at the ends") << QStringList{"'Quoted'"} << QStringList{"Quoted"};
        // Blank wishes get a stand-by name, which then follows the same rule for duplicates.
        QTest::newRow("empty") << QStringList{"", "  "} << QStringList{"Sheet", "Sheet (2)"};
        QTest::newRow("control characters") << QStringList{"a\tb\nc"} << QStringList{"a_b_c"};
        // The emoji is two UTF-16 units, which makes the wish 32 long. A cut at 31 would leave
        // half a surrogate pair, so the whole character goes and 30 remain.
        QTest::newRow("no split character at the cut")
            << QStringList{QString(30, 'e') + QString::fromUtf8("😀")} << QStringList{QString(30, 'e')};
    }
    void sheetNames() {
        QFETCH(QStringList, wishes);
        QFETCH(QStringList, names);
        // One namer takes all wishes of a data row in order, because each name depends on those it
        // has already given out.
        UniqueNames namer(UniqueNames::SheetRules());
        QStringList got;
        for (const QString& w : wishes)
            got << namer.take(w);
        QCOMPARE(got, names);
    }

    // A field is put in quotes only if it holds a comma, a quote or a line break, and quotes
    // inside it are doubled. A lone carriage return counts as a line break, since CSV readers may
    // end the record there.
    void csvFields_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << QByteArray("Drill") << QByteArray("Drill");
        QTest::newRow("comma") << QByteArray("a,b") << QByteArray("\"a,b\"");
        QTest::newRow("quote") << QByteArray("say \"hi\"") << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line break") << QByteArray("a\nb") << QByteArray("\"a\nb\"");
        QTest::newRow("carriage return") << QByteArray("a\rb") << QByteArray("\"a\rb\"");
    }
    void csvFields() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, field);
        QCOMPARE(CsvField(text), field);
    }

    // A text cell a spreadsheet would run as a formula shows as text; numbers stay numbers.
    void csvTextCellsAreNoFormulas_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // The quotes inside stay single here: CsvCellText gives the cell's text, and the CSV
        // quoting is the separate step of CsvField.
        QTest::newRow("=") << "=HYPERLINK(\"http://x\")" << QByteArray("'=HYPERLINK(\"http://x\")");
        QTest::newRow("+") << "+1" << QByteArray("'+1");
        QTest::newRow("-") << "-2+3" << QByteArray("'-2+3");
        QTest::newRow("@") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("TAB") << "\t=1" << QByteArray("'\t=1");
        QTest::newRow("CR") << "\r=1" << QByteArray("'\r=1");
        // Just the first character decides, so an equals sign further on adds no apostrophe.
        QTest::newRow("inside only") << "a=b-c" << QByteArray("a=b-c");
        QTest::newRow("plain") << "Drill" << QByteArray("Drill");
        QTest::newRow("empty") << "" << QByteArray();
    }
    void csvTextCellsAreNoFormulas() {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        QCOMPARE(CsvCellText(ExportCell::Text(text)), written);
        // Starts with a minus as well, but a Number cell gets no apostrophe; with one, a
        // spreadsheet would read it as text.
        QCOMPARE(CsvCellText(ExportCell::Number(-2.5, 1)), QByteArray("-2.5"));
    }

    void csvCellTexts() {
        QCOMPARE(CsvCellText(ExportCell::Number(1234.5, 2)), QByteArray("1234.50"));
        // Not a number and infinity have no CSV form that a spreadsheet reads as a number, so the
        // field stays empty.
        QCOMPARE(CsvCellText(ExportCell::Number(std::nan(""), 2)), QByteArray());
        QCOMPARE(CsvCellText(ExportCell::Number(INFINITY, 2)), QByteArray());
        QCOMPARE(CsvCellText(ExportCell::Date(2026, 3, 7)), QByteArray("2026-03-07"));
        // A time of day wraps at midnight: 86400 + 3725 leaves 3725 seconds, which is 01:02:05.
        // The span below does not wrap and keeps its 125 hours.
        QCOMPARE(CsvCellText(ExportCell::TimeOfDay(86400 + 3725, true)), QByteArray("01:02:05"));
        QCOMPARE(CsvCellText(ExportCell::Span(125 * 3600 + 1800, false)), QByteArray("125:30"));
    }

    // Every group sheet shows what the results grid shows, cell for cell, with numbers,
    // dates and times as the spreadsheet's own values.
    void workbookShowsTheGrid() {
        const QString out = path("survey.xlsx");
        QString error;
        QVERIFY2(exportTo(out, true, 0, {}, &error), qPrintable(error));
        const QJsonObject book = ReadExported({out}, &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));

        // The two grinder names differ only after their 30th character. The first, cut at 31, ends
        // in a blank that is dropped; the second is cut to 27 and numbered. Of the groups, only
        // the drill gets a history sheet.
        QCOMPARE(SheetNames(book),
                 (QStringList{"Summary", "Drill_Bit_ _7__", "Drill_Bit_ _7__ History", "Seat", "Seat VDV",
                              "Grinder with a very long name,", "Grinder with a very long na (2)",
                              "Locations", "Snapshots"}));
        QCOMPARE(book["properties"].toObject()["title"].toString(), QString("Site A"));
        QVERIFY(book["properties"].toObject()["description"].toString().startsWith("Tremora "));

        // A fresh copy of the fixture, equal to the one exportTo() exported, gives the expected
        // texts.
        Folder f = ExportSurveyFolder();
        // Sheet name, index in aGroups and field set. Group 2 appears twice because it has both a
        // WBV and a VDV table.
        const struct {
            const char* sheet;
            int group, set;
        } tables[] = {{"Drill_Bit_ _7__", 1, SetHARM},
                      {"Seat", 2, SetWBV},
                      {"Seat VDV", 2, SetVDV},
                      {"Grinder with a very long na (2)", 4, SetHARM}};
        for (const auto& t : tables) {
            const QJsonObject sheet = Sheet(book, t.sheet);
            const Grid grid = GridOf(f.aGroups.at(t.group), t.set);
            const QJsonArray rows = sheet["rows"].toArray();
            // One row more than the grid, for the header.
            QCOMPARE(rows.size(), grid.rows.size() + 1);
            QCOMPARE(sheet["freeze"].toString(), QString("A2"));
            const int last = int(grid.headers.size()) - 1;
            // The filter leaves out the totals row, so that sorting or filtering can't move or
            // hide it. The drill table has 3 measurements, totals and 16 columns, which gives
            // A1:P4.
            const int filterRows = int(grid.rows.size()) - (grid.totals ? 1 : 0);
            QCOMPARE(sheet["filter"].toString(), QString("A1:%1%2").arg(Letter(last)).arg(filterRows + 1));
            for (int c = 0; c <= last; ++c) {
                const QJsonObject head = Row(sheet, 0)[c].toObject();
                QVERIFY(head["b"].toBool());
                // The sheet's header may add a unit to the grid's, as in "X (ms-2)" for "X", so
                // only the start has to match.
                QVERIFY2(head["v"].toString().startsWith(grid.headers[c]), qPrintable(head["v"].toString()));
            }
            for (int r = 0; r < grid.rows.size(); ++r)
                for (int c = 0; c <= last; ++c) {
                    const QJsonObject cell = Row(sheet, r + 1)[c].toObject();
                    // Compares what the two show. A number stored as text would pass this, hence
                    // the check of the type for the number columns below.
                    QCOMPARE(Shown(cell), Blank(grid.rows[r][c]));
                    const QString h = grid.headers[c];
                    if (!grid.rows[r][c].isEmpty() &&
                        (h == "No" || h == "X" || h == "Ai(8)" || h == "Shift VDV" ||
                         h == "Exposure Points" || h == "X (vdv)"))
                        QVERIFY2(cell["t"].toString() == "n", qPrintable(h));
                    if (grid.totals && r == grid.rows.size() - 1 && !grid.rows[r][c].isEmpty())
                        QVERIFY(cell["b"].toBool());
                }
        }

        // Columns count from 0 and rows include the header, so row 1 is the first measurement and
        // row 4 the totals.
        const QJsonObject drill = Sheet(book, "Drill_Bit_ _7__");
        const QJsonArray head = Row(drill, 0);
        QCOMPARE(head[5].toObject()["v"].toString(), QString("X (ms-2)"));
        QCOMPARE(head[9].toObject()["v"].toString(), QString("Vector Sum (ms-2)"));
        QCOMPARE(head[13].toObject()["v"].toString(), QString("Ai(8) (ms-2)"));
        // The no-vibration log's maximum duration is text, the NaN log's X an empty cell,
        // the points cells carry the band colours of the grid.
        QCOMPARE(Row(drill, 2)[10].toObject()["v"].toString(), QString(">24 hrs"));
        QVERIFY(Row(drill, 3)[5].toObject()["t"].isNull());
        QCOMPARE(Row(drill, 1)[1].toObject()["t"].toString(), QString("time"));
        QCOMPARE(Row(drill, 1)[2].toObject()["t"].toString(), QString("d"));
        // Quotes, comma and line break reach the cell unchanged; a workbook needs none of the CSV
        // quoting.
        QCOMPARE(Row(drill, 1)[4].toObject()["v"].toString(), QString("first, \"quoted\"\nline"));
        QCOMPARE(Row(drill, 1)[15].toObject()["fill"].toString(), QString("FF8000")); // 176 points, orange
        QCOMPARE(Row(drill, 2)[15].toObject()["fill"].toString(), QString("96FF96"));
        QCOMPARE(Row(drill, 4)[15].toObject()["fill"].toString(), QString("FF8000")); // totals row

        const QJsonObject summary = Sheet(book, "Summary");
        // The cell holds the group's real name. Only sheet names have their characters replaced.
        QCOMPARE(Row(summary, 1)[2].toObject()["v"].toString(), QString("Drill/Bit: [7]?"));
        // The summary must agree with the totals row of the group's own table: column 13 is Ai(8)
        // for the drill, column 12 in the next line the VDV table's total.
        QCOMPARE(Shown(Row(summary, 1)[6].toObject()), GridOf(f.aGroups.at(1), SetHARM).rows.last()[13]);
        QCOMPARE(Shown(Row(summary, 2)[7].toObject()), GridOf(f.aGroups.at(2), SetVDV).rows.last()[12]);

        // Histories: one row per sample, labelled with the end of its interval; past
        // midnight the clock starts again.
        const QJsonObject history = Sheet(book, "Drill_Bit_ _7__ History");
        // The header, three samples of the first log and four of the second, whose rows start at
        // 4.
        QCOMPARE(history["rows"].toArray().size(), 1 + 3 + 4);
        // The first label is one interval after the log's start at 08:05.
        QCOMPARE(Shown(Row(history, 1)[1].toObject()), QString("08:05:10"));
        QCOMPARE(Shown(Row(history, 4)[0].toObject()), QString("2"));
        QCOMPARE(Shown(Row(history, 4)[1].toObject()), QString("23:59:30"));
        // The second log has samples 30 seconds apart: 23:59:30, 00:00:00, 00:00:30 and 00:01:00.
        QCOMPARE(Shown(Row(history, 7)[1].toObject()), QString("00:01:00"));
        QCOMPARE(Shown(Row(history, 1)[2].toObject()), QString("0.50"));
        // The vector sum is the root of the squares of the three axes: 0.25 + 0.765625 + 1.5625 =
        // 2.578125, shown as 1.61.
        QCOMPARE(Shown(Row(history, 1)[5].toObject()),
                 QString::number(std::sqrt(0.5 * 0.5 + 0.875 * 0.875 + 1.25 * 1.25), 'f', 2));

        const QJsonObject locations = Sheet(book, "Locations");
        QCOMPARE(locations["rows"].toArray().size(), 3); // the deleted reading is left out
        QCOMPARE(Shown(Row(locations, 2)[4].toObject()), QString("2.25"));
        QCOMPARE(Row(locations, 2)[8].toObject()["v"].toString(), QString("No"));
        const QJsonObject snapshots = Sheet(book, "Snapshots");
        QCOMPARE(Shown(Row(snapshots, 1)[7].toObject()), QString("1.3"));
        QCOMPARE(Shown(Row(snapshots, 1)[1].toObject()), QString("05/05/25"));
    }

    // A table longer than a sheet continues on numbered sheets, each with its header.
    void historyContinuesOnFurtherSheets() {
        const QString out = path("continued.xlsx");
        QString error;
        // At most 3 data rows per sheet, header not counted, and 100 sheets. The 7 history samples
        // fill 3 + 3 + 1 rows on three sheets. Group 1 alone brings no Locations or Snapshots
        // sheet.
        QVERIFY2(exportTo(out, true, 1, {3, 100}, &error), qPrintable(error));
        const QJsonObject book = ReadExported({out}, &error);
        QVERIFY2(!book.isEmpty(), qPrintable(error));
        const QString base = "Drill_Bit_ _7__ History";
        // The results table (three rows and the totals) continues too.
        QCOMPARE(SheetNames(book), (QStringList{"Summary", "Drill_Bit_ _7__", "Drill_Bit_ _7__ 2", base,
                                                base + " 2", base + " 3"}));
        const QJsonObject totals = Sheet(book, "Drill_Bit_ _7__ 2");
        // The three measurements fill the first sheet, so the second holds the header and the
        // totals.
        QCOMPARE(totals["rows"].toArray().size(), 2);
        QVERIFY(Row(totals, 1)[13].toObject()["b"].toBool());
        // With the totals left out, nothing but the header row remains for the filter.
        QCOMPARE(totals["filter"].toString(), QString("A1:P1"));
        QStringList times;
        // Reading the sheets in order and joining their times shows that no sample is lost,
        // repeated or moved where one sheet ends and the next begins.
        for (const QString& name : {base, base + " 2", base + " 3"}) {
            const QJsonObject sheet = Sheet(book, name);
            QCOMPARE(Row(sheet, 0)[1].toObject()["v"].toString(), QString("Time"));
            for (int r = 1; r < sheet["rows"].toArray().size(); ++r)
                times << Shown(Row(sheet, r)[1].toObject());
        }
        QCOMPARE(times, (QStringList{"08:05:10", "08:05:20", "08:05:30", "23:59:30", "00:00:00", "00:00:30",
                                     "00:01:00"}));
    }

    // Too many sheets, a cancelled export, an unwritable place: the old file stays as it
    // was and nothing else is left in its folder.
    void failuresKeepTheOldFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("maxSheets");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("message");
        // The full export needs 9 sheets, as workbookShowsTheGrid lists them.
        QTest::newRow("too many sheets") << "old.xlsx" << 5 << false << "but a workbook holds at most 5";
        QTest::newRow("cancelled workbook") << "old.xlsx" << 100 << true << kExportCancelledText;
        // The old file has the name of a CSV file that the export itself would write, so it would
        // be replaced if the export did not stop in time.
        QTest::newRow("cancelled csv folder") << "folder/Summary.csv" << 100 << true << kExportCancelledText;
    }
    void failuresKeepTheOldFile() {
        QFETCH(QString, name);
        QFETCH(int, maxSheets);
        QFETCH(bool, cancel);
        QFETCH(QString, message);
        // A directory of its own for each data row, since the folder's whole content is compared
        // at the end.
        QTemporaryDir scratch;
        const QString old = scratch.filePath(name);
        QDir().mkpath(QFileInfo(old).absolutePath());
        QFile f(old);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old content");
        f.close();
        ExportProgress progress;
        progress.cancelled = [cancel] { return cancel; };
        QString error;
        // A workbook export is given the file itself, a CSV export the folder that holds the old
        // file.
        const QString out = name.endsWith(".xlsx") ? old : QFileInfo(old).absolutePath();
        // Keeps the normal row limit, so the number of sheets is the only limit that varies.
        QVERIFY(!exportTo(out, true, 0, {kSheetDataRows, maxSheets}, &error, progress));
        QVERIFY2(error.contains(message), qPrintable(error));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old content"));
        // Hidden files are listed too, so a temporary file left behind under a dotted name is
        // found.
        QCOMPARE(QDir(QFileInfo(old).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(old).fileName()});
    }

    // The CSV files hold the same columns as the sheets and the grid's texts; dates year first.
    void csvFolderHoldsTheGrid() {
        const QString out = path("csv");
        QString error;
        QVERIFY2(exportTo(out, false, 0, {}, &error), qPrintable(error));
        const QStringList files = QDir(out).entryList({"*.csv"}, QDir::Files, QDir::Name);
        // File names follow looser rules than sheet names: brackets stay and long names are not
        // cut, so the grinders need no number. "Seat VDV" sorts before "Seat.csv" because a blank
        // comes before a dot.
        QCOMPARE(files, (QStringList{"Drill_Bit_ [7]_.csv", "Grinder with a very long name, left hand.csv",
                                     "Grinder with a very long name, right hand.csv", "Locations.csv",
                                     "Seat VDV.csv", "Seat.csv", "Snapshots.csv", "Summary.csv"}));
        QStringList paths;
        for (const QString& name : files)
            paths << QDir(out).filePath(name);
        const QJsonObject read = ReadExported(paths, &error);
        QVERIFY2(!read.isEmpty(), qPrintable(error));
        Folder f = ExportSurveyFolder();
        // The files come back in the order of the paths, so index 0 is the drill and index 4 the
        // VDV table of the seat.
        const QJsonArray all = read["files"].toArray();
        const QJsonObject drill = all[0].toObject();
        QVERIFY(drill["crlf"].toBool());
        const Grid grid = GridOf(f.aGroups.at(1), SetHARM);
        const QJsonArray rows = drill["rows"].toArray();
        QCOMPARE(rows.size(), grid.rows.size() + 1);
        QCOMPARE(rows[0].toArray()[5].toString(), QString("X (ms-2)"));
        for (int r = 0; r < grid.rows.size(); ++r)
            for (int c = 0; c < grid.headers.size(); ++c) {
                QString expected = Blank(grid.rows[r][c]);
                // Qt reads a two-digit year as 19yy, so "05/05/25" becomes 1925 and a hundred
                // years are added to reach 2025-05-05. This holds as long as the fixture's dates
                // lie in this century.
                if (grid.headers[c] == "Date" && !expected.isEmpty())
                    expected = QDate::fromString(expected, "dd/MM/yy").addYears(100).toString(Qt::ISODate);
                QCOMPARE(rows[r + 1].toArray()[c].toString(), expected);
            }
        const QJsonObject seatVdv = all[4].toObject();
        QCOMPARE(seatVdv["rows"].toArray()[1].toArray()[5].toString(), QString("8.50"));
    }

    void oneCsvFileHoldsOneTable() {
        QString error;
        QVERIFY(!exportTo(path("all.csv"), false, 0, {}, &error));
        // Seven tables: the drill, two for the seat, two grinders, Locations and Snapshots. The
        // summary, written as an eighth file in a folder, is not counted.
        QCOMPARE(error, CsvHoldsOneTableMessage(7));
        QVERIFY(!QFile::exists(path("all.csv")));
        QVERIFY(!exportTo(path("seat.csv"), false, 2, {}, &error)); // the group shows its VDV table too
        // Group 1 has a single table, so one CSV file is enough for it, and its header is the very
        // first line.
        QVERIFY2(exportTo(path("drill.csv"), false, 1, {}, &error), qPrintable(error));
        QFile f(path("drill.csv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readLine().startsWith("No,Time,Date,Duration,Note,X (ms-2),"));
    }

    // Several tables don't fit in one CSV file, so the extension is dropped and the rest of the
    // path names a folder. In a workbook the number of tables makes no difference.
    void exportTargets_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<bool>("oneTable");
        QTest::addColumn<QString>("target");
        QTest::newRow("workbook") << "/d/a.xlsx" << false << "/d/a.xlsx";
        QTest::newRow("one table, one CSV file") << "/d/a.csv" << true << "/d/a.csv";
        QTest::newRow("several tables, a folder") << "/d/a.CSV" << false << "/d/a";
        QTest::newRow("no extension") << "/d/a" << false << "/d/a.xlsx";
    }
    void exportTargets() {
        QFETCH(QString, chosen);
        QFETCH(bool, oneTable);
        QFETCH(QString, target);
        QCOMPARE(ExportTargetFor(chosen, oneTable), target);
    }

    // The program's scopes copy what the selection names; the job runs on its own thread
    // and a cancelled one writes nothing.
    void jobsFollowTheSelection() {
        // The workspace is global, so the test empties it before and after. With no folder in it
        // there is nothing to export, and the request comes back empty.
        gWorkspace.reset();
        QVERIFY(!ExportRequestFor(ExportScope::Group, false));
        QVERIFY(!ExportRequestFor(ExportScope::AllFolders, false));
        AppendFolder(ExportSurveyFolder());
        AppendFolder(ExportSurveyFolder());
        gWorkspace.gCurFolder = 2;
        // A folder is selected but no group yet, so the Group scope still has nothing to copy.
        QVERIFY(!ExportRequestFor(ExportScope::Group, false));
        gWorkspace.gCurGroup = 2;
        const auto group = ExportRequestFor(ExportScope::Group, true);
        QVERIFY(group);
        // A group's request carries its folder along, and the number in group picks the one to
        // export.
        QCOMPARE(int(group->folders.size()), 1);
        QCOMPARE(group->group, 2);
        QVERIFY(group->histories);
        QCOMPARE(int(ExportRequestFor(ExportScope::Folder, false)->folders.size()), 1);
        QCOMPARE(int(ExportRequestFor(ExportScope::AllFolders, false)->folders.size()), 2);

        ExportJob one(*ExportRequestFor(ExportScope::Group, false), path("seat.csv"));
        // The target is settled before the job starts: "seat.csv" has already become the folder
        // "seat".
        QCOMPARE(one.out(), path("seat")); // the group shows its VDV table too: a folder
        one.start();
        // The result is read after wait(), once the job's thread has ended.
        one.wait();
        QVERIFY2(one.ok(), qPrintable(one.error()));
        QVERIFY(QFile::exists(path("seat/Seat VDV.csv")));

        ExportJob all(*ExportRequestFor(ExportScope::AllFolders, true), path("all.xlsx"));
        // The number of rows is known before the job runs.
        QVERIFY(all.totalRows() > 0);
        // Cancelling before the start makes the result certain; cancelling a running job would
        // race with its end.
        all.cancel();
        all.start();
        all.wait();
        // A cancelled job still counts as finished, but not as ok.
        QVERIFY(all.finished() && !all.ok() && all.cancelled());
        QVERIFY(!QFile::exists(path("all.xlsx")));
        gWorkspace.reset();
    }
};

// Runs the tests with a QCoreApplication, so they need no display. The .moc include below is
// required because a class with Q_OBJECT is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
