// Days and weeks judged under the shipped profiles and a user's, with the known values
// of each method, short-period limits, VDV and protected workers; and the same over an
// archive, with a protected period that starts in the middle of a week.
#include "ArchiveFixture.h"

#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "core/Preferences.h"
#include "profiles/ProfileCatalogue.h"
#include "worker/ProfileExposure.h"
#include "worker/ProfileTables.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// One operation as the tables state it: magnitudes in m/s² and the exposure time, left apart from
// the profile under which it is judged. Because vdv has a default, a row can stop after the
// minutes.
struct Log {
    double x, y, z;
    int hours, minutes;
    double vdv = 0; // on z, over the log's own 8 hours
};

// Turns the short form into a Measurement that counts: sInclude is Y, since a log marked N is left
// out of the day. The measured duration is fixed at 8 hours, so a VDV given for an 8-hour exposure
// carries over unscaled, as the 9.45 row needs.
Measurement LogOf(const Log& l) {
    Measurement m;
    m.iIntegration = 2;
    m.dX = l.x, m.dY = l.y, m.dZ = l.z;
    m.dVdvZ = l.vdv;
    m.iDurHours = 8;
    m.lExpHours = l.hours, m.lExpMinutes = l.minutes;
    m.sInclude = QStringLiteral("Y");
    return m;
}

// A user profile with one hand-arm section. Its protected line lowers the limit to the action
// value on a protected day, so 2.6 m/s² is over the limit of 2.5 there, but just over the action
// value on other days, where the limit is 5.
const char* const kProtecting = "name = young\nsource = a works rule\nprotected = action\n"
                                "[hav]\naction = 2.5\nlimit = 5\n";

// Loads the catalogue on the first call and keeps it in a static, so the returned reference stays
// valid for the whole run. dir has to be declared before c, because c's initialiser writes into
// that folder. An unknown name ends the program through qFatal, so the pointer is never
// dereferenced when null.
const CriteriaProfile& Profile(const QString& name) {
    static QTemporaryDir dir;
    static ProfileCatalogue c = [] {
        QFile f(dir.filePath("young.ini"));
        if (f.open(QIODevice::WriteOnly))
            f.write(kProtecting);
        // Closing flushes the buffered text to disk; LoadProfiles opens the file by itself and
        // could otherwise read it incomplete.
        f.close();
        return LoadProfiles(dir.path());
    }();
    const CriteriaProfile* p = c.find(name);
    if (!p)
        qFatal("no profile %s", qPrintable(name));
    return *p;
}

// Builds on ArchLog and then overwrites y, z and the hours, so that the whole-body figures depend
// on the arguments alone. x goes in through ArchLog.
Measurement WbvArchLog(const QString& who, int day, double x, double z, int hours) {
    Measurement m = ArchLog(QStringLiteral("V%1").arg(day), day, 9, x, who);
    m.dY = 0, m.dZ = z;
    m.lExpHours = hours;
    return m;
}
} // namespace

using Logs = QList<Log>;
// QTest columns of type Logs need Log known to Qt's metatype system; Qt then handles the QList of
// it by itself. The macro has to stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(Log)

class TestProfileDays : public QObject {
    Q_OBJECT
    Criteria m_settings;
    // Shared by the archive tests, each of which opens its own file name in it, so none sees
    // another's logs or periods.
    QTemporaryDir m_dir;

    // Judges one day from scratch: a new accumulator takes the logs one by one, and finish() turns
    // the sums into the verdict. No state passes from one call to the next.
    ProfileDay day(const QString& profile, int mode, const Logs& logs, bool protectedDay = false) {
        ProfileDayAccumulator a(Profile(profile), m_settings, mode, protectedDay);
        for (const Log& l : logs)
            a.add(LogOf(l));
        return a.finish(QDate(2026, 3, 2));
    }

private slots:
    void initTestCase() {
        gPrefs.reset();
        m_settings = Criteria::FromPreferences(gPrefs);
        QVERIFY(m_dir.isValid());
    }

    // The values streamed into a row must follow the order and types of the columns. Mode 1 is
    // hand-arm and 2 whole-body. a8 is text with two decimals, so the comparison is made on the
    // rounded figure.
    void knownDays_data() {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("mode");
        QTest::addColumn<Logs>("logs");
        QTest::addColumn<bool>("protectedDay");
        QTest::addColumn<QString>("a8");
        QTest::addColumn<QString>("reached");
        // Stays empty for profiles that do not judge axis by axis; the per-axis ones name the
        // deciding axis even when no value is reached.
        QTest::addColumn<QString>("axis");
        // Two 4-hour operations: (x 0.80, z 0.40) and (x 0.20, z 0.70).
        const Logs two{{0.80, 0, 0.40, 4, 0}, {0.20, 0, 0.70, 4, 0}};
        // The highest axis of each log goes into the sum: √((0.80² × 4 + 0.70² × 4) / 8) = 0.75,
        // although the two peaks lie on different axes.
        QTest::newRow("eu dominant") << "eu" << 2 << two << false << "0.75" << "action" << "";
        // Each axis is summed on its own: x gives √((0.80² + 0.20²) / 2) = 0.583 and z √((0.40² +
        // 0.70²) / 2) = 0.570. The same two logs thus come out lower than under the dominant-axis
        // method.
        QTest::newRow("uk per-axis, x decides") << "uk" << 2 << two << false << "0.58" << "action" << "x";
        QTest::newRow("de per-axis, x decides") << "de" << 2 << two << false << "0.58" << "action" << "x";
        // The squares of all axes are added before averaging: √(0.583² + 0.570²) = 0.82, the
        // highest result of the three methods.
        QTest::newRow("at vector sum") << "at" << 2 << two << false << "0.82" << "action" << "";
        QTest::newRow("it dominant") << "it" << 2 << two << false << "0.75" << "action" << "";
        // z A(8) 0.90, x and y below 0.5: only de's z limit of 0.8 is reached.
        const Logs zDay{{0.30, 0.20, 0.90, 8, 0}};
        QTest::newRow("de z limit") << "de" << 2 << zDay << false << "0.90" << "limit" << "z";
        QTest::newRow("uk z action") << "uk" << 2 << zDay << false << "0.90" << "action" << "z";
        QTest::newRow("eu z action") << "eu" << 2 << zDay << false << "0.90" << "action" << "";
        QTest::newRow("it z action") << "it" << 2 << zDay << false << "0.90" << "action" << "";
        // The vector sum also takes in the small axes: √(0.30² + 0.20² + 0.90²) = 0.97, where the
        // other methods stay at 0.90.
        QTest::newRow("at z action") << "at" << 2 << zDay << false << "0.97" << "action" << "";
        // x reaches its action value, z a higher share of its lower limit but no value.
        const Logs mixed{{0.55, 0, 0.45, 8, 0}};
        // z stands at 0.45 / 0.8 = 56 % of its limit, yet x is at 0.55 and past its action value
        // of 0.5. Choosing the axis by share of the limit alone would name z and lose the action
        // verdict.
        QTest::newRow("de: the level reached decides") << "de" << 2 << mixed << false << "0.55" << "action" << "x";
        // VDV 9.45 with A(8) 0.40: judged by eu only.
        const Logs vdv{{0, 0, 0.40, 8, 0, 9.45}};
        // A(8) of 0.40 is below the action value of 0.5, so the verdict comes from the VDV and its
        // text says so.
        QTest::newRow("eu VDV") << "eu" << 2 << vdv << false << "0.40" << "action (VDV)" << "";
        QTest::newRow("uk no VDV") << "uk" << 2 << vdv << false << "0.40" << "" << "z";
        // A 1:00 hand-arm log of 22 m/s², and a 5-minute one (A(8) 2.25 on its own).
        QTest::newRow("it 22 for 1 h") << "it" << 1 << Logs{{22, 0, 0, 1, 0}} << false << "7.78" << "limit" << "";
        // 22 × √(5 / 480) = 2.25 is under the daily action value, so the verdict rests on the
        // short-period limit alone. In the 1-hour row A(8) is over the daily limit as well, and
        // the text then names the plain limit.
        QTest::newRow("it 22 for 5 min")
            << "it" << 1 << Logs{{22, 0, 0, 0, 5}} << false << "2.25" << "limit (short-period)" << "";
        QTest::newRow("eu 22 for 5 min") << "eu" << 1 << Logs{{22, 0, 0, 0, 5}} << false << "2.25" << "" << "";
        // 1.6 × √(10 / 480) = 0.23, far below the daily values: the whole-body short-period limit
        // also works on the magnitude and not on the dose.
        QTest::newRow("it WBV 1.6 for 10 min")
            << "it" << 2 << Logs{{0, 0, 1.6, 0, 10}} << false << "0.23" << "limit (short-period)" << "";
        // 2.6 m/s² for 8 h: a protected worker's limit is the action value.
        const Logs havDay{{2.6, 0, 0, 8, 0}};
        QTest::newRow("protected") << "young" << 1 << havDay << true << "2.60" << "limit" << "";
        QTest::newRow("not protected") << "young" << 1 << havDay << false << "2.60" << "action" << "";
        // The protected flag is passed here too, but a profile without such a rule has to ignore
        // it.
        QTest::newRow("uk has no protected rule") << "uk" << 1 << havDay << true << "2.60" << "action" << "";
    }
    void knownDays() {
        QFETCH(QString, profile);
        QFETCH(int, mode);
        QFETCH(Logs, logs);
        QFETCH(bool, protectedDay);
        QFETCH(QString, a8);
        QFETCH(QString, reached);
        QFETCH(QString, axis);
        const ProfileDay d = day(profile, mode, logs, protectedDay);
        QCOMPARE(QString::number(d.a8, 'f', 2), a8);
        QCOMPARE(ProfileVerdictText(d), reached);
        // d.axis is optional and is read only when set; a day without a deciding axis compares as
        // an empty name.
        QCOMPARE(d.axis ? AxisName(*d.axis) : QString(), axis);
        QCOMPARE(d.logs, logs.size());
    }

    // Checks the figures behind the per-axis verdict, including the axis that did not decide. y is
    // compared exactly, since a sum of zeros has no rounding.
    void perAxisFigures() {
        const ProfileDay d = day("uk", ModeWBV, {{0.80, 0, 0.40, 4, 0}, {0.20, 0, 0.70, 4, 0}});
        QCOMPARE(QString::number(d.axisA8[0], 'f', 3), QStringLiteral("0.583"));
        QCOMPARE(d.axisA8[1], 0.0);
        QCOMPARE(QString::number(d.axisA8[2], 'f', 3), QStringLiteral("0.570"));
    }

    // A log is judged by its magnitude and not its duration: the sum of 20 held for one minute is
    // already over. 19.9 passes and exactly 20 does not, so the boundary itself counts as reached.
    void shortPeriodLogVerdict() {
        QCOMPARE(ProfileLogVerdict(Profile("it"), LogOf({22, 0, 0, 1, 0}), ModeHAV), QStringLiteral("short-period limit"));
        QCOMPARE(ProfileLogVerdict(Profile("it"), LogOf({19.9, 0, 0, 1, 0}), ModeHAV), QString());
        QCOMPARE(ProfileLogVerdict(Profile("uk"), LogOf({22, 0, 0, 1, 0}), ModeHAV), QString());
        // The vector sum of a hand-arm log: 12² + 16² = 20².
        QCOMPARE(ProfileLogVerdict(Profile("it"), LogOf({12, 16, 0, 0, 1}), ModeHAV), QStringLiteral("short-period limit"));
        // The day counts the logs that reach the short-period limit: the one at 22 does, the one
        // at 1 does not.
        const ProfileDay d = day("it", ModeHAV, {{22, 0, 0, 1, 0}, {1, 0, 0, 1, 0}});
        QCOMPARE(d.shortPeriodLogs, 1);
    }

    // The day's log list: each log judged on its own, by name of column.
    void dayLogList() {
        ArchiveLog big, small;
        big.startTime = QTime(7, 0), small.startTime = QTime(9, 30);
        big.tool = "Breaker", small.tool = "Grinder";
        big.rms = {22, 0, 0}, small.rms = {3, 0, 0};
        big.expHours = 1, small.expMinutes = 30;
        // The profiles give one column each, in the order passed; the C locale fixes the decimal
        // point that the magnitude check relies on.
        const TextTable t = ProfileDayLogsTable({Profile("eu"), Profile("it")}, {big, small}, ModeHAV, QLocale::c());
        QCOMPARE(t.headers(), (QStringList{"Time", "Tool", "Location", "Magnitude", "Exp", "Log eu", "Log it"}));
        // Columns are looked up by key, so these checks hold even if the order of the columns
        // changes.
        const int it = t.column("log:it"), eu = t.column("log:eu");
        QCOMPARE(t.cells[0][it], QStringLiteral("short-period limit"));
        // With 22 m/s² for an hour the day would be over eu's daily limit, yet the cell is empty:
        // the column reports the single log, and eu sets no short-period limit.
        QCOMPARE(t.cells[0][eu], QString());
        QCOMPARE(t.cells[1][it], QString());
        QCOMPARE(t.cells[0][t.column("magnitude")], QStringLiteral("22.00"));
    }

    // The log would reach the limit if it counted, so a missed exclusion shows up in both the
    // count and the level.
    void excludedLogsCountNothing() {
        ProfileDayAccumulator a(Profile("it"), m_settings, ModeHAV, false);
        Measurement m = LogOf({22, 0, 0, 1, 0});
        m.sInclude = QStringLiteral("N");
        a.add(m);
        const ProfileDay d = a.finish(QDate(2026, 3, 2));
        QCOMPARE(d.logs, 0);
        QCOMPARE(d.level(), Reached::None);
    }

    // Mon .. Fri at 2.6 m/s² for 8 h, protected from Wednesday on: Monday and Tuesday
    // reach the action value, Wednesday to Friday the (protected) limit, and so does the week.
    void protectedFromMidWeek() {
        Archive a;
        QString error;
        QVERIFY2(a.open(m_dir.filePath("week.sqlite"), error), qPrintable(error));
        QList<Measurement> logs;
        // 2 March 2026 is a Monday, so days 2 to 6 fill one working week and the period starting
        // on the 4th cuts it in two.
        for (int d = 2; d <= 6; ++d)
            logs << ArchHav("Ada", d, 2.6, 8, 0);
        // Bea works on a day when Ada is protected, at the same magnitude. Her result shows
        // whether protection stays with the named employee.
        logs << ArchHav("Bea", 4, 2.6, 8, 0, 14);
        ArchiveAddCounts n;
        QVERIFY2(a.addFolders("week", {ArchFolder("week", logs)}, n, error), qPrintable(error));
        ProtectedPeriod p;
        QVERIFY(ParseProtectedPeriod("2026-03-04", p, error));
        p.employee = "Ada";
        QVERIFY2(SetProtectedPeriod(a, p, error), qPrintable(error));

        // The outer list follows the order of the profiles passed in, the inner one the days;
        // out[0] is young and out[1] is uk, over the same five dates.
        QList<QList<ProfileDay>> out;
        QVERIFY2(WorkerProfileDays(a, "Ada", {}, {Profile("young"), Profile("uk")}, m_settings, out, error),
                 qPrintable(error));
        QCOMPARE(out.size(), 2);
        QStringList young, uk;
        for (int i = 0; i < out[0].size(); ++i) {
            young << ReachedWord(out[0][i].level());
            uk << ReachedWord(out[1][i].level());
            QCOMPARE(out[0][i].protectedDay, out[0][i].date >= QDate(2026, 3, 4));
        }
        QCOMPARE(young, (QStringList{"action", "action", "limit", "limit", "limit"}));
        QCOMPARE(uk, QStringList(5, "action"));
        const QList<ProfileWeek> weeks = ProfileWeeks(out[0], 1, Profile("young"), m_settings);
        QCOMPARE(weeks.size(), 1);
        // Three protected days out of five are enough to make the week a protected one. Its A(8)
        // is √(5 × 2.6² / 5) = 2.60, and it is therefore held against the lowered limit of 2.5.
        QVERIFY(weeks[0].protectedWeek);
        QCOMPARE(QString::number(weeks[0].a8, 'f', 2), QStringLiteral("2.60"));
        QCOMPARE(weeks[0].reached, Reached::Limit);

        // The default figures know nothing of protection.
        QList<ExposureDay> plain;
        ExposureNotes notes;
        // WorkerDays takes no profile, so Wednesday to Friday stay at the action value although
        // the period is stored in the same archive.
        QVERIFY(WorkerDays(a, "Ada", {}, m_settings, plain, notes, error));
        for (const ExposureDay& d : plain)
            QCOMPARE(d.verdict.level, Reached::Action);

        // Surveillance under the profile: Ada reached the limit, Bea (not protected) the action value.
        QList<SurveillanceRow> rows;
        QVERIFY(ProfileSurveillanceList(a, {}, Profile("young"), m_settings, rows, error));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].employee, QStringLiteral("Ada"));
        QCOMPARE(rows[0].days, 5);
        QCOMPARE(rows[0].verdict.level, Reached::Limit);
        QCOMPARE(rows[1].verdict.level, Reached::Action);

        // A period that ended on Wednesday protects Wednesday only.
        QVERIFY(ParseProtectedPeriod("2026-03-04:2026-03-04", p, error));
        // p still carries Ada's name, as parsing sets just the dates. Storing a period with the
        // same employee and start replaces the open-ended one, which is why the clearing below
        // removes a single period.
        QVERIFY(SetProtectedPeriod(a, p, error));
        QVERIFY(WorkerProfileDays(a, "Ada", {}, {Profile("young")}, m_settings, out, error));
        // Index 2 is Wednesday the 4th and index 3 Thursday the 5th, so the end date itself is
        // still protected and the next day is not.
        QCOMPARE(ReachedWord(out[0][2].level()), QStringLiteral("limit"));
        QCOMPARE(ReachedWord(out[0][3].level()), QStringLiteral("action"));
        int removed = 0;
        QVERIFY(ClearProtectedPeriods(a, "Ada", removed, error));
        QCOMPARE(removed, 1);
    }

    void perAxisWeek() {
        Archive a;
        QString error;
        QVERIFY2(a.open(m_dir.filePath("wbv.sqlite"), error), qPrintable(error));
        ArchiveAddCounts n;
        // Two days of 8 hours in one week; the weekly figure still divides by five days, so the
        // three days without logs lower it.
        QVERIFY(a.addFolders("wbv", {ArchFolder("wbv", {WbvArchLog("Cy", 2, 0.3, 0.9, 8), WbvArchLog("Cy", 3, 0.3, 0.9, 8)}, ModeWBV)}, n, error));
        QList<QList<ProfileDay>> out;
        QVERIFY(WorkerProfileDays(a, "Cy", {}, {Profile("de")}, m_settings, out, error));
        QCOMPARE(out[0].size(), 2);
        // √(2 × 0.9² / 5) = 0.57 on z, 0.19 on x: z decides, at its action value.
        const QList<ProfileWeek> w = ProfileWeeks(out[0], 1, Profile("de"), m_settings);
        QCOMPARE(w.size(), 1);
        QCOMPARE(QString::number(w[0].a8, 'f', 2), QStringLiteral("0.57"));
        // Index 2 is z. A missing axis becomes -1 and fails the comparison instead of being read
        // while empty.
        QCOMPARE(w[0].axis.value_or(-1), 2);
        QCOMPARE(w[0].reached, Reached::Action);
    }

    // Covers both accepted forms, a start alone and a start with an end. The rejected ones include
    // a date that does not exist in the calendar, 30 February.
    void periodParsing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("from") << "2026-03-04" << true;
        QTest::newRow("from:to") << "2026-03-04:2026-09-30" << true;
        QTest::newRow("end before start") << "2026-03-04:2026-03-01" << false;
        QTest::newRow("bad date") << "2026-02-30" << false;
        QTest::newRow("three parts") << "2026-03-04:2026-03-05:2026-03-06" << false;
    }
    void periodParsing() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        ProtectedPeriod p;
        QString error;
        QCOMPARE(ParseProtectedPeriod(text, p, error), ok);
        // Accepted text must come back unchanged from ProtectedPeriodText, so an open end is not
        // written out as a date. Rejected text must leave a message.
        if (ok)
            QCOMPARE(ProtectedPeriodText(p), text);
        else
            QVERIFY(!error.isEmpty());
    }

    // An archive of version 2 gains the protected periods when opened, and opening again
    // changes nothing.
    void upgradeFromVersion2() {
        const QString path = m_dir.filePath("old.sqlite");
        QString error;
        {
            // The block ends the life of the query and then of the archive, so the file is
            // released before it is opened again below.
            Archive a;
            QVERIFY(a.open(path, error));
            QSqlQuery q(a.database());
            // Takes a current archive back to the state of version 2: the table goes, and the
            // version row is set to match, so that the next opening finds an upgrade to do.
            QVERIFY(q.exec("DROP TABLE archive_protected"));
            QVERIFY(q.exec("UPDATE archive_schema SET version = 2"));
        }
        // The first round upgrades, the second opens an archive that is already current; both have
        // to end at the same version.
        for (int round = 0; round < 2; ++round) {
            Archive a;
            QVERIFY2(a.open(path, error), qPrintable(error));
            QSqlQuery q(a.database());
            QVERIFY(q.exec("SELECT MAX(version) FROM archive_schema") && q.next());
            QCOMPARE(q.value(0).toInt(), kArchiveSchemaVersion);
            ProtectedPeriod p;
            p.employee = "Ada";
            p.from = QDate(2026, 1, 1);
            // This fails if the upgrade did not create the table again. Both rounds store the same
            // employee and start, so one period must remain after the second.
            QVERIFY2(SetProtectedPeriod(a, p, error), qPrintable(error));
            QList<ProtectedPeriod> all;
            QVERIFY(ProtectedPeriods(a, QString(), all, error));
            QCOMPARE(all.size(), 1);
        }
    }
};

// Provides main() with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestProfileDays)
#include "tst_profile_days.moc"
