// The machines of an archive: which logs are readings of which machine, the settings kept
// per machine, and the upgrade of an archive that kept none; over SQLite and PostgreSQL.
#include "MachineFixtures.h"
#include "ScratchArchives.h"

#include "archive/Archive.h"
#include "archive/ArchiveSchema.h"
#include "machines/MachineStore.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

namespace {
// Weekly logs starting here fall on 5, 12, 19 and 26 January, so the dates used further down can
// be counted off from it.
const QDate kFirst(2026, 1, 5);

// Archives one folder under a source name. The counts are dropped, and the error goes to the test
// log because callers check just the returned bool.
bool Add(Archive& a, const QString& source, const Folder& f) {
    ArchiveAddCounts n;
    QString error;
    const bool ok = a.addFolders(source, {f}, n, error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

// Reads the machines from the archive anew at each call, so a check after a store sees what was
// kept and not a copy held by the test.
QVector<MachineSeries> Machines(Archive& a) {
    QVector<MachineSeries> out;
    QString error;
    if (!ReadMachines(a, out, error))
        qWarning("%s", qPrintable(error));
    return out;
}

// Keeps the order of the readings, so comparing the list checks their sequence as well as their
// values.
QList<double> Values(const MachineSeries& s) {
    QList<double> v;
    for (const MachineReading& r : s.readings)
        v << r.value;
    return v;
}

const QString kFan = QStringLiteral("Fan 2"), kHall = QStringLiteral("Hall A");
} // namespace

// Each test opens an archive of its own through fresh(), so no settings or logs carry over from
// one test to the next. The scratch server, where one is needed, lives from initTestCase to
// cleanupTestCase.
class TestMachineArchive : public QObject {
    Q_OBJECT
    ScratchArchives m_archives{QStringLiteral("machines")};

    // Opens an archive at the next scratch address. A test that has to open the same archive again
    // passes where to learn that address. A failed open is only logged here, so it shows up in the
    // first check that uses the archive.
    std::unique_ptr<Archive> fresh(QString* where = nullptr) {
        auto a = std::make_unique<Archive>();
        const QString url = m_archives.next();
        if (where)
            *where = url;
        QString error;
        if (!a->open(url, error))
            qWarning("%s", qPrintable(error));
        return a;
    }

    // Two machines, one of them in two files, plus logs that are no machine readings.
    static QList<Measurement> FanLogs() {
        // Four weekly logs of one fan at one location. The tests take parts of this list or change
        // fields in it to build their cases.
        return WeeklyMachineLogs(QStringLiteral("Machine"), 1, kFan, kHall, kFirst, {1.20, 1.26, 1.35, 1.43},
                                 1);
    }

private slots:
    void initTestCase() {
        // Belongs in initTestCase because a skip raised there makes Qt Test skip the test
        // functions of the whole class.
        START_SERVER_OR_SKIP(m_archives);
    }
    void cleanupTestCase() { m_archives.stop(); }

    void machineLogsBecomeReadings() {
        auto a = fresh();
        // The two later weeks (1.35, 1.43) are added before the two earlier ones (1.20, 1.26). In
        // order of adding, the series would read 1.35, 1.43, 1.20, 1.26, so the check below passes
        // only if readings are ordered by date.
        QList<Measurement> first = FanLogs().mid(2), second = FanLogs().mid(0, 2);
        first << MachineLog(QStringLiteral("Pump"), 1, QStringLiteral("P3"), QStringLiteral("Basement"),
                            kFirst, 2.0, 50);
        // Not readings: another application, an undated machine log.
        first << MachineLog(QStringLiteral("General"), 1, kFan, kHall, kFirst.addDays(1), 9.0, 60);
        Measurement undated = MachineLog(QStringLiteral("Machine"), 1, kFan, kHall, kFirst, 8.0, 61);
        // Day zero stands for a log without a date. Without a date it has no place in a trend.
        undated.iStartDay = 0;
        first << undated;
        QVERIFY(Add(*a, QStringLiteral("later"), MachineFolder(QStringLiteral("later"), first)));
        QVERIFY(Add(*a, QStringLiteral("earlier"), MachineFolder(QStringLiteral("earlier"), second)));
        // Hand-arm logs of the same tool are no machine readings either.
        Folder hav = MachineFolder(QStringLiteral("hav"),
                                   {MachineLog(QStringLiteral("Machine"), 2, kFan, kHall, kFirst, 7.0, 70)});
        // The mode belongs to the group, so the log inside still says "Machine" and names the same
        // fan. Only the group's mode tells it apart from a reading.
        hav.aGroups.at(1).iMode = ModeHAV;
        QVERIFY(Add(*a, QStringLiteral("hav"), hav));

        // The three excluded logs share the fan's tool and location. Had one slipped in, its 9.0,
        // 8.0 or 7.0 would appear among the fan's values instead of making a third machine.
        const QVector<MachineSeries> m = Machines(*a);
        QCOMPARE(m.size(), 2);
        // A machine without a stored name is called by its tool and location, joined with " / ".
        QCOMPARE(m[0].name, QStringLiteral("Fan 2 / Hall A"));
        QCOMPARE(m[0].kind, int(AlarmMachine));
        QCOMPARE(Values(m[0]), (QList<double>{1.20, 1.26, 1.35, 1.43})); // date order across files
        QCOMPARE(m[0].readings[0].date, kFirst);
        QCOMPARE(m[1].name, QStringLiteral("P3 / Basement"));
        QCOMPARE(m[1].kind, int(AlarmPumpVelocity));
        // Neither setting exists until it is stored: no class counts as chosen, and the baseline
        // starts at the first reading.
        QVERIFY(!m[0].zone.chosen() && !m[0].baselineFrom);
    }

    // Zone class and baseline date are stored by separate calls under the machine's name, and
    // changing one must leave the other alone.
    void settingsAreKeptPerMachine() {
        auto a = fresh();
        QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), FanLogs())));
        QString error;
        const QString name = QStringLiteral("Fan 2 / Hall A");
        QVERIFY2(StoreZoneClass(*a, name, {2, 2}, error), qPrintable(error));
        QVERIFY2(StoreBaselineFrom(*a, name, QDate(2026, 1, 12), error), qPrintable(error));
        MachineSeries s;
        // FindMachine fills s from a freshly read list, so the next checks see the stored
        // settings.
        QVERIFY(FindMachine(Machines(*a), name, s, error));
        QCOMPARE(s.zone, (ZoneClass{2, 2}));
        QCOMPARE(s.baselineFrom, QDate(2026, 1, 12));
        // From 12 January on, the first three readings are 1.26, 1.35 and 1.43, whose median is
        // 1.35. Counted from the first reading it would be 1.26, so the stored date is really
        // used.
        QCOMPARE(*ComputeMachineTrend(s).baseline, 1.35);
        // Set again, then back to the first reading: one row, the other setting kept.
        QVERIFY(StoreBaselineFrom(*a, name, std::nullopt, error));
        QVERIFY(FindMachine(Machines(*a), name, s, error));
        QVERIFY(!s.baselineFrom);
        QCOMPARE(s.zone, (ZoneClass{2, 2}));
        // An unknown name is reported by false and an error text that quotes it, so s must not be
        // read after such a call.
        QVERIFY(!FindMachine(Machines(*a), QStringLiteral("Fan 9"), s, error));
        QVERIFY(error.contains(QLatin1String("no machine \"Fan 9\"")));
    }

    // A measuring point is a tool at a location. Points given the same name become one machine
    // with one series of readings.
    void aNameJoinsMeasuringPoints() {
        // The same fan, logged under a new location name from the third week on.
        auto a = fresh();
        // Weeks one and two stay in "Hall A" and weeks three and four move to "Hall A east", which
        // gives two machines with two readings each.
        QList<Measurement> logs = FanLogs();
        for (int i = 2; i < logs.size(); ++i)
            logs[i].sLocation = QStringLiteral("Hall A east");
        QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), logs)));
        QCOMPARE(Machines(*a).size(), 2);
        QString error;
        // Stored before the renaming, under the default name, so that the test can see whether the
        // setting follows the machine to its new name.
        QVERIFY(StoreZoneClass(*a, QStringLiteral("Fan 2 / Hall A"), {2, 3}, error));
        const QString name = QStringLiteral("Fan 2");
        // The call takes the point's tool and location, then the name the machine has now, then
        // the new one. The present name is needed to find the settings that move along.
        QVERIFY2(StoreMachineName(*a, kFan, kHall, QStringLiteral("Fan 2 / Hall A"), name, error),
                 qPrintable(error));
        QVERIFY(StoreMachineName(*a, kFan, QStringLiteral("Hall A east"),
                                 QStringLiteral("Fan 2 / Hall A east"), name, error));
        const QVector<MachineSeries> m = Machines(*a);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].name, name);
        QCOMPARE(Values(m[0]), (QList<double>{1.20, 1.26, 1.35, 1.43}));
        QCOMPARE(m[0].zone, (ZoneClass{2, 3})); // came along with the name
        // An empty name gives the point its default name back.
        QVERIFY(StoreMachineName(*a, kFan, QStringLiteral("Hall A east"), name, QString(), error));
        // Only the east point loses its name. The Hall A point still goes by "Fan 2", so the
        // readings split into two machines again.
        QCOMPARE(Machines(*a).size(), 2);
    }

    // When one point has logs of different kinds, the kind of the newest log decides. Logs of
    // another kind are left out of the series but counted, because their values can't share a
    // trend.
    void latestKindWins() {
        auto a = fresh();
        QList<Measurement> logs = FanLogs();
        // Only the oldest log is changed, so the newest is still of the machine kind.
        logs[0].sApplication = QStringLiteral("Bearing");
        logs[0].iIntegration = 2;
        QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), logs)));
        const QVector<MachineSeries> m = Machines(*a);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].kind, int(AlarmMachine));
        QCOMPARE(m[0].readings.size(), 3);
        // Three readings and one of another kind make up the four logs added.
        QCOMPARE(m[0].otherKind, 1);
    }

    void changesOfTheLogsFollow() {
        auto a = fresh();
        QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), FanLogs())));
        // Added again with the tool renamed: the readings move to the new machine.
        QList<Measurement> renamed = FanLogs();
        for (Measurement& m : renamed)
            m.sTool = QStringLiteral("Fan 2b");
        // The same source name is used again, so this add replaces what the file brought before.
        // If the old readings stayed, there would be two machines here.
        QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), renamed)));
        QVector<MachineSeries> m = Machines(*a);
        QCOMPARE(m.size(), 1);
        QCOMPARE(m[0].name, QStringLiteral("Fan 2b / Hall A"));
        // Forgotten file: its readings go.
        int removed = 0;
        QString error;
        // Forgetting a source must also take its readings out, and a machine left without readings
        // is no longer listed.
        QVERIFY(a->forget(QStringLiteral("f"), removed, error));
        QCOMPARE(Machines(*a).size(), 0);
    }

    // An archive of the version before keeps no machines: opening upgrades it, and adding
    // its files again brings their machine logs in. Upgrading twice changes nothing.
    void olderArchiveIsUpgraded() {
        QString url;
        {
            // The block ends this archive's life before the same address is opened again below.
            auto a = fresh(&url);
            QVERIFY(Add(*a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), FanLogs())));
            QSqlQuery q(a->database());
            // Turns a current archive into one of version 2 by dropping the three machine tables
            // and setting the version number back. The logs themselves stay archived.
            for (const char* s : {"DROP TABLE archive_machine_logs", "DROP TABLE archive_machine_names",
                                  "DROP TABLE archive_machines", "UPDATE archive_schema SET version = 2"})
                QVERIFY2(q.exec(QString::fromLatin1(s)), s);
            QVERIFY(!ArchiveHasMachines(a->database()));
            // Without the tables the list is empty, while storing a setting is refused with a
            // message that names the older version.
            QCOMPARE(Machines(*a).size(), 0);
            QString error;
            QVERIFY(!StoreZoneClass(*a, QStringLiteral("x"), {1, 2}, error));
            QVERIFY(error.contains(QLatin1String("older version")));
        }
        // Round 0 upgrades the archive and fills it. Round 1 opens it already upgraded and must
        // find the same readings and settings.
        for (int round = 0; round < 2; ++round) {
            Archive a;
            QString error;
            QVERIFY2(a.open(url, error), qPrintable(error));
            QVERIFY(ArchiveHasMachines(a.database()));
            QSqlQuery q(a.database());
            // A count of 1 shows that the upgrade changes the version in its one row and doesn't
            // add a second row beside it.
            QVERIFY(q.exec(QStringLiteral("SELECT MAX(version), COUNT(*) FROM archive_schema")) && q.next());
            QCOMPARE(q.value(0).toInt(), kArchiveSchemaVersion);
            QCOMPARE(q.value(1).toInt(), 1);
            // An active SELECT can hold a read lock in SQLite, so the result is released before
            // the add below writes.
            q.finish();
            if (round == 0) {
                // The upgrade creates empty tables and doesn't derive readings from the logs
                // already archived. They come with the next add of the file.
                QCOMPARE(Machines(a).size(), 0);
                QVERIFY(Add(a, QStringLiteral("f"), MachineFolder(QStringLiteral("f"), FanLogs())));
                QVERIFY(StoreZoneClass(a, QStringLiteral("Fan 2 / Hall A"), {2, 2}, error));
            }
            // Checked in both rounds. In round 1 nothing was added or stored, so the four readings
            // and the class come from the database alone.
            const QVector<MachineSeries> m = Machines(a);
            QCOMPARE(m.size(), 1);
            QCOMPARE(m[0].readings.size(), 4);
            QCOMPARE(m[0].zone, (ZoneClass{2, 2}));
        }
        // The step itself may run again over an archive that has its tables.
        Archive a;
        QString error;
        QVERIFY(a.open(url, error));
        {
            // The query lives in its own block so that it is gone before the connection is closed.
            QSqlQuery q(a.database());
            // Only the number goes back to 2 while the tables keep their rows. The next open
            // therefore runs the upgrade step over existing tables and must not empty them.
            QVERIFY(q.exec(QStringLiteral("UPDATE archive_schema SET version = 2")));
        }
        a.close();
        QVERIFY2(a.open(url, error), qPrintable(error));
        QCOMPARE(Machines(a).size(), 1);
        QCOMPARE(Machines(a)[0].zone, (ZoneClass{2, 2}));
    }
};

QTEST_GUILESS_MAIN(TestMachineArchive)
#include "tst_machine_archive.moc"
