// tremora-cli tools and plan: the tables as TSV, their options and their refusals.
#include "Builders.h"

#include "files/FileManager.h"
#include "planner/PlanFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "CliRun.h"

namespace {
// Builds one log dated March 2011; the two-digit year 11 comes out as 2011 in the table's First
// and Last columns. Only the x and y axes are set here, so the expected values follow from those
// two. An include of "N" keeps the log in the folder but out of the statistics.
Measurement Log(const QString& tool, const QString& location, double x, double y, int day,
                const QString& include = "Y") {
    Measurement m;
    m.sInstrument = "Quivra HVM";
    m.sTool = tool;
    m.sLocation = location;
    m.iIntegration = 2;
    m.iStartDay = static_cast<int16_t>(day);
    m.iStartMonth = 3;
    m.iStartYear = 11;
    m.iDurMinutes = 15;
    m.dX = x;
    m.dY = y;
    m.lExpHours = 1;
    m.sInclude = include;
    return m;
}

} // namespace

// Each test runs the command line through run() and checks its exit code, output and error text.
// The tests share one survey file, written once by initTestCase, and none of them may change it,
// since the expected figures are worked out from its logs. A slot ending in _data supplies the
// rows for the slot it is named after.
class TestCliExposure : public QObject {
    Q_OBJECT
    QTemporaryDir config;
    // Shared by all the tests, so files made here outlast the test that wrote them; the archive
    // and the plan file need names of their own.
    QTemporaryDir work;
    QString file;

    CliRun run(const QStringList& args) { return RunCli(config.path(), args); }

private slots:
    // Qt Test calls this once before the other slots; if the save fails here, none of them run.
    void initTestCase() {
        // Breaker: vector sums 5 and 10 (energy average √62.5 = 7.91); Saw 3 at two places;
        // an excluded breaker log; a WBV dumper.
        Folder f;
        f.sName = "Survey";
        f.sGroupBy = "Tool";
        f.aGroups.append(
            build::Group({.mode = ModeHAV}, {Log("Breaker", "Yard", 3, 4, 7), Log("Breaker", "Yard", 6, 8, 9),
                                             Log("Breaker", "Yard", 30, 40, 10, "N")}));
        // Both saws measure 3, but on different axes and at different places: one row with SD 0
        // when grouped by tool, two rows when grouped by location.
        f.aGroups.append(
            build::Group({.mode = ModeHAV}, {Log("Saw", "Yard", 3, 0, 8), Log("Saw", "Bay", 0, 3, 8)}));
        // The axes differ so that the result tells how they are combined: the expected 0.60 is the
        // larger axis, where a vector sum would give 0.67.
        f.aGroups.append(build::Group({.mode = ModeWBV}, {Log("Dumper", "Quarry", 0.3, 0.6, 8)}));
        file = work.filePath("survey.cd5");
        QString error;
        QVERIFY2(SaveFolderToFile(f, file, error), qPrintable(error));
    }

    void tools() {
        const CliRun r = run({"tools", file});
        QCOMPARE(r.code, 0);
        const QList<QByteArray> lines = r.out.split('\n');
        QCOMPARE(lines.size(), 5); // header, 3 rows, the empty rest after the last line break
        QCOMPARE(lines[0], QByteArray("Mode\tTool\tLogs\tEnergy Average\tMean\tSD\tMin\tMax\tFirst\tLast\t"
                                      "Points [1h]\tMax Dur(AV)\tMax Dur(LV)\tHighest Points [1h]\t"
                                      "Highest Max Dur(AV)\tHighest Max Dur(LV)\tFew"));
        // From the energy average, √62.5: points in one hour are 2 × 62.5 = 125, and the times to
        // 2.5 and 5 m/s² are 8 h × 6.25 / 62.5 = 0:48 and 8 h × 25 / 62.5 = 3:12. The Highest
        // columns use the log of 10 instead: 200 points, 0:30 and 2:00. The excluded log of 50
        // would show in Max, and in Last as 10 March.
        QCOMPARE(lines[1],
                 QByteArray("HAV\tBreaker\t2\t7.91\t7.50\t3.54\t5.00\t10.00\t2011-03-07\t2011-03-09\t"
                            "125\t00:48\t03:12\t200\t00:30\t02:00\tYes"));
        QVERIFY(lines[2].startsWith("HAV\tSaw\t2\t3.00\t3.00\t0.00\t"));
        // A single log has no standard deviation, so the SD field is empty rather than 0.00.
        QVERIFY(lines[3].startsWith("WBV\tDumper\t1\t0.60\t0.60\t\t0.60\t"));
    }

    // Each row gives the start of every expected line, header included, so the list also fixes how
    // many lines there are. Mode is given once in small letters and once in capitals; both must
    // work. Bay is expected before Yard although it was logged second.
    void toolsOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QList<QByteArray>>("starts");
        QTest::newRow("wbv") << QStringList{"--mode", "wbv"}
                             << QList<QByteArray>{"Mode\tTool\tLogs", "WBV\tDumper\t"};
        QTest::newRow("hav by location")
            << QStringList{"--mode", "HAV", "--by-location"}
            << QList<QByteArray>{"Mode\tTool\tLocation\tLogs", "HAV\tBreaker\tYard\t2\t",
                                 "HAV\tSaw\tBay\t1\t", "HAV\tSaw\tYard\t1\t"};
    }
    void toolsOptions() {
        QFETCH(QStringList, args);
        QFETCH(QList<QByteArray>, starts);
        const CliRun r = run(QStringList{"tools"} + args + QStringList{file});
        QCOMPARE(r.code, 0);
        QList<QByteArray> lines = r.out.split('\n');
        // The output ends in a line break, so split leaves an empty last piece that would upset
        // the count.
        lines.removeLast();
        QCOMPARE(lines.size(), starts.size());
        for (int i = 0; i < starts.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i]), lines[i].constData());
    }

    // Exit code 2 stands for a command line that is refused, 1 for a well-formed one whose file
    // cannot be read.
    void toolsRefusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("archive and files") << QStringList{"tools", "--archive", "a.sqlite", "x.cd5"} << 2;
        QTest::newRow("bad mode") << QStringList{"tools", "--mode", "vdv", "x.cd5"} << 2;
        QTest::newRow("archive without a value") << QStringList{"tools", "--archive"} << 2;
        QTest::newRow("unknown option") << QStringList{"tools", "--colour", "x.cd5"} << 2;
        QTest::newRow("missing file") << QStringList{"tools", "/nonexistent/none.cd5"} << 1;
    }
    void toolsRefusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY(!r.err.isEmpty());
    }

    // The same logs in the archive give the same table as the file, whatever the options.
    void toolsOfTheArchiveEqualTheFiles_data() {
        QTest::addColumn<QStringList>("options");
        QTest::newRow("both modes") << QStringList{};
        QTest::newRow("wbv") << QStringList{"--mode", "wbv"};
        QTest::newRow("hav by location") << QStringList{"--mode", "hav", "--by-location"};
    }
    void toolsOfTheArchiveEqualTheFiles() {
        QFETCH(QStringList, options);
        const QString archive = work.filePath("tools.sqlite");
        // The first row to run fills the archive and later rows reuse it, so each row also works
        // when run alone.
        if (!QFile::exists(archive))
            QCOMPARE(run({"archive", "add", file, "--archive", archive}).code, 0);
        const CliRun fromFile = run(QStringList{"tools"} + options + QStringList{file});
        const CliRun fromArchive = run(QStringList{"tools", "--archive", archive} + options);
        QCOMPARE(fromArchive.code, 0);
        QVERIFY2(fromArchive.err.isEmpty(), fromArchive.err.constData());
        QCOMPARE(fromArchive.out, fromFile.out);
        // Two tables with nothing but a header would also be equal; this asks for at least one
        // tool row.
        QVERIFY(fromArchive.out.count('\n') > 1);
    }

    // The readable file's table is printed; the unreadable one is named and sets exit 1.
    void toolsGoOnAfterAnUnreadableFile() {
        // The unreadable file comes first, so the table can only appear if the command carries on
        // past it.
        const CliRun r = run({"tools", "/nonexistent/none.cd5", file});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.contains("HAV\tBreaker\t2\t"));
        QVERIFY(r.err.contains("none.cd5"));
    }

    // Points are 2 × magnitude² × hours: 2, 36 and 36.75, in all 74.75, shown as 75. Left to AV
    // shares out what remains to 100 at each task's own rate: for the drill 25.25 / 8 per hour =
    // 3:09. The day's 2.16 stays below 2.5, so Reached is empty and no crew is needed.
    void plan() {
        const CliRun r = run({"plan", "Drill=2@0:15", "Chipper=6@0:30", "Grinder=3.5@1:30"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray("Task\tMagnitude\tTime\tAi(8)\tExposure Points\tMax Dur(AV)\tMax Dur(LV)\t"
                                   "Left to AV\tLeft to LV\n"
                                   "Drill\t2.00\t00:15\t0.35\t2\t12:30\t>24 hrs\t03:09\t>24 hrs\n"
                                   "Chipper\t6.00\t00:30\t1.50\t36\t01:23\t05:33\t00:21\t04:31\n"
                                   "Grinder\t3.50\t01:30\t1.52\t37\t04:05\t16:20\t01:02\t13:17\n"
                                   "Total\t\t02:15\t2.16\t75\t\t\t\t\n"
                                   "Band\tgreen\n"
                                   "Reached\t\n"
                                   "Crew\tnone\tnone\n"));
    }

    // The whole-body plan lands exactly on 100 points: equalling the action value counts as
    // reaching it, and one person is not enough to stay below, hence a crew of 2.
    void planWbvAndJson() {
        const CliRun wbv = run({"plan", "--wbv", "Dumper=1@2:00"});
        QCOMPARE(wbv.code, 0);
        QVERIFY(wbv.out.contains("Total\t\t02:00\t0.50\t100\t"));
        QVERIFY(wbv.out.contains("Reached\taction\nCrew\t2\tnone\n"));

        ExposurePlan p;
        // 180 minutes at 12 m/s² make 2 × 144 × 3 = 864 points. Sharing them to stay below 100
        // takes 9 people, and below 400 takes 3.
        p.tasks = {{"Breaker", 12, 180}};
        const QString json = work.filePath("breaker" + kPlanSuffix);
        QString message;
        QVERIFY(WritePlanFile(json, p, message));
        const CliRun r = run({"plan", "--json", json});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.endsWith("Total\t\t03:00\t7.35\t864\t\t\t\t\nBand\tred\nReached\tlimit\nCrew\t9\t3\n"));
        // Tasks typed on the command line add to those of the plan file: 3:00 and 1:00 total 4:00.
        const CliRun more = run({"plan", "--json", json, "Drill=2@1:00"});
        QVERIFY(more.out.contains("Drill\t2.00\t01:00\t"));
        QVERIFY(more.out.contains("Total\t\t04:00\t"));
    }

    // Messages are matched by their start only, so a row may give just the part that matters.
    // Tasks are numbered from 1, and a bad one is reported even after a good one.
    void planRefusals_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("nothing") << QStringList{"plan"} << 2 << QByteArray("usage: tremora-cli plan");
        QTest::newRow("no magnitude") << QStringList{"plan", "Drill@1:00"} << 1
                                      << QByteArray("task 1: \"Drill@1:00\" is not NAME=MAG@H:MM");
        QTest::newRow("zero magnitude")
            << QStringList{"plan", "a=1@1:00", "b=0@1:00"} << 1
            << QByteArray(
                   "task 2: \"0\" is not a magnitude: type a positive number of m/s\xC2\xB2, up to 1000.");
        QTest::newRow("absurd magnitude")
            << QStringList{"plan", "a=1e6@1:00"} << 1
            << QByteArray(
                   "task 1: \"1e6\" is not a magnitude: type a positive number of m/s\xC2\xB2, up to 1000.");
        // Qt's number parsing accepts "nan", so a check that the text converts would not be enough
        // to refuse it.
        QTest::newRow("not a number")
            << QStringList{"plan", "a=nan@1:00"} << 1 << QByteArray("task 1: \"nan\" is not a magnitude");
        QTest::newRow("time past a day")
            << QStringList{"plan", "a=1@24:30"} << 1
            << QByteArray("task 1: \"24:30\" is not a planned time: type h:mm, from 0:00 to 24:00.");
        QTest::newRow("unknown option")
            << QStringList{"plan", "--hav", "a=1@1:00"} << 2 << QByteArray("usage: tremora-cli plan");
    }
    void planRefusals() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, message);
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith(message), r.err.constData());
    }

    // A survey file stands in for a file of the wrong kind; the whole error text is compared, path
    // included.
    void planJsonNotOurs() {
        const CliRun r = run({"plan", "--json", file});
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
        QCOMPARE(r.err, "Cannot open " + file.toUtf8() + ": it is not a Tremora plan.\n");
    }

    void helpListsBoth() {
        const CliRun r = run({"help"});
        QCOMPARE(r.code, 0);
        QVERIFY(r.out.contains("tremora-cli tools [--archive A] [--mode hav|wbv] [--by-location] [FILE...]"));
        QVERIFY(r.out.contains("tremora-cli plan [--wbv] \"NAME=MAG@H:MM\"... [--json FILE]"));
        QVERIFY(r.out.contains("tremora-cli results FILE"));
    }
};

// The tests need no window, so this main creates a QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestCliExposure)
#include "tst_cli_exposure.moc"
