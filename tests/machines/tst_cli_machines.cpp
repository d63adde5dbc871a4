// tremora-cli machines and trend over an archive of data files added by tremora-cli archive
// add: the list, a machine's readings, levels and forecasts, and the exit codes.
#include "CliRun.h"
#include "MachineFixtures.h"

#include "files/FileManager.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The TSV lines of a text, each split at TAB.
QList<QStringList> Lines(const QByteArray& out) {
    // Text that ends in a newline yields a last row with a single empty cell, and empty text
    // yields that row alone. No row is ever without cells, which lets Level and the search for the
    // fits call first() unchecked.
    QList<QStringList> lines;
    for (const QString& l : QString::fromUtf8(out).split(QLatin1Char('\n')))
        lines << l.split(QLatin1Char('\t'));
    return lines;
}

// The cell of a column (by its header) in the row after a header line.
QString Cell(const QStringList& header, const QStringList& row, const char* column) {
    // A missing column, or a row too short to reach it, gives a "<no ...>" text instead of an
    // empty one. The checks for an empty cell therefore fail when the column itself is gone.
    const qsizetype c = header.indexOf(QString::fromLatin1(column));
    return c < 0 || c >= row.size() ? QStringLiteral("<no %1>").arg(QLatin1String(column)) : row[c];
}

// The value of a "name TAB value" line.
QStringList Level(const QList<QStringList>& lines, const char* name) {
    // The first line with the name wins, and its cells after the name are returned. No match gives
    // an empty list, which differs from every value the tests expect.
    for (const QStringList& l : lines)
        if (l.first() == QLatin1String(name))
            return l.mid(1);
    return {};
}
} // namespace

// Qt Test calls initTestCase first and then the other slots in the order they are declared, so all
// tests work on the one archive built there.
class TestCliMachines : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Set in initTestCase; the path lies inside dir, so the archive is removed along with it.
    QString archive;

    CliRun run(const QStringList& args) { return RunCli(dir.path(), args); }
    // Takes its list by value, so the option is appended to a copy and the caller's arguments stay
    // as they were.
    QStringList on(QStringList args) { return args << QStringLiteral("--archive") << archive; }

private slots:
    // A failed check here makes Qt Test skip the remaining tests, so none of them runs against a
    // missing or half-filled archive.
    void initTestCase() {
        QVERIFY(dir.isValid());
        archive = dir.filePath(QStringLiteral("archive.sqlite"));
        const QDate first(2026, 1, 5);
        // Six weekly readings from 5 January put the last one, 1.62, on 9 February. The pump gets
        // only three, one short of what a forecast needs.
        QList<Measurement> fan =
            WeeklyMachineLogs(QStringLiteral("Machine"), 1, QStringLiteral("Fan 2"), QStringLiteral("Hall A"),
                              first, {1.20, 1.26, 1.35, 1.43, 1.52, 1.62}, 1);
        QList<Measurement> pump = WeeklyMachineLogs(QStringLiteral("Pump"), 1, QStringLiteral("P3"),
                                                    QStringLiteral("Basement"), first, {2.0, 2.1, 1.9}, 20);
        QString error;
        const QString file = dir.filePath(QStringLiteral("machines.cd5"));
        QVERIFY2(SaveFolderToFile(MachineFolder(QStringLiteral("Machines"), fan + pump), file, error),
                 qPrintable(error));
        const CliRun add = run(on({QStringLiteral("archive"), QStringLiteral("add"), file}));
        QVERIFY2(add.code == 0, add.err.constData());
    }

    void listsTheMachines() {
        const CliRun r = run(on({QStringLiteral("machines")}));
        QVERIFY2(r.code == 0, r.err.constData());
        const QList<QStringList> lines = Lines(r.out);
        QCOMPARE(lines.size(), 4); // header, two machines, the empty end
        const QStringList& h = lines[0];
        QCOMPARE(Cell(h, lines[1], "Machine"), QStringLiteral("Fan 2 / Hall A"));
        QCOMPARE(Cell(h, lines[1], "Kind"), QStringLiteral("Machine Alarm"));
        QCOMPARE(Cell(h, lines[1], "Class"), QStringLiteral("Group 1, Mounting = Rigid"));
        QCOMPARE(Cell(h, lines[1], "Readings"), QStringLiteral("6"));
        QCOMPARE(Cell(h, lines[1], "Last Reading"), QStringLiteral("1.62"));
        QCOMPARE(Cell(h, lines[1], "Unit"), QStringLiteral("mms-1"));
        QCOMPARE(Cell(h, lines[1], "Zone"), QStringLiteral("A"));
        QCOMPARE(Cell(h, lines[1], "Trip"), QStringLiteral("8.88")); // 1.25 x 7.1
        // The expected count depends on the day the test runs, so it is worked out from the date
        // of the last fan reading.
        QCOMPARE(Cell(h, lines[1], "Days Since"),
                 QString::number(QDate(2026, 2, 9).daysTo(QDate::currentDate())));
        QCOMPARE(Cell(h, lines[2], "Machine"), QStringLiteral("P3 / Basement"));
        QCOMPARE(Cell(h, lines[2], "Kind"), QStringLiteral("Pump Velocity Alarm"));
        QCOMPARE(Cell(h, lines[2], "Forecast"), QString()); // three readings only
    }

    void trendWithTheKnownValues() {
        // The class is given on the command line here, while the plain list shows the same fan as
        // Group 1.
        const CliRun r =
            run(on({QStringLiteral("trend"), QStringLiteral("--machine"), QStringLiteral("Fan 2 / Hall A"),
                    QStringLiteral("--group"), QStringLiteral("2"), QStringLiteral("--mounting"),
                    QStringLiteral("rigid")}));
        QVERIFY2(r.code == 0, r.err.constData());
        const QList<QStringList> lines = Lines(r.out);
        const QStringList& h = lines[0];
        QCOMPARE(Cell(h, lines[1], "Date"), QStringLiteral("2026-01-05"));
        QCOMPARE(Cell(h, lines[1], "Reading"), QStringLiteral("1.20"));
        QCOMPARE(Cell(h, lines[1], "Zone"), QStringLiteral("A"));
        // Row 6 is the last reading: 1.62 lies above the 1.40 limit of Group 2, though the list
        // puts the same value in zone A under Group 1.
        QCOMPARE(Cell(h, lines[6], "Zone"), QStringLiteral("B"));
        QCOMPARE(Cell(h, lines[6], "Change"), QString());
        QCOMPARE(Level(lines, "Class"), QStringList{QStringLiteral("Group 2, Mounting = Rigid")});
        QCOMPARE(Level(lines, "Zones"),
                 (QStringList{QStringLiteral("1.40"), QStringLiteral("2.80"), QStringLiteral("4.50")}));
        // The median of the first three readings 1.20, 1.26 and 1.35; their mean would print as
        // 1.27.
        QCOMPARE(Level(lines, "Baseline"), QStringList{QStringLiteral("1.26")});
        // 1.25 x 4.50 = 5.625, shown with two decimals.
        QCOMPARE(Level(lines, "Trip"), QStringList{QStringLiteral("5.63")});
        // The fits are a second table further down with its own header, found by its first cell.
        // If it is absent, f ends at lines.size() and the next check fails before any row is read.
        qsizetype f = 0;
        while (f < lines.size() && lines[f].first() != QLatin1String("Fit"))
            ++f;
        QVERIFY(f + 2 < lines.size());
        const QStringList& fh = lines[f];
        QCOMPARE(Cell(fh, lines[f + 1], "Fit"), QStringLiteral("Linear"));
        // Least squares over days since 5 January gives about 1.185 + 0.01208 per day. It meets
        // 2.80 after 133.7 days and 4.50 after 274.4, and the dates are the next whole days, 134
        // and 275.
        QCOMPARE(Cell(fh, lines[f + 1], "Zone C"), QStringLiteral("2026-05-19"));
        QCOMPARE(Cell(fh, lines[f + 1], "Zone D"), QStringLiteral("2026-10-07"));
        QCOMPARE(Cell(fh, lines[f + 2], "Fit"), QStringLiteral("Exponential"));
        // The same fit on the logarithms gives about 1.194 x exp(0.00866 x days), or 0.87 % a day.
        // It reaches 2.80 after 98.5 days and 4.50 after 153.3, hence days 99 and 154.
        QCOMPARE(Cell(fh, lines[f + 2], "Zone C"), QStringLiteral("2026-04-14"));
        QCOMPARE(Cell(fh, lines[f + 2], "Zone D"), QStringLiteral("2026-06-08"));
        QCOMPARE(Cell(fh, lines[f + 2], "Per Day"), QStringLiteral("0.87 %"));
        QCOMPARE(Cell(fh, lines[f + 2], "Better"), QStringLiteral("Y"));
        // A later baseline date: the fits start there.
        const CliRun later =
            run(on({QStringLiteral("trend"), QStringLiteral("--machine"), QStringLiteral("Fan 2 / Hall A"),
                    QStringLiteral("--baseline-from"), QStringLiteral("2026-01-26")}));
        QCOMPARE(later.code, 0);
        const QList<QStringList> l2 = Lines(later.out);
        // From 26 January on, 1.43, 1.52 and 1.62 remain, with 1.52 in the middle. The reading of
        // 5 January is still listed, but not fitted.
        QCOMPARE(Level(l2, "Baseline"), QStringList{QStringLiteral("1.52")});
        QCOMPARE(Cell(l2[0], l2[1], "Fitted"), QStringLiteral("N"));
        QVERIFY(later.out.contains("Forecast\tnone: fewer than 4 readings since the baseline\n"));
    }

    // Code 2 goes with arguments that are wrong in themselves, code 1 with well-formed ones that
    // do not suit what the archive holds.
    void exitCodes_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        const QString fan = QStringLiteral("Fan 2 / Hall A");
        QTest::newRow("no machine named") << QStringList{QStringLiteral("trend")} << 2;
        QTest::newRow("unknown machine")
            << QStringList{QStringLiteral("trend"), QStringLiteral("--machine"), QStringLiteral("Nope")} << 1;
        QTest::newRow("group without mounting")
            << QStringList{QStringLiteral("trend"), QStringLiteral("--machine"), fan,
                           QStringLiteral("--group"), QStringLiteral("2")}
            << 2;
        // Each class is complete on its own, so it is the combination that is refused.
        QTest::newRow("group and pump category") << QStringList{QStringLiteral("trend"),
                                                                QStringLiteral("--machine"),
                                                                fan,
                                                                QStringLiteral("--group"),
                                                                QStringLiteral("2"),
                                                                QStringLiteral("--mounting"),
                                                                QStringLiteral("rigid"),
                                                                QStringLiteral("--pump-category"),
                                                                QStringLiteral("1"),
                                                                QStringLiteral("--power"),
                                                                QStringLiteral("below")}
                                                 << 2;
        // The pump options are complete, but this fan was logged under "Machine", so the failure
        // shows only once its data is known.
        QTest::newRow("pump class for a machine") << QStringList{QStringLiteral("trend"),
                                                                 QStringLiteral("--machine"),
                                                                 fan,
                                                                 QStringLiteral("--pump-category"),
                                                                 QStringLiteral("1"),
                                                                 QStringLiteral("--power"),
                                                                 QStringLiteral("below")}
                                                  << 1;
        QTest::newRow("bad date") << QStringList{QStringLiteral("trend"), QStringLiteral("--machine"), fan,
                                                 QStringLiteral("--baseline-from"), QStringLiteral("5 Jan")}
                                  << 2;
        // Repeating an option is refused even when both values are the same.
        QTest::newRow("option twice") << QStringList{QStringLiteral("trend"), QStringLiteral("--machine"),
                                                     fan, QStringLiteral("--machine"), fan}
                                      << 2;
        QTest::newRow("machines takes no machine")
            << QStringList{QStringLiteral("machines"), QStringLiteral("--machine"), fan} << 2;
    }
    // Runs once for each row above. Every failure must also leave a message on the error output,
    // not just a code.
    void exitCodes() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const CliRun r = run(on(args));
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliMachines)
#include "tst_cli_machines.moc"
