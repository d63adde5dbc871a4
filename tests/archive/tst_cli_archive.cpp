// tremora-cli archive add/list/files/forget against a SQLite archive in a scratch folder.
#include "../CliRun.h"
#include "ArchiveFixture.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCliArchive : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_a, m_b;
    int m_archives = 0;

    QString newArchive() { return m_dir.filePath(QStringLiteral("cli%1.sqlite").arg(++m_archives)); }
    CliRun run(const QString& archive, QStringList args) {
        args.prepend(QStringLiteral("archive"));
        args << QStringLiteral("--archive") << archive;
        return RunCli(m_dir.filePath(QStringLiteral("config")), args);
    }
    static QStringList lines(const QByteArray& out) {
        return QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        m_a = WriteArchFile(m_dir.filePath(QStringLiteral("a.cd5")),
                            ArchFolder(QStringLiteral("A"),
                                       {ArchLog("S1", 2, 8, 3.0, "Smith"), ArchLog("S1", 2, 9, 4.0, "Smith"),
                                        ArchLog("S1", 3, 8, 2.0, "Jones", "Saw")}));
        m_b = WriteArchFile(
            m_dir.filePath(QStringLiteral("b.cd5")),
            ArchFolder(QStringLiteral("B"),
                       {ArchLog("S1", 2, 8, 3.0, "Smith"), ArchLog("S2", 4, 8, 0.5, "Driver")}, ModeHAV));
    }

    void addPrintsCountsPerFileAndGoesOnAfterABadOne() {
        const QString archive = newArchive();
        const QString missing = m_dir.filePath(QStringLiteral("missing.cd5"));
        CliRun r = run(archive, {QStringLiteral("add"), m_a, missing, m_b});
        QCOMPARE(r.code, 1);
        QCOMPARE(lines(r.out), (QStringList{m_a + QStringLiteral(": added 3, updated 0, unchanged 0"),
                                            m_b + QStringLiteral(": added 1, updated 0, unchanged 1")}));
        QVERIFY2(r.err.contains("missing.cd5"), r.err.constData());
        r = run(archive, {QStringLiteral("add"), m_a});
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out), QStringList{m_a + QStringLiteral(": added 0, updated 0, unchanged 3")});
    }

    void listIsTsvWithTheGridsValues() {
        const QString archive = newArchive();
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a, m_b}).code, 0);
        CliRun r =
            run(archive, {QStringLiteral("list"), QStringLiteral("--employee"), QStringLiteral("Smith")});
        QCOMPARE(r.code, 0);
        const QStringList rows = lines(r.out);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], QStringLiteral(
                              "Date\tTime\tEmployee\tTool\tLocation\tMode\tX\tY\tZ\tVector Sum\tExp\tAi(8)\t"
                              "Exposure Points\tInc\tFile"));
        // 3, 1.5, 0.75 m/s² for 1 hour: vector sum 3.44, Ai(8) 1.22, 24 points.
        QCOMPARE(
            rows[1],
            QStringLiteral("2026-03-02\t08:05:00\tSmith\tDrill\tBay 1\tHAV\t3.00\t1.50\t0.75\t3.44\t01:00\t"
                           "1.22\t24\tYes\t") +
                m_b);
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--tool"), QStringLiteral("SAW"),
                          QStringLiteral("--like")});
        QCOMPARE(lines(r.out).size(), 2);
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("2026-03-03"),
                          QStringLiteral("--to"), QStringLiteral("2026-03-04")});
        QCOMPARE(lines(r.out).size(), 3);
        r = run(archive, {QStringLiteral("list"), QStringLiteral("--mode"), QStringLiteral("wbv")});
        QCOMPARE(lines(r.out).size(), 1);
    }

    void badOptionsAreUsageErrors_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("date") << QStringList{"list", "--from", "2026-13-01"};
        QTest::newRow("mode") << QStringList{"list", "--mode", "octave"};
        QTest::newRow("unknown option") << QStringList{"list", "--colour", "red"};
        QTest::newRow("forget two") << QStringList{"forget", "x", "y"};
        QTest::newRow("add nothing") << QStringList{"add"};
    }
    void badOptionsAreUsageErrors() {
        QFETCH(QStringList, args);
        QCOMPARE(run(newArchive(), args).code, 2);
    }

    void filesAndForget() {
        const QString archive = newArchive();
        QCOMPARE(run(archive, {QStringLiteral("add"), m_a, m_b}).code, 0);
        CliRun r = run(archive, {QStringLiteral("files")});
        QCOMPARE(lines(r.out), (QStringList{QStringLiteral("File\tLogs"), m_a + QStringLiteral("\t3"),
                                            m_b + QStringLiteral("\t2")}));
        r = run(archive, {QStringLiteral("forget"), m_a});
        QCOMPARE(r.code, 0);
        QCOMPARE(lines(r.out), QStringList{m_a + QStringLiteral(": removed 2")});
        QCOMPARE(lines(run(archive, {QStringLiteral("list")}).out).size(), 3);
        r = run(archive, {QStringLiteral("forget"), m_a});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("a.cd5"), r.err.constData());
    }

    void unusableArchivesGiveAMessage_data() {
        QTest::addColumn<QString>("archive");
        QTest::addColumn<QString>("message");
        QTest::newRow("no server") << QStringLiteral(
                                          "postgresql://nobody@/archive?host=/nonexistent-socket-dir")
                                   << QStringLiteral("Cannot open the archive postgresql://nobody@/archive");
        QTest::newRow("no database name")
            << QStringLiteral("postgresql://nobody@localhost") << QStringLiteral("is not of the form");
        QTest::newRow("not a database")
            << QStringLiteral("TEXTFILE") << QStringLiteral("Cannot open the archive");
    }
    void unusableArchivesGiveAMessage() {
        QFETCH(QString, archive);
        QFETCH(QString, message);
        if (archive == QLatin1String("TEXTFILE")) {
            archive = m_dir.filePath(QStringLiteral("notes.txt"));
            QFile f(archive);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        }
        const CliRun r = run(archive, {QStringLiteral("files")});
        QCOMPARE(r.code, 1);
        QVERIFY2(QString::fromUtf8(r.err).contains(message), r.err.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliArchive)
#include "tst_cli_archive.moc"
