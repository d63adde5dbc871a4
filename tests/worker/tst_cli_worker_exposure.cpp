// tremora-cli exposure and surveillance over an archive filled by tremora-cli archive add.
#include "CliRun.h"
#include "ArchiveFixture.h"

#include <QTemporaryDir>
#include <QtTest>

// Asks the command line for days, logs, weeks and the surveillance list of one small archive and
// compares whole printed tables, tabs and blank cells included. initTestCase writes and adds the
// data file once; the other slots only read, so they do not depend on each other's order. Several
// magnitudes sit exactly on a threshold, and one log is undated and one excluded, so that a slip
// in comparing or filtering changes the expected text.
class TestCliWorkerExposure : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_archive;
    QString m_file;

    // Points the program at the temporary archive and configuration, so neither the user's
    // settings nor their archive can alter the tables.
    CliRun run(QStringList args) {
        args << QStringLiteral("--archive") << m_archive;
        return RunCli(m_dir.filePath(QStringLiteral("config")), args);
    }
    // Drops the empty piece after the last newline but keeps trailing tabs, so a row with a blank
    // Reached must still end in its tab.
    static QStringList lines(const QByteArray& out) {
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_archive = m_dir.filePath(QStringLiteral("archive.sqlite"));
        Measurement undated = ArchHav("Ada", 9, 1.0, 1, 0);
        // Day 0 leaves the log without a date: it can belong to no day and is expected only in the
        // note on stderr.
        undated.iStartDay = 0;
        // Counting this log by mistake would show at once: its 4.0 for 1:00 adds 2.0 to the day's
        // sum of squares of 4.67, lifting A(8) from 2.16 to 2.58 and over the action value.
        Measurement excluded = ArchHav("Ada", 2, 4.0, 1, 0, 13);
        excluded.sInclude = QStringLiteral("N");
        excluded.sTool = QStringLiteral("Saw");
        const QString file =
            WriteArchFile(m_dir.filePath(QStringLiteral("week.cd5")),
                          ArchFolder(QStringLiteral("week"),
                                     {ArchHav("Ada", 2, 2.0, 0, 15, 7), ArchHav("Ada", 2, 6.0, 0, 30, 9),
                                      ArchHav("Ada", 2, 3.5, 1, 30, 11), ArchHav("Ada", 3, 2.5, 8, 0),
                                      ArchHav("Ada", 8, 1.0, 8, 0), ArchHav("Bea", 4, 5.0, 8, 0), undated, excluded}));
        // The table prints the canonical path, which differs from the one written if the temporary
        // directory is reached through a link. The file must exist by now, as canonicalFilePath
        // gives an empty string otherwise.
        m_file = QFileInfo(file).canonicalFilePath();
        QCOMPARE(run({QStringLiteral("archive"), QStringLiteral("add"), file}).code, 0);
    }

    void dailyTable() {
        const CliRun r =
            run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada")});
        QCOMPARE(r.code, 0);
        // The 2nd: √(0.35² + 1.50² + 1.52²) = 2.16, and the points are 16 × 2.16² = 75. The 3rd
        // comes to exactly 2.50 and already counts as action, so the threshold is inclusive.
        QCOMPARE(lines(r.out),
                 (QStringList{"Date\tLogs\tA(8)\tPoints\tVDV\tReached", "2026-03-02\t3\t2.16\t75\t\t",
                              "2026-03-03\t1\t2.50\t100\t\taction", "2026-03-08\t1\t1.00\t16\t\t"}));
        QVERIFY2(r.err.contains("1 log(s) without a date"), r.err.constData());
    }

    // The logs behind a day, the excluded one among them marked "No" (the day's figures above
    // leave it out); the file is its path.
    void logsOfADay() {
        const CliRun r = run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada"),
                              QStringLiteral("--logs"), QStringLiteral("--date"), QStringLiteral("2026-03-02")});
        QCOMPARE(r.code, 0);
        // The file and folder cells are the same in each row, since all the logs came from one
        // group of one file.
        const QString tail = QLatin1Char('\t') + m_file + QStringLiteral("\tweek");
        QCOMPARE(lines(r.out),
                 (QStringList{"Date\tTime\tTool\tLocation\tMagnitude\tExp\tAi(8)\tExposure Points\tInc\tFile\tFolder",
                              "2026-03-02\t07:05:00\tDrill\tBay 1\t2.00\t00:15\t0.35\t2\tYes" + tail,
                              "2026-03-02\t09:05:00\tDrill\tBay 1\t6.00\t00:30\t1.50\t36\tYes" + tail,
                              "2026-03-02\t11:05:00\tDrill\tBay 1\t3.50\t01:30\t1.52\t37\tYes" + tail,
                              "2026-03-02\t13:05:00\tSaw\tBay 1\t4.00\t01:00\t1.41\t32\tNo" + tail}));
        // Without --date, every dated log of the period; the undated one is noted.
        const CliRun all = run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada"),
                                QStringLiteral("--logs")});
        QCOMPARE(all.code, 0);
        // The header and six logs: four of the 2nd, the excluded one among them, and one each of
        // the 3rd and the 8th.
        QCOMPARE(lines(all.out).size(), 1 + 6);
        QVERIFY2(all.err.contains("1 log(s) without a date"), all.err.constData());
    }

    // Working days from 12:00: the morning logs belong to the day before, and the note says so.
    void dayStart() {
        const CliRun r = run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada"),
                              QStringLiteral("--day-start"), QStringLiteral("12:00")});
        QCOMPARE(r.code, 0);
        // The excluded log of 13:05 starts after noon and stays on the 2nd, but it adds nothing
        // there; the one log counted on that day is the morning log of the 3rd.
        QCOMPARE(lines(r.out),
                 (QStringList{"Date\tLogs\tA(8)\tPoints\tVDV\tReached", "2026-03-01\t3\t2.16\t75\t\t",
                              "2026-03-02\t1\t2.50\t100\t\taction", "2026-03-07\t1\t1.00\t16\t\t"}));
        QVERIFY2(r.err.contains("note: Working days start at 12:00"), r.err.constData());
        const CliRun s =
            run({QStringLiteral("surveillance"), QStringLiteral("--day-start"), QStringLiteral("12:00")});
        QCOMPARE(s.code, 0);
        // The last day at or above moves back from the 3rd to the 2nd, so the list must group by
        // the same working days as the table.
        QVERIFY(s.out.contains("Ada\tHAV\t1\t2.50\t100\t2026-03-02\taction"));
    }

    void weeklyTable() {
        CliRun r = run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada"),
                        QStringLiteral("--weekly")});
        QCOMPARE(r.code, 0);
        // Week of Monday the 2nd, Sunday the 8th included: √((2.16² + 2.50² + 1.00²) / 5) = 1.54.
        QCOMPARE(lines(r.out), (QStringList{"Week Start\tDays\tA(8)week\tReached", "2026-03-02\t3\t1.54\t"}));
        r = run({QStringLiteral("exposure"), QStringLiteral("--employee"), QStringLiteral("Ada"),
                 QStringLiteral("--weekly"), QStringLiteral("--week-start"), QStringLiteral("sunday")});
        // The header and two weeks: starting on Sunday, the 8th opens a new week instead of
        // closing that of the 2nd and 3rd.
        QCOMPARE(lines(r.out).size(), 3);
    }

    void surveillance() {
        const CliRun r = run({QStringLiteral("surveillance")});
        QCOMPARE(r.code, 0);
        // Both people are here by equality alone, Ada with 2.50 on the action value and Bea with
        // 5.00 on the limit value. Ada's other two days stay below 2.5, so she counts one day.
        QCOMPARE(lines(r.out),
                 (QStringList{"Employee\tMode\tDays at or above\tHighest A(8)\tHighest Points\tLast day at or above\tReached",
                              "Ada\tHAV\t1\t2.50\t100\t2026-03-03\taction",
                              "Bea\tHAV\t1\t5.00\t400\t2026-03-04\tlimit"}));
    }

    // Code 1 is for an employee the archive does not know; the rows with code 2 have a missing,
    // malformed or conflicting option.
    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("unknown employee") << QStringList{"exposure", "--employee", "Zed"} << 1;
        QTest::newRow("no employee option") << QStringList{"exposure"} << 2;
        QTest::newRow("bad mode") << QStringList{"exposure", "--employee", "Ada", "--mode", "single"} << 2;
        QTest::newRow("bad week start")
            << QStringList{"exposure", "--employee", "Ada", "--week-start", "someday"} << 2;
        // The date has the right form but is not in the calendar, so checking the pattern alone
        // would let it through.
        QTest::newRow("bad date") << QStringList{"surveillance", "--from", "2026-02-30"} << 2;
        // Ada does have logs on this date; the refusal is for giving --date without --logs.
        QTest::newRow("date without logs")
            << QStringList{"exposure", "--employee", "Ada", "--date", "2026-03-02"} << 2;
        // --date already fixes the period to one day, so a second bound is refused rather than
        // ignored.
        QTest::newRow("date and from")
            << QStringList{"exposure", "--employee", "Ada", "--logs", "--date", "2026-03-02", "--from", "2026-03-01"}
            << 2;
        QTest::newRow("logs and weekly") << QStringList{"exposure", "--employee", "Ada", "--logs", "--weekly"} << 2;
        QTest::newRow("bad logs date")
            << QStringList{"exposure", "--employee", "Ada", "--logs", "--date", "2026-03-32"} << 2;
        QTest::newRow("logs of an unknown employee") << QStringList{"exposure", "--employee", "Zed", "--logs"} << 1;
        QTest::newRow("bad day start") << QStringList{"surveillance", "--day-start", "25:00"} << 2;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        // A failing run must also say why on stderr, not only return its code.
        QVERIFY(!r.err.isEmpty());
    }
};

// The program runs as a separate command line tool, so an application without a GUI is enough
// here.
QTEST_GUILESS_MAIN(TestCliWorkerExposure)
#include "tst_cli_worker_exposure.moc"
