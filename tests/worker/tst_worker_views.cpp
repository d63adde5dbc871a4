// What the Exposure page shows, without widgets: the table of days (texts, sorting, the
// points band), the calendar's cells and bands, the chart's series with the weekly steps,
// the surveillance table's sorting and the employees of an archive.
#include "ArchiveFixture.h"

#include "analysis/MachineAlarms.h"
#include "archive/Archive.h"
#include "core/Preferences.h"
#include "core/TextTableModel.h"
#include "worker/WorkerCalendar.h"
#include "worker/WorkerChart.h"
#include "worker/WorkerList.h"
#include "worker/WorkerTables.h"

#include <QSortFilterProxyModel>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

namespace {
// An included HAV log of a m/s² (x axis only) for hours:minutes.
ArchiveLog Log(double a, int hours, int minutes, int mode = ModeHAV) {
    // Only the x component of rms is non-zero, so the tests can work out each result from a single
    // axis. Fields not set here keep what ArchiveLog gives them, and a test that needs more, such
    // as a VDV, sets it on the returned log.
    ArchiveLog l;
    l.mode = mode;
    l.integration = 2;
    l.rms = {a, 0, 0};
    l.expHours = hours;
    l.expMinutes = minutes;
    return l;
}

// Runs the logs through the same DayAccumulator for adding and finishing, so the tables, calendar
// and chart are tested on accumulated days and not on hand-written results. The mode is handed to
// both steps and must match the mode of the logs, hence the explicit ModeWBV in the whole-body
// case.
ExposureDay Day(const QDate& date, const QList<ArchiveLog>& logs, const Criteria& c, int mode = ModeHAV) {
    DayAccumulator acc;
    for (const ArchiveLog& l : logs)
        acc.add(l, mode, c);
    return acc.finish(date, mode, c);
}

// Reads through the abstract model's own indexes, so a proxy yields its rows in sorted order while
// the source model stays as it was filled. Values are compared as text, whatever type the role
// returns.
QStringList Column(const QAbstractItemModel& m, int column, int role = Qt::DisplayRole) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r)
        out << m.index(r, column).data(role).toString();
    return out;
}
} // namespace

// Qt Test calls initTestCase once before the other slots and runs a slot once per row of its _data
// partner. The tests share only the criteria and the temporary directory; each builds its own
// days, models and archive, so they do not depend on each other's order.
class TestWorkerViews : public QObject {
    Q_OBJECT
    Criteria m_c;
    // The directory is removed with the test object. The archive opened in it is a local of its
    // test and so is closed before that.
    QTemporaryDir m_dir;

private slots:
    // The reset has to come before the criteria are read, since the expected bands, points and
    // limits below are fixed numbers that must not vary with earlier preferences.
    void initTestCase() {
        gPrefs.reset();
        m_c = Criteria::FromPreferences(gPrefs);
    }

    // 2, 6 and 3.5 m/s² for 0:15, 0:30 and 1:30 make A(8) 2.16 and 75 points (green).
    void daysTableModel() {
        // Each log adds a²·t: 4 × 0.25 + 36 × 0.5 + 12.25 × 1.5 = 37.375. Divided by 8 hours, the
        // root is 2.16; doubled, it gives 74.75 points, shown as 75.
        const ExposureDay known =
            Day(QDate(2026, 3, 2), {Log(2, 0, 15), Log(6, 0, 30), Log(3.5, 1, 30)}, m_c);
        // Exactly on the action value: 2.5 m/s² for 8 hours gives 100 points, and the row must
        // already read "action" and be orange. Equality counts as reached.
        const ExposureDay high = Day(QDate(2026, 3, 3), {Log(2.5, 8, 0)}, m_c);
        TextTableModel model;
        model.setTable(WorkerDaysTable({known, high}, false, QLocale::c()));
        QCOMPARE(model.columnCount(), 5);
        QCOMPARE(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QString("A(8)"));
        QCOMPARE(model.table().cells[0], QStringList({"2026-03-02", "3", "2.16", "75", ""}));
        QCOMPARE(model.table().cells[1], QStringList({"2026-03-03", "1", "2.50", "100", "action"}));
        QCOMPARE(model.index(0, 3).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourGreen);
        QCOMPARE(model.index(1, 3).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourOrange);
        QVERIFY(!model.index(1, 2).data(Qt::BackgroundRole).isValid()); // only the points are banded
        // Whole-body days carry their VDV.
        ArchiveLog wbv = Log(0.4, 8, 0, ModeWBV);
        // The VDV was measured over 2 hours but the exposure lasts 8, so it grows with the fourth
        // root of the ratio: 5 × (8 / 2)^0.25 = 7.07. The points come from A(8) alone: (0.4 /
        // 0.5)² × 100 = 64.
        wbv.vdv = {0, 0, 5};
        wbv.durHours = 2;
        const TextTable t =
            WorkerDaysTable({Day(QDate(2026, 3, 2), {wbv}, m_c, ModeWBV)}, true, QLocale::c());
        // The flag that was false above adds the VDV column before "Reached", which moves from
        // column 4 to column 5. Code that addresses columns by number has to allow for that.
        QCOMPARE(t.headers(), QStringList({"Date", "Logs", "A(8)", "Points", "VDV", "Reached"}));
        QCOMPARE(t.cells[0], QStringList({"2026-03-02", "1", "0.40", "64", "7.07", ""}));
    }

    void daysSortByValue() {
        // The three days are chosen so that date, A(8) and points give different orders. Points
        // are 2·a²·t: 200, 64 and 81.
        const QList<ExposureDay> days{Day(QDate(2026, 3, 2), {Log(10, 1, 0)}, m_c),
                                      Day(QDate(2026, 3, 3), {Log(2, 8, 0)}, m_c),
                                      Day(QDate(2026, 3, 4), {Log(9, 0, 30)}, m_c)};
        TextTableModel model;
        model.setTable(WorkerDaysTable(days, false, QLocale::c()));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        // The proxy compares the values under the sort role instead of the displayed text; without
        // this line the numeric columns would sort as strings.
        proxy.setSortRole(TextTableModel::kSortRole);
        proxy.sort(2, Qt::DescendingOrder); // A(8): 3.54, 2.25, 2.00
        QCOMPARE(Column(proxy, 0), QStringList({"2026-03-02", "2026-03-04", "2026-03-03"}));
        proxy.sort(3, Qt::AscendingOrder); // points by number: as text "200" would come first
        QCOMPARE(Column(proxy, 3), QStringList({"64", "81", "200"}));
    }

    // The calendar's colours are the days' verdicts, under the criteria in force.
    void calendarBands_data() {
        // Mode, level and colour travel as plain integers, which QFETCH can read without
        // registering further types; the test casts them back.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("band");
        QTest::newRow("none") << int(ModeHAV) << int(Reached::None) << uint(kColourGreen);
        QTest::newRow("action") << int(ModeHAV) << int(Reached::Action) << uint(kColourOrange);
        QTest::newRow("limit") << int(ModeHAV) << int(Reached::Limit) << uint(kColourRed);
        QTest::newRow("WBV action") << int(ModeWBV) << int(Reached::Action) << uint(kColourOrange);
    }
    void calendarBands() {
        QFETCH(int, mode);
        QFETCH(int, level);
        QFETCH(uint, band);
        // The day is filled by hand with the verdict set directly, so the colour is checked apart
        // from any vibration arithmetic.
        ExposureDay d;
        d.date = QDate(2026, 2, 10);
        d.mode = mode;
        d.logs = 1;
        d.verdict = VerdictOfA8(Reached(level));
        QCOMPARE(DayBand(d), QRgb(band));
        const WorkerCalendar c = BuildWorkerCalendar({d}, mode, QDate(2026, 2, 1), QDate(2026, 2, 28));
        // A missing band falls back to 0, which equals none of the opaque colours, so an absent
        // day fails the comparison.
        QCOMPARE(c.bandOf(d.date).value_or(0), QRgb(band));
        QVERIFY(!c.bandOf(QDate(2026, 2, 11)));
        // A day of the other mode is not on this calendar.
        QVERIFY(!BuildWorkerCalendar({d}, mode == ModeHAV ? ModeWBV : ModeHAV, c.from, c.to).bandOf(d.date));
    }

    void calendarCells_data() {
        // A row is a month counted from the first month of the period and a column is the day of
        // the month less one: row 1, column 27 is 28 February. Cells without a day in the period,
        // or without a day at all, give a null date.
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QDate>("date");
        QTest::newRow("before the period") << 0 << 13 << QDate();
        QTest::newRow("first day") << 0 << 14 << QDate(2026, 1, 15);
        QTest::newRow("29 February 2026") << 1 << 28 << QDate();
        QTest::newRow("28 February") << 1 << 27 << QDate(2026, 2, 28);
        QTest::newRow("last day") << 2 << 9 << QDate(2026, 3, 10);
        QTest::newRow("after the period") << 2 << 10 << QDate();
        QTest::newRow("no such month") << 3 << 0 << QDate();
    }
    void calendarCells() {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QDate, date);
        const WorkerCalendar c = BuildWorkerCalendar({}, ModeHAV, QDate(2026, 1, 15), QDate(2026, 3, 10));
        // The months are held as their first days, even where the period starts in mid-month; the
        // days before the 15th are blanked by dateAt, not by a shorter row.
        QCOMPARE(c.months, QList<QDate>({QDate(2026, 1, 1), QDate(2026, 2, 1), QDate(2026, 3, 1)}));
        QCOMPARE(c.dateAt(row, column), date);
    }

    // One day at 4.0 and four at 2.0 m/s² A(8) in the week of Monday 2 March 2026 give
    // A(8)week 2.53, drawn flat from that Monday to the next; a later week that does not
    // follow starts a new line.
    void chartSeriesWithWeeklySteps() {
        // The weekly value is the root of the squares' sum over five days: √((16 + 4 × 4) / 5) =
        // 2.53. The last week has one day at 5.0, so √(25 / 5) = 2.24.
        QList<ExposureDay> days{Day(QDate(2026, 3, 2), {Log(4, 8, 0)}, m_c)};
        for (int d = 3; d <= 6; ++d)
            days << Day(QDate(2026, 3, d), {Log(2, 8, 0)}, m_c);
        days << Day(QDate(2026, 3, 17), {Log(2, 8, 0)}, m_c)  // the week of the 16th
             << Day(QDate(2026, 3, 24), {Log(5, 8, 0)}, m_c); // and the one after
        const QList<ExposureWeek> weeks = WorkerWeeks(days, 1, m_c);
        const WorkerChart c =
            BuildWorkerChart(days, weeks, ModeHAV, QDate(2026, 3, 1), QDate(2026, 3, 31), m_c);
        constexpr double day = 86400;
        const double monday = ChartKey(QDate(2026, 3, 2));
        // Keys are seconds since 1970 at midnight UTC. The fixed number would expose a shift by
        // the local time zone.
        QCOMPARE(monday, 1772409600.0);
        QCOMPARE(c.dayKeys.size(), 7);
        // A day's point sits at noon, in the middle of its day, while the weekly steps run from
        // midnight to midnight.
        QCOMPARE(c.dayKeys.first(), monday + day / 2);
        QCOMPARE(c.dayValues.first(), 4.0);
        QCOMPARE(c.weekKeys.size(), 7); // two points a week, one gap
        QCOMPARE(c.weekKeys[0], monday);
        QCOMPARE(c.weekKeys[1], monday + 7 * day);
        QCOMPARE(QString::number(c.weekValues[0], 'f', 2), QString("2.53"));
        QCOMPARE(c.weekValues[1], c.weekValues[0]);
        // The NaN breaks the line, so no stroke is drawn across the empty week.
        QVERIFY(std::isnan(c.weekValues[2])); // the week of the 9th had no logs
        QCOMPARE(c.weekKeys[3], monday + 14 * day);
        QCOMPARE(c.weekKeys[4], monday + 21 * day);
        QCOMPARE(c.weekKeys[5], monday + 21 * day); // the next week follows at once: a step
        QCOMPARE(QString::number(c.weekValues[5], 'f', 2), QString("2.24"));
        QCOMPARE(c.action, 2.5);
        QCOMPARE(c.limit, 5.0);
        QCOMPARE(c.top, 5.0);
        QCOMPARE(c.from, ChartKey(QDate(2026, 3, 1)));
        // The period includes its last day, so the axis ends at the midnight after 31 March.
        QCOMPARE(c.to, ChartKey(QDate(2026, 4, 1)));
        // Days of the other mode and outside the period are left out.
        QVERIFY(BuildWorkerChart(days, weeks, ModeWBV, QDate(2026, 3, 1), QDate(2026, 3, 31), m_c)
                    .dayKeys.isEmpty());
        // Only 24 March lies within this shorter period.
        QCOMPARE(BuildWorkerChart(days, weeks, ModeHAV, QDate(2026, 3, 20), QDate(2026, 3, 31), m_c)
                     .dayKeys.size(),
                 1);
    }

    void surveillanceSorting() {
        // The rows are made up directly, without accumulating days, so each column can be given an
        // order of its own.
        auto row = [](const QString& who, int mode, int days, double a8, int points, const QDate& last,
                      Reached r) {
            SurveillanceRow s;
            s.employee = who, s.mode = mode, s.days = days, s.highestA8 = a8, s.highestPoints = points;
            s.last = last, s.verdict = VerdictOfA8(r);
            return s;
        };
        TextTableModel model;
        model.setTable(
            SurveillanceTable({row("ada", ModeHAV, 12, 3.1, 154, QDate(2026, 5, 1), Reached::Action),
                               row("Bo", ModeWBV, 2, 1.2, 576, QDate(2025, 12, 30), Reached::Limit),
                               row("Cy", ModeHAV, 3, 10.2, 1665, QDate(2026, 1, 9), Reached::Limit)},
                              QLocale::c()));
        QCOMPARE(model.table().headers(), QStringList({"Employee", "Mode", "Days at or above", "Highest A(8)",
                                                     "Highest Points", "Last day at or above", "Reached"}));
        QCOMPARE(model.table().cells[1],
                 QStringList({"Bo", "WBV", "2", "1.20", "576", "2025-12-30", "limit"}));
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&model);
        proxy.setSortRole(TextTableModel::kSortRole);
        // By value 10.2 comes before 3.1; as text "3.10" would lead.
        proxy.sort(3, Qt::DescendingOrder);
        QCOMPARE(Column(proxy, 0), QStringList({"Cy", "ada", "Bo"}));
        proxy.sort(2, Qt::DescendingOrder); // days by number: 12 before 3
        QCOMPARE(Column(proxy, 0), QStringList({"ada", "Cy", "Bo"}));
        proxy.sort(5, Qt::AscendingOrder);
        QCOMPARE(Column(proxy, 0), QStringList({"Bo", "Cy", "ada"}));
        // A case-sensitive order would put "ada" last, after the capitals.
        proxy.sort(0, Qt::AscendingOrder); // names in any case
        QCOMPARE(Column(proxy, 0), QStringList({"ada", "Bo", "Cy"}));
        proxy.sort(6, Qt::DescendingOrder); // limit before action
        // Two rows share the limit, so just the two ends are checked and the order between Bo and
        // Cy is left open.
        QCOMPARE(Column(proxy, 6).first(), QString("limit"));
        QCOMPARE(Column(proxy, 6).last(), QString("action"));
    }

    void undatedNote() {
        // With nothing left out there is no note at all, rather than one that reports zero.
        QCOMPARE(LeftOutNotes({}), QStringList());
        QCOMPARE(LeftOutNotes({3}), QStringList("3 log(s) without a date left out"));
    }

    void workersOfTheArchive() {
        Archive a;
        QString error;
        QVERIFY2(a.open(m_dir.filePath("workers.sqlite"), error), qPrintable(error));
        Measurement undated = ArchLog("S3", 7, 9, 2.0, "Zoe");
        // A start day of 0 makes the log undated. It still counts among Zoe's two HAV logs but has
        // no part in her first and last dates.
        undated.iStartDay = 0;
        Measurement single = ArchLog("S4", 8, 9, 2.0, "Yan");
        std::vector<Folder> folders{
            ArchFolder("hav", {ArchLog("S1", 2, 8, 2.0, "Zoe"), ArchLog("S2", 20, 8, 2.0, ""), undated}),
            ArchFolder("wbv", {ArchLog("S5", 9, 8, 0.5, "Zoe")}, ModeWBV),
            ArchFolder("single", {single}, ModeSingle)};
        ArchiveAddCounts n;
        QVERIFY2(a.addFolders("test", folders, n, error), qPrintable(error));
        QList<ArchiveWorker> workers;
        LogsWithoutEmployee none;
        QVERIFY2(ArchiveWorkers(a, workers, error, &none), qPrintable(error));
        QCOMPARE(workers.size(), 1); // Yan has single-axis logs only; the nameless log is no one
        QCOMPARE(workers[0].name, QString("Zoe"));
        QCOMPARE(workers[0].havLogs, 2);
        QCOMPARE(workers[0].wbvLogs, 1);
        QCOMPARE(workers[0].first, QDate(2026, 3, 2));
        // The last date comes from the whole-body log, so the range spans both modes.
        QCOMPARE(workers[0].last, QDate(2026, 3, 9));
        QCOMPARE(none.logs, 1);
        QCOMPARE(NoEmployeeNote(none), QString("Logs without an employee: 1, in files test"));

        // The default period is twelve whole months ending with the month of the last log, here
        // March 2026; the date passed in, 2030, plays no part.
        const ExposurePeriod p = DefaultWorkerPeriod(workers[0], QDate(2030, 1, 1));
        QCOMPARE(*p.from, QDate(2025, 4, 1));
        QCOMPARE(*p.to, QDate(2026, 3, 31));
        QCOMPARE(p.mode, int(ModeHAV));
        // Without any dated log the period ends with the month of the date passed in, and with
        // whole-body logs only the mode turns to WBV.
        ArchiveWorker wbvOnly;
        wbvOnly.wbvLogs = 1;
        const ExposurePeriod q = DefaultWorkerPeriod(wbvOnly, QDate(2030, 1, 15));
        QCOMPARE(*q.from, QDate(2029, 2, 1));
        QCOMPARE(*q.to, QDate(2030, 1, 31));
        QCOMPARE(q.mode, int(ModeWBV));
    }
};

// Runs without a GUI application, which is enough because the tests touch models, brushes and
// plain data but no widgets.
QTEST_GUILESS_MAIN(TestWorkerViews)
#include "tst_worker_views.moc"
