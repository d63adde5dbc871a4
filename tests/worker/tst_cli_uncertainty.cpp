// tremora-cli exposure --uncertainty, the decision rules, archive time-source and statistics,
// over an archive filled by tremora-cli archive add, against values worked out by hand.
#include "CliRun.h"
#include "ArchiveFixture.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {
// The cells of a TSV table by column name: one map per row.
QList<QHash<QString, QString>> Rows(const QByteArray& out) {
    // The closing newline would otherwise give an empty last line; skipping empty parts keeps it
    // from counting as a row.
    const QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<QHash<QString, QString>> rows;
    // Output without any line, as from a run that wrote only to stderr, gives an empty list;
    // lines[0] below needs at least one.
    if (lines.isEmpty())
        return rows;
    const QStringList header = lines[0].split(QLatin1Char('\t'));
    for (const QString& line : lines.mid(1)) {
        // Empty cells must be kept here: a blank Reached is an answer in itself, and dropping it
        // or a blank before it would shift later values under the wrong header.
        const QStringList cells = line.split(QLatin1Char('\t'));
        QHash<QString, QString> row;
        // The header decides the keys, so a short line still gets every column: value(i) yields an
        // empty string past the last cell.
        for (int i = 0; i < header.size(); ++i)
            row.insert(header[i], cells.value(i));
        rows << row;
    }
    return rows;
}
} // namespace

// initTestCase fills one archive that the later slots share, each asking it through a fresh run of
// the command line and comparing printed, already rounded text. Qt Test calls the slots in the
// order they are declared, which matters because timeSource writes to the archive and has to leave
// it as it found it. The logs belong to three people on separate days, so figures for one are not
// disturbed by those of another.
class TestCliUncertainty : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_archive, m_file;

    // Takes the arguments by value so that the archive option can be added to each call. Archive
    // and configuration both lie in the temporary directory, which keeps the user's own out of the
    // results. m_archive must be set before the first call.
    CliRun run(QStringList args) {
        args << QStringLiteral("--archive") << m_archive;
        return RunCli(m_dir.filePath(QStringLiteral("config")), args);
    }
    // A nonzero exit code is only reported as a warning, so the program's own message stands in
    // the log beside the comparison that then fails in the caller.
    QList<QHash<QString, QString>> ada(const QStringList& more) {
        const CliRun r = run(QStringList{"exposure", "--employee", "Ada"} + more);
        if (r.code != 0)
            qWarning("%s", r.err.constData());
        return Rows(r.out);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_archive = m_dir.filePath(QStringLiteral("archive.sqlite"));
        // Ada: the 2nd one log of 4.0 for 4:00; the 3rd three tools; the 4th 4.0 for 8:00.
        // Cy: six days of one log for 8:00 each. Dee: three days on the grinder.
        QList<Measurement> logs{ArchHav("Ada", 2, 4.0, 4, 0),      ArchHav("Ada", 3, 4.6, 2, 0, 7),
                                ArchHav("Ada", 3, 6.0, 1, 0, 9),   ArchHav("Ada", 3, 3.6, 2, 0, 11),
                                ArchHav("Ada", 4, 4.0, 8, 0)};
        // With 8:00 of exposure a day's A(8) equals the log's magnitude, so these six numbers are
        // themselves the sample that statistics works on.
        const double cy[] = {2.1, 2.8, 3.4, 1.9, 2.6, 3.0};
        for (int i = 0; i < 6; ++i)
            logs << ArchHav("Cy", 9 + i, cy[i], 8, 0, 13);
        for (int i = 0; i < 3; ++i) {
            Measurement m = ArchHav("Dee", 16 + i, 0.2, 8, 0, 14);
            // A tool of its own makes these three days a group that --tool can pick without
            // touching the other logs.
            m.sTool = QStringLiteral("Grinder");
            logs << m;
        }
        m_file = WriteArchFile(m_dir.filePath(QStringLiteral("days.cd5")), ArchFolder(QStringLiteral("days"), logs));
        // If this fails, Qt Test runs none of the slots below, which would have no archive to
        // read.
        QCOMPARE(run({QStringLiteral("archive"), QStringLiteral("add"), m_file}).code, 0);
    }

    void knownDays() {
        const auto rows = ada({"--uncertainty", "--u-instrument", "0"});
        QCOMPARE(rows.size(), 3);
        const QStringList columns{"A(8)", "lower", "upper", "u_r %", "P(AV) %", "P(LV) %"};
        // The 2nd: A(8) = 4.0 × √(4/8) = 2.83. Its u_r is √(0.20² + (0.30/2)²) = 25 %, the time
        // term halved because time enters under the root. The bounds are 2.83 ± 1.65 × 0.25 ×
        // 2.83, so 1.66 and 4.00. P(AV) is the normal probability of lying above 2.5: (2.83 − 2.5)
        // / 0.707 = 0.46, giving 68 %. On the 3rd three independent logs partly even out, hence
        // 14.7 %.
        const QStringList expected[] = {{"2.83", "1.66", "4.00", "25.0", "68", "<1"},
                                        {"3.61", "2.73", "4.49", "14.7", "98", "<1"},
                                        {"4.00", "2.35", "5.65", "25.0", "93", "16"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < columns.size(); ++c)
                QCOMPARE(rows[r].value(columns[c]), expected[r][c]);
    }

    // Without --uncertainty the table is as it was; the instrument term is 4 % by default.
    void columnsOnlyWhenAsked() {
        QCOMPARE(ada({}).first().keys().size(), 6);
        QCOMPARE(ada({"--uncertainty"}).first().value("u_r %"), "25.3");
    }

    // Under simple the value itself is compared with 2.5 and 5, under protect the upper bound,
    // under prove the lower one. The 4th shows all three: 4.00 reaches action, its upper bound
    // 5.65 the limit, and its lower bound 2.35 nothing. On the 3rd the lower bound 2.73 still
    // proves action.
    void rules_data() {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("simple") << "simple" << QStringList{"action", "action", "action"};
        QTest::newRow("protect") << "protect" << QStringList{"action", "action", "limit"};
        QTest::newRow("prove") << "prove" << QStringList{"", "action", ""};
    }
    void rules() {
        QFETCH(QString, rule);
        QFETCH(QStringList, reached);
        // Reached has to follow the rule even though --uncertainty is not given; the zero
        // instrument term keeps the bounds those of knownDays.
        const CliRun r = run({"exposure", "--employee", "Ada", "--rule", rule, "--u-instrument", "0"});
        QCOMPARE(r.code, 0);
        QStringList got;
        for (const auto& row : Rows(r.out))
            got << row.value("Reached");
        QCOMPARE(got, reached);
        if (rule != QLatin1String("simple"))
            QVERIFY2(r.err.contains(("note: Decision rule: " + rule).toUtf8()), r.err.constData());
        // The surveillance list follows the rule.
        const CliRun s = run({"surveillance", "--rule", rule, "--u-instrument", "0"});
        QCOMPARE(s.code, 0);
        // Stays empty if Ada has no row, so her absence from the list fails the comparison too.
        QString adaReached;
        for (const auto& row : Rows(s.out))
            if (row.value("Employee") == QLatin1String("Ada"))
                adaReached = row.value("Reached");
        QCOMPARE(adaReached, rule == QLatin1String("protect") ? "limit" : "action");
    }

    // --u-time sets every log's time uncertainty; --u-magnitude the magnitude's.
    void uncertaintyOptions() {
        // With the time and instrument terms at zero only the magnitude's 10 % is left, and it
        // passes to the result undiminished.
        const auto rows = ada({"--uncertainty", "--u-instrument", "0", "--u-time", "0", "--u-magnitude", "10"});
        QCOMPARE(rows.first().value("u_r %"), "10.0");
    }

    void weekly() {
        const auto rows = ada({"--uncertainty", "--u-instrument", "0", "--weekly"});
        QCOMPARE(rows.size(), 1);
        // Shares 8, 13.03, 16 of 37.03 of the days' 25 %, 14.7 %, 25 %.
        QCOMPARE(rows.first().value("u_r %"), "13.1");
        // The squares are divided by five working days, not by the three days with logs: √(37.03 /
        // 5) = 2.72.
        QCOMPARE(rows.first().value("A(8)week"), "2.72");
    }

    // The time source kept in the archive changes the day's uncertainty; log 1 of the file
    // is Ada's of the 2nd.
    void timeSource() {
        // A measured time counts 5 % instead of 30 %: √(0.20² + 0.025²) = 20.2 %.
        CliRun r = run({"archive", "time-source", m_file, "--log", "1", "measured"});
        QCOMPARE(r.code, 0);
        QCOMPARE(r.out, QByteArray(qPrintable(m_file + ": time source measured, changed 1\n")));
        QCOMPARE(ada({"--uncertainty", "--u-instrument", "0"}).first().value("u_r %"), "20.2");
        // Without --log the source goes to all logs of the file, 5 of Ada's, 6 of Cy's and 3 of
        // Dee's. At 50 % for the time, u_r is √(0.20² + 0.25²) = 32.0 %.
        r = run({"archive", "time-source", m_file, "questionnaire"});
        QCOMPARE(r.code, 0);
        QVERIFY2(r.out.endsWith("changed 14\n"), r.out.constData());
        QCOMPARE(ada({"--uncertainty", "--u-instrument", "0"}).first().value("u_r %"), "32.0");
        // Adding the file again keeps what the archive was told.
        QCOMPARE(run({QStringLiteral("archive"), QStringLiteral("add"), m_file}).code, 0);
        QCOMPARE(ada({"--uncertainty", "--u-instrument", "0"}).first().value("u_r %"), "32.0");
        // Puts the starting state back, confirmed by the 25.0 of knownDays.
        QCOMPARE(run({"archive", "time-source", m_file, "estimated"}).code, 0);
        QCOMPARE(ada({"--uncertainty", "--u-instrument", "0"}).first().value("u_r %"), "25.0");
    }

    void statistics() {
        CliRun r = run({"statistics", "--employee", "Cy"});
        QCOMPARE(r.code, 0);
        auto rows = Rows(r.out);
        QCOMPARE(rows.size(), 1);
        // UTL95,70 is GM × GSD^K, with K = 2.187 for six days. Compliance compares it with each
        // value: 4.18 is above 2.5 but below 5, so the group fails the action value and passes the
        // limit value. Comparing the whole map also catches a column added or lost.
        const QHash<QString, QString> expected{{"Mode", "HAV"},           {"Workers", "1"},
                                               {"Days", "6"},             {"GM", "2.58"},
                                               {"GSD", "1.25"},           {"P95", "3.71"},
                                               {"UTL95,70", "4.18"},      {"K", "2.187"},
                                               {"Exceedance AV %", "56"}, {"Exceedance LV %", "0.1"},
                                               {"Compliance AV", "not compliant"},
                                               {"Compliance LV", "compliant"}};
        QCOMPARE(rows.first(), expected);
        // Three low days of the grinder: compliant with both, below a tenth of each value.
        r = run({"statistics", "--tool", "Grinder"});
        QCOMPARE(r.code, 0);
        rows = Rows(r.out);
        QCOMPARE(rows.first().value("Days"), "3");
        QCOMPARE(rows.first().value("Compliance AV"), "compliant");
        // A group of two workers pools their days.
        r = run({"statistics", "--employee", "Cy", "--employee", "Dee"});
        rows = Rows(r.out);
        QCOMPARE(rows.first().value("Workers"), "2");
        QCOMPARE(rows.first().value("Days"), "9");
    }

    // Code 2 stands for arguments that are refused as given, code 1 for a well-formed request
    // naming something the archive does not hold.
    void errors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("bad rule") << QStringList{"exposure", "--employee", "Ada", "--rule", "strict"} << 2;
        QTest::newRow("percent out of range")
            << QStringList{"exposure", "--employee", "Ada", "--u-time", "120"} << 2;
        QTest::newRow("rule twice")
            << QStringList{"exposure", "--employee", "Ada", "--rule", "prove", "--rule", "simple"} << 2;
        QTest::newRow("statistics without group") << QStringList{"statistics"} << 2;
        QTest::newRow("statistics employee and tool")
            << QStringList{"statistics", "--employee", "Cy", "--tool", "Drill"} << 2;
        QTest::newRow("statistics unknown tool") << QStringList{"statistics", "--tool", "Saw"} << 1;
        // x.cd5 was not added either, yet the code is 2 and not 1: the source word is judged
        // before the file is looked up.
        QTest::newRow("unknown time source") << QStringList{"archive", "time-source", "x.cd5", "guessed"} << 2;
        QTest::newRow("log out of range")
            << QStringList{"archive", "time-source", "FILE", "--log", "99", "measured"} << 1;
        QTest::newRow("file not in the archive")
            << QStringList{"archive", "time-source", "nowhere.cd5", "measured"} << 1;
    }
    void errors() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        // FILE is a placeholder for the path of the archived file, so log 99 fails for its number,
        // the file having only 14 logs.
        args.replaceInStrings(QStringLiteral("FILE"), m_file);
        const CliRun r = run(args);
        QCOMPARE(r.code, code);
        QVERIFY(!r.err.isEmpty());
    }
};

// The guiless main creates a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCliUncertainty)
#include "tst_cli_uncertainty.moc"
