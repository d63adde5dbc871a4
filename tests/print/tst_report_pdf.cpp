// Printed reports on a real paint device: the print items of the menus, the current view
// printed to a PDF printer, charts drawn as vectors (their texts are in the PDF).
#include "DemoFolders.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "model/FolderTable.h"
#include "model/ui/TreeWidgetControl.h"
#include "core/ScriptedPrompter.h"
#include "files/FileManager.h"
#include "print/PdfReport.h"
#include "print/ui/PrintCommands.h"
#include "print/ui/ReportCharts.h"
#include "shell/ui/frmMain.h"

#include <QAction>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QDir>
#include <QImage>
#include <cmath>
#include <sys/stat.h>

namespace {
// Runs pdftotext on the finished file and returns what it prints: "-layout" keeps words in their
// places on the page and "-" sends the text to standard output. Pages end in form feeds, which
// everyReportKind uses to tell them apart. A run that yields nothing gives an empty string, so the
// callers' text checks fail.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A realistic survey: a hand-arm group with notes and histories, a single-axis machine
// log with alarms, a survey location with many readings and two snapshots.
Folder Survey() {
    Folder f;
    f.sName = "Foundry";
    f.sFileName = "/tmp/foundry.cd5";
    MeasurementGroup hav;
    hav.sName = "Chipping hammers";
    hav.iMode = ModeHAV;
    // Odd numbers belong to A. Fletcher and even ones to B. Moss, while each multiple of 3 is a
    // Grinder: number 6 is B. Moss with a Grinder. Both people therefore appear with both tools.
    for (int i = 1; i <= 40; ++i) {
        Measurement m = demo::Log(i % 2 ? "A. Fletcher" : "B. Moss", i % 3 ? "Chipping hammer" : "Grinder", 1 + i % 28,
                                  7 + i % 9, 2.0 + (i % 7) * 1.3);
        m.sInstrument = "Quivra RM5520H";
        m.sSerialNo = "SN4410";
        m.sVersion = "V1.02";
        m.sCalDue = "01/02/2027";
        m.lExpHours = 1 + i % 4;
        m.lExpMinutes = (i * 7) % 60;
        m.iDurMinutes = 20;
        m.iNo = int16_t(i);
        // True for 1, 5, 9 up to 37, so ten of the forty measurements carry a note and the rest
        // print without one.
        if (i % 4 == 1)
            m.sNote = "Casting 14B fettled on the north bench with the long chisel and anti-vibration gloves";
        m.lHistoryBytes = 60 * 36;
        // Each axis swings between 0.2 and 1.0 times dX and is one radian ahead of the axis before
        // it, so the three curves don't lie on top of each other. The first sample of axis 0 is
        // 0.6 times dX.
        for (int s = 0; s < 60; ++s) {
            TimeHistorySample t;
            for (int a = 0; a < 3; ++a)
                t.at(a, 0) = float(m.dX * (0.6 + 0.4 * std::sin(s * 0.3 + a)));
            m.aHistory.push_back(t);
        }
        m.iHistoryInterval = 1;
        m.iHistoryKind = 1;
        AppendMeasurement(hav, m);
    }
    // The order of the appends matters: everyReportKind picks this group as index 1 and the
    // machine group, added next, as index 2.
    AppendGroup(f, hav);
    MeasurementGroup machine;
    machine.sName = "Pump 3";
    machine.iMode = ModeSingle;
    Measurement pm = demo::Log("", "Pump 3", 2, 9, 4.4);
    pm.sInstrument = "Quivra RM5520S";
    pm.sApplication = "Machine";
    pm.iIntegration = 1;
    pm.adSecondB[0] = 6.3;
    AppendMeasurement(machine, pm);
    AppendGroup(f, machine);
    SurveyLocation loc;
    loc.sName = "Compressor house";
    loc.sNote = "Readings on the motor's drive-end bearing";
    for (int i = 1; i <= 90; ++i) {
        LocationReading r;
        r.iNo = int16_t(i);
        // Stays within 1 to 28, a valid day in every month: reading 27 falls on day 28 and reading
        // 28 on day 1 again.
        r.iDay = int16_t(1 + i % 28);
        r.iMonth = 4;
        r.iYear = 26;
        r.lHour = 8 + i % 9;
        r.lMinute = i % 60;
        // Repeats every 13 readings, between 1.5 (reading 13) and 10.74 (reading 12).
        r.sngValue = float(1.5 + (i % 13) * 0.77);
        r.sQuantity = "VEL";
        r.sDetector = "RMS";
        r.sFilter = "10Hz-1kHz";
        r.sInclude = "Y";
        loc.aReadings.append(r);
    }
    f.aLocations.append(loc);
    OctaveSnapshot a;
    a.sName = "Fan inlet";
    a.sQuantity = "VEL";
    a.sFilter = "Lin";
    a.sRange = "HI";
    a.sNote = "Before balancing";
    // The bands rise evenly from 0.4 to 8.5, except that band 3 gets 6 more and becomes the peak:
    // 0.4 + 2.7 + 6 = 9.1.
    for (int b = 0; b < 10; ++b)
        a.asngBand[size_t(b)] = float(0.4 + b * 0.9 + (b == 3 ? 6 : 0));
    // Copied once the first snapshot is complete, so quantity and filter are the same in both;
    // name, range, note and band values are then changed.
    OctaveSnapshot b = a;
    b.sName = "Fan inlet (after)";
    b.sRange = "LO";
    b.sNote = "After balancing";
    // Scales the copy only. The peak in band 3 drops from 9.1 to 5.46 and the shape of the
    // spectrum stays the same.
    for (int i = 0; i < 10; ++i)
        b.asngBand[size_t(i)] *= 0.6f;
    f.aOctaves.append(a);
    f.aOctaves.append(b);
    return f;
}

// The action directly after the one named, in the menu.
QString NameAfter(QMenu* m, const QString& name) {
    const QList<QAction*> as = m->actions();
    // Stops one short of the end, so the action that follows always exists. A name that is
    // missing, or that belongs to the last action, falls through to the empty result, which
    // matches none of the names the tests expect.
    for (int i = 0; i + 1 < as.size(); ++i)
        if (as[i]->objectName() == name)
            return as[i + 1]->objectName();
    return {};
}
// Keeps a pointer to the folder, not a copy, so the folder has to outlive the selection. The
// second snapshot of a comparison is left for the caller to set.
ReportSelection Selection(int view, Folder& f, int index, int tab) {
    ReportSelection s;
    s.view = view;
    s.folder = &f;
    s.index = index;
    s.tab = tab;
    return s;
}
} // namespace

// Runs the reports through the window's print command and through WriteReportPdf directly, then
// examines the files with the poppler tools. The globals and the prompter are renewed for each
// data row, but the directory is shared by the whole run, so the tests must keep their file names
// apart.
class TestReportPdf : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;
    QTemporaryDir dir;

private slots:
    void initTestCase() {
        // A skip here, before the first test, skips the whole class. pdfimages and pdftoppm, used
        // further down, come from the same package.
        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }
    void init() {
        gWorkspace.reset();
        gApp.reset();
        gPrefs.reset();
        // A new prompter holds no messages from the row before; the tests count messages or expect
        // none.
        prompts = ScriptedPrompter{};
        setPrompter(&prompts);
    }
    // Also runs after a failed row, so the application does not keep a pointer to a member of this
    // object.
    void cleanup() { setPrompter(nullptr); }

    void menuItems() {
        frmMain w;
        QCOMPARE(NameAfter(w.mnuPopupGroup, "mnuPopupGroupDelete"), QString("mnuPopupGroupPrint"));
        QCOMPARE(NameAfter(w.mnuPopupGroup, "mnuPopupGroupPrint"), QString("mnuPopupGroupBar1"));
        QCOMPARE(NameAfter(w.mnuPopupLocation, "mnuPopupLocationDelete"), QString("mnuPopupLocationPrint"));
        QCOMPARE(NameAfter(w.mnuPopupOctave, "mnuPopupOctaveDelete"), QString("mnuPopupOctavePrint"));
        // text() returns the mnemonic mark as well, so the two entries differ: only the snapshot
        // menu's has an ampersand.
        QCOMPARE(w.findChild<QAction*>("mnuPopupLocationPrint")->text(), QString("Print Current View"));
        QCOMPARE(w.findChild<QAction*>("mnuPopupOctavePrint")->text(), QString("&Print Current View"));
    }

    // The group the window shows, printed through a PDF printer without the dialog.
    void currentViewToPdfPrinter() {
        frmMain w;
        demo::LoadDemoFolders();
        w.treeControl().select("E/1/1/1");
        w.treeManager().NodeClick("E/1/1/1");
        // Makes sure the click led to the group table; otherwise the text checks below would be
        // reading some other view's report.
        QCOMPARE(int(gApp.gView), int(ViewGroupTable));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("view.pdf"));
        printer.setPageOrientation(QPageLayout::Landscape);
        QVERIFY(PrintCurrentViewTo(printer));
        QVERIFY(prompts.messages().isEmpty());
        const QString text = PdfText(dir.filePath("view.pdf"));
        QVERIFY2(text.contains("HARM Data - Calculator"), qPrintable(text));
        QVERIFY(text.contains("A. Fletcher"));
        QVERIFY(text.contains("Page 1"));
    }

    // A report abandoned half way, or a file that cannot be written, leaves a PDF of that
    // name as it was, with one message; a pipe in the PDF's place stays a pipe.
    void failedPrintKeepsFile_data() {
        QTest::addColumn<bool>("reportFails");
        QTest::addColumn<bool>("pipe");
        QTest::addColumn<QString>("message");
        QTest::newRow("report abandoned") << true << false << "Error - ";
        QTest::newRow("file not writable") << false << false << "The report could not be written to ";
        QTest::newRow("pipe") << false << true << "The report could not be written to ";
    }
    void failedPrintKeepsFile() {
        QFETCH(bool, reportFails);
        QFETCH(bool, pipe);
        QFETCH(QString, message);
        frmMain w;
        demo::LoadDemoFolders();
        w.treeControl().select("E/1/1/1");
        w.treeManager().NodeClick("E/1/1/1");
        const QString path = dir.filePath("kept.pdf");
        {
            // The inner block closes the file, and so flushes it, before printing starts.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("an older report");
        }
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString pipePath = dir.filePath("report.pipe");
        // Nothing reads from this pipe, so a plain blocking open for writing would never return.
        // Printing has to report a failure instead of waiting.
        if (pipe)
            QCOMPARE(::mkfifo(QFile::encodeName(pipePath).constData(), 0600), 0);
        printer.setOutputFileName(reportFails ? path : pipe ? pipePath : dir.filePath("missing/folder/view.pdf"));
        if (reportFails)
            CurrentFolder()->aGroups[1].aMeasurements.clear(); // the shown measurement is gone
        QVERIFY(!PrintCurrentViewTo(printer));
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY2(prompts.messages().at(0).startsWith(message), qPrintable(prompts.messages().at(0)));
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("an older report"));
        QVERIFY(!QFile::exists(dir.filePath("missing/folder/view.pdf")));
        if (pipe) {
            struct stat st{};
            // A file written elsewhere and renamed over this path would leave a regular file here,
            // which this check catches.
            QVERIFY(::stat(QFile::encodeName(pipePath).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
            QFile::remove(pipePath);
        }
    }

    // Charts go onto the page as drawings: their axis and legend texts are in the PDF.
    // Every report kind, in both orientations: each page has its frame, footer and number
    // where it is numbered. TREMORA_REPORT_PDF_DIR keeps the files for a look.
    void everyReportKind_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("calculator") << int(ViewGroupTable) << 0 << 1 << true;
        QTest::newRow("cumulative") << int(ViewGroupTable) << 2 << 1 << true;
        QTest::newRow("history table") << int(ViewGroupTable) << 3 << 1 << true;
        QTest::newRow("history graph") << int(ViewGroupTable) << 4 << 1 << true;
        QTest::newRow("trend") << int(ViewGroupTable) << 5 << 1 << true;
        QTest::newRow("alarms") << int(ViewGroupTable) << 6 << 2 << true;
        QTest::newRow("location table") << int(ViewLocationTable) << 0 << 1 << true;
        QTest::newRow("location report") << int(ViewLocationChart) << 0 << 1 << false;
        QTest::newRow("snapshot") << int(ViewOctaveChart) << 0 << 1 << false;
        QTest::newRow("comparison") << int(ViewOctaveCompare) << 0 << 1 << false;
    }
    void everyReportKind() {
        QFETCH(int, view);
        QFETCH(int, tab);
        QFETCH(int, index);
        QFETCH(bool, numbered);
        Folder f = Survey();
        ReportSelection s = Selection(view, f, index, tab);
        // Points into the folder's own list, so no snapshot may be added while the selection is in
        // use. Index 1 is the snapshot before balancing and 2 the one after.
        s.compare = &f.aOctaves.at(2);
        const QString keep = QString::fromLocal8Bit(qgetenv("TREMORA_REPORT_PDF_DIR"));
        for (bool landscape : {true, false}) {
            const QString name = QString(QTest::currentDataTag()).replace(' ', '_') + (landscape ? "-L" : "-P") + ".pdf";
            const QString pdf = keep.isEmpty() ? dir.filePath(name) : keep + "/" + name;
            const PdfReportResult r = WriteReportPdf(pdf, s, landscape, ChartReportPicture, prompts);
            QVERIFY2(r.ok, qPrintable(r.error + prompts.messages().join('\n')));
            // The last page ends in a form feed too, which leaves an empty piece that must be
            // dropped. A page without any text would be dropped as well, and the count would then
            // fall short of r.pages.
            const QStringList pages = PdfText(pdf).split(QChar('\f'), Qt::SkipEmptyParts);
            QCOMPARE(pages.size(), r.pages);
            for (int p = 0; p < pages.size(); ++p) {
                QVERIFY(pages[p].contains("Produced using Norvane Tremora Pro"));
                // Works in both directions: an unnumbered report must not contain its page number
                // either.
                QCOMPARE(pages[p].contains(QString("Page %1").arg(p + 1)), numbered);
            }
        }
        QVERIFY(prompts.messages().isEmpty());
    }

    // Charts go onto the page as drawings, not pictures: the PDF holds no image, and the
    // chart's rectangle is drawn on.
    void chartsAreVectors_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("page");
        // The last figure is the page the chart is on; for the history graph that is the second.
        QTest::newRow("history graph") << int(ViewGroupTable) << 4 << 2;
        QTest::newRow("trend") << int(ViewGroupTable) << 5 << 1;
        QTest::newRow("snapshot") << int(ViewOctaveChart) << 0 << 1;
    }
    void chartsAreVectors() {
        QFETCH(int, view);
        QFETCH(int, tab);
        QFETCH(int, page);
        Folder f = Survey();
        const ReportSelection s = Selection(view, f, 1, tab);
        const QString pdf = dir.filePath(QString("chart%1-%2.pdf").arg(view).arg(tab));
        const PdfReportResult r = WriteReportPdf(pdf, s, true, ChartReportPicture, prompts);
        QVERIFY2(r.ok, qPrintable(r.error));
        QProcess images;
        images.start("pdfimages", {"-list", pdf});
        QVERIFY(images.waitForFinished(60000));
        // One line follows the two header lines for each image, so a single image would make
        // three. Empty output splits into one piece and fails too.
        QCOMPARE(QString::fromUtf8(images.readAllStandardOutput()).trimmed().split('\n').size(), 2); // the header lines
        QProcess render;
        render.start("pdftoppm", {"-r", "30", "-png", "-f", QString::number(page), "-l", QString::number(page), pdf,
                                  dir.filePath("page")});
        QVERIFY(render.waitForFinished(60000));
        // pdftoppm adds the page number to the "page" prefix, hence the wildcard.
        const QStringList pngs = QDir(dir.path()).entryList({"page*.png"});
        QCOMPARE(pngs.size(), 1);
        const QImage img(dir.filePath(pngs.first()));
        // Removed once the image is loaded, so that the next row finds just its own picture.
        QFile::remove(dir.filePath(pngs.first()));
        // The chart's middle third, a little below its top edge (7 cm at 30 dpi is 83 pixels).
        int drawn = 0;
        // At 30 dpi these rows lie about 8.5 to 15 cm down the page. Each pixel darker than grey
        // 200 adds one to the count.
        for (int y = 100; y < 180; ++y)
            for (int x = img.width() / 3; x < 2 * img.width() / 3; ++x)
                drawn += qGray(img.pixel(x, y)) < 200;
        QVERIFY2(drawn > 100, qPrintable(QString::number(drawn)));
    }
};

// Creates a full QApplication, which the frmMain widgets need.
QTEST_MAIN(TestReportPdf)
#include "tst_report_pdf.moc"
