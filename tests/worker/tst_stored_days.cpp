// The days the archive stores for the worker's days and the surveillance list: the lists
// read from them give exactly what a scan of the logs gives, and a change of the logs or
// the criteria between two queries is never answered from days stored before it. SQLite
// in this build, PostgreSQL when built with TREMORA_ARCHIVE_PG (the test starts its own server).
#include "ArchiveFixture.h"
#include "ScratchArchives.h"

#include "archive/Archive.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveLog.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveTimeSource.h"
#include "core/Preferences.h"
#include "tools/ToolLogs.h"
#include "tools/ToolStatistics.h"
#include "worker/ExposureDayScan.h"
#include "worker/StoredExposureDays.h"
#include "worker/WorkerList.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QString Number(double v) {
    return QString::number(v, 'g', 17);
}

QStringList Text(const QList<SurveillanceRow>& rows) {
    QStringList out;
    for (const SurveillanceRow& r : rows)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                   .arg(r.employee)
                   .arg(r.mode)
                   .arg(r.days)
                   .arg(Number(r.highestA8))
                   .arg(r.highestPoints)
                   .arg(r.last.toString(Qt::ISODate))
                   .arg(StoredVerdict(r.verdict));
    return out;
}

QStringList Text(const QList<ExposureDay>& days) {
    QStringList out;
    for (const ExposureDay& d : days)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(d.date.toString(Qt::ISODate))
                   .arg(d.mode)
                   .arg(d.logs)
                   .arg(Number(d.a8))
                   .arg(d.points)
                   .arg(d.vdv ? Number(*d.vdv) : QStringLiteral("-"))
                   .arg(StoredVerdict(d.verdict))
                   .arg(QString::number(d.u, 'g', 12)) // the sums per time source came through
                   .arg(d.vdvU ? QString::number(*d.vdvU, 'g', 12) : QStringLiteral("-"));
    return out;
}

// One WBV log: dominant axis 0.6 m/s² (vector sum 0.81) for 8 h, VDV 5 over 2 h measured.
Measurement Wbv(const QString& who, int day, int hour = 10) {
    Measurement m = ArchLog(QStringLiteral("V%1").arg(day), day, hour, 0, who);
    m.dX = 0.45, m.dY = 0.6, m.dZ = 0.3;
    m.lExpHours = 8, m.lExpMinutes = 0;
    m.dVdvZ = 5.0;
    m.iDurHours = 2, m.iDurMinutes = 0;
    return m;
}

// Logs of several tools, named alike in different ways (blanks, case, none), at two places.
QList<Measurement> ToolLogs() {
    QList<Measurement> logs;
    const struct {
        const char* who;
        int day;
        double a;
        const char* tool;
        const char* location;
    } rows[] = {{"Ann", 2, 2.5, "Drill", "Bay 1"}, {"Ann", 3, 3.5, " Drill ", "Bay 1"},
                {"Cal", 3, 4.0, "drill", "Yard"},  {"Cal", 4, 6.5, "Drill", ""},
                {"Ann", 4, 1.25, "", "Bay 1"},     {"Cal", 5, 2.0, "(no tool)", "Yard"},
                {"Ann", 5, 3.0, "Saw", "Yard"},    {"Cal", 6, 0.0, "Saw", "Yard"}};
    int hour = 6;
    for (const auto& r : rows) {
        Measurement m = ArchHav(QString::fromUtf8(r.who), r.day, r.a, 4, 0, hour++);
        m.sTool = QString::fromUtf8(r.tool);
        m.sLocation = QString::fromUtf8(r.location);
        logs << m;
    }
    return logs;
}

QList<Measurement> HavLogs() {
    Measurement nameless = ArchHav("", 3, 6.0, 8, 0);
    Measurement namedLikeNameless = ArchHav("(no employee)", 3, 2.0, 8, 0, 10);
    return {ArchHav("Ann", 2, 2.2, 8, 0),
            ArchHav("Ann", 3, 3.0, 8, 0),
            ArchHav("Ann", 3, 1.0, 2, 0, 11),
            ArchHav("Ann", 9, 5.5, 8, 0),
            ArchHav("Cal", 4, 2.5, 8, 0),
            ArchHav("Cal", 5, 1.0, 1, 0),
            ArchHav("Ann", 10, 0.0, 0, 0),
            ArchHav(" ann", 4, 2.0, 4, 0), // one worker with Ann
            nameless,
            namedLikeNameless,
            ArchHav("", 4, 1.0, 8, 0)};
}
} // namespace

#ifndef TREMORA_ARCHIVE_PG
// Another client in the middle of writing a SQLite archive: it holds the write lock until
// it goes out of scope.
class SqliteWriter {
public:
    explicit SqliteWriter(const QString& file) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), kName);
        db.setDatabaseName(file);
        writing_ = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    }
    ~SqliteWriter() {
        {
            QSqlQuery(QSqlDatabase::database(kName)).exec(QStringLiteral("ROLLBACK"));
            QSqlDatabase::database(kName).close();
        }
        QSqlDatabase::removeDatabase(kName);
    }
    SqliteWriter(const SqliteWriter&) = delete;
    SqliteWriter& operator=(const SqliteWriter&) = delete;
    bool writing() const { return writing_; }

private:
    static inline const QString kName = QStringLiteral("writer");
    bool writing_ = false;
};
#endif

class TestStoredDays : public QObject {
    Q_OBJECT
    ScratchArchives m_archives{QStringLiteral("days")};
    Criteria m_criteria;

    static bool Add(Archive& a, const QString& source, const QList<Measurement>& logs, int mode = ModeHAV) {
        ArchiveAddCounts n;
        QString error;
        const bool ok = a.addFolders(source, {ArchFolder(source, logs, mode)}, n, error);
        if (!ok)
            qWarning("%s", qPrintable(error));
        return ok;
    }

    std::unique_ptr<Archive> filled(QString* where = nullptr) {
        auto a = std::make_unique<Archive>();
        QString error;
        const QString url = m_archives.next();
        if (where)
            *where = url;
        if (!a->open(url, error))
            qWarning("%s", qPrintable(error));
        Add(*a, QStringLiteral("hav"), HavLogs());
        Add(*a, QStringLiteral("wbv"), {Wbv("Bea", 2), Wbv("Bea", 3), Wbv("Ann", 3, 12)}, ModeWBV);
        return a;
    }

    // The list and the days as the archive answers, and as a scan of the logs gives them.
    struct Answer {
        QStringList list, days, scannedList, scannedDays;
    };
    static Answer Ask(Archive& a, const Criteria& c, const ExposurePeriod& period = {},
                      const QString& who = QStringLiteral("Ann")) {
        Answer out;
        QList<SurveillanceRow> rows;
        QList<ExposureDay> days;
        ExposureNotes notes;
        QString error;
        if (!SurveillanceList(a, period, c, rows, notes, error) ||
            !WorkerDays(a, who, period, c, days, notes, error))
            qWarning("%s", qPrintable(error));
        out.list = Text(rows);
        out.days = Text(days);
        ArchiveFilter f;
        f.includedOnly = true;
        f.from = period.from, f.to = period.to, f.mode = period.mode;
        int unusable = 0;
        if (!ScannedSurveillance(a, f, c, rows, unusable, error, period.dayStart))
            qWarning("%s", qPrintable(error));
        QList<ArchiveWorker> workers;
        if (!ArchiveWorkers(a, workers, error))
            qWarning("%s", qPrintable(error));
        for (const ArchiveWorker& w : workers)
            if (NormalisedName(w.name) == NormalisedName(who))
                f.employees = w.spellings;
        if (!ScannedWorkerDays(a, f, c, days, error, period.dayStart))
            qWarning("%s", qPrintable(error));
        out.scannedList = Text(rows);
        out.scannedDays = Text(days);
        return out;
    }

    // Leaves the archive as the previous version made it: no stored days, version 1.
    static void MakeOlder(Archive& a) {
        QSqlQuery q(a.database());
        for (const char* s :
             {"DROP TABLE archive_days", "DROP TABLE archive_state", "UPDATE archive_schema SET version = 1"})
            QVERIFY2(q.exec(QString::fromLatin1(s)), s);
    }

    // Whether the stored days are those of the logs as they are, under the criteria.
    static bool StoredFor(Archive& a, const Criteria& c, int dayStart = 0) {
        QSqlQuery q(a.database());
        if (!q.exec(QStringLiteral("SELECT revision, days_revision, days_stamp FROM archive_state")) ||
            !q.next())
            return false;
        return q.value(0).toLongLong() == q.value(1).toLongLong() &&
               q.value(2).toString() == CriteriaStamp(c, dayStart);
    }

    // The hav file's logs' times set from a questionnaire.
    static void SetTimeSources(Archive& a) {
        int changed = 0;
        QString error;
        QVERIFY2(SetArchiveTimeSource(a, QStringLiteral("hav"), {}, QStringLiteral("questionnaire"), changed, error),
                 qPrintable(error));
        QVERIFY(changed > 0);
    }

    // Days as text, every sum kept (to 12 digits: a day's logs may be summed in another order).
    static QStringList DaysText(std::vector<ArchiveDay> days) {
        std::sort(days.begin(), days.end(), [](const ArchiveDay& x, const ArchiveDay& y) {
            return std::tie(x.employee, x.mode, x.date) < std::tie(y.employee, y.mode, y.date);
        });
        QStringList out;
        for (const ArchiveDay& d : days) {
            QStringList f{d.employee, d.date.toString(Qt::ISODate), QString::number(d.mode),
                          QString::number(d.logs), QString::number(d.reached), QString::number(d.unusable)};
            for (double v : {d.a8Squares, d.vdv4, d.points})
                f << QString::number(v, 'g', 12);
            for (const SpreadSums* sums : {&d.a8Spread, &d.vdvSpread})
                for (double v : sums->bySource)
                    f << QString::number(v, 'g', 12);
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
    // The whole table of stored days, and the days a full scan of the logs gives.
    static QStringList StoredTable(Archive& a) {
        std::vector<ArchiveDay> days;
        QString error;
        if (!ForEachArchiveDay(a, {}, [&](const ArchiveDay& d) { days.push_back(d); }, error))
            qWarning("%s", qPrintable(error));
        return DaysText(days);
    }
    static QStringList ScannedTable(Archive& a, const Criteria& c, int dayStart) {
        std::vector<ArchiveDay> days;
        QString error;
        if (!ScannedArchiveDays(a, c, days, error, dayStart))
            qWarning("%s", qPrintable(error));
        return DaysText(days);
    }
    // The reached days summed up as stored, and as the stored days sum up.
    static QStringList ReachedText(Archive& a, bool stored) {
        QSqlQuery q(a.database());
        q.exec(stored ? QStringLiteral("SELECT employee, mode, days, highest_a8_squares, highest_points, last_day, "
                                       "highest_reached FROM archive_reached ORDER BY employee, mode")
                      : QStringLiteral("SELECT employee, mode, COUNT(*), MAX(a8_squares), MAX(points_sum), "
                                       "MAX(day), MAX(reached) FROM archive_days WHERE reached > 0 GROUP BY "
                                       "employee, mode ORDER BY employee, mode"));
        QStringList out;
        while (q.next()) {
            QStringList f;
            for (int c = 0; c < 7; ++c)
                f << q.value(c).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    void initTestCase() {
        gPrefs.reset();
        m_criteria = Criteria::FromPreferences(gPrefs);
        START_SERVER_OR_SKIP(m_archives);
    }
    void cleanupTestCase() { m_archives.stop(); }

    void storedDaysAnswerAsTheScan_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("who");
        QTest::newRow("everything") << ""
                                    << "" << 0 << "Ann";
        QTest::newRow("a period") << "2026-03-03"
                                  << "2026-03-04" << 0 << "Ann";
        QTest::newRow("whole-body") << ""
                                    << "" << int(ModeWBV) << "Ann";
        QTest::newRow("hand-arm, another spelling") << ""
                                                    << "" << int(ModeHAV) << "ANN ";
    }
    void storedDaysAnswerAsTheScan() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, mode);
        QFETCH(QString, who);
        ExposurePeriod period;
        if (!from.isEmpty())
            period.from = QDate::fromString(from, Qt::ISODate);
        if (!to.isEmpty())
            period.to = QDate::fromString(to, Qt::ISODate);
        period.mode = mode;
        auto a = filled();
        for (int round = 0; round < 2; ++round) { // computing them, then reading them
            const Answer got = Ask(*a, m_criteria, period, who);
            QVERIFY(!got.list.isEmpty());
            QVERIFY(!got.days.isEmpty());
            QCOMPARE(got.list, got.scannedList);
            QCOMPARE(got.days, got.scannedDays);
            QVERIFY(StoredFor(*a, m_criteria));
        }
    }

    void changesApplyAtOnce_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("hand-arm action value") << "action";
        QTest::newRow("hand-arm limit value") << "limit";
        QTest::newRow("WBV_ExpPoints") << "wbv points";
        QTest::newRow("decision rule") << "rule";
        QTest::newRow("uncertainty under a rule") << "uncertainty";
        QTest::newRow("a time source set") << "time source";
        QTest::newRow("a log added") << "added";
        QTest::newRow("a log excluded") << "excluded";
        QTest::newRow("an employee renamed") << "renamed";
        QTest::newRow("a file forgotten") << "forgotten";
    }
    void changesApplyAtOnce() {
        QFETCH(QString, change);
        auto a = filled();
        const Answer before = Ask(*a, m_criteria);
        QCOMPARE(before.list, before.scannedList);
        Criteria c = m_criteria;
        QList<Measurement> hav = HavLogs();
        if (change == QLatin1String("action"))
            c.action[CritHav] = 2.0; // Ann's 2.2 of the 2nd reaches it
        else if (change == QLatin1String("limit"))
            c.limit[CritHav] = 2.5; // Cal's 2.5 of the 4th reaches it
        else if (change == QLatin1String("wbv points"))
            c.wbvExpPointsFromVectorSum = true; // Bea's points from 0.81 instead of 0.6
        else if (change == QLatin1String("rule"))
            c.rule = DecisionRule::Protect; // Ann's 2.2 of the 2nd may have reached 2.5
        else if (change == QLatin1String("uncertainty")) {
            c.rule = DecisionRule::Protect;
            c.uncertainty.magnitude = 0.02; // and then it has not
            c.uncertainty.timeForAll = 0.02;
            c.uncertainty.instrument = 0;
        } else if (change == QLatin1String("time source"))
            SetTimeSources(*a);
        else if (change == QLatin1String("added"))
            QVERIFY(Add(*a, QStringLiteral("more"), {ArchHav("Ann", 2, 2.0, 8, 0, 14)}));
        else if (change == QLatin1String("excluded") || change == QLatin1String("renamed")) {
            Measurement& m = hav[1]; // Ann's 3.0 of the 3rd
            if (change == QLatin1String("excluded"))
                m.sInclude = QStringLiteral("N");
            else
                m.sEmployee = QStringLiteral("Dee");
            QVERIFY(Add(*a, QStringLiteral("hav"), hav));
        } else {
            int removed = 0;
            QString error;
            QVERIFY2(a->forget(QStringLiteral("wbv"), removed, error), qPrintable(error));
            QCOMPARE(removed, 3);
        }
        const Answer after = Ask(*a, c);
        QCOMPARE(after.list, after.scannedList);
        QCOMPARE(after.days, after.scannedDays);
        QVERIFY(after.list != before.list || after.days != before.days); // the change shows
        QVERIFY(StoredFor(*a, c));
        // And back: the days stored under the other criteria do not answer either.
        const Answer again = Ask(*a, m_criteria);
        QCOMPARE(again.list, again.scannedList);
        QCOMPARE(again.days, again.scannedDays);
    }

    void sameFileAgainKeepsTheStoredDays() {
        auto a = filled();
        Ask(*a, m_criteria);
        QVERIFY(Add(*a, QStringLiteral("hav"), HavLogs())); // saved again, nothing changed
        QVERIFY(StoredFor(*a, m_criteria));
    }

    // The tool statistics from the sums the archive keeps, as the logs give them.
    static QString ToolsText(Archive& a, bool byLocation) {
        std::vector<ArchiveToolSum> sums;
        QString error;
        if (!ArchiveToolSumsOf(a, sums, error))
            qWarning("%s", qPrintable(error));
        return ToolStatisticsText(ToolStatisticsOfSums(sums, 0, byLocation), byLocation,
                                  Criteria::FromPreferences(gPrefs), QStringLiteral("\n"));
    }
    static QString ScannedToolsText(Archive& a, bool byLocation) {
        QVector<ToolLog> logs;
        QString error;
        if (!ArchiveToolLogs(a, 0, logs, error))
            qWarning("%s", qPrintable(error));
        return ToolStatisticsText(ComputeToolStatistics(logs, 0, byLocation), byLocation,
                                  Criteria::FromPreferences(gPrefs), QStringLiteral("\n"));
    }
    static qint64 Count(Archive& a, const QString& sql) {
        QSqlQuery q(a.database());
        if (!q.exec(sql) || !q.next())
            qWarning("%s", qPrintable(sql));
        return q.value(0).toLongLong();
    }
    static bool ToolSumsStored(Archive& a) {
        return Count(a, QStringLiteral("SELECT COUNT(*) FROM archive_state s, archive_figures f WHERE "
                                       "f.tools_revision = s.revision")) == 1;
    }

    void toolSumsFollowTheLogs_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("nothing") << "";
        QTest::newRow("a log added above the highest") << "added";
        QTest::newRow("a middle log excluded") << "middle";
        QTest::newRow("the highest log excluded") << "highest";
        QTest::newRow("a tool renamed") << "renamed";
        QTest::newRow("a place renamed") << "moved";
        QTest::newRow("a file forgotten") << "forgotten";
        QTest::newRow("every log of a tool excluded") << "emptied";
    }
    void toolSumsFollowTheLogs() {
        QFETCH(QString, change);
        auto a = filled();
        QList<Measurement> tools = ToolLogs();
        QVERIFY(Add(*a, QStringLiteral("tools"), tools));
        const QString before = ToolsText(*a, true);
        QCOMPARE(before, ScannedToolsText(*a, true));
        if (change == QLatin1String("added")) {
            Measurement m = ArchHav("Ann", 9, 7.0, 1, 0, 15);
            m.sTool = QStringLiteral("drill ");
            QVERIFY(Add(*a, QStringLiteral("more"), {m}));
        } else if (change == QLatin1String("middle") || change == QLatin1String("highest")) {
            tools[change == QLatin1String("middle") ? 1 : 3].sInclude = QStringLiteral("N");
            QVERIFY(Add(*a, QStringLiteral("tools"), tools));
        } else if (change == QLatin1String("renamed")) {
            tools[0].sTool = QStringLiteral("Saw");
            QVERIFY(Add(*a, QStringLiteral("tools"), tools));
        } else if (change == QLatin1String("moved")) {
            tools[6].sLocation = QStringLiteral("Bay 1");
            QVERIFY(Add(*a, QStringLiteral("tools"), tools));
        } else if (change == QLatin1String("forgotten")) {
            int removed = 0;
            QString error;
            QVERIFY2(a->forget(QStringLiteral("tools"), removed, error), qPrintable(error));
        } else if (change == QLatin1String("emptied")) {
            tools[6].sInclude = tools[7].sInclude = QStringLiteral("N");
            QVERIFY(Add(*a, QStringLiteral("tools"), tools));
        }
        for (bool byLocation : {false, true}) {
            const QString got = ToolsText(*a, byLocation);
            QCOMPARE(got, ScannedToolsText(*a, byLocation));
            if (!change.isEmpty() && byLocation)
                QVERIFY(got != before); // the change shows
        }
        QVERIFY(ToolSumsStored(*a));
        // Once the days have taken them too, the changes are dropped.
        Ask(*a, m_criteria);
        QCOMPARE(Count(*a, QStringLiteral("SELECT COUNT(*) FROM archive_changes")), 0);
    }

    // A change of logs brings only the tool sums it touches up to date: sums stored for
    // other tools stay as they were (here made wrong on purpose, to show it), and the lists
    // still answer as the logs do.
    void onlyTouchedFiguresAreComputed() {
        auto a = filled();
        QVERIFY(Add(*a, QStringLiteral("tools"), ToolLogs()));
        Ask(*a, m_criteria);
        ToolsText(*a, false);
        QSqlQuery q(a->database());
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_tool_sums SET n = 99 WHERE tool = 'Saw'")));
        Measurement m = ArchHav("Ann", 3, 2.0, 8, 0, 16); // Drill, Bay 1
        QVERIFY(Add(*a, QStringLiteral("more"), {m}));
        const Answer got = Ask(*a, m_criteria);
        QCOMPARE(got.days, got.scannedDays); // Ann's days, the 3rd with the new log
        QCOMPARE(got.list, got.scannedList);
        ToolsText(*a, false);
        QCOMPARE(Count(*a, QStringLiteral("SELECT MIN(n) FROM archive_tool_sums WHERE tool = 'Saw'")), 99);
    }

    // A change of logs computes again the days of the workers (every spelling) and dates it
    // touches, and those only: the stored table stays what a full scan gives, and the days
    // of a worker it does not touch (here marked on purpose) are not written again.
    void touchedDaysFollowTheLogs_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("dayStart");
        QTest::newRow("logs under a second spelling") << "spelling" << 0;
        QTest::newRow("a spelling's only logs forgotten") << "spelling forgotten" << 0;
        QTest::newRow("a log moved to another worker") << "moved" << 0;
        QTest::newRow("a log after midnight, night shifts") << "night" << 6 * 60;
        QTest::newRow("that log forgotten, night shifts") << "night forgotten" << 6 * 60;
        QTest::newRow("an undated log") << "undated" << 0;
    }
    void touchedDaysFollowTheLogs() {
        QFETCH(QString, change);
        QFETCH(int, dayStart);
        ExposurePeriod period;
        period.dayStart = dayStart;
        auto a = filled();
        const QList<Measurement> spelt{ArchHav("ANN", 3, 1.5, 4, 0, 13), ArchHav("cal ", 9, 2.0, 8, 0)};
        const QList<Measurement> night{ArchHav("ann ", 4, 3.5, 6, 0, 2)}; // 02:00: the 3rd's shift
        if (change == QLatin1String("spelling forgotten"))
            QVERIFY(Add(*a, QStringLiteral("spelt"), spelt));
        if (change == QLatin1String("night forgotten"))
            QVERIFY(Add(*a, QStringLiteral("night"), night));
        const Answer before = Ask(*a, m_criteria, period);
        QCOMPARE(before.days, before.scannedDays);
        QVERIFY(StoredFor(*a, m_criteria, dayStart));
        QSqlQuery q(a->database());
        const QString bea = NormalisedName(QStringLiteral("Bea"));
        const QString beaDays = QStringLiteral("SELECT COUNT(*) FROM archive_days WHERE employee = '%1'").arg(bea);
        const qint64 beaRows = Count(*a, beaDays);
        QVERIFY(beaRows > 0);
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_days SET logs = logs + 1000 WHERE employee = '%1'").arg(bea)));
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_reached SET days = days + 1000 WHERE employee = '%1'").arg(bea)));

        QString error;
        int removed = 0;
        if (change == QLatin1String("spelling")) {
            QVERIFY(Add(*a, QStringLiteral("spelt"), spelt));
        } else if (change == QLatin1String("spelling forgotten")) {
            QVERIFY2(a->forget(QStringLiteral("spelt"), removed, error), qPrintable(error));
            QCOMPARE(removed, 2);
        } else if (change == QLatin1String("moved")) {
            QList<Measurement> hav = HavLogs();
            hav[1].sEmployee = QStringLiteral("CAL"); // Ann's 3.0 of the 3rd
            QVERIFY(Add(*a, QStringLiteral("hav"), hav));
        } else if (change == QLatin1String("night")) {
            QVERIFY(Add(*a, QStringLiteral("night"), night));
        } else if (change == QLatin1String("night forgotten")) {
            QVERIFY2(a->forget(QStringLiteral("night"), removed, error), qPrintable(error));
            QCOMPARE(removed, 1);
        } else {
            Measurement undated = ArchHav("Ann", 3, 4.0, 8, 0, 15);
            undated.iStartDay = undated.iStartMonth = undated.iStartYear = 0;
            QVERIFY(Add(*a, QStringLiteral("undated"), {undated, ArchHav("Cal", 3, 4.0, 8, 0, 15)}));
        }
        const Answer after = Ask(*a, m_criteria, period);
        QVERIFY(StoredFor(*a, m_criteria, dayStart));
        QCOMPARE(after.days, after.scannedDays);
        QVERIFY(after.days != before.days || change == QLatin1String("undated"));
        // Bea's rows are as marked: not computed again.
        QCOMPARE(Count(*a, beaDays + QStringLiteral(" AND logs >= 1000")), beaRows);
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_days SET logs = logs - 1000 WHERE employee = '%1'").arg(bea)));
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_reached SET days = days - 1000 WHERE employee = '%1'").arg(bea)));
        QCOMPARE(StoredTable(*a), ScannedTable(*a, m_criteria, dayStart));
        QCOMPARE(ReachedText(*a, true), ReachedText(*a, false));
        const Answer again = Ask(*a, m_criteria, period);
        QCOMPARE(again.list, again.scannedList);
        QCOMPARE(Count(*a, QStringLiteral("SELECT COUNT(*) FROM archive_changes WHERE days_done = 0")), 0);
    }

    // The names the logs are stored under are kept between queries only while the logs are
    // unchanged: another client's new spelling, or its forgetting the last log of one, shows
    // in the next list.
    void keptNamesFollowOtherClients() {
        QString url;
        auto a = filled(&url);
        Archive other;
        QString error;
        QVERIFY2(other.open(url, error), qPrintable(error));
        const auto names = [&a] {
            QList<ArchiveWorker> workers;
            QString err;
            if (!ArchiveWorkerNames(*a, workers, err))
                qWarning("%s", qPrintable(err));
            QStringList out;
            for (const ArchiveWorker& w : workers)
                out << w.name + QLatin1Char('=') + w.spellings.join(QLatin1Char('+'));
            return out;
        };
        const QStringList before = names();
        QCOMPARE(names(), before);
        QVERIFY(Add(other, QStringLiteral("dan"), {ArchHav(QStringLiteral("Dan"), 5, 3.0, 8, 0),
                                                   ArchHav(QStringLiteral("CAL"), 6, 3.0, 8, 0)}));
        const QStringList added = names();
        QVERIFY(added.contains(QStringLiteral("Dan=Dan")));
        QVERIFY(added.contains(QStringLiteral("Cal=CAL+Cal")));
        QCOMPARE(added.size(), before.size() + 1);
        int removed = 0;
        QVERIFY2(other.forget(QStringLiteral("dan"), removed, error), qPrintable(error));
        QCOMPARE(names(), before);
        const Answer got = Ask(*a, m_criteria, {}, QStringLiteral("Cal"));
        QCOMPARE(got.list, got.scannedList);
        // The same client's own changes, whose days it brings up to date at once: the names it
        // keeps then are those a fresh read gives.
        const auto fresh = [&url] {
            Archive reader;
            QString err;
            QList<ArchiveWorker> workers;
            if (!reader.open(url, err) || !ArchiveWorkerNames(reader, workers, err))
                qWarning("%s", qPrintable(err));
            QStringList out;
            for (const ArchiveWorker& w : workers)
                out << w.name + QLatin1Char('=') + w.spellings.join(QLatin1Char('+'));
            return out;
        };
        QVERIFY(Add(*a, QStringLiteral("eve"), {ArchHav(QStringLiteral("Eve"), 5, 3.0, 8, 0),
                                                ArchHav(QStringLiteral("  cal"), 7, 3.0, 8, 0)}));
        UpdateTouchedStoredDays(*a, m_criteria, 0);
        QVERIFY(StoredFor(*a, m_criteria));
        QVERIFY(names().contains(QStringLiteral("Eve=Eve")));
        QCOMPARE(names(), fresh());
        QVERIFY2(a->forget(QStringLiteral("eve"), removed, error), qPrintable(error));
        UpdateTouchedStoredDays(*a, m_criteria, 0);
        QVERIFY(StoredFor(*a, m_criteria));
        QCOMPARE(names(), before);
        QCOMPARE(fresh(), before);
    }

    // Names with the characters the bulk copies escape (and one that reads like their NULL)
    // come back as they went in.
    void oddNamesGoThroughTheBulkCopies() {
        auto a = std::make_unique<Archive>();
        QString error;
        QVERIFY2(a->open(m_archives.next(), error), qPrintable(error));
        const QStringList names{QStringLiteral("Back\\slash"), QStringLiteral("\\N"), QStringLiteral("Tab\tbed"),
                                QStringLiteral("Line\nfeed"), QStringLiteral("J\u00fcrgen \u2014 \u00c5sa"),
                                QStringLiteral("\\t\\n")};
        QList<Measurement> logs;
        int day = 2;
        for (const QString& n : names)
            logs << ArchHav(n, day++, 4.0, 8, 0);
        QVERIFY(Add(*a, QStringLiteral("odd"), logs));
        const Answer got = Ask(*a, m_criteria, {}, QStringLiteral("\\N"));
        QCOMPARE(got.list, got.scannedList);
        QCOMPARE(got.days, got.scannedDays);
        QCOMPARE(got.days.size(), 1);
        QCOMPARE(got.list.size(), names.size());
        QCOMPARE(StoredTable(*a), ScannedTable(*a, m_criteria, 0));
        QStringList stored;
        QSqlQuery q(a->database());
        QVERIFY(q.exec(QStringLiteral("SELECT employee FROM archive_days ORDER BY day")));
        while (q.next())
            stored << q.value(0).toString();
        QStringList expected;
        for (const QString& n : names)
            expected << NormalisedName(n);
        QCOMPARE(stored, expected);
    }

    // The reached days summed up per worker follow the days a change touches: a day that
    // grows, or shrinks below its worker's highest figures, is taken from the sums kept
    // (marked here 1000 days too many, a mark that stays); one that held the highest or the
    // last day has its worker's days summed again. Either way the sums are the days'.
    void reachedDaysFollowTheTouchedDays_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("summedAgain");
        QTest::newRow("a middle day grows") << "" << "add more" << false;
        QTest::newRow("a middle day shrinks") << "more" << "forget more" << false;
        QTest::newRow("a day falls below the action value") << "lift" << "forget lift" << false;
        QTest::newRow("a log added above the highest") << "" << "add peak" << false;
        QTest::newRow("a new last day") << "" << "add later" << false;
        QTest::newRow("the highest day shrinks") << "" << "forget top" << true;
        QTest::newRow("the last day goes") << "later" << "forget later" << true;
    }
    void reachedDaysFollowTheTouchedDays() {
        QFETCH(QString, before);
        QFETCH(QString, change);
        QFETCH(bool, summedAgain);
        auto a = std::make_unique<Archive>();
        QString error;
        QVERIFY2(a->open(m_archives.next(), error), qPrintable(error));
        // Dee reaches the action value on the 2nd to the 11th and the limit value on the 12th;
        // the 6th only with the log of "lift".
        QList<Measurement> dee;
        for (int day = 2; day <= 11; ++day)
            dee << ArchHav(QStringLiteral("Dee"), day, day == 6 ? 2.0 : 2.6 + 0.05 * day, 8, 0);
        const QMap<QString, QList<Measurement>> files{
            {QStringLiteral("more"), {ArchHav(QStringLiteral("Dee"), 5, 3.0, 4, 0, 14)}},
            {QStringLiteral("lift"), {ArchHav(QStringLiteral("Dee"), 6, 3.0, 4, 0, 14)}},
            {QStringLiteral("peak"), {ArchHav(QStringLiteral("Dee"), 8, 9.0, 8, 0, 14)}},
            {QStringLiteral("later"), {ArchHav(QStringLiteral("Dee"), 20, 3.0, 8, 0)}},
            {QStringLiteral("top"), {ArchHav(QStringLiteral("Dee"), 12, 5.5, 8, 0)}},
        };
        QVERIFY(Add(*a, QStringLiteral("dee"), dee));
        QVERIFY(Add(*a, QStringLiteral("top"), files[QStringLiteral("top")]));
        QVERIFY(Add(*a, QStringLiteral("eve"), {ArchHav(QStringLiteral("Eve"), 3, 4.0, 8, 0)}));
        if (!before.isEmpty())
            QVERIFY(Add(*a, before, files[before]));
        Ask(*a, m_criteria);
        QVERIFY(StoredFor(*a, m_criteria));
        const QString deeName = NormalisedName(QStringLiteral("Dee"));
        QSqlQuery q(a->database());
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_reached SET days = days + 1000 WHERE employee = '%1'").arg(deeName)));

        const QString file = change.section(QLatin1Char(' '), 1);
        if (change.startsWith(QLatin1String("add"))) {
            QVERIFY(Add(*a, file, files[file]));
        } else {
            int removed = 0;
            QVERIFY2(a->forget(file, removed, error), qPrintable(error));
            QCOMPARE(removed, 1);
        }
        const Answer after = Ask(*a, m_criteria);
        QVERIFY(StoredFor(*a, m_criteria));
        QCOMPARE(StoredTable(*a), ScannedTable(*a, m_criteria, 0));
        const qint64 marked =
            Count(*a, QStringLiteral("SELECT COUNT(*) FROM archive_reached WHERE employee = '%1' AND days >= 1000")
                          .arg(deeName));
        QCOMPARE(marked, qint64(summedAgain ? 0 : 1));
        if (!summedAgain)
            QVERIFY(q.exec(QStringLiteral("UPDATE archive_reached SET days = days - 1000 WHERE employee = '%1'")
                               .arg(deeName)));
        QCOMPARE(ReachedText(*a, true), ReachedText(*a, false));
        const Answer again = Ask(*a, m_criteria);
        QCOMPARE(again.list, again.scannedList);
        QVERIFY(after.list != QStringList());
    }

    // A change of the criteria or of a time source (which the logs' changes do not record)
    // still computes every day.
    void otherChangesComputeEveryDay_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("criteria") << "criteria";
        QTest::newRow("day start") << "day start";
        QTest::newRow("a time source set") << "time source";
    }
    void otherChangesComputeEveryDay() {
        QFETCH(QString, change);
        auto a = filled();
        Ask(*a, m_criteria);
        const QString bea = NormalisedName(QStringLiteral("Bea"));
        QSqlQuery q(a->database());
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_days SET logs = logs + 1000 WHERE employee = '%1'").arg(bea)));
        Criteria c = m_criteria;
        ExposurePeriod period;
        if (change == QLatin1String("criteria"))
            c.action[CritWbvRms] = 0.4;
        else if (change == QLatin1String("day start"))
            period.dayStart = 60;
        else
            SetTimeSources(*a);
        const Answer after = Ask(*a, c, period);
        QCOMPARE(after.list, after.scannedList);
        QCOMPARE(StoredTable(*a), ScannedTable(*a, c, period.dayStart));
        QCOMPARE(ReachedText(*a, true), ReachedText(*a, false));
    }

    // An archive of the version before (no recorded changes, tool sums or name index) gets
    // them on opening, its logs in them.
    void archiveWithoutTrackedFiguresIsUpgraded() {
        QString url;
        {
            auto old = filled(&url);
            QVERIFY(Add(*old, QStringLiteral("tools"), ToolLogs()));
            Ask(*old, m_criteria);
            QSqlQuery q(old->database());
#ifdef TREMORA_ARCHIVE_PG
            const char* const drop[] = {
                "DROP TRIGGER archive_logs_changed ON archive_logs", "DROP FUNCTION archive_log_changed()",
                "DROP INDEX archive_logs_employee_trigrams", "DROP INDEX archive_logs_tool_trigrams",
                "DROP INDEX archive_logs_location_trigrams"};
#else
            const char* const drop[] = {"DROP TRIGGER archive_logs_added",
                                        "DROP TRIGGER archive_logs_removed",
                                        "DROP TRIGGER archive_logs_changed", "DROP TABLE archive_names"};
#endif
            for (const char* s : drop)
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
            for (const char* s :
                 {"DROP TABLE archive_changes", "DROP TABLE archive_tool_sums", "DROP TABLE archive_reached",
                  "DROP TABLE archive_figures", "UPDATE archive_schema SET version = 4"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
        }
        Archive a;
        QString error;
        QVERIFY2(a.open(url, error), qPrintable(error));
        QCOMPARE(Count(a, QStringLiteral("SELECT MAX(version) FROM archive_schema")), kArchiveSchemaVersion);
        QCOMPARE(ToolsText(a, true), ScannedToolsText(a, true));
        ArchiveFilter like;
        like.employee = QStringLiteral("nn");
        like.tool = QStringLiteral("rill "); // the blank counts
        like.like = true;
        QList<ArchiveLog> found;
        QVERIFY2(a.logs(like, found, error), qPrintable(error));
        QCOMPARE(found.size(), 1); // Ann's " Drill "
        // And from now on the changes are recorded.
        QVERIFY(Add(a, QStringLiteral("more"), {ArchHav("Ann", 2, 2.0, 8, 0, 14)}));
        const Answer got = Ask(a, m_criteria);
        QCOMPARE(got.days, got.scannedDays);
        QCOMPARE(ToolsText(a, true), ScannedToolsText(a, true));
        QCOMPARE(Count(a, QStringLiteral("SELECT COUNT(*) FROM archive_changes")), 0);
    }

    void olderArchiveIsUpgraded() {
        QString url;
        MakeOlder(*filled(&url));
        Archive a;
        QString error;
        QVERIFY2(a.open(url, error), qPrintable(error));
        QVERIFY(ArchiveHasStoredDays(a.database()));
        QSqlQuery q(a.database());
        QVERIFY(q.exec(QStringLiteral("SELECT MAX(version) FROM archive_schema")) && q.next());
        QCOMPARE(q.value(0).toInt(), kArchiveSchemaVersion);
        q.finish();
        const Answer got = Ask(a, m_criteria);
        QCOMPARE(got.list, got.scannedList);
        QVERIFY(!got.list.isEmpty());
        QVERIFY(StoredFor(a, m_criteria));
    }

    // Days stored by the version before, which did not tell them of a change of time sources
    // (made here as it made it), are computed again in full on the upgrade.
    void versionEightDaysAreComputedAgain() {
        QString url;
        {
            auto old = filled(&url);
            Ask(*old, m_criteria);
            QSqlQuery q(old->database());
            for (const char* s : {"UPDATE archive_logs SET time_source = 'questionnaire'",
                                  "UPDATE archive_state SET revision = revision + 1",
                                  "UPDATE archive_schema SET version = 8"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
        }
        Archive a;
        QString error;
        QVERIFY2(a.open(url, error), qPrintable(error));
        const Answer got = Ask(a, m_criteria);
        QCOMPARE(got.list, got.scannedList);
        QCOMPARE(got.days, got.scannedDays);
        QCOMPARE(StoredTable(a), ScannedTable(a, m_criteria, 0));
    }

    // Version 10 only indexes the days with unusable logs: the days stored under version 9
    // stay as they are, and the count of unusable logs (in a period too) is the scan's.
    void versionNineKeepsItsDays() {
        QString url;
        {
            auto old = filled(&url);
            Measurement wild = ArchHav(QStringLiteral("Ann"), 12, 1001.0, 2, 0);
            QVERIFY(Add(*old, QStringLiteral("wild"), {wild}));
            Ask(*old, m_criteria);
            QSqlQuery q(old->database());
            for (const char* s : {"DROP INDEX archive_days_unusable", "UPDATE archive_days SET logs = logs + 1000",
                                  "UPDATE archive_schema SET version = 9"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
        }
        Archive a;
        QString error;
        QVERIFY2(a.open(url, error), qPrintable(error));
        QCOMPARE(Count(a, QStringLiteral("SELECT MAX(version) FROM archive_schema")), qint64(kArchiveSchemaVersion));
#ifdef TREMORA_ARCHIVE_PG
        const QString index = QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'archive_days_unusable'");
#else
        const QString index = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name = 'archive_days_unusable'");
#endif
        QCOMPARE(Count(a, index), qint64(1));
        Ask(a, m_criteria);
        QVERIFY(StoredFor(a, m_criteria));
        QCOMPARE(Count(a, QStringLiteral("SELECT COUNT(*) FROM archive_days WHERE logs < 1000")), qint64(0));
        QSqlQuery q(a.database());
        QVERIFY(q.exec(QStringLiteral("UPDATE archive_days SET logs = logs - 1000")));
        QCOMPARE(StoredTable(a), ScannedTable(a, m_criteria, 0));
        for (const auto& [from, to] : {std::pair(QDate(), QDate()), std::pair(QDate(2026, 3, 10), QDate(2026, 3, 31)),
                                       std::pair(QDate(2026, 3, 1), QDate(2026, 3, 9))}) {
            ExposurePeriod period;
            if (from.isValid())
                period.from = from, period.to = to;
            QList<SurveillanceRow> rows;
            ExposureNotes notes;
            QVERIFY2(SurveillanceList(a, period, m_criteria, rows, notes, error), qPrintable(error));
            ArchiveFilter f = PeriodFilter(period);
            int unusable = -1;
            QVERIFY2(ScannedSurveillance(a, f, m_criteria, rows, unusable, error), qPrintable(error));
            QCOMPARE(notes.unusable, unusable);
            QCOMPARE(unusable, from.isValid() && to.day() == 9 ? 0 : 1);
        }
    }

    // An archive of version 2 gains the time sources and the days' uncertainty sums in one
    // step that only adds what is missing: opening it again changes nothing.
    void versionTwoArchiveIsUpgraded() {
        QString url;
        {
            auto a = filled(&url);
            Ask(*a, m_criteria);
            QSqlQuery q(a->database());
            QStringList steps{"ALTER TABLE archive_logs DROP COLUMN time_source",
                              "UPDATE archive_schema SET version = 2"};
            for (const char* kind : {"a8", "vdv"})
                for (const char* source : {"measured", "observed", "estimated", "questionnaire"})
                    steps.prepend(QStringLiteral("ALTER TABLE archive_days DROP COLUMN %1_spread_%2").arg(kind, source));
            for (const QString& s : steps)
                QVERIFY2(q.exec(s), qPrintable(s));
            QVERIFY(!ArchiveHasTimeSources(a->database()));
        }
        for (int open = 0; open < 2; ++open) {
            Archive a;
            QString error;
            QVERIFY2(a.open(url, error), qPrintable(error));
            QVERIFY(a.hasTimeSources());
            QVERIFY(ArchiveHasStoredDays(a.database()));
            QSqlQuery q(a.database());
            QVERIFY(q.exec(QStringLiteral("SELECT MAX(version), COUNT(*) FROM archive_schema")) && q.next());
            QCOMPARE(q.value(0).toInt(), kArchiveSchemaVersion);
            QCOMPARE(q.value(1).toInt(), 1);
            q.finish();
            const Answer got = Ask(a, m_criteria);
            QVERIFY(!got.days.isEmpty());
            QCOMPARE(got.days, got.scannedDays);
            QCOMPARE(got.list, got.scannedList);
        }
    }

    // An archive of before version 4 kept a log without a serial number once per file: the upgrade
    // makes the copies one log held by both files, and running it again changes nothing.
    void upgradeKeysCopiesByContent() {
        const QString url = m_archives.next();
        Measurement bare = ArchHav("Ivo", 2, 3.0, 4, 0);
        bare.sSerialNo.clear();
        for (int round = 0; round < 2; ++round) {
            Archive a;
            QString error;
            QVERIFY2(a.open(url, error), qPrintable(error));
            if (round == 0) {
                QVERIFY(Add(a, QStringLiteral("survey"), {bare}));
                QVERIFY(Add(a, QStringLiteral("survey (copy)"), {bare}));
                // As version 3 left them: one row per file, keyed on the place.
                QSqlQuery q(a.database());
                const QString columns =
                    QStringLiteral("file_id, folder_no, folder_name, group_no, group_name, log_no, ") +
                    QString::fromLatin1(kArchiveLogColumns);
                for (const QString& s :
                     {QStringLiteral("UPDATE archive_logs SET ident = 'place 1'"),
                      QStringLiteral(
                          "INSERT INTO archive_logs (ident, %1) SELECT 'place 2', %1 FROM archive_logs")
                          .arg(columns),
                      QStringLiteral(
                          "UPDATE archive_appearances SET log_id = (SELECT id FROM archive_logs WHERE "
                          "ident = 'place 2') WHERE file_id = (SELECT MAX(id) FROM archive_files)")})
                    QVERIFY2(q.exec(s), qPrintable(q.lastError().text()));
            }
            QVERIFY(QSqlQuery(a.database()).exec(QStringLiteral("UPDATE archive_schema SET version = 3")));
            a.close();
            QVERIFY2(a.open(url, error), qPrintable(error));
            QSqlQuery q(a.database());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), MIN(ident) FROM archive_logs")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.value(1).toString() != QLatin1String("place 1"));
            q.finish();
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM archive_appearances")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            q.finish();
            QList<ExposureDay> days;
            ExposureNotes notes;
            QVERIFY2(WorkerDays(a, "Ivo", {}, m_criteria, days, notes, error), qPrintable(error));
            QCOMPARE(days.size(), 1);
            QCOMPARE(days[0].logs, 1);
        }
    }

#ifdef TREMORA_ARCHIVE_PG
    // A user who may only read gets the lists computed from the logs, and the stored days
    // stay as they were (stale, for the next user who may write).
    void readOnlyUserComputesWithoutStoring() {
        QString url;
        auto a = filled(&url);
        Ask(*a, m_criteria);
        QVERIFY(Add(*a, QStringLiteral("more"), {ArchHav("Ann", 2, 2.0, 8, 0, 14)}));
        QSqlQuery q(a->database());
        for (const char* s : {"DROP ROLE IF EXISTS reader", "CREATE ROLE reader LOGIN",
                              "GRANT USAGE ON SCHEMA public TO reader",
                              "GRANT SELECT ON ALL TABLES IN SCHEMA public TO reader"})
            QVERIFY2(q.exec(QString::fromLatin1(s)), s);
        Archive reader;
        QString error;
        QVERIFY2(
            reader.open(QString(url).replace(QLatin1String("tremora@"), QLatin1String("reader@")), error),
            qPrintable(error));
        const Answer got = Ask(reader, m_criteria);
        QCOMPARE(got.list, got.scannedList);
        QCOMPARE(got.days, got.scannedDays);
        QVERIFY(got.days.first().startsWith(QLatin1String("2026-03-02|1|2|"))); // the added log counts
        QVERIFY(!StoredFor(*a, m_criteria));
        // The tool statistics too, summed from the logs.
        QCOMPARE(ToolsText(reader, true), ScannedToolsText(reader, true));
        QVERIFY(ToolsText(reader, true).count(QLatin1Char('\n')) > 1); // rows below the header
        QVERIFY(!ToolSumsStored(*a));
    }
#else
    // While another client writes the archive, stale days are summed from the logs instead
    // of waiting to store them; the archive waits as long as before for its own later writes.
    void writtenArchiveComputesWithoutStoring() {
        QString url;
        auto a = filled(&url);
        Ask(*a, m_criteria);
        QVERIFY(Add(*a, QStringLiteral("more"), {ArchHav("Ann", 2, 2.0, 8, 0, 14)}));
        {
            const SqliteWriter writer(url);
            QVERIFY(writer.writing());
            const Answer got = Ask(*a, m_criteria);
            QCOMPARE(got.list, got.scannedList);
            QCOMPARE(got.days, got.scannedDays);
            QVERIFY(got.days.first().startsWith(QLatin1String("2026-03-02|1|2|"))); // the added log counts
            QVERIFY(!StoredFor(*a, m_criteria));
        }
        QSqlQuery wait(a->database());
        QVERIFY(wait.exec(QStringLiteral("PRAGMA busy_timeout")) && wait.next());
        QCOMPARE(wait.value(0).toInt(), 10000);
        Ask(*a, m_criteria);
        QVERIFY(StoredFor(*a, m_criteria));
    }

    // An older archive that another program holds locked while it opens still opens, and
    // the lists are computed from the logs without storing anything.
    void lockedOlderArchiveComputesWithoutStoring() {
        QString url;
        MakeOlder(*filled(&url));
        {
            const SqliteWriter writer(url);
            QVERIFY(writer.writing());
            Archive a;
            QString error;
            QVERIFY2(a.open(url, error), qPrintable(error)); // after the 10 s wait for the lock
            QVERIFY(!ArchiveHasStoredDays(a.database()));
            const Answer got = Ask(a, m_criteria);
            QVERIFY(!got.list.isEmpty());
            QCOMPARE(got.list, got.scannedList);
            QCOMPARE(got.days, got.scannedDays);
        }
    }
#endif
};

QTEST_GUILESS_MAIN(TestStoredDays)
#include "tst_stored_days.moc"
