// The table report: frame and heading on every page, headers repeated after a page break,
// columns that hold their widest text, a wide table printed smaller, notes under the table.
#include "core/ScriptedPrompter.h"
#include "print/PrintManager.h"
#include "print/RecordingPrinter.h"
#include "print/TableReport.h"

#include <QTest>

namespace {
TableReport Sample(int rows) {
    TableReport t;
    t.title = "Exposure Plan";
    t.heading = "Hand-Arm Vibration";
    t.headers = {"Task", "Magnitude"};
    for (int i = 1; i <= rows; ++i)
        t.rows.append({QStringLiteral("Task %1").arg(i), "2.50"});
    t.notes = {"Reaches neither value."};
    return t;
}

QVector<RecordingPrinter::Entry> TextsOf(const RecordingPrinter& p, const QString& text) {
    QVector<RecordingPrinter::Entry> out;
    for (const auto& e : p.texts())
        if (e.text == text)
            out.append(e);
    return out;
}
} // namespace

class TestTableReport : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;

private slots:
    void onePage() {
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, prompts);
        QVERIFY(PrintTableReport(pm, p, Sample(3), prompts));
        QCOMPARE(p.entries.last().kind, RecordingPrinter::Entry::EndDoc);
        QCOMPARE(TextsOf(p, "Exposure Plan").size(), 1);
        QCOMPARE(TextsOf(p, "Page 1").size(), 1);
        // Headers bold at y 6.5, one 0.4 cm line per row below (10 points).
        const auto task = TextsOf(p, "Task");
        QCOMPARE(task.size(), 1);
        QVERIFY(task[0].bold);
        QCOMPARE(task[0].y, 6.5);
        QCOMPARE(task[0].x, 1.5);
        const auto row3 = TextsOf(p, "Task 3");
        QCOMPARE(row3[0].y, 6.5 + 3 * 0.4);
        QVERIFY(!row3[0].bold);
        // The first column holds "Task 3" (6 characters, 1.2 cm) and the gap.
        QCOMPARE(TextsOf(p, "Magnitude")[0].x, 1.5 + 1.2 + 0.35);
        const auto note = TextsOf(p, "Reaches neither value.");
        QCOMPARE(note[0].y, 6.5 + 5 * 0.4);
        const auto heading = TextsOf(p, "Hand-Arm Vibration");
        QCOMPARE(heading[0].size, 16.0);
        QCOMPARE(heading[0].y, 5.5);
    }

    // 19 x 27.7 landscape: rows end 2 cm above the bottom (17 cm), so a part holds the
    // header at 6.5 and 25 rows. A narrow table uses the page's width: its rows run on in a
    // part beside the first (three at most), each under the headers; then the next page.
    void pageBreakRepeatsTheHeaders() {
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, prompts);
        QVERIFY(PrintTableReport(pm, p, Sample(80), prompts));
        QCOMPARE(TextsOf(p, "Task").size(), 4);
        QCOMPARE(TextsOf(p, "Task 25")[0].page, 1);
        const auto second = TextsOf(p, "Task 26")[0];
        QCOMPARE(second.page, 1);
        QCOMPARE(second.y, 6.5 + 0.4);
        QVERIFY(second.x > TextsOf(p, "Magnitude")[0].x);
        QCOMPARE(TextsOf(p, "Task")[1].x, second.x);
        QCOMPARE(TextsOf(p, "Task 51")[0].page, 1);
        QVERIFY(TextsOf(p, "Task 51")[0].x > second.x);
        QCOMPARE(TextsOf(p, "Task 76")[0].page, 2);
        QCOMPARE(TextsOf(p, "Task 76")[0].x, 1.5);
        QCOMPARE(TextsOf(p, "Task 76")[0].y, 6.5 + 0.4);
        QCOMPARE(TextsOf(p, "Page 2").size(), 1);
        QCOMPARE(TextsOf(p, "Hand-Arm Vibration").size(), 2);
        // The note goes under the longest part, from the left.
        QCOMPARE(TextsOf(p, "Reaches neither value.")[0].x, 1.5);
        QCOMPARE(TextsOf(p, "Reaches neither value.")[0].y, TextsOf(p, "Task 80")[0].y + 2 * 0.4);
    }

    // A further table follows the rows after a blank line, under its bold heading; one
    // that would start at the foot of a page starts the next one, and a page break inside
    // it repeats its heading and headers.
    void sectionsFollowTheTable_data() {
        QTest::addColumn<int>("rows"); // of the first table
        QTest::addColumn<int>("sectionRows");
        QTest::addColumn<int>("headingPage"); // where the section's heading first prints
        QTest::addColumn<double>("headingY");
        QTest::addColumn<int>("headingCount"); // pages it prints on
        QTest::newRow("under the rows") << 3 << 2 << 1 << 6.5 + 5 * 0.4 << 1;
        QTest::newRow("too near the foot") << 23 << 2 << 2 << 6.5 << 1;
        QTest::newRow("across a page break") << 3 << 100 << 1 << 6.5 + 5 * 0.4 << 2;
    }
    void sectionsFollowTheTable() {
        QFETCH(int, rows);
        QFETCH(int, sectionRows);
        QFETCH(int, headingPage);
        QFETCH(double, headingY);
        QFETCH(int, headingCount);
        TableReport t = Sample(rows);
        TableSection weeks{"Weeks", {"Week Start", "A(8)week"}, {}, {false, true}};
        for (int i = 1; i <= sectionRows; ++i)
            weeks.rows.append({QStringLiteral("Week %1").arg(i), "2.99"});
        t.sections = {weeks};
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, prompts);
        QVERIFY(PrintTableReport(pm, p, t, prompts));
        const auto heading = TextsOf(p, "Weeks");
        QCOMPARE(heading.size(), headingCount);
        QCOMPARE(heading[0].page, headingPage);
        QCOMPARE(heading[0].y, headingY);
        QVERIFY(heading[0].bold);
        const auto headers = TextsOf(p, "Week Start");
        QVERIFY(headers.size() >= headingCount); // once more for each part beside the first
        QCOMPARE(headers[0].page, headingPage);
        QCOMPARE(headers[0].y, headingY + 0.4);
        QVERIFY(headers[0].bold);
        // Its columns are its own: the second holds "Week Start" and the gap.
        QVERIFY(TextsOf(p, "A(8)week")[0].x > TextsOf(p, "Magnitude")[0].x);
        // The note goes under the longest part of the last page (a full one: at the next page's top).
        const auto note = TextsOf(p, "Reaches neither value.")[0];
        double lowest = 0;
        for (const auto& e : p.texts())
            if (e.page == note.page && e.text.startsWith("Week ") && e.text != "Week Start")
                lowest = std::max(lowest, e.y);
        QCOMPARE(note.y, lowest > 0 ? lowest + 2 * 0.4 : 6.5);
        QCOMPARE(TextsOf(p, "Task").size(), 1); // the first table's headers do not come back
    }

    // Columns marked as figures end at one line, headers with them; dates and words start
    // at the column.
    void figuresEndAtTheirColumnsRight() {
        TableReport t;
        t.title = "Exposure";
        t.heading = "A. Worker";
        t.headers = {"Date", "Logs", "A(8)", "Share", "Reached", "Max Dur"};
        t.rows = {{"2026-01-05", "3", "2.16", "40 %", "action", "01:23"},
                  {"2026-01-06", "12", "10.40", "100 %", "", ">24 hrs"},
                  {"2026-01-07", "", "0.00", "5 %", "limit", "1:05"}};
        t.figures = {false, true, true, true, false, true};
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, prompts);
        QVERIFY(PrintTableReport(pm, p, t, prompts));
        const auto right = [&](const QString& text) {
            const auto e = TextsOf(p, text);
            return e.isEmpty() ? -1.0 : e[0].x + 0.02 * e[0].size * text.size();
        };
        for (const QStringList& column : QVector<QStringList>{{"Logs", "3", "12"},
                                                              {"A(8)", "2.16", "10.40", "0.00"},
                                                              {"Share", "40 %", "100 %", "5 %"},
                                                              {"Max Dur", "01:23", ">24 hrs", "1:05"}})
            for (const QString& text : column)
                QCOMPARE(right(text), right(column.last()));
        QCOMPARE(TextsOf(p, "2026-01-07")[0].x, 1.5);
        QCOMPARE(TextsOf(p, "action")[0].x, TextsOf(p, "Reached")[0].x);
        QCOMPARE(TextsOf(p, "limit")[0].x, TextsOf(p, "Reached")[0].x);
        // The column still starts where the one before it ends.
        QVERIFY(TextsOf(p, "Logs")[0].x > TextsOf(p, "2026-01-05")[0].x + 10 * 0.2);
    }

    void wideTablePrintsSmaller() {
        TableReport t = Sample(1);
        // 14 columns of 2.35 cm at 10 points: 32.9 cm for the 24.7 of the page.
        t.headers = QStringList(14, QString(10, 'H'));
        t.rows = {QStringList(14, "1")};
        RecordingPrinter p;
        p.setLandscape(true);
        PrintManager pm(p, prompts);
        QVERIFY(PrintTableReport(pm, p, t, prompts));
        const auto headers = TextsOf(p, QString(10, 'H'));
        QCOMPARE(headers.size(), 14);
        // 7 points: 14 x (1.4 + 0.35) = 24.5 cm, the largest size that fits.
        QCOMPARE(headers[0].size, 7.0);
        for (int c = 1; c < 14; ++c)
            QVERIFY(headers[c].x >= headers[c - 1].x + 10 * 0.02 * 7);
        QVERIFY(headers.last().x + 10 * 0.02 * 7 <= p.scaleWidth() - 1.5 + 1e-9);
    }
};

QTEST_GUILESS_MAIN(TestTableReport)
#include "tst_table_report.moc"
