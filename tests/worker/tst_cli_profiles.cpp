// tremora-cli profiles, profiles show, exposure and surveillance --profile, and archive
// worker --protected, over an archive filled by tremora-cli archive add.
#include "CliRun.h"
#include "ArchiveFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// A whole-body log of day d of March 2026 (the 2nd is a Monday) with its x and z values.
Measurement Wbv(const QString& who, int day, int hour, double x, double z, int hours) {
    // The serial number is made of day and hour, so two logs of one day need different start hours
    // to be told apart by it.
    Measurement m = ArchLog(QStringLiteral("V%1-%2").arg(day).arg(hour), day, hour, x, who);
    // With y at 0, the expected values below can be worked out from x and z alone.
    m.dY = 0, m.dZ = z;
    m.lExpHours = hours;
    return m;
}

// Dropping empty parts removes the piece after the last newline, so the size is the header plus
// the rows.
QStringList Lines(const QByteArray& out) {
    return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The cell of a row under the header named, found by name.
QString Cell(const QStringList& lines, int row, const QString& header) {
    // Row 0 is the header and data starts at 1. value() returns an empty string for a missing row
    // or header, so a lost column fails the comparison without a crash; a test that expects an
    // empty cell should also check a filled one in that column.
    const QStringList headers = lines.value(0).split(QLatin1Char('\t'));
    return lines.value(row).split(QLatin1Char('\t')).value(int(headers.indexOf(header)));
}
} // namespace

// Every test runs the command line program against one temporary directory, which holds its
// configuration and the archive. initTestCase fills both and the tests read them; protectedWorker
// alone changes the archive, and it clears the worker's period again at its end.
class TestCliProfiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Set in initTestCase, once the temporary directory is known to be valid.
    QString m_archive;

    QString config() const { return m_dir.filePath(QStringLiteral("config")); }
    // Takes the arguments by value because it appends the archive option to them. Pass false for
    // commands that work without an archive, such as profiles and plan.
    CliRun run(QStringList args, bool withArchive = true) {
        if (withArchive)
            args << QStringLiteral("--archive") << m_archive;
        return RunCli(config(), args);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_archive = m_dir.filePath(QStringLiteral("archive.sqlite"));
        QVERIFY(QDir().mkpath(config() + QStringLiteral("/Tremora/profiles")));
        QFile own(config() + QStringLiteral("/Tremora/profiles/young.ini"));
        QVERIFY(own.open(QIODevice::WriteOnly));
        // This profile has hand-arm values and no whole-body section. Its protected line makes the
        // action value count as the limit for a protected worker, which protectedWorker relies on.
        own.write("name = young\nsource = Works rule 7\nprotected = action\n[hav]\naction = 2.5\nlimit = 5\n");
        // Closing writes the buffered text out before the program, run later, reads the file.
        own.close();
        QFile broken(config() + QStringLiteral("/Tremora/profiles/broken.ini"));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The bad method stands on the fourth line of the file, and list() expects that line
        // number in the message.
        broken.write("name = broken\nsource = s\n[wbv]\nmethod = sideways\n");
        broken.close();

        // Monday: the two 4-hour operations; Tuesday: z A(8) 0.90.
        const QString wbv = WriteArchFile(
            m_dir.filePath(QStringLiteral("wbv.cd5")),
            ArchFolder(QStringLiteral("wbv"),
                       {Wbv("Ada", 2, 7, 0.80, 0.40, 4), Wbv("Ada", 2, 12, 0.20, 0.70, 4),
                        Wbv("Ada", 3, 7, 0.30, 0.90, 8)},
                       ModeWBV));
        // Bea at 2.6 m/s² for 8 h, Wednesday to Friday.
        const QString hav = WriteArchFile(m_dir.filePath(QStringLiteral("hav.cd5")),
                                          ArchFolder(QStringLiteral("hav"), {ArchHav("Bea", 4, 2.6, 8, 0),
                                                                             ArchHav("Bea", 5, 2.6, 8, 0),
                                                                             ArchHav("Bea", 6, 2.6, 8, 0)}));
        // The later tests read these logs. If this fails, Qt Test skips them all.
        QCOMPARE(run({QStringLiteral("archive"), QStringLiteral("add"), wbv, hav}).code, 0);
    }

    void list() {
        const CliRun r = run({QStringLiteral("profiles")}, false);
        QCOMPARE(r.code, 0);
        const QStringList lines = Lines(r.out);
        QCOMPARE(lines.value(0), QStringLiteral("Name\tTitle\tWBV Method\tSources\tFile"));
        QStringList names;
        for (int i = 1; i < lines.size(); ++i)
            names << Cell(lines, i, "Name");
        // The built-in profiles come first, then the user's own. The malformed one is missing from
        // the list, yet the command still ends with 0 and reports it on the error stream.
        QCOMPARE(names, (QStringList{"eu", "uk", "de", "at", "it", "young"}));
        QCOMPARE(Cell(lines, 2, "Sources"),
                 QStringLiteral("The Control of Vibration at Work Regulations 2005, regulation 4 and schedule 2"));
        QVERIFY2(r.err.contains("broken.ini\", line 4: method must be dominant") && r.err.contains("ignored"),
                 r.err.constData());
    }

    void show() {
        CliRun r = run({QStringLiteral("profiles"), QStringLiteral("show"), QStringLiteral("eu")}, false);
        QCOMPARE(r.code, 0);
        const QStringList lines = Lines(r.out);
        // The eu profile takes its values from the settings, and the output says so beside each.
        QVERIFY(lines.contains("HAV action\t2.5 (settings)"));
        QVERIFY(lines.contains("VDV limit\t21 (settings)"));
        r = run({QStringLiteral("profiles"), QStringLiteral("show"), QStringLiteral("fr")}, false);
        QCOMPARE(r.code, 2);
        QVERIFY(r.err.contains("unknown profile \"fr\""));
    }

    void exposureSideBySide() {
        const CliRun r = run({"exposure", "--employee", "Ada", "--mode", "wbv", "--profile", "eu,uk,de,at"});
        QCOMPARE(r.code, 0);
        const QStringList lines = Lines(r.out);
        QCOMPARE(lines.value(0), QStringLiteral("Date\tLogs\tProtected\tA(8) eu\tReached eu\tA(8) uk\tReached uk\tAxis "
                                                "uk\tA(8) de\tReached de\tAxis de\tA(8) at\tReached at"));
        QCOMPARE(lines.size(), 3);
        // eu takes the larger axis of each operation: √((0.80² + 0.70²) / 2) = 0.75.
        QCOMPARE(Cell(lines, 1, "A(8) eu"), QStringLiteral("0.75"));
        // uk sums each axis over the day and then takes the larger: x gives √((0.80² + 0.20²) / 2)
        // = 0.58, z gives 0.57. Hence the axis column, which eu and at do not have.
        QCOMPARE(Cell(lines, 1, "A(8) uk"), QStringLiteral("0.58"));
        QCOMPARE(Cell(lines, 1, "Axis uk"), QStringLiteral("x"));
        // at combines the axes: √((0.80² + 0.40² + 0.20² + 0.70²) / 2) = 0.82.
        QCOMPARE(Cell(lines, 1, "A(8) at"), QStringLiteral("0.82"));
        // Tuesday's 0.90 on z is over de's limit of 0.8 but under the 1.15 that uk and eu use, so
        // the same day differs between the profiles.
        QCOMPARE(Cell(lines, 2, "Reached de"), QStringLiteral("limit"));
        QCOMPARE(Cell(lines, 2, "Axis de"), QStringLiteral("z"));
        QCOMPARE(Cell(lines, 2, "Reached uk"), QStringLiteral("action"));
        QCOMPARE(Cell(lines, 2, "Reached eu"), QStringLiteral("action"));

        const CliRun weekly =
            run({"exposure", "--employee", "Ada", "--mode", "wbv", "--weekly", "--profile", "de"});
        QCOMPARE(weekly.code, 0);
        QCOMPARE(Lines(weekly.out).value(0),
                 QStringLiteral("Week Start\tDays\tProtected\tA(8)week de\tReached de\tAxis de"));
    }

    // The default, without --profile, is as it always was.
    void noProfileNoChange() {
        const CliRun r = run({"exposure", "--employee", "Ada", "--mode", "wbv"});
        QCOMPARE(r.code, 0);
        QCOMPARE(Lines(r.out).value(0), QStringLiteral("Date\tLogs\tA(8)\tPoints\tVDV\tReached"));
    }

    void protectedWorker() {
        // The period starts on Bea's second day, so her first log of 4 March stays outside it.
        CliRun r = run({"archive", "worker", "Bea", "--protected", "2026-03-05:2026-06-30"});
        QCOMPARE(r.code, 0);
        QCOMPARE(Lines(r.out), (QStringList{"Employee\tProtected", "Bea\t2026-03-05:2026-06-30"}));
        r = run({"exposure", "--employee", "Bea", "--profile", "young,uk"});
        QCOMPARE(r.code, 0);
        const QStringList lines = Lines(r.out);
        QCOMPARE(lines.size(), 4);
        QStringList young, uk, marked;
        for (int i = 1; i < 4; ++i)
            young << Cell(lines, i, "Reached young"), uk << Cell(lines, i, "Reached uk"),
                marked << Cell(lines, i, "Protected");
        // Each day has an A(8) of 2.6, above the action value of 2.5 and well under the limit of
        // 5. Under young the two protected days are therefore raised to the limit, and the first
        // is not.
        QCOMPARE(young, (QStringList{"action", "limit", "limit"}));
        // uk keeps "action" on all three days: the mark in the Protected column does not by itself
        // change what is reached.
        QCOMPARE(uk, (QStringList{"action", "action", "action"}));
        QCOMPARE(marked, (QStringList{"", "yes", "yes"}));

        r = run({"surveillance", "--profile", "young"});
        QCOMPARE(r.code, 0);
        const QStringList s = Lines(r.out);
        // QStringList::indexOf needs the expression to match the whole line, hence the trailing
        // ".*". Without a match it returns -1, and Cell then gives an empty string that fails the
        // comparison.
        QCOMPARE(Cell(s, s.indexOf(QRegularExpression("^Bea\t.*")), "Reached"), QStringLiteral("limit"));
        r = run({"surveillance"});
        const QStringList plain = Lines(r.out);
        QCOMPARE(Cell(plain, plain.indexOf(QRegularExpression("^Bea\t.*")), "Reached"), QStringLiteral("action"));

        // Any spelling of the name is the worker.
        r = run({"archive", "worker", " bea "});
        QCOMPARE(Lines(r.out), (QStringList{"Employee\tProtected", "Bea\t2026-03-05:2026-06-30"}));
        r = run({"archive", "worker", "BEA", "--clear-protected"});
        QCOMPARE(r.code, 0);
        // A worker without a period is not listed, so only the header is left.
        QCOMPARE(Lines(r.out), QStringList{"Employee\tProtected"});
    }

    // The planner's and the tools' values under a profile: de's whole-body limit of 0.8 (z) is
    // the lowest of its axes, which a planned magnitude is held to.
    void planAndToolsUnderAProfile() {
        // 0.9 m/s² over 8 hours is an A(8) of 0.9: past the default action value of 0.5 and short
        // of 1.15, but over 0.8 under de.
        const QStringList plan{"plan", "--wbv", "Dumper=0.9@8:00"};
        CliRun r = run(plan, false);
        QCOMPARE(r.code, 0);
        QVERIFY(Lines(r.out).contains("Reached\taction"));
        r = run(plan + QStringList{"--profile", "de"}, false);
        QCOMPARE(r.code, 0);
        QVERIFY(Lines(r.out).contains("Reached\tlimit"));
        r = run({"tools", "--mode", "wbv", "--profile", "de"});
        QCOMPARE(r.code, 0);
        // The header and one row; Bea's hand-arm logs stay out because of the mode.
        QCOMPARE(Lines(r.out).size(), 2);
    }

    // Each case must end with code 2 and a message containing the given text, so the texts are
    // fragments and not whole messages.
    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("says");
        // One unknown name fails the whole list, although uk is known.
        QTest::newRow("unknown profile")
            << QStringList{"exposure", "--employee", "Ada", "--profile", "uk,fr"} << "unknown profile \"fr\"";
        // A profile that could not be read is refused by name here, whereas the profiles command
        // just warns about it.
        QTest::newRow("malformed one is unknown")
            << QStringList{"exposure", "--employee", "Ada", "--profile", "broken"} << "unknown profile \"broken\"";
        QTest::newRow("surveillance takes one") << QStringList{"surveillance", "--profile", "uk,de"} << "one profile";
        QTest::newRow("bad period") << QStringList{"archive", "worker", "Bea", "--protected", "2026-13-01"}
                                    << "not a date";
        QTest::newRow("period backwards")
            << QStringList{"archive", "worker", "Bea", "--protected", "2026-03-05:2026-03-01"} << "ends before";
        // The option follows "worker" directly, so it must not be taken for the worker's name.
        QTest::newRow("no worker") << QStringList{"archive", "worker", "--protected", "2026-03-05"} << "usage";
        QTest::newRow("tools, two profiles") << QStringList{"tools", "--profile", "uk,de"} << "one profile";
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(QString, says);
        const CliRun r = run(args);
        QCOMPARE(r.code, 2);
        QVERIFY2(r.err.contains(says.toUtf8()), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliProfiles)
#include "tst_cli_profiles.moc"
