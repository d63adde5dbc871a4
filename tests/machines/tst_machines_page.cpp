// The Machines page in the main window over a small SQLite archive: the message without an
// archive, the list coloured by zone, a machine's readings, chart and forecasts, choosing its
// zone class, a new baseline after a repair, a name, Copy, and opening a reading's log.
#include "ArchiveFixture.h"
#include "MachineFixtures.h"
#include "PageTestHome.h"

#include "archive/Archive.h"
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "core/TextTableModel.h"
#include "machines/ui/MachinesPage.h"
#include "shell/ui/frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>
#include <qcustomplot.h>

namespace {
// Reads the display text of each row in the order the model gives, so it also shows what a filter
// hides.
QStringList Column(const QAbstractItemModel* m, int column) {
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, column).data().toString();
    return out;
}

// Finds a column by its visible title, so the tests don't depend on column order. An unknown title
// gives -1, for which Column returns empty texts and the comparison fails.
int HeaderColumn(const QAbstractItemModel* m, const QString& header) {
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == header)
            return c;
    return -1;
}
} // namespace

// Each test opens its own main window, but those that need data share one archive written once.
// What one test stores there is still present for the next, so the order of the tests matters.
class TestMachinesPage : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    ScriptedPrompter m_prompts;
    // Path of the archived file. It is empty until makeArchive has run and also tells that
    // function whether its work is done.
    QString m_file;

    // Goes through the menu action as a user would, then waits, because the page loads its list
    // while the event loop runs.
    MachinesPage* showPage(frmMain& w) {
        w.findChild<QAction*>(QStringLiteral("mnuViewMachines"))->trigger();
        auto* page = static_cast<MachinesPage*>(w.page(ViewMachines));
        settle(page);
        return page;
    }
    // Keeps the event loop turning until the page is no longer busy, for at most a minute. It is
    // needed after each action that makes the page load or store, or the checks would see the old
    // state.
    static void settle(MachinesPage* page) { QTRY_VERIFY_WITH_TIMEOUT(!page->busy(), 60000); }
    template <typename T> static T* child(QWidget* page, const char* name) {
        return page->findChild<T*>(QString::fromLatin1(name));
    }

    // Called by the tests that need data and not from initTestCase, because noArchiveYet runs
    // first and must find no archive.
    void makeArchive() {
        if (!m_file.isEmpty())
            return;
        const QDate first(2026, 1, 5);
        const QList<Measurement> fan =
            WeeklyMachineLogs(QStringLiteral("Machine"), 1, QStringLiteral("Fan 2"), QStringLiteral("Hall A"),
                              first, {1.20, 1.26, 1.35, 1.43, 1.52, 1.62}, 1);
        // Numbered from 20, apart from the fan's 1 to 6, so the second pump reading has the serial
        // number M21 that the last test looks for.
        const QList<Measurement> pump = WeeklyMachineLogs(QStringLiteral("Pump"), 1, QStringLiteral("P3"),
                                                          QStringLiteral("Basement"), first, {4.2, 4.1}, 20);
        m_file = WriteArchFile(m_dir.filePath(QStringLiteral("machines.cd5")),
                               MachineFolder(QStringLiteral("Machines"), fan + pump));
        QVERIFY(AddToDefaultArchive({m_file}));
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Moves the default archive into the temporary folder before any window is made, so the
        // user's own archive isn't touched.
        UseScratchHome(m_dir);
    }
    // Qt Test runs init before and cleanup after each test function, so prompts recorded in one
    // test don't count in the next.
    void init() { StartAfresh(m_prompts); }
    void cleanup() { setPrompter(nullptr); }

    void noArchiveYet() {
        frmMain w;
        MachinesPage* page = showPage(w);
        QCOMPARE(w.shownPage(), int(ViewMachines));
        QVERIFY(child<QLabel>(page, "source")->text().startsWith(QLatin1String("No exposure archive yet")));
        QCOMPARE(child<QTableView>(page, "machines")->model()->rowCount(), 0);
        // Looking at the page must not create an archive as a side effect, nor raise a message.
        QVERIFY(!QFile::exists(DefaultArchivePath()));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    void aMachineAndItsTrend() {
        makeArchive();
        frmMain w;
        MachinesPage* page = showPage(w);
        const QAbstractItemModel* list = child<QTableView>(page, "machines")->model();
        QCOMPARE(Column(list, HeaderColumn(list, "Machine")),
                 QStringList({"Fan 2 / Hall A", "P3 / Basement"}));
        const int zone = HeaderColumn(list, "Zone");
        // No class is chosen yet, and under the default one the fan's last value of 1.62 still
        // counts as zone A. In Group 2 rigid, zone A ends at 1.4.
        QCOMPARE(Column(list, zone), QStringList({"A", "C"}));
        QCOMPARE(list->index(1, zone).data(Qt::BackgroundRole).value<QBrush>().color().rgb(), kColourOrange);

        // The group and mounting chosen once, and kept in the archive.
        page->selectMachine(QStringLiteral("Fan 2 / Hall A"));
        auto* zones = child<QComboBox>(page, "zoneClass");
        QCOMPARE(zones->count(), 4);
        zones->setCurrentIndex(zones->findText(QStringLiteral("Group 2, Mounting = Rigid")));
        // Setting the index from code doesn't emit activated, which Qt sends only for a choice by
        // the user, so the test sends it itself.
        emit zones->activated(zones->currentIndex());
        settle(page);
        QCOMPARE(page->current()->series.zone, (ZoneClass{2, 2}));
        // The list shows the earlier of the two fits' dates for the next zone, here the
        // exponential one.
        QCOMPARE(Column(list, HeaderColumn(list, "Forecast")).first(), QStringLiteral("2026-04-14"));
        const QString summary = child<QLabel>(page, "summary")->text();
        // The summary gives dates of both fits: 19 May is where the linear fit enters zone C, 8
        // June where the exponential one enters D.
        QVERIFY2(summary.contains(QLatin1String("C 2026-05-19")), qPrintable(summary));
        QVERIFY(summary.contains(QLatin1String("D 2026-06-08")));
        QVERIFY(summary.contains(QLatin1String("Exponential (0.87 % a day)")));
        QCOMPARE(child<QTableView>(page, "readings")->model()->rowCount(), 6);
        auto* chart = child<QCustomPlot>(page, "chart");
        QCPGraph* readings = nullptr;
        // The graph is found by its name, so the test doesn't depend on how many graphs the chart
        // has or in which order.
        for (int g = 0; g < chart->graphCount(); ++g)
            if (chart->graph(g)->name() == QLatin1String("Readings"))
                readings = chart->graph(g);
        QVERIFY(readings);
        QCOMPARE(readings->data()->size(), 6);

        // The filter ignores case and matches inside the name: "base" finds "P3 / Basement".
        child<QLineEdit>(page, "filter")->setText(QStringLiteral("base"));
        QCOMPARE(Column(list, 0), QStringList({"P3 / Basement"}));
        // The filter hides the fan that was selected, so the page moves to the machine still
        // listed. Clearing the filter doesn't bring the earlier choice back.
        QCOMPARE(page->current()->series.name, QStringLiteral("P3 / Basement")); // the one shown
        child<QLineEdit>(page, "filter")->clear();
        QCOMPARE(page->current()->series.name, QStringLiteral("P3 / Basement"));
        page->selectMachine(QStringLiteral("Fan 2 / Hall A"));
        w.findChild<QAction*>(QStringLiteral("tbCopy"))->trigger();
        const QString copied = QApplication::clipboard()->text();
        QVERIFY(copied.startsWith(QLatin1String("Machine\tTool\tLocation\tKind\tClass\t")));
        // A header line and one line for each of the two machines, each ended by CR LF. Copy takes
        // the list and not the six readings of the selected machine.
        QCOMPARE(copied.count(QLatin1String("\r\n")), 3);
        const TableReport report = page->report();
        QCOMPARE(report.title, QStringLiteral("Machines"));
        QCOMPARE(report.rows.size(), 2);
        QCOMPARE(report.sections.size(), 2); // the machine's readings and forecasts
        QVERIFY(m_prompts.messages().isEmpty());
    }

    void baselineAfterARepairAndAName() {
        makeArchive();
        frmMain w;
        MachinesPage* page = showPage(w);
        page->selectMachine(QStringLiteral("Fan 2 / Hall A"));
        auto* readings = child<QTableView>(page, "readings");
        // Readings are listed oldest first, so row 3 is three weeks after 5 January. Only three
        // readings remain from there on, enough for a baseline but one short of a forecast.
        readings->setCurrentIndex(readings->model()->index(3, 0)); // 2026-01-26
        child<QPushButton>(page, "baselineHere")->click();
        settle(page);
        QCOMPARE(page->current()->series.baselineFrom, QDate(2026, 1, 26));
        QCOMPARE(*page->current()->trend.baseline, 1.52); // median of 1.43, 1.52, 1.62
        QVERIFY(page->current()->trend.noForecast.contains(QLatin1String("fewer than 4")));
        // Goes back to the first reading, which also leaves the shared archive without a baseline
        // date for the next test.
        child<QPushButton>(page, "baselineFirst")->click();
        settle(page);
        QVERIFY(!page->current()->series.baselineFrom);

        child<QLineEdit>(page, "name")->setText(QStringLiteral("Supply fan"));
        child<QPushButton>(page, "rename")->click();
        settle(page);
        QCOMPARE(page->current()->series.name, QStringLiteral("Supply fan"));
        // Renaming with an empty field removes the stored name, and the machine is called by its
        // tool and location again.
        child<QLineEdit>(page, "name")->clear();
        child<QPushButton>(page, "rename")->click();
        settle(page);
        QCOMPARE(page->current()->series.name, QStringLiteral("Fan 2 / Hall A"));
        QVERIFY(m_prompts.messages().isEmpty());
    }

    void doubleClickOpensTheReading() {
        makeArchive();
        frmMain w;
        // The other tests work on a hidden window. A double click on a row needs one that is shown
        // and laid out.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        MachinesPage* page = showPage(w);
        page->selectMachine(QStringLiteral("P3 / Basement"));
        // Set up before the click so that the signal can't be missed. Opening the log takes a
        // while, hence the wait.
        QSignalSpy opened(page, &MachinesPage::readingOpened);
        DoubleClickRow(child<QTableView>(page, "readings"), 1);
        QVERIFY(opened.wait(60000));
        QCOMPARE(opened.first().first().toBool(), true);
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        const Folder& f = gWorkspace.gFolders.at(gWorkspace.gCurFolder);
        QCOMPARE(f.sFileName, m_file);
        // Row 1 is the second pump reading. Checking the serial number shows that the current
        // group and measurement point to that very log and not just to its file.
        QCOMPARE(f.aGroups.at(gWorkspace.gCurGroup).aMeasurements.at(gWorkspace.gCurMeasurement).sSerialNo,
                 QStringLiteral("M21"));
        QVERIFY(m_prompts.messages().isEmpty());
    }
};

QTEST_MAIN(TestMachinesPage)
#include "tst_machines_page.moc"
