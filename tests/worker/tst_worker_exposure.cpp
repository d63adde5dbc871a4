// A worker's days and weeks and the surveillance list over a SQLite archive, against
// values worked out by hand with the default criteria (action 2.5, limit 5.0 m/s²).
#include "ArchiveFixture.h"

#include "archive/Archive.h"
#include "core/Preferences.h"
#include "planner/ExposurePlan.h"
#include "worker/WorkerCalendar.h"
#include "worker/WorkerExposure.h"
#include "worker/WorkerList.h"
#include "worker/WorkerTables.h"

#include <QTemporaryDir>
#include <QtTest>

// Builds small SQLite archives from hand-made logs and checks the exposure figures computed from
// them: a worker's days, the weeks made of those days, and the list of workers who reached an
// action or limit value. Each test gets an archive of its own from archiveOf, then queries it
// through the days helper or by calling WorkerDays and SurveillanceList directly. The tests share
// one temporary directory, a file counter and the criteria, which initTestCase must fill before
// any of them runs. Test functions with a _data partner run once for each row of that table.
class TestWorkerExposure : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Raised before each archive is opened, so the first file is x1.sqlite. A name used twice
    // would open an archive that already holds another test's logs and add to its sums.
    int m_n = 0;
    // Stays default-constructed until initTestCase loads it, then is only read.
    Criteria m_criteria;

    // A new archive holding the logs (HAV, and WBV when given).
    std::unique_ptr<Archive> archiveOf(const QList<Measurement>& hav, const QList<Measurement>& wbv = {}) {
        // Failures here are only printed, because QVERIFY holds a bare return and cannot be used
        // in a function that returns a value. The archive is handed back even so, and the failure
        // then shows in the caller's own checks.
        auto a = std::make_unique<Archive>();
        QString error;
        if (!a->open(m_dir.filePath(QStringLiteral("x%1.sqlite").arg(++m_n)), error))
            qWarning("%s", qPrintable(error));
        std::vector<Folder> folders{ArchFolder(QStringLiteral("hav"), hav)};
        // The WBV folder is added only when it has logs, while the HAV folder is always there,
        // even if empty.
        if (!wbv.isEmpty())
            folders.push_back(ArchFolder(QStringLiteral("wbv"), wbv, ModeWBV));
        ArchiveAddCounts n;
        if (!a->addFolders(QStringLiteral("test %1").arg(m_n), folders, n, error))
            qWarning("%s", qPrintable(error));
        return a;
    }
    // Mode 0 leaves the period open to both HAV and WBV; ModeHAV or ModeWBV narrows it to one. The
    // notes on left-out logs are dropped here, so tests that check them call WorkerDays
    // themselves.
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
    // QtTest calls this once before the other tests and runs none of them if it fails. Resetting
    // the preferences first makes the criteria the defaults, which the expected figures depend on.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        gPrefs.reset();
        m_criteria = Criteria::FromPreferences(gPrefs);
    }

    // Three tasks on one date become one day by summing a²·t over 8 h: (4 × 0.25 + 36 × 0.5 +
    // 12.25 × 1.5) / 8 = 37.375 / 8 = 4.67, whose root is 2.16. That is below 2.5, so no level is
    // reached.
    void knownDay() {
        auto a = archiveOf({ArchHav("Ada", 2, 2.0, 0, 15, 7), ArchHav("Ada", 2, 6.0, 0, 30, 9),
                            ArchHav("Ada", 2, 3.5, 1, 30, 11)});
        const QList<ExposureDay> d = days(*a, "Ada");
        // A failed QCOMPARE returns from the test, so checking the size first keeps d[0] from
        // being read in an empty list.
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].date, QDate(2026, 3, 2));
        QCOMPARE(d[0].logs, 3);
        QCOMPARE(QString::number(d[0].a8, 'f', 2), QStringLiteral("2.16"));
        QCOMPARE(d[0].points, int64_t(75)); // 2 + 36 + 37
        QCOMPARE(d[0].verdict.level, Reached::None);
    }

    // Each log lasts 8 h, so A(8) equals the magnitude itself and the rows probe the comparison
    // alone. The exact values 2.5 and 5.0 must count as reached.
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
        QCOMPARE(int(d[0].verdict.level), reached);
    }

    // The week's A(8) is the root of the sum of squared daily values over 5: (16 + 4 × 4) / 5 =
    // 6.4, giving 2.53. A plain mean of the days would be 2.4 and would miss the action value.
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

    // The week start is a Qt day number, 1 for Monday to 7 for Sunday. Sunday the 1st closes a
    // Monday week but opens a Sunday one, so only the first row splits the two logs.
    void weekBoundaries_data() {
        QTest::addColumn<int>("weekStart");
        QTest::addColumn<QStringList>("starts");
        // Logs on Sunday the 1st and Monday the 2nd of March 2026.
        QTest::newRow("monday") << 1 << QStringList{"2026-02-23", "2026-03-02"};
        QTest::newRow("sunday") << 7 << QStringList{"2026-03-01"};
        // With weeks from Tuesday both logs fall in the week that began on 24 February, so the
        // start can lie in the month before the logs.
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

    // A log marked "N" must affect neither the sums nor the log count, and must not create a day.
    // Had the 6.0 log counted, the 2nd would show √(4 + 36) = 6.32 instead of 2.00.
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

    // A log with no exposure time still makes a day, with A(8) and points of exactly 0, so the day
    // is not dropped and no division goes wrong.
    void zeroExposureDayShowsZero() {
        auto a = archiveOf({ArchHav("Fa", 4, 3.0, 0, 0)});
        const QList<ExposureDay> d = days(*a, "Fa");
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].a8, 0.0);
        QCOMPARE(d[0].points, int64_t(0));
    }

    // One worker has both kinds of log on the same date. The modes are never summed together: each
    // gives its own day with its own A(8), and only the WBV day carries a VDV.
    void workerWithHavAndWbv() {
        Measurement wbv = ArchLog("V1", 2, 10, 0, "Gus");
        // The largest axis is used as it stands; combining the three would give √0.29 = 0.54
        // instead of 0.40.
        wbv.dX = 0.3, wbv.dY = 0.4, wbv.dZ = 0.2; // dominant 0.4
        wbv.lExpHours = 8, wbv.lExpMinutes = 0;
        wbv.dVdvZ = 5.0;
        wbv.iDurHours = 2, wbv.iDurMinutes = 0; // shift VDV 5 × (8/2)^¼ = 7.07
        auto a = archiveOf({ArchHav("Gus", 2, 2.0, 4, 0)}, {wbv});
        const QList<ExposureDay> hav = days(*a, "Gus", ModeHAV), wbvDays = days(*a, "Gus", ModeWBV);
        QCOMPARE(hav.size(), 1);
        // Half a reference day at 2.0 gives 2.0 × √(4/8) = 1.41.
        QCOMPARE(QString::number(hav[0].a8, 'f', 2), QStringLiteral("1.41"));
        QVERIFY(!hav[0].vdv);
        QCOMPARE(wbvDays.size(), 1);
        QCOMPARE(wbvDays[0].mode, int(ModeWBV));
        QCOMPARE(QString::number(wbvDays[0].a8, 'f', 2), QStringLiteral("0.40"));
        QCOMPARE(wbvDays[0].points, int64_t(64)); // (0.4/0.5)² × 100, from the dominant axis
        // The VDV is optional, and this check returns on failure, so the next line never
        // dereferences an empty value.
        QVERIFY(wbvDays[0].vdv);
        QCOMPARE(QString::number(*wbvDays[0].vdv, 'f', 2), QStringLiteral("7.07"));
        // Without a mode the one date comes back as two entries, one for HAV and one for WBV.
        QCOMPARE(days(*a, "Gus").size(), 2);
    }

    // An unknown name is an error that sets the unknown flag and names the worker. A known
    // worker's log without a date is different: the call succeeds, leaves the log out and counts
    // it in the notes.
    void unknownAndMissingEmployees() {
        Measurement nobody = ArchHav("", 5, 3.0, 8, 0);
        Measurement undated = ArchHav("Hal", 5, 3.0, 8, 0);
        // Day 0 makes the date invalid, which is how a log without a date is stood up here.
        undated.iStartDay = 0;
        auto a = archiveOf({nobody, undated, ArchHav("Hal", 6, 3.0, 8, 0)});
        QList<ExposureDay> out;
        ExposureNotes notes;
        QString error;
        bool unknown = false;
        QVERIFY(!WorkerDays(*a, "Ivy", {}, m_criteria, out, notes, error, &unknown));
        QVERIFY(unknown);
        QVERIFY2(error.contains(QLatin1String("Ivy")), qPrintable(error));
        // Logs without an employee are no worker.
        QVERIFY(!WorkerDays(*a, "", {}, m_criteria, out, notes, error, &unknown));
        QVERIFY(unknown);
        QVERIFY(WorkerDays(*a, "Hal", {}, m_criteria, out, notes, error));
        QCOMPARE(out.size(), 1);
        QCOMPARE(notes.undated, 1);
    }

    // Only days that reach a level count. Kim's 2.5 and 3.0 do and the 1.0 does not, so she has 2
    // days, the last on the 3rd, and (3.0/2.5)² × 100 = 144 points. Lou at 2.0 stays off the list.
    void surveillanceList() {
        auto a = archiveOf({ArchHav("Kim", 2, 2.5, 8, 0), ArchHav("Kim", 3, 3.0, 8, 0),
                            ArchHav("Kim", 4, 1.0, 8, 0), ArchHav("Lou", 2, 2.0, 8, 0),
                            ArchHav("", 3, 6.0, 8, 0), ArchHav("Max", 9, 5.5, 8, 0)});
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
        QString error;
        QVERIFY2(SurveillanceList(*a, {}, m_criteria, rows, notes, error), qPrintable(error));
        // The day of 6 m/s² without an employee is no one's: it never enters the list.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].employee, QStringLiteral("Kim"));
        QCOMPARE(rows[0].days, 2);
        QCOMPARE(rows[0].highestA8, 3.0);
        QCOMPARE(rows[0].highestPoints, int64_t(144));
        QCOMPARE(rows[0].last, QDate(2026, 3, 3));
        QCOMPARE(rows[0].verdict.level, Reached::Action);
        QCOMPARE(rows[1].employee, QStringLiteral("Max"));
        ExposurePeriod march2;
        // Both ends of a period are included, so equal dates mean that single day. The same rows
        // list is passed again and must be replaced, not added to.
        march2.from = march2.to = QDate(2026, 3, 2);
        QVERIFY(SurveillanceList(*a, march2, m_criteria, rows, notes, error));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].days, 1);
        QCOMPARE(rows[0].employee, QStringLiteral("Kim"));
    }

    // The same logs get the same verdict and points on every list: the worker's days, a week
    // of five such days, the surveillance list and the planner (a task of the magnitude).
    void sameVerdictEverywhere_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("vdv"); // measured over the 8 h; 0: none
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<qint64>("points");
        // 2.4951 reads 2.50 at two decimals and is expected to show 100 points, yet has no
        // verdict. The level must therefore come from the unrounded A(8), not from the displayed
        // figures.
        QTest::newRow("2.4951 for 8 h") << int(ModeHAV) << 2.4951 << 0.0 << "" << qint64(100);
        QTest::newRow("2.5 for 8 h") << int(ModeHAV) << 2.5 << 0.0 << "action" << qint64(100);
        QTest::newRow("4.9951 for 8 h") << int(ModeHAV) << 4.9951 << 0.0 << "action" << qint64(400);
        // A(8) of 0.40 gives (0.4/0.5)² × 100 = 64 points and reaches nothing by itself; the VDV
        // alone brings the verdict, which the text has to say.
        QTest::newRow("WBV 0.40 with VDV 9.45")
            << int(ModeWBV) << 0.40 << 9.45 << "action (VDV)" << qint64(64);
    }
    void sameVerdictEverywhere() {
        QFETCH(int, mode);
        QFETCH(double, a);
        QFETCH(double, vdv);
        QFETCH(QString, verdict);
        QFETCH(qint64, points);
        QList<Measurement> logs;
        for (int day = 2; day <= 6; ++day) { // Monday to Friday
            Measurement m = ArchHav("Una", day, a, 8, 0);
            m.dVdvX = vdv;
            // Measured time equals exposure time, so the VDV is scaled by (8/8)^¼ = 1 and stays as
            // entered.
            m.iDurHours = 8, m.iDurMinutes = 0;
            logs << m;
        }
        auto ar = mode == ModeWBV ? archiveOf({}, logs) : archiveOf(logs);
        const QList<ExposureDay> d = days(*ar, "Una", mode);
        QCOMPARE(d.size(), 5);
        QCOMPARE(VerdictText(d[0].verdict), verdict);
        // The column holds qint64 and the field int64_t, which can be different types on some
        // platforms; QCOMPARE needs both sides alike, hence the conversion.
        QCOMPARE(d[0].points, int64_t(points));
        // Weeks are judged on A(8)week alone: five equal days give the day's A(8).
        const QList<ExposureWeek> w = WorkerWeeks(d, 1, m_criteria);
        QCOMPARE(w.size(), 1);
        // Skipped for the VDV row: its verdict comes from the VDV, which a week does not judge.
        if (vdv == 0)
            QCOMPARE(ReachedWord(w[0].reached), verdict);
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
        QString error;
        QVERIFY2(SurveillanceList(*ar, {}, m_criteria, rows, notes, error), qPrintable(error));
        // An empty verdict means no level was reached, and such a worker must be absent from the
        // list rather than present with a blank verdict.
        if (verdict.isEmpty()) {
            QVERIFY(rows.isEmpty());
        } else {
            QCOMPARE(rows.size(), 1);
            QCOMPARE(VerdictText(rows[0].verdict), verdict);
            QCOMPARE(rows[0].highestPoints, int64_t(points));
            QCOMPARE(rows[0].days, 5);
        }
        if (vdv == 0) {
            ExposurePlan plan;
            plan.mode = mode;
            // The task lasts 480 minutes, the same 8 h as the logs. It carries a magnitude but no
            // VDV, so the planner is compared only for rows without one.
            plan.tasks = {{"task", a, 480}};
            const PlanFigures f = EvaluatePlan(plan, m_criteria);
            QCOMPARE(ReachedWord(f.reached), verdict);
            QCOMPARE(f.points, int64_t(points));
            QCOMPARE(f.band, DayBand(d[0]));
        }
    }

    // 120 one-minute logs of 0.5 m/s²: one point of exposure, not 120.
    void shortLogsAddUpToOnePoint() {
        QList<Measurement> logs;
        for (int i = 0; i < 120; ++i) {
            // The hour and minute run from 08:00 to 09:59, so no two logs share a start time.
            Measurement m = ArchHav("Ola", 2, 0.5, 0, 1, 8 + i / 60);
            m.iStartMinute = int16_t(i % 60);
            logs << m;
        }
        auto ar = archiveOf(logs);
        const QList<ExposureDay> d = days(*ar, "Ola");
        QCOMPARE(d.size(), 1);
        QCOMPARE(d[0].logs, 120);
        QCOMPARE(d[0].points, int64_t(1));
    }

    // Four spellings of one name are one worker at A(8) 3.54, who has reached the action
    // value (not four at 1.77 who have not).
    void spellingsAreOneWorker() {
        // A second log spelled "Smith" breaks the tie between the four spellings and so decides
        // the name shown. Its own day, 4 h at 2.5, comes to only 1.77.
        Measurement again = ArchHav("Smith", 3, 2.5, 4, 0);
        // All four logs fall on the 2nd, 16 h in all: 2.5 × √(16/8) = 3.54.
        auto ar = archiveOf({ArchHav("Smith", 2, 2.5, 4, 0, 8), ArchHav("smith", 2, 2.5, 4, 0, 10),
                             ArchHav("Smith ", 2, 2.5, 4, 0, 12), ArchHav("SMITH", 2, 2.5, 4, 0, 14), again});
        QList<ArchiveWorker> workers;
        QString error;
        QVERIFY2(ArchiveWorkers(*ar, workers, error), qPrintable(error));
        QCOMPARE(workers.size(), 1);
        QCOMPARE(workers[0].name, QString("Smith")); // the spelling of the most logs
        QCOMPARE(workers[0].spellings, QStringList({"SMITH", "Smith", "Smith ", "smith"}));
        QCOMPARE(workers[0].havLogs, 5);
        // The name asked for is matched like the stored ones, ignoring case and outer spaces, so
        // neither form has to occur in the archive.
        for (const char* who : {"smith", " SMITH  "}) {
            QList<ExposureDay> out;
            ExposureNotes notes;
            QVERIFY2(WorkerDays(*ar, who, {}, m_criteria, out, notes, error), qPrintable(error));
            QCOMPARE(out.size(), 2);
            QCOMPARE(MagnitudeText(out[0].a8), QString("3.54"));
            QCOMPARE(out[0].verdict.level, Reached::Action);
            QVERIFY(LeftOutNotes(notes).contains(
                "Spellings merged: \"SMITH\", \"Smith\", \"Smith \", \"smith\""));
        }
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
        QVERIFY2(SurveillanceList(*ar, {}, m_criteria, rows, notes, error), qPrintable(error));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].employee, QString("Smith"));
        // Only the merged day of the 2nd counts; the 3rd at 1.77 stays below the action value.
        QCOMPARE(rows[0].days, 1);
    }

    // A log of an absurd magnitude or a negative exposure time is left out of the sums and
    // counted, not taken as 0 points.
    void unusableLogsAreLeftOut_data() {
        QTest::addColumn<double>("a");
        QTest::addColumn<int>("hours");
        QTest::newRow("above 1000 m/s2") << 5000.0 << 1;
        // If summed, this log would take away (3.0/2.5)² × 100 × 2/8 = 36 points and turn a day of
        // 100 into one of 64, hiding that the action value was reached.
        QTest::newRow("negative exposure time") << 3.0 << -2;
    }
    void unusableLogsAreLeftOut() {
        QFETCH(double, a);
        QFETCH(int, hours);
        // The bad log shares its date with a good one of 2.5 for 8 h. That day must survive with
        // one log and 100 points instead of being dropped whole.
        Measurement bad = ArchHav("Pia", 2, a, hours, 0, 12);
        auto ar = archiveOf({ArchHav("Pia", 2, 2.5, 8, 0), bad, ArchHav("Pia", 3, 1.0, 1, 0)});
        QList<ExposureDay> out;
        ExposureNotes notes;
        QString error;
        QVERIFY2(WorkerDays(*ar, "Pia", {}, m_criteria, out, notes, error), qPrintable(error));
        QCOMPARE(out.size(), 2);
        QCOMPARE(out[0].logs, 1);
        QCOMPARE(out[0].points, int64_t(100));
        QCOMPARE(notes.unusable, 1);
        QVERIFY(LeftOutNotes(notes).join(' ').contains("1 log(s) with unusable values"));
        QList<SurveillanceRow> rows;
        QVERIFY2(SurveillanceList(*ar, {}, m_criteria, rows, notes, error), qPrintable(error));
        // The notes were already filled by WorkerDays; a count still at 1 shows that each call
        // starts them afresh.
        QCOMPARE(notes.unusable, 1);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].highestPoints, int64_t(100));
    }

    // A night shift is one working day: with days starting at 06:00 the logs of 22:00 on
    // the 2nd and 02:00 on the 3rd are the 2nd's; at midnight they are two days.
    void nightShiftIsOneWorkingDay_data() {
        QTest::addColumn<int>("dayStart");
        QTest::addColumn<QStringList>("days"); // date:logs
        QTest::newRow("midnight") << 0 << QStringList{"2026-03-02:1", "2026-03-03:2"};
        // The day start is in minutes after midnight, here 360. The log of 02:00 comes before it
        // and goes to the 2nd, while the one of 07:00 opens the 3rd.
        QTest::newRow("06:00") << 6 * 60 << QStringList{"2026-03-02:2", "2026-03-03:1"};
    }
    void nightShiftIsOneWorkingDay() {
        QFETCH(int, dayStart);
        QFETCH(QStringList, days);
        auto ar = archiveOf({ArchHav("Nia", 2, 3.0, 4, 0, 22), ArchHav("Nia", 3, 3.0, 4, 0, 2),
                             ArchHav("Nia", 3, 1.0, 1, 0, 7)});
        ExposurePeriod p;
        p.dayStart = dayStart;
        // Both passes use one archive and must give the same days, whether these are worked out or
        // taken from store.
        for (int pass = 0; pass < 2; ++pass) { // the days computed and stored, then read
            QList<ExposureDay> out;
            ExposureNotes notes;
            QString error;
            QVERIFY2(WorkerDays(*ar, "Nia", p, m_criteria, out, notes, error), qPrintable(error));
            QStringList got;
            for (const ExposureDay& d : out)
                got << QStringLiteral("%1:%2").arg(d.date.toString(Qt::ISODate)).arg(d.logs);
            QCOMPARE(got, days);
        }
        // A period of the 2nd alone holds that working day whole.
        p.from = p.to = QDate(2026, 3, 2);
        QList<ExposureDay> out;
        ExposureNotes notes;
        QString error;
        QVERIFY2(WorkerDays(*ar, "Nia", p, m_criteria, out, notes, error), qPrintable(error));
        QCOMPARE(out.size(), 1);
        QCOMPARE(out[0].logs, dayStart > 0 ? 2 : 1);
        ArchiveLog first;
        // The first log of a day must follow the same day start: at 06:00 the 3rd opens with the
        // 07:00 log, at midnight with the 02:00 one.
        QVERIFY2(FirstLogOfDay(*ar, "Nia", QDate(2026, 3, 3), ModeHAV, first, error, dayStart),
                 qPrintable(error));
        QCOMPARE(first.startTime.hour(), dayStart > 0 ? 7 : 2);
        QVERIFY(WorkingDayRule(dayStart).startsWith(dayStart > 0 ? "Working days start at 06:00"
                                                                 : "Working days start at 00:00"));
    }
};

// The tests need an event-loop application but no display, so they can run on a machine without a
// screen. The moc include that follows is required because a class with Q_OBJECT is defined in a
// source file.
QTEST_GUILESS_MAIN(TestWorkerExposure)
#include "tst_worker_exposure.moc"
