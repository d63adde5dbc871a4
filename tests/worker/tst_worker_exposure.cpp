// A worker's days and weeks and the surveillance list over a SQLite archive, against
// values worked out by hand with the default criteria (action 2.5, limit 5.0 m/s²).
#include "ArchiveFixture.h"

#include "archive/Archive.h"
#include "core/Preferences.h"
#include "worker/WorkerExposure.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWorkerExposure : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_n = 0;
    Criteria m_criteria;

    // A new archive holding the logs (HAV, and WBV when given).
    std::unique_ptr<Archive> archiveOf(const QList<Measurement>& hav, const QList<Measurement>& wbv = {}) {
        auto a = std::make_unique<Archive>();
        QString error;
        if (!a->open(m_dir.filePath(QStringLiteral("x%1.sqlite").arg(++m_n)), error))
            qWarning("%s", qPrintable(error));
        std::vector<Folder> folders{ArchFolder(QStringLiteral("hav"), hav)};
        if (!wbv.isEmpty())
            folders.push_back(ArchFolder(QStringLiteral("wbv"), wbv, ModeWBV));
        ArchiveAddCounts n;
        if (!a->addFolders(QStringLiteral("test %1").arg(m_n), folders, n, error))
            qWarning("%s", qPrintable(error));
        return a;
    }
    QList<ExposureDay> days(Archive& a, const QString& who, int mode = 0) {
        QList<ExposureDay> out;
        ExposureNotes notes;
        QString error;
        ExposurePeriod p;
        p.mode = mode;
        if (!WorkerDays(a, who, p, m_criteria, out, notes, error))
            qWarning("%s", qPrintable(error));
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        gPrefs.reset();
        m_criteria = Criteria::FromPreferences(gPrefs);
    }

    void knownDay() {
        auto a = archiveOf({ArchHav("Ada", 2, 2.0, 0, 15, 7), ArchHav("Ada", 2, 6.0, 0, 30, 9),
                            ArchHav("Ada", 2, 3.5, 1, 30, 11)});
        const QList<ExposureDay> d = days(*a, "Ada");
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].date, QDate(2026, 3, 2));
        QCOMPARE(d[0].logs, 3);
        QCOMPARE(QString::number(d[0].a8, 'f', 2), QStringLiteral("2.16"));
        QCOMPARE(d[0].points, int64_t(75)); // 2 + 36 + 37
        QCOMPARE(d[0].reached, Reached::None);
    }

    void reachedMeansEqualOrAbove_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<int>("reached");
        QTest::newRow("2.49") << 2.49 << int(Reached::None);
        QTest::newRow("exactly 2.50") << 2.5 << int(Reached::Action);
        QTest::newRow("4.99") << 4.99 << int(Reached::Action);
        QTest::newRow("exactly 5.00") << 5.0 << int(Reached::Limit);
    }
    void reachedMeansEqualOrAbove() {
        QFETCH(double, a);
        QFETCH(int, reached);
        auto ar = archiveOf({ArchHav("Bo", 3, a, 8, 0)});
        const QList<ExposureDay> d = days(*ar, "Bo");
        QCOMPARE(d.size(), 1);
        QCOMPARE(int(d[0].reached), reached);
    }

    void knownWeek() {
        auto a =
            archiveOf({ArchHav("Cy", 2, 4.0, 8, 0), ArchHav("Cy", 3, 2.0, 8, 0), ArchHav("Cy", 4, 2.0, 8, 0),
                       ArchHav("Cy", 5, 2.0, 8, 0), ArchHav("Cy", 6, 2.0, 8, 0)});
        const QList<ExposureWeek> w = WorkerWeeks(days(*a, "Cy"), 1, m_criteria);
        QCOMPARE(w.size(), 1);
        QCOMPARE(w[0].start, QDate(2026, 3, 2));
        QCOMPARE(w[0].days, 5);
        QCOMPARE(QString::number(w[0].a8, 'f', 2), QStringLiteral("2.53"));
        QCOMPARE(w[0].reached, Reached::Action);
    }

    void weekBoundaries_data() {
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<QStringList>("starts");
        // Logs on Sunday the 1st and Monday the 2nd of March 2026.
        QTest::newRow("monday") << 1 << QStringList{"2026-02-23", "2026-03-02"};
        QTest::newRow("sunday") << 7 << QStringList{"2026-03-01"};
        QTest::newRow("tuesday") << 2 << QStringList{"2026-02-24"};
    }
    void weekBoundaries() {
        QFETCH(int, weekStart);
        QFETCH(QStringList, starts);
        auto a = archiveOf({ArchHav("Di", 1, 3.0, 8, 0), ArchHav("Di", 2, 3.0, 8, 0)});
        QStringList got;
        for (const ExposureWeek& w : WorkerWeeks(days(*a, "Di"), weekStart, m_criteria))
            got << w.start.toString(Qt::ISODate);
        QCOMPARE(got, starts);
    }

    void excludedLogsNeverCount() {
        Measurement out = ArchHav("Ed", 2, 6.0, 8, 0, 9);
        out.sInclude = QStringLiteral("N");
        auto a = archiveOf({ArchHav("Ed", 2, 2.0, 8, 0), out, [] {
                                Measurement only = ArchHav("Ed", 3, 6.0, 8, 0);
                                only.sInclude = QStringLiteral("N");
                                return only;
                            }()});
        const QList<ExposureDay> d = days(*a, "Ed");
        QCOMPARE(d.size(), 1); // the 3rd held only an excluded log
        QCOMPARE(d[0].logs, 1);
        QCOMPARE(QString::number(d[0].a8, 'f', 2), QStringLiteral("2.00"));
    }

    void zeroExposureDayShowsZero() {
        auto a = archiveOf({ArchHav("Fa", 4, 3.0, 0, 0)});
        const QList<ExposureDay> d = days(*a, "Fa");
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].a8, 0.0);
        QCOMPARE(d[0].points, int64_t(0));
    }

    void workerWithHavAndWbv() {
        Measurement wbv = ArchLog("V1", 2, 10, 0, "Gus");
        wbv.dX = 0.3, wbv.dY = 0.4, wbv.dZ = 0.2; // dominant 0.4
        wbv.lExpHours = 8, wbv.lExpMinutes = 0;
        wbv.dVdvZ = 5.0;
        wbv.iDurHours = 2, wbv.iDurMinutes = 0; // shift VDV 5 × (8/2)^¼ = 7.07
        auto a = archiveOf({ArchHav("Gus", 2, 2.0, 4, 0)}, {wbv});
        const QList<ExposureDay> hav = days(*a, "Gus", ModeHAV), wbvDays = days(*a, "Gus", ModeWBV);
        QCOMPARE(hav.size(), 1);
        QCOMPARE(QString::number(hav[0].a8, 'f', 2), QStringLiteral("1.41"));
        QVERIFY(!hav[0].vdv);
        QCOMPARE(wbvDays.size(), 1);
        QCOMPARE(wbvDays[0].mode, int(ModeWBV));
        QCOMPARE(QString::number(wbvDays[0].a8, 'f', 2), QStringLiteral("0.40"));
        QCOMPARE(wbvDays[0].points, int64_t(64)); // (0.4/0.5)² × 100, from the dominant axis
        QVERIFY(wbvDays[0].vdv);
        QCOMPARE(QString::number(*wbvDays[0].vdv, 'f', 2), QStringLiteral("7.07"));
        QCOMPARE(days(*a, "Gus").size(), 2);
    }

    void unknownAndMissingEmployees() {
        Measurement nobody = ArchHav("", 5, 3.0, 8, 0);
        Measurement undated = ArchHav("Hal", 5, 3.0, 8, 0);
        undated.iStartDay = 0;
        auto a = archiveOf({nobody, undated, ArchHav("Hal", 6, 3.0, 8, 0)});
        QList<ExposureDay> out;
        ExposureNotes notes;
        QString error;
        bool unknown = false;
        QVERIFY(!WorkerDays(*a, "Ivy", {}, m_criteria, out, notes, error, &unknown));
        QVERIFY(unknown);
        QVERIFY2(error.contains(QLatin1String("Ivy")), qPrintable(error));
        QVERIFY(WorkerDays(*a, NoEmployeeLabel(), {}, m_criteria, out, notes, error));
        QCOMPARE(out.size(), 1);
        QVERIFY(WorkerDays(*a, "Hal", {}, m_criteria, out, notes, error));
        QCOMPARE(out.size(), 1);
        QCOMPARE(notes.undated, 1);
    }

    void surveillanceList() {
        auto a = archiveOf({ArchHav("Kim", 2, 2.5, 8, 0), ArchHav("Kim", 3, 3.0, 8, 0),
                            ArchHav("Kim", 4, 1.0, 8, 0), ArchHav("Lou", 2, 2.0, 8, 0),
                            ArchHav("", 3, 6.0, 8, 0), ArchHav("Max", 9, 5.5, 8, 0)});
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
        QString error;
        QVERIFY2(SurveillanceList(*a, {}, m_criteria, rows, notes, error), qPrintable(error));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].employee, NoEmployeeLabel());
        QCOMPARE(rows[0].reached, Reached::Limit);
        QCOMPARE(rows[1].employee, QStringLiteral("Kim"));
        QCOMPARE(rows[1].days, 2);
        QCOMPARE(rows[1].highestA8, 3.0);
        QCOMPARE(rows[1].highestPoints, int64_t(144));
        QCOMPARE(rows[1].last, QDate(2026, 3, 3));
        QCOMPARE(rows[1].reached, Reached::Action);
        QCOMPARE(rows[2].employee, QStringLiteral("Max"));
        ExposurePeriod march2;
        march2.from = march2.to = QDate(2026, 3, 2);
        QVERIFY(SurveillanceList(*a, march2, m_criteria, rows, notes, error));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].days, 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkerExposure)
#include "tst_worker_exposure.moc"
