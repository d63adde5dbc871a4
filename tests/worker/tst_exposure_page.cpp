// The Exposure page in the main window over a small SQLite archive: the message without an
// archive, an employee's days in the table, calendar and chart, the copied TAB text, the
// surveillance list, and opening a day's log in its data file at its group.
#include "ArchiveFixture.h"
#include "Widgets.h"

#include "analysis/MachineAlarms.h"
#include "archive/Archive.h"
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "ReportPdfText.h"
#include "print/PrintManager.h"
#include "print/RecordingPrinter.h"
#include "print/TableReport.h"
#include "core/TextTableModel.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"
#include "shell/ui/frmMain.h"
#include "worker/WorkerCalendar.h"
#include "worker/ui/ExposurePage.h"
#include "archive/ArchiveWorkers.h"
#include "worker/ui/CompareView.h"
#include "worker/ui/SurveillanceView.h"
#include "worker/ui/WorkerCalendarView.h"
#include "worker/ui/TimeSourcesDialog.h"
#include "archive/ArchiveTimeSource.h"

#include <QApplication>
#include <QPageLayout>
#include <QProcess>
#include <QBrush>
#include <QSortFilterProxyModel>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

#include <QDir>

namespace {
// An HAV log of a m/s² (x axis only) for h hours on day d of March 2026.
Measurement Hav(const QString& serial, const QString& who, int day, int hour, double a, int hours) {
    Measurement m = ArchLog(serial, day, hour, a, who);
    m.dY = m.dZ = 0;
    m.lExpHours = hours;
    return m;
}

QStringList Column(const QAbstractItemModel* m, int column) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// The column under that header.
QStringList Column(const QAbstractItemModel* m, const char* header) {
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String(header))
            return Column(m, c);
    return {QStringLiteral("(no column %1)").arg(QLatin1String(header))};
}

// A known day (2, 6 and 3.5 m/s² for 0:15, 0:30, 1:30: A(8) 2.16, 75 points, and an excluded
// log of 9 m/s² that does not count), a day of 2.0 for 8 h, one of 6.0 for 8 h (the limit
// value) and an undated log, in the second group of a file whose first group holds another
// employee's logs.
Folder AdaFolder() {
    Measurement a1 = Hav("A1", "Ada", 2, 7, 2.0, 0), a2 = Hav("A2", "Ada", 2, 9, 6.0, 0),
                a3 = Hav("A3", "Ada", 2, 11, 3.5, 1), undated = Hav("A6", "Ada", 5, 8, 9.0, 8);
    a1.lExpMinutes = 15, a2.lExpMinutes = 30, a3.lExpMinutes = 30;
    undated.iStartDay = 0;
    Measurement excluded = Hav("A7", "Ada", 2, 13, 9.0, 1);
    excluded.sInclude = QStringLiteral("N");
    Folder f = ArchFolder("Eve", {Hav("E1", "Eve", 2, 8, 1.0, 8)});
    AppendGroup(f, build::Group({.name = "Ada"}, {a1, a2, a3, excluded, Hav("A4", "Ada", 3, 8, 2.0, 8),
                                                  Hav("A5", "Ada", 4, 8, 6.0, 8), undated}));
    return f;
}
} // namespace

class TestExposurePage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompts;
    QString m_ada, m_cy;

    ExposurePage* showPage(frmMain& w) {
        w.findChild<QAction*>(QStringLiteral("mnuViewExposure"))->trigger();
        auto* page = static_cast<ExposurePage*>(w.page(ViewExposure));
        settle(page);
        return page;
    }
    static void settle(ExposurePage* page) { QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000); }
    // The page of Ada's days in a shown window of 1400x900; null (the test failed) otherwise.
    ExposurePage* showAda(frmMain& w) {
        makeArchive();
        w.resize(1400, 900);
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            return nullptr;
        ExposurePage* page = showPage(w);
        if (!page->selectWorker("Ada"))
            return nullptr;
        settle(page);
        return QTest::currentTestFailed() ? nullptr : page;
    }

    void makeArchive() {
        if (!m_ada.isEmpty())
            return;
        m_ada = WriteArchFile(m_dir.filePath(QStringLiteral("ada.cd5")), AdaFolder());
        m_cy = WriteArchFile(m_dir.filePath(QStringLiteral("cy.cd5")),
                             ArchFolder("Cy", {Hav("C1", "Cy", 9, 8, 3.0, 8)}));
        Measurement bo = ArchLog("B1", 6, 8, 1.2, "Bo");
        bo.dX = 0.3, bo.dY = 1.2, bo.dZ = 0.5;
        bo.lExpHours = 8;
        bo.dVdvY = 2.0, bo.iDurHours = 2, bo.iDurMinutes = 0; // shift VDV 2 × (8/2)^¼ = 2.83
        const QString wbv =
            WriteArchFile(m_dir.filePath(QStringLiteral("bo.cd5")), ArchFolder("Bo", {bo}, ModeWBV));
        Archive a;
        QString error;
        QVERIFY2(a.open(QString(), error), qPrintable(error));
        for (const QString& file : {m_ada, m_cy, wbv}) {
            ArchiveAddCounts n;
            QVERIFY2(a.addFile(file, n, error), qPrintable(error));
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
    }
    void init() {
        gWorkspace.reset();
        gApp.reset();
        m_prompts.clear();
        setPrompter(&m_prompts);
    }
    void cleanup() { setPrompter(nullptr); }

    // Without an archive the page says so, creates none, and the program goes on.
    void noArchiveYet() {
        frmMain w;
        ExposurePage* page = showPage(w);
        QCOMPARE(w.shownPage(), int(ViewExposure));
        QVERIFY(!Child<QLabel>(page, "lblMessage")->isHidden());
        QVERIFY(Child<QLabel>(page, "lblMessage")->text().startsWith("There is no exposure archive yet."));
        QCOMPARE(Child<QListWidget>(page, "lstWorkers")->count(), 0);
        QVERIFY(!QFile::exists(DefaultArchivePath()));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    void daysOfAnEmployee() {
        makeArchive();
        frmMain w;
        ExposurePage* page = showPage(w);
        QVERIFY(Child<QLabel>(page, "lblMessage")->isHidden());
        QStringList names;
        for (int i = 0; i < Child<QListWidget>(page, "lstWorkers")->count(); ++i)
            names << Child<QListWidget>(page, "lstWorkers")->item(i)->text();
        QCOMPARE(names, QStringList({"Ada", "Bo", "Cy", "Eve"}));
        Child<QLineEdit>(page, "txtFilter")->setText("c");
        QVERIFY(Child<QListWidget>(page, "lstWorkers")->item(0)->isHidden());
        QVERIFY(!Child<QListWidget>(page, "lstWorkers")->item(2)->isHidden());
        Child<QLineEdit>(page, "txtFilter")->clear();

        QVERIFY(page->selectWorker("Ada"));
        settle(page);
        // The twelve months up to the last log, in HAV.
        QCOMPARE(Child<QDateEdit>(page, "dtFrom")->date(), QDate(2025, 4, 1));
        QCOMPARE(Child<QDateEdit>(page, "dtTo")->date(), QDate(2026, 3, 31));
        const QAbstractItemModel* days = Child<QTableView>(page, "gridDays")->model();
        QCOMPARE(Column(days, 0), QStringList({"2026-03-02", "2026-03-03", "2026-03-04"}));
        QCOMPARE(Column(days, "A(8)"), QStringList({"2.16", "2.00", "6.00"}));
        QCOMPARE(Column(days, "Points"), QStringList({"75", "64", "576"}));
        QCOMPARE(Column(days, "Reached"), QStringList({"", "", "limit"}));
        // Each day with its bounds and probabilities (u_c 4 %): 2.0 for 8 h is ± 25.3 %.
        QCOMPARE(Column(days, "bounds"), QStringList({"1.53\u20132.79", "1.16\u20132.84", "3.49\u20138.51"}));
        QCOMPARE(Column(days, "P(AV) %"), QStringList({"19", "16", "99"}));
        QVERIFY(Child<QLabel>(page, "lblNote")->text().endsWith(" 1 log(s) without a date left out."));
        QVERIFY2(Child<QLabel>(page, "lblStatistics")->text().startsWith("Repeated days: 3\nGM "), qPrintable(Child<QLabel>(page, "lblStatistics")->text()));
        QVERIFY(Child<QLabel>(page, "lblStatistics")->text().contains("Decision rule: simple"));

        const WorkerCalendar& cal = Child<WorkerCalendarView>(page, "calWorker")->calendar();
        QCOMPARE(cal.months.size(), 12);
        QCOMPARE(cal.bandOf(QDate(2026, 3, 2)).value_or(0), kColourGreen);
        QCOMPARE(cal.bandOf(QDate(2026, 3, 4)).value_or(0), kColourRed);
        QVERIFY(!cal.bandOf(QDate(2026, 3, 5)));

        auto* bars = qobject_cast<QCPBars*>(Child<QCustomPlot>(page, "chartWorker")->plottable(0));
        QVERIFY(bars);
        QCOMPARE(bars->data()->size(), 3);
        QCOMPARE(Child<QCustomPlot>(page, "chartWorker")->graph(0)->name(), QString("A(8)week"));
        QCOMPARE(Child<QCustomPlot>(page, "chartWorker")->graph(0)->data()->size(), 2); // one week, flat
        QCOMPARE(
            QString::number(Child<QCustomPlot>(page, "chartWorker")->graph(0)->data()->at(0)->value, 'f', 2),
            QString("2.99"));

        Child<QTableView>(page, "gridDays")->sortByColumn(6, Qt::DescendingOrder); // Points
        w.findChild<QAction*>(QStringLiteral("tbCopy"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("Employee\tAda\r\nMode\tHand-Arm Vibration\r\nPeriod\t2025-04-01 to 2026-03-31\r\n"
                         "Criteria\taction value 2.5 m/s\u00B2, limit value 5 m/s\u00B2 (A(8))\r\n\r\n"
                         "Date\tLogs\tA(8)\tlower\tupper\tu_r %\tP(AV) %\tP(LV) %\tPoints\tReached\r\n"
                         "2026-03-04\t1\t6.00\t3.49\t8.51\t25.3\t99\t74\t576\tlimit\r\n"
                         "2026-03-02\t3\t2.16\t1.53\t2.79\t17.7\t19\t<1\t75\t\r\n"
                         "2026-03-03\t1\t2.00\t1.16\t2.84\t25.3\t16\t<1\t64\t\r\n"));
        const TableReport report = page->report();
        QCOMPARE(report.title, QString("Worker Exposure"));
        QCOMPARE(report.heading, QString("Ada - Hand-Arm Vibration - 2025-04-01 to 2026-03-31 - Criteria: action value "
                                         "2.5 m/s\u00B2, limit value 5 m/s\u00B2 (A(8))"));
        QCOMPARE(report.rows.first(),
                 QStringList({"2026-03-04", "1", "6.00", "3.49", "8.51", "25.3", "99", "74", "576", "limit"}));
        QCOMPARE(report.figures, QVector<bool>({false, true, true, true, true, true, true, true, true, false}));
        // The note, then the statistics and what the days were judged by.
        QCOMPARE(report.notes.first(), Child<QLabel>(page, "lblNote")->text());
        QVERIFY(report.notes.first().endsWith(" 1 log(s) without a date left out."));
        QVERIFY(report.notes.join('\n').contains("Decision rule: simple (reached when the value is at or above it)"));
        QVERIFY(report.notes.join('\n').contains("Uncertainty: magnitude 20 %"));
        // Under the days, the weeks whose A(8)week the chart draws as steps, then the statistics.
        QCOMPARE(report.sections.size(), 2);
        QCOMPARE(report.sections[0].heading, QString("Weeks"));
        QCOMPARE(report.sections[0].headers,
                 QStringList({"Week Start", "Days", "A(8)week", "lower", "upper", "u_r %", "P(AV) %", "P(LV) %",
                              "Reached"}));
        QCOMPARE(report.sections[0].rows.first().first(), "2026-03-02");
        QCOMPARE(report.sections[0].rows.first().last(), "action");
        QCOMPARE(report.sections[1].heading, QString("Repeated days"));
        // The keyboard moves through the days; the calendar follows.
        Child<QTableView>(page, "gridDays")->setFocus();
        Child<QTableView>(page, "gridDays")->setCurrentIndex(days->index(0, 0));
        QTest::keyClick(Child<QTableView>(page, "gridDays"), Qt::Key_Down);
        QCOMPARE(Child<WorkerCalendarView>(page, "calWorker")->currentDate(), QDate(2026, 3, 2));

        // Whole-body: no day of Ada's, and the VDV column.
        Child<QComboBox>(page, "cbMode")->setCurrentIndex(1);
        settle(page);
        QCOMPARE(days->rowCount(), 0);
        QVERIFY(Column(days, "VDV").isEmpty()); // the column is there, with no rows
    }

    // The chart keeps a third of the page's height and the days table a useful number of rows;
    // the calendar shows as many months as fit in the rest, opens at the last month with logs
    // and keeps its day numbers in view while its months scroll.
    void daysFitTheScreen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("months"); // at least this many months in view
        QTest::newRow("1600x1000") << QSize(1600, 1000) << 9;
        QTest::newRow("1024x768") << QSize(1024, 768) << 2;
    }
    void daysFitTheScreen() {
        QFETCH(QSize, size);
        QFETCH(int, months);
        makeArchive();
        frmMain w;
        w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ExposurePage* page = showPage(w);
        QVERIFY(page->selectWorker("Ada"));
        settle(page);
        QTest::qWait(50); // the calendar scrolls once its area has its height
        auto* calendar = Child<WorkerCalendarView>(page, "calWorker");
        auto* area = qobject_cast<QScrollArea*>(calendar->parentWidget()->parentWidget());
        QVERIFY(area);
        QVERIFY2(area->viewport()->height() >= calendar->heightFor(months) - 1,
                 qPrintable(QString::number(area->viewport()->height())));
        QVERIFY(Child<QCustomPlot>(page, "chartWorker")->height() >= page->height() / 3);
        auto* days = Child<QTableView>(page, "gridDays");
        const int rows = days->viewport()->height() / days->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 6, qPrintable(QString::number(rows)));
        // Ada's last month with logs (March, the last of the period's twelve) is in view.
        const int last = calendar->lastMonthWithLogs();
        QCOMPARE(last, int(calendar->calendar().months.size()) - 1);
        const int top = area->verticalScrollBar()->value();
        QVERIFY(calendar->rowTop(last) >= top);
        QVERIFY(calendar->rowTop(last + 1) <= top + area->viewport()->height() + 1);
        // The day numbers stand above the area, not in it.
        auto* header = Child<QWidget>(page, "calWorkerHeader");
        QVERIFY(header->isVisible());
        QVERIFY(header->geometry().bottom() <= area->geometry().top());
    }

    // The printed worker report uses the page's width: the calendar and the chart across it
    // above the days, then the tables; as a PDF it reads back with the header block's texts.
    void reportPrintsCalendarAndChartAboveTheDays() {
        frmMain w;
        ExposurePage* page = showAda(w);
        if (!page)
            return;
        const TableReport report = page->report();
        QCOMPARE(report.pictures.size(), 2);
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, m_prompts);
        QVERIFY(PrintTableReport(pm, p, report, m_prompts));
        QVector<RecordingPrinter::Entry> pictures;
        for (const auto& e : p.entries)
            if (e.kind == RecordingPrinter::Entry::Picture && e.text != QLatin1String("logo") &&
                !e.text.startsWith(QLatin1String("logo ")) && e.y > 5)
                pictures << e;
        QCOMPARE(pictures.size(), 2);
        QCOMPARE(pictures[0].text, QString("calendar"));
        QCOMPARE(pictures[1].text, QString("worker chart"));
        QCOMPARE(pictures[1].page, 1);
        QVERIFY(pictures[1].y >= pictures[0].y + pictures[0].y2);
        QVERIFY(pictures[1].x2 > p.scaleWidth() / 2); // across the page, not a narrow column
        double date = 0;
        for (const auto& e : p.texts())
            if (e.text == QLatin1String("Date"))
                date = e.y;
        QVERIFY(date >= pictures[1].y + pictures[1].y2);

        bool written = false;
        const std::optional<QString> out = ReportPdfText(report, m_dir.filePath("worker.pdf"), m_prompts, &written);
        QVERIFY(written);
        if (!out)
            QSKIP("pdftotext is not available");
        QVERIFY(out->contains("Worker Exposure"));
        QVERIFY(out->contains("Ada - Hand-Arm Vibration - 2025-04-01 to 2026-03-31"));
        QVERIFY(out->contains("2026-03-04"));
    }

    // The criteria choice and the Compare tab: Ada's days under the settings' criteria, a
    // shipped profile and a user's whose protected rule brings her protected days' limit to
    // 2.0 m/s² from the 3rd; a malformed profile file is named and left out.
    void profilesOnThePage() {
        makeArchive();
        const QString folder = m_dir.filePath(QStringLiteral("config/Tremora/profiles"));
        QVERIFY(QDir().mkpath(folder));
        for (const auto& [name, text] :
             {std::pair{"young.ini", "name = young\nsource = Works rule 7\n[hav]\nprotected = 2.0\n"},
              std::pair{"broken.ini", "name = broken\n"}}) {
            QFile f(folder + QLatin1Char('/') + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        {
            Archive a;
            QString error;
            QVERIFY(a.open(QString(), error));
            QVERIFY2(SetProtectedPeriod(a, {"Ada", QDate(2026, 3, 3), std::nullopt}, error), qPrintable(error));
        }
        frmMain w;
        ExposurePage* page = showPage(w);
        QVERIFY(!Child<QLabel>(page, "lblProfileNote")->isHidden());
        QVERIFY2(Child<QLabel>(page, "lblProfileNote")->text().contains("broken.ini"), qPrintable(Child<QLabel>(page, "lblProfileNote")->text()));
        QCOMPARE(Child<QComboBox>(page, "cbProfile")->currentData().toString(), QString()); // the settings' criteria
        QVERIFY(page->selectWorker("Ada"));
        settle(page);

        QListWidget* list = Child<QListWidget>(page, "lstProfiles");
        QStringList offered;
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        QCOMPARE(offered, QStringList({"eu", "uk", "de", "at", "it", "young"}));
        list->item(1)->setCheckState(Qt::Unchecked); // uk
        list->item(5)->setCheckState(Qt::Checked);   // young
        settle(page);
        Child<QTabWidget>(page, "tabExposure")->setCurrentIndex(ExposurePage::TabCompare);
        const QAbstractItemModel* days = Child<QTableView>(page, "gridCompareDays")->model();
        QStringList headers;
        for (int c = 0; c < days->columnCount(); ++c)
            headers << days->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"Date", "Logs", "Protected", "A(8) eu", "Reached eu", "A(8) young",
                                       "Reached young"}));
        QCOMPARE(Column(days, 2), QStringList({"", "yes", "yes"}));
        QCOMPARE(Column(days, 4), QStringList({"", "", "limit"}));
        QCOMPARE(Column(days, 6), QStringList({"", "limit", "limit"}));
        QCOMPARE(days->index(1, 6).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourRed);
        QCOMPARE(Child<QTableView>(page, "gridCompareWeeks")->model()->rowCount(), 1);
        // The first day's three logs, each with its verdict under each profile.
        auto* daysView = Child<QTableView>(page, "gridCompareDays");
        daysView->setCurrentIndex(daysView->model()->index(0, 0));
        settle(page);
        const QAbstractItemModel* logs = Child<QTableView>(page, "gridCompareLogs")->model();
        QCOMPARE(logs->rowCount(), 3);
        QCOMPARE(logs->headerData(logs->columnCount() - 1, Qt::Horizontal).toString(), QString("Log young"));

        w.findChild<QAction*>(QStringLiteral("tbCopy"))->trigger();
        QVERIFY(QApplication::clipboard()->text().startsWith("Date\tLogs\tProtected\tA(8) eu\tReached eu\t"));
        const TableReport report = Child<CompareView>(page, "compare")->report();
        QCOMPARE(report.title, QString("Worker Exposure by Criteria Profile"));
        QVERIFY(report.notes.contains("young (young): whole-body dominant; Works rule 7"));
        QCOMPARE(report.sections.size(), 2); // the weeks, the logs of the day chosen
        QCOMPARE(Child<CompareView>(page, "compare")->exportTable().subject.contains("Directive 2002/44/EC"), true);

        // The Worker tab under the user's profile, and back to the settings' criteria.
        Child<QComboBox>(page, "cbProfile")->setCurrentIndex(Child<QComboBox>(page, "cbProfile")->findData("young"));
        settle(page);
        const auto reached = [&] {
            const QAbstractItemModel* m = Child<QTableView>(page, "gridDays")->model();
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == "Reached")
                    return Column(m, c);
            return QStringList();
        };
        QCOMPARE(reached(), QStringList({"", "limit", "limit"}));
        QVERIFY(Child<QLabel>(page, "lblNote")->text().contains("Judged under the profile young"));
        Child<QComboBox>(page, "cbProfile")->setCurrentIndex(0);
        settle(page);
        QCOMPARE(reached(), QStringList({"", "", "limit"}));
        QDir(folder).removeRecursively();
    }

    void surveillanceList() {
        makeArchive();
        frmMain w;
        ExposurePage* page = showPage(w);
        Child<QTabWidget>(page, "tabExposure")->setCurrentIndex(ExposurePage::TabSurveillance);
        const QAbstractItemModel* rows = Child<QTableView>(page, "gridSurveillance")->model();
        QCOMPARE(Column(rows, 0), QStringList({"Ada", "Bo", "Cy"}));
        Child<QTableView>(page, "gridSurveillance")->sortByColumn(3, Qt::DescendingOrder);
        w.findChild<QAction*>(QStringLiteral("tbCopy"))->trigger();
        QCOMPARE(QApplication::clipboard()->text(),
                 QString("Mode\tHand-arm and whole-body\r\nPeriod\t2025-04-01 to 2026-03-31\r\n"
                         "Criteria HAV\taction value 2.5 m/s\u00B2, limit value 5 m/s\u00B2 (A(8))\r\n"
                         "Criteria WBV\taction value 0.5 m/s\u00B2, limit value 1.15 m/s\u00B2 (A(8))\r\n\r\n"
                         "Employee\tMode\tDays at or above\tHighest A(8)\tHighest Points\tLast day at or above\tReached\r\n"
                         "Ada\tHAV\t1\t6.00\t576\t2026-03-04\tlimit\r\n"
                         "Cy\tHAV\t1\t3.00\t144\t2026-03-09\taction\r\n"
                         "Bo\tWBV\t1\t1.20\t576\t2026-03-06\tlimit\r\n"));
        QCOMPARE(page->report().title, QString("Health Surveillance"));
        QCOMPARE(page->report().rows.size(), 3);
        // Enter on a row shows that employee's days in that mode.
        Child<QTableView>(page, "gridSurveillance")->setCurrentIndex(rows->index(2, 0));
        QTest::keyClick(Child<QTableView>(page, "gridSurveillance"), Qt::Key_Return);
        settle(page);
        QCOMPARE(Child<QTabWidget>(page, "tabExposure")->currentIndex(), int(ExposurePage::TabWorker));
        QCOMPARE(page->currentWorker(), QString("Bo"));
        QCOMPARE(Child<QComboBox>(page, "cbMode")->currentData().toInt(), int(ModeWBV));
        QCOMPARE(Column(Child<QTableView>(page, "gridDays")->model(), "VDV"), QStringList({"2.83"}));
    }

    // Export writes the table of the tab shown: the worker's days, or the surveillance list.
    void exportWritesTheTabShown() {
        makeArchive();
        frmMain w;
        ExposurePage* page = showPage(w);
        QVERIFY(page->selectWorker("Ada"));
        settle(page);
        auto* button = page->findChild<QPushButton*>(QStringLiteral("cmdExport"));
        QVERIFY(button);
        const auto exported = [&](const QString& name) {
            m_prompts.files.enqueue(m_dir.filePath(name));
            button->click();
            QFile f(m_dir.filePath(name));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not written)");
        };
        QCOMPARE(exported(QStringLiteral("days.csv")),
                 QByteArray("Employee,Ada\r\nMode,Hand-Arm Vibration\r\nPeriod,2025-04-01 to 2026-03-31\r\n"
                            "Criteria,\"action value 2.5 m/s\xC2\xB2, limit value 5 m/s\xC2\xB2 (A(8))\"\r\n\r\n"
                            "Date,Logs,A(8),lower,upper,u_r %,P(AV) %,P(LV) %,Points,Reached\r\n"
                            "2026-03-02,3,2.16,1.53,2.79,17.7,19,<1,75,\r\n"
                            "2026-03-03,1,2.00,1.16,2.84,25.3,16,<1,64,\r\n"
                            "2026-03-04,1,6.00,3.49,8.51,25.3,99,74,576,limit\r\n"));
        Child<QTabWidget>(page, "tabExposure")->setCurrentIndex(ExposurePage::TabSurveillance);
        QCOMPARE(exported(QStringLiteral("surveillance.csv")),
                 QByteArray("Mode,Hand-arm and whole-body\r\nPeriod,2025-04-01 to 2026-03-31\r\n"
                            "Criteria HAV,\"action value 2.5 m/s\xC2\xB2, limit value 5 m/s\xC2\xB2 (A(8))\"\r\n"
                            "Criteria WBV,\"action value 0.5 m/s\xC2\xB2, limit value 1.15 m/s\xC2\xB2 (A(8))\"\r\n\r\n"
                            "Employee,Mode,Days at or above,Highest A(8),Highest Points,Last day at or above,Reached\r\n"
                            "Ada,HAV,1,6.00,576,2026-03-04,limit\r\n"
                            "Bo,WBV,1,1.20,576,2026-03-06,limit\r\n"
                            "Cy,HAV,1,3.00,144,2026-03-09,action\r\n"));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    // A double click on a day lists its logs, the excluded one marked; a double click on a log
    // opens its data file at its group with every log of the day selected in the grid.
    void doubleClickListsTheDayAndOpensALog() {
        frmMain w;
        ExposurePage* page = showAda(w);
        if (!page)
            return;
        QVERIFY(Child<QLabel>(page, "lblWorker")->text().contains("<b>Ada</b>"));
        // A filter that hides the employee shown is said beside their name.
        Child<QLineEdit>(page, "txtFilter")->setText("Bo");
        QVERIFY2(Child<QLabel>(page, "lblWorker")->text().contains("(the filter \"Bo\" hides Ada in the list)"),
                 qPrintable(Child<QLabel>(page, "lblWorker")->text()));
        Child<QLineEdit>(page, "txtFilter")->clear();
        QVERIFY(!Child<QLabel>(page, "lblWorker")->text().contains("hides"));
        QSignalSpy listed(page, &ExposurePage::dayListed);
        QSignalSpy opened(page, &ExposurePage::dayOpened);
        QTableView* grid = Child<QTableView>(page, "gridDays");
        const QRect cell = grid->visualRect(grid->model()->index(0, 0)); // 2026-03-02
        // As a real double click comes: a click, then the second press as a double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(listed.wait(60000));
        QCOMPARE(listed.first().first().toBool(), true);
        QCOMPARE(Child<QTabWidget>(page, "tabDayTables")->currentIndex(), int(ExposurePage::DayTabLogs));
        QTableView* logList = Child<QTableView>(page, "gridLogs");
        const QAbstractItemModel* logs = logList->model();
        const int inc = static_cast<TextTableModel*>(static_cast<QSortFilterProxyModel*>(logList->model())->sourceModel())
                            ->table()
                            .column("included");
        QCOMPARE(Column(logs, 1), QStringList({"07:05:00", "09:05:00", "11:05:00", "13:05:00"}));
        QCOMPARE(Column(logs, inc), QStringList({"Yes", "Yes", "Yes", "No"}));
        QCOMPARE(logs->index(3, 0).data(Qt::ForegroundRole).value<QBrush>().color(), QColor(0x80, 0x80, 0x80));
        QVERIFY(!logs->index(0, 0).data(Qt::ForegroundRole).isValid());
        const QString heading = Child<QLabel>(page, "lblLogs")->text();
        QVERIFY2(heading.contains("4 log(s), 1 excluded"), qPrintable(heading));
        QCOMPARE(logs->columnCount(), 11);

        // The second log of the list: its file opens at its group, the day's four logs selected.
        const QRect log = logList->visualRect(logs->index(1, 0));
        QTest::mouseClick(logList->viewport(), Qt::LeftButton, {}, log.center());
        QTest::mouseDClick(logList->viewport(), Qt::LeftButton, {}, log.center());
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toBool(), true);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        const Folder& f = gWorkspace.gFolders.at(gWorkspace.gCurFolder);
        QCOMPARE(f.sFileName, m_ada);
        QCOMPARE(gWorkspace.gCurGroup, int16_t(2));
        QCOMPARE(f.aGroups.at(2).aMeasurements.at(gWorkspace.gCurMeasurement).sSerialNo, QString("A2"));
        QCOMPARE(gApp.gTreeManager->tree().selectedKey(), NodeKeys::Group(f.iNodeNo, ModeHAV, 2));
        QCOMPARE(w.shownPage(), int(ViewGroupTable));
        QCOMPARE(gShell.measurementSelection(), std::make_pair(2, 5)); // the undated log sorts first

        // The same file again is not opened twice.
        w.findChild<QAction*>(QStringLiteral("mnuViewExposure"))->trigger();
        settle(page);
        page->openDay(QDate(2026, 3, 3));
        QVERIFY(listed.wait(60000));
        QCOMPARE(page->dayLogs().size(), 1);
        page->openLog(0);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened.last().first().toBool(), true);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(f.aGroups.at(2).aMeasurements.at(gWorkspace.gCurMeasurement).sSerialNo, QString("A4"));
        QCOMPARE(gShell.measurementSelection(), std::make_pair(6, 6));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    void aFileThatIsGone() {
        makeArchive();
        const QString kept = m_dir.filePath(QStringLiteral("cy.kept"));
        QVERIFY(QFile::copy(m_cy, kept));
        QVERIFY(QFile::remove(m_cy));
        frmMain w;
        ExposurePage* page = showPage(w);
        QVERIFY(page->selectWorker("Cy"));
        settle(page);
        QSignalSpy listed(page, &ExposurePage::dayListed);
        QSignalSpy opened(page, &ExposurePage::dayOpened);
        page->openDay(QDate(2026, 3, 9));
        QVERIFY(listed.wait(60000));
        page->openLog(0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().first().toBool(), false);
        QCOMPARE(m_prompts.messages(),
                 QStringList({"The data file " + m_cy + " that holds this log is no longer there."}));
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QVERIFY(QFile::rename(kept, m_cy));
    }

    // The logs of a day with their time sources: the dialog collects the changed ones, the
    // archive keeps them, and the day's uncertainty follows (2.0 for 8 h: 25.3 % estimated,
    // 20.5 % measured).
    void timeSourcesOfADay() {
        makeArchive();
        Archive a;
        QString error;
        QVERIFY2(a.open(QString(), error), qPrintable(error));
        const QDate day(2026, 3, 3);
        QList<ArchiveLog> logs;
        QVERIFY2(LogsOfDay(a, "Ada", day, ModeHAV, logs, error), qPrintable(error));
        QCOMPARE(logs.size(), 1);
        QCOMPARE(DayLogTexts(logs[0]).last(), QString("estimated (as told by the times)"));
        TimeSourcesDialog dialog("Time Sources", logs);
        auto* box = qobject_cast<QComboBox*>(dialog.table->cellWidget(0, 4));
        QVERIFY(box);
        QVERIFY(dialog.changes().isEmpty());
        box->setCurrentIndex(box->findData(QString("measured")));
        const QHash<qint64, QString> changes = dialog.changes();
        QCOMPARE(changes.value(logs[0].id), QString("measured"));
        QVERIFY2(SetArchiveLogTimeSource(a, logs[0].id, changes.value(logs[0].id), error), qPrintable(error));
        QList<ExposureDay> days;
        ExposureNotes notes;
        ExposurePeriod p{day, day, ModeHAV};
        QVERIFY2(WorkerDays(a, "Ada", p, Criteria::FromPreferences(gPrefs), days, notes, error), qPrintable(error));
        QCOMPARE(QString::number(days.first().u * 100, 'f', 1), QString("20.5")); // √(.04 + .0025/4 + .0016)
        QVERIFY2(SetArchiveLogTimeSource(a, logs[0].id, QString(), error), qPrintable(error)); // told again
        QVERIFY(WorkerDays(a, "Ada", p, Criteria::FromPreferences(gPrefs), days, notes, error));
        QCOMPARE(QString::number(days.first().u * 100, 'f', 1), QString("25.3"));
    }
};

QTEST_MAIN(TestExposurePage)
#include "tst_exposure_page.moc"
