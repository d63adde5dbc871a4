// The report layout on the recording printer: texts, fonts and positions in centimetres.
// The recording printer's text is 0.02 cm wide per point and character and 0.04 cm high
// per point, so a 10-point line is 0.4 cm.
#include "analysis/Calculations.h"
#include "analysis/Judgement.h"
#include "analysis/ResultTabs.h"
#include "core/AppState.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "print/PrintFit.h"
#include "print/PrintManager.h"
#include "print/RecordingPrinter.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <tuple>

using Entry = RecordingPrinter::Entry;

namespace {
Measurement MakeMeasurement(int no, bool included = true) {
    Measurement m;
    m.iNo = int16_t(no);
    m.dX = 2.5;
    m.dY = 3.0;
    m.dZ = 1.5;
    m.iIntegration = 2;
    m.lExpHours = 2;
    m.iDurHours = 1;
    m.iStartHour = 9;
    m.iStartDay = 3;
    m.iStartMonth = 4;
    m.iStartYear = 26;
    m.sInclude = included ? "Y" : "N";
    m.sInstrument = "VM-31";
    return m;
}

Folder MakeFolder(int measurements, int mode = ModeHAV) {
    Folder f;
    f.sName = "Survey";
    f.sFileName = "/tmp/survey.cd5";
    MeasurementGroup g;
    g.sName = "Breakers";
    g.iMode = int16_t(mode);
    for (int i = 1; i <= measurements; ++i)
        g.aMeasurements.append(MakeMeasurement(i));
    f.aGroups.append(g);
    return f;
}

FieldIdList List(std::initializer_list<int> ids) {
    FieldIdList l{};
    size_t i = 0;
    for (int id : ids)
        l[i++] = int16_t(id);
    return l;
}

// The first element of the folder shown in a view.
ReportSelection View(int view, Folder& f) {
    ReportSelection s;
    s.view = view;
    s.folder = &f;
    s.index = 1;
    return s;
}

ReportSelection GroupView(Folder& f, int tab, int measurement = 1) {
    ReportSelection s = View(ViewGroupTable, f);
    s.measurement = measurement;
    s.tab = tab;
    return s;
}

// Texts of a page printed in the table area (below the group name), in order.
QVector<Entry> Body(const RecordingPrinter& p, int page) {
    QVector<Entry> out;
    for (const Entry& e : p.texts(page))
        if (e.y > 6.0 && e.y < p.scaleHeight() - 1.6)
            out << e;
    return out;
}

const Entry* Find(const QVector<Entry>& es, const QString& text) {
    for (const Entry& e : es)
        if (e.text == text)
            return &e;
    return nullptr;
}

// Where the texts of a report collide: two texts of one line that overlap, or a text that
// reaches past the frame's ends (1.5 cm from each side). Empty when none does.
QStringList Collisions(const RecordingPrinter& p) {
    QStringList out;
    const double W = p.scaleWidth();
    const auto right = [](const Entry& e) { return e.x + 0.02 * e.size * e.text.size(); };
    QVector<Entry> texts;
    for (const Entry& e : p.texts())
        if (!e.text.trimmed().isEmpty())
            texts << e;
    std::sort(texts.begin(), texts.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.page, a.y, a.x) < std::tie(b.page, b.y, b.x);
    });
    for (int i = 0; i < texts.size(); ++i) {
        const Entry& e = texts[i];
        if (e.x < 1.5 - 1e-9 || right(e) > W - 1.5 + 1e-9)
            out << QStringLiteral("past the frame: \"%1\" from %2 to %3").arg(e.text).arg(e.x).arg(right(e));
        if (i + 1 < texts.size()) {
            const Entry& n = texts[i + 1];
            if (n.page == e.page && qAbs(n.y - e.y) < 1e-6 && right(e) > n.x + 1e-9)
                out << QStringLiteral("\"%1\" runs into \"%2\"").arg(e.text, n.text);
        }
    }
    return out;
}

Folder AlarmFolder() {
    Folder f = MakeFolder(1, ModeSingle);
    Measurement& m = f.aGroups.at(1).aMeasurements.at(1);
    m.sInstrument = "Quivra RM5520S";
    m.sApplication = "Machine";
    m.iIntegration = 1;
    m.adSecondB[0] = 3.0; // OK, Alert and Warning in the machine groups
    m.dExtra = 3.25;
    return f;
}
} // namespace

class TestReportLayout : public QObject {
    Q_OBJECT
private slots:
    void init() {
        gPrefs.reset();
        gApp.reset();
    }

    // A text printed on the line moves x by its width in the font it was printed in, also
    // when the width is only asked for after a font change or not at all.
    void printAdvance() {
        RecordingPrinter p;
        p.setFontSize(10);
        p.print(QStringLiteral("abc"), false);
        QCOMPARE(p.currentX(), 0.6);
        p.print(QStringLiteral("de"), false);
        p.setFontSize(20);
        p.print(QStringLiteral("f"), false);
        QCOMPARE(p.texts().at(1).x, 0.6);
        QCOMPARE(p.texts().at(2).x, 1.0);
        QCOMPARE(p.currentX(), 1.4);

        p.setCurrentX(5);
        p.print(QStringLiteral("g"), true);
        QCOMPARE(p.texts().at(3).x, 5.0);
        QCOMPARE(p.currentX(), 0.0);
        QCOMPARE(p.currentY(), 0.8);

        p.print(QStringLiteral("h"), false);
        p.newPage();
        QCOMPARE(p.currentX(), 0.0);
        p.print(QStringLiteral("i"), false);
        QCOMPARE(p.texts(2).at(0).x, 0.0);
    }

    void columnFormat_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("header");
        QTest::addColumn<double>("width");
        QTest::newRow("rms limit") << "Max Dur(LV)(rms)" << "MaxL(A)" << 1.6;
        QTest::newRow("vdv limit") << "Max Dur(LV)(vdv)" << "MaxD(L)" << 1.6;
        QTest::newRow("vdv axis") << "Y (vdv)" << "Y" << 1.1;
        QTest::newRow("note") << "Note" << "Note" << 6.0;
        QTest::newRow("calibration") << "Fac Cal Due" << "Calibration Due" << 2.8;
        QTest::newRow("unknown") << "Record" << "Record" << 1.9;
    }
    void columnFormat() {
        QFETCH(QString, field);
        QFETCH(QString, header);
        QFETCH(double, width);
        const PrintColumn c = PrintManager::PrintColumnFormat(field);
        QCOMPARE(c.header, header);
        QCOMPARE(c.width, width);
    }

    void notePieces_data() {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("60 characters")
            << "Breaker used on the north wall with gloves and a long chisel"
            << QStringList{"Breaker used on the north", "wall with gloves and a", "long chisel"};
        QTest::newRow("short") << "ok" << QStringList{"ok"};
        QTest::newRow("long word") << "Ref:ABCDEFGHIJKLMNOPQRSTUVWXYZ0123 done"
                                   << QStringList{"Ref:ABCDEFGHIJKLMNOPQRSTU", "VWXYZ0123 done"};
        QTest::newRow("26 at the end") << "abcdefghijklmnopqrstuvwxyz" << QStringList{"abcdefghijklmnopqrstuvwxyz"};
    }
    void notePieces() {
        QFETCH(QString, note);
        QFETCH(QStringList, pieces);
        QCOMPARE(PrintManager::NotePieces(note), pieces);
        for (const QString& p : pieces)
            QVERIFY2(p.size() <= 26, qPrintable(p));
    }

    // The default hand-arm list is wider than a portrait page: the table is drawn narrower,
    // in proportion, so every header and value stays on the paper. Where it fits it is
    // left as laid out.
    void wideFieldListFits_data() {
        QTest::addColumn<bool>("landscape");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void wideFieldListFits() {
        QFETCH(bool, landscape);
        Folder f = MakeFolder(3);
        f.aGroups.at(1).aMeasurements.at(2).sNote = "long note text that needs a few lines on paper";
        double natural = 1.5;
        QVector<double> xs;
        for (int slot : ShownSlots(SetHARM, gPrefs.gFieldIds[SetHARM][OutputPrint])) {
            xs << natural;
            natural += PrintManager::PrintColumnFormat(FieldName(SetHARM, slot)).width;
        }
        RecordingPrinter p(20.0, 28.7);
        p.setLandscape(landscape);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        const double W = p.scaleWidth();
        // The hand-arm list is wider than the frame on both: narrower on portrait paper.
        QVERIFY(natural > W - 1.5 + 1e-6);

        const QVector<Entry> body = Body(p, 1);
        QVERIFY(body.size() > xs.size());
        const double fit = (W - 1.5 - 1.5) / (natural - 1.5);
        for (int i = 0; i < xs.size(); ++i) {
            QVERIFY(qAbs(body[i].x - (1.5 + (xs[i] - 1.5) * fit)) < 1e-9);
            // Headers wider than their column print smaller still.
            QVERIFY(body[i].size <= 10 * fit + 1e-9);
        }
        for (const Entry& e : body) {
            const double right = e.x + 0.02 * e.size * e.text.size();
            QVERIFY2(right <= W - 1.5 + 1e-9, qPrintable(e.text + " ends at " + QString::number(right)));
        }
        const Entry* total = nullptr;
        for (const Entry& e : body)
            if (e.text.startsWith("Total A(8): "))
                total = &e;
        QVERIFY(total);
        QCOMPARE(total->size, 10.0);
    }

    // Header row at 6.5, one row per measurement below it, then the totals lines; the
    // exposure points line only when the points add up to more than 0.
    void calculatorRowsAndTotals_data() {
        QTest::addColumn<bool>("withPoints");
        QTest::newRow("points listed") << true;
        QTest::newRow("no points field") << false;
    }
    void calculatorRowsAndTotals() {
        QFETCH(bool, withPoints);
        Folder f = MakeFolder(3);
        gPrefs.gFieldIds[SetHARM][OutputPrint] = withPoints ? List({1, 5, 14, 19}) : List({1, 5, 14});
        RecordingPrinter p(19.0, 27.7);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        QVERIFY(prompts.messages().isEmpty());

        const QVector<Entry> body = Body(p, 1);
        const QStringList headers = withPoints ? QStringList{"No", "Note", "Ai(8)", "Exp Pts"}
                                               : QStringList{"No", "Note", "Ai(8)"};
        const double xs[] = {1.5, 2.5, 8.5, 10.1};
        for (int i = 0; i < headers.size(); ++i) {
            QCOMPARE(body[i].text, headers[i]);
            QCOMPARE(body[i].y, 6.5);
            QCOMPARE(body[i].x, xs[i]);
            QVERIFY(body[i].bold);
        }
        // Rows: the number at 1.5 and Ai(8) at 8.5, one line (0.4) apart, not bold.
        for (int r = 1; r <= 3; ++r) {
            const Entry* no = Find(body, QString::number(r));
            QVERIFY(no);
            QCOMPARE(no->x, 1.5);
            QVERIFY(qAbs(no->y - (6.5 + 0.4 * r)) < 1e-9);
            QVERIFY(!no->bold);
        }
        const Entry* total = nullptr;
        for (const Entry& e : body)
            if (e.text.startsWith("Total A(8): "))
                total = &e;
        QVERIFY(total);
        QCOMPARE(total->x, 1.5);
        QVERIFY(total->bold);
        QVERIFY(qAbs(total->y - (6.5 + 0.4 * 4)) < 1e-9);
        QCOMPARE(total->text, "Total A(8): " + FormatValue(TotalA8(gGroupTotals), 2, 2, 0, QString()));
        bool pointsLine = false;
        for (const Entry& e : body)
            if (e.text.startsWith("Tot Exposure Points: ")) {
                pointsLine = true;
                QCOMPARE(e.text, "Tot Exposure Points: " + QString::number(TotalPoints(gGroupTotals)));
                QVERIFY(TotalPoints(gGroupTotals) > 0);
            }
        QCOMPARE(pointsLine, withPoints);
    }

    // L = 30: page 1 holds the header row and 30 rows, the next pages 31 rows each,
    // without headers, below the centred group name; pages numbered from 1.
    void pageBreaks() {
        Folder f = MakeFolder(70);
        gPrefs.gFieldIds[SetHARM][OutputPrint] = List({1});
        RecordingPrinter p(19.0, 21.1); // (21.1 - 9) / 0.4 -> L = 30
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        QCOMPARE(pm.pages(), 3);
        const QVector<int> rows = {30, 31, 9};
        for (int page = 1; page <= 3; ++page) {
            const QVector<Entry> body = Body(p, page);
            int count = 0;
            for (const Entry& e : body)
                if (e.text != "No" && !e.text.startsWith("Total")) {
                    ++count;
                    QVERIFY2(!e.bold, qPrintable(e.text));
                }
            QCOMPARE(count, rows[page - 1]);
            QCOMPARE(bool(Find(body, "No")), page == 1);
            const QVector<Entry> all = p.texts(page);
            const Entry* number = Find(all, QStringLiteral("Page %1").arg(page));
            QVERIFY(number);
            QVERIFY(qAbs(number->x + 9 * 0.02 * number->text.size() - (p.scaleWidth() - 1.5)) < 1e-9);
            const Entry* name = Find(all, "Breakers");
            QVERIFY(name);
            QCOMPARE(name->y, 5.5);
            QCOMPARE(name->size, 16.0);
        }
        // Page 2 starts right under the group name.
        QVERIFY(qAbs(Body(p, 2).first().y - (5.5 + 0.64)) < 1e-9);
    }

    // History (Table): page 1 holds L - 2 samples under the measurement row and the table's
    // header, later pages L + 1, as the line count has it; no row reaches the footer rule.
    void historyTableRowsPerPage() {
        Folder f = MakeFolder(1);
        Measurement& m = f.aGroups.at(1).aMeasurements.at(1);
        m.iHistoryInterval = 1;
        for (int i = 0; i < 80; ++i)
            m.aHistory.append(TimeHistorySample{});
        gPrefs.gFieldIds[SetHARM][OutputPrint] = List({1});
        RecordingPrinter p(19.85, 28.7); // landscape: H 19.85, L = (19.85 - 9) / 0.4 -> 27
        p.setLandscape(true);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabHistoryTable)));
        const QRegularExpression clock("^\\d\\d:\\d\\d:\\d\\d$");
        QMap<int, int> rows; // page -> sample rows
        for (const Entry& e : p.texts())
            if (e.x == 1.5 && !e.bold && clock.match(e.text).hasMatch()) {
                ++rows[e.page];
                QVERIFY2(e.y + 0.4 <= p.scaleHeight() - 1.5 + 1e-9, qPrintable(e.text));
            }
        QCOMPARE(rows[1], 25);
        QCOMPARE(rows[2], 28);
        QCOMPARE(rows[3], 80 - 25 - 28);
    }

    // Notes print at the Note column's x in pieces, wherever the column stands; a list
    // without a Note column prints no notes.
    void notes_data() {
        QTest::addColumn<QVector<int>>("ids");
        QTest::addColumn<double>("noteX");
        QTest::newRow("first") << QVector<int>{5, 1} << 1.5;
        QTest::newRow("second") << QVector<int>{1, 5} << 2.5;
        QTest::newRow("none") << QVector<int>{1, 3} << -1.0;
    }
    void notes() {
        QFETCH(QVector<int>, ids);
        QFETCH(double, noteX);
        Folder f = MakeFolder(2);
        f.aGroups.at(1).aMeasurements.at(1).sNote = "Breaker used on the north wall with gloves and a long chisel";
        FieldIdList l{};
        for (int i = 0; i < ids.size(); ++i)
            l[size_t(i)] = int16_t(ids[i]);
        gPrefs.gFieldIds[SetHARM][OutputPrint] = l;
        RecordingPrinter p(19.0, 27.7);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        const QVector<Entry> body = Body(p, 1);
        const Entry* first = Find(body, "Breaker used on the north");
        if (noteX < 0) {
            QVERIFY(!first);
            return;
        }
        QVERIFY(first);
        QCOMPARE(first->x, noteX);
        QVERIFY(qAbs(first->y - 6.9) < 1e-9);
        const Entry* second = Find(body, "wall with gloves and a");
        const Entry* third = Find(body, "long chisel");
        QVERIFY(second && third);
        QCOMPARE(second->x, noteX);
        QVERIFY(qAbs(second->y - 7.3) < 1e-9);
        QVERIFY(qAbs(third->y - 7.7) < 1e-9);
        // The next row follows the note's last piece.
        const Entry* next = Find(body, "2");
        QVERIFY(next);
        QVERIFY(qAbs(next->y - 8.1) < 1e-9);
    }

    // A list whose first id is below 1: no columns, and every row an empty line.
    void emptyFieldList() {
        Folder f = MakeFolder(3);
        gPrefs.gFieldIds[SetHARM][OutputPrint] = List({0, 1, 2});
        RecordingPrinter p(19.0, 27.7);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        QVERIFY(Body(p, 1).isEmpty());
        QCOMPARE(p.entries.last().kind, Entry::EndDoc);
    }

    // Cumulative Data: the current measurement's row, the parameter table, and the
    // summary in the lower 6 cm of page 1.
    void cumulativeData() {
        Folder f = MakeFolder(3);
        f.aGroups.at(1).aMeasurements.at(2).sRecord = "R-2";
        gPrefs.gFieldIds[SetHARM][OutputPrint] = List({1});
        RecordingPrinter p(27.7, 19.0);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCumulativeData, 2)));
        QCOMPARE(pm.pages(), 1);
        const double H = p.scaleHeight();
        const QVector<Entry> all = p.texts(1);
        QStringList row; // texts of the one measurement line, under the header row
        for (const Entry& e : all)
            if (qAbs(e.y - 6.9) < 1e-9)
                row << e.text;
        QCOMPARE(row, QStringList{"2"});
        const Entry* parameter = Find(all, "Parameter");
        QVERIFY(parameter);
        QVERIFY(parameter->bold);
        QCOMPARE(parameter->x, 1.5);
        QVERIFY(qAbs(parameter->y - (6.5 + 0.4 * 3)) < 1e-9); // header, row, empty line
        const Entry* heading = Find(all, " Log Information: ");
        QVERIFY(heading);
        QCOMPARE(heading->y, H - 6);
        QCOMPARE(heading->size, 12.0);
        QVERIFY(heading->bold);
        const Entry* record = Find(all, "Record: R-2");
        QVERIFY(record);
        QCOMPARE(record->x, 8.5);
        QVERIFY(record->y > H - 6 && record->y < H - 1.5);
    }

    // The frame: company line and logo, footer line, page number.
    void frame_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("logo"); // "", "missing" or "png"
        QTest::addColumn<QString>("picture");
        QTest::newRow("defaults") << ""
                                  << ""
                                  << "brand logo";
        QTest::newRow("company and logo") << "Acme Surveys"
                                          << "png"
                                          << "logo";
        QTest::newRow("unreadable logo") << "Acme Surveys"
                                         << "missing"
                                         << "brand logo";
        QTest::newRow("metafile logo") << ""
                                       << "wmf"
                                       << "logo";
    }
    void frame() {
        QFETCH(QString, company);
        QFETCH(QString, logo);
        QFETCH(QString, picture);
        QTemporaryDir dir;
        if (logo == "png") {
            QImage img(300, 100, QImage::Format_RGB32);
            img.fill(Qt::red);
            QVERIFY(img.save(dir.filePath("logo.png")));
            gPrefs.gLogoFile = dir.filePath("logo.png");
        } else if (logo == "missing") {
            gPrefs.gLogoFile = dir.filePath("logo.wmf");
        } else if (logo == "wmf") {
            // A placeable metafile: a red rectangle and a blue ellipse, 300 x 100.
            QFile wmf(dir.filePath("old-logo.wmf"));
            QVERIFY(wmf.open(QIODevice::WriteOnly));
            wmf.write(
                QByteArray::fromHex("d7cdc69a0000000000002c016400a00500000000f9530100090000033a00000002000700"
                                    "00000000050000000b0200000000050000000c0264002c0107000000fc020000ff000000"
                                    "0000040000002d010000070000001b045a0022010a000a0007000000fc0200000000ff00"
                                    "0000040000002d0101000700000018045000c80014006400030000000000"));
            wmf.close();
            gPrefs.gLogoFile = wmf.fileName();
            const ReportPicture pic = PictureFromFile(wmf.fileName());
            QVERIFY2(!pic.isNull(), "wmf2svg (libwmf-bin) must be installed");
            QCOMPARE(pic.size.width() / pic.size.height(), 3.0);
        }
        gPrefs.gCompany = company;
        Folder f = MakeFolder(1);
        RecordingPrinter p(27.7, 19.0);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabCalculator)));
        const double W = p.scaleWidth(), H = p.scaleHeight();
        QVector<Entry> pictures, lines;
        for (const Entry& e : p.entries) {
            if (e.kind == Entry::Picture)
                pictures << e;
            else if (e.kind == Entry::Line)
                lines << e;
        }
        QCOMPARE(pictures.size(), 1);
        QVERIFY(pictures[0].text.startsWith(picture));
        QCOMPARE(pictures[0].x, 1.5);
        QCOMPARE(pictures[0].y, 1.5);
        QCOMPARE(pictures[0].y2, 2.0);
        QCOMPARE(pictures[0].x2, 6.0); // the brand logo is three times as wide as high
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].y, 4.0);
        QCOMPARE(lines[1].y, H - 1.5);
        QCOMPARE(lines[0].x2, W - 1.5);
        QCOMPARE(lines[0].drawWidth, 2);

        const QVector<Entry> all = p.texts(1);
        const Entry* title = Find(all, "HARM Data - Calculator");
        QVERIFY(title);
        QVERIFY(qAbs(title->y - (3.5 - 0.72)) < 1e-9);
        QCOMPARE(title->size, 18.0);
        QVERIFY(qAbs(title->x + 18 * 0.02 * title->text.size() - (W - 1.5)) < 1e-9);
        const Entry* co = Find(all, "Acme Surveys");
        QCOMPARE(bool(co), !company.isEmpty());
        if (co) {
            QVERIFY(qAbs(co->y - (2.5 - 0.72)) < 1e-9);
            QVERIFY(co->bold);
        }
        const QString footer = "Produced using " + gBrand + " " + gAppTitle +
                               " Vibration Analysis software. For more information: " + gPrefs.gContactLine;
        const Entry* foot = Find(all, footer);
        QVERIFY(foot);
        QCOMPARE(foot->x, 1.5);
        QCOMPARE(foot->size, 6.0);
        QVERIFY(qAbs(foot->y - (H - 1.2 + 0.36)) < 1e-9);
        const Entry* number = Find(all, "Page 1");
        QVERIFY(number);
        QCOMPARE(number->y, H - 1.2);
        QCOMPARE(number->size, 9.0);
    }

    // L = 40, 100 readings of which 3 deleted: 39, 39 and 19 rows on Page 1 to Page 3.
    void locationTablePages() {
        Folder f;
        SurveyLocation loc;
        loc.sName = "Pump 4";
        for (int i = 1; i <= 100; ++i) {
            LocationReading r;
            r.iNo = int16_t(i);
            r.sngValue = 12.34f;
            r.sQuantity = "VEL";
            r.sDetector = "RMS";
            r.sFilter = "10Hz-1kHz";
            r.iDay = 5;
            r.iMonth = 6;
            r.iYear = 9;
            r.lHour = 14;
            r.lMinute = 7;
            r.sDeleted = (i == 10 || i == 50 || i == 90) ? "D" : " ";
            loc.aReadings.append(r);
        }
        f.aLocations.append(loc);
        RecordingPrinter p(19.0, 25.1); // (25.1 - 9) / 0.4 -> L = 40
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(View(ViewLocationTable, f)));
        const QVector<int> rows = {39, 39, 19};
        for (int page = 1; page <= 3; ++page) {
            const QVector<Entry> all = p.texts(page);
            int count = 0;
            for (const Entry& e : all)
                if (e.text == "12.3mms-1") {
                    ++count;
                    // Right edge under the right edge of "Value".
                    QVERIFY(qAbs(e.x + p.textWidth(e.text) - (7.5 + 5 * 0.2)) < 1e-9);
                }
            QCOMPARE(count, rows[page - 1]);
            QVERIFY(Find(all, QStringLiteral("Page %1").arg(page)));
            QVERIFY(Find(all, "Location Data Table"));
            const Entry* value = Find(all, "Value");
            QVERIFY(value && value->bold && value->y == 6.5 && value->x == 7.5);
            const Entry* date = Find(all, "05/06/09");
            QVERIFY(date && date->x == 1.5 && qAbs(date->y - 6.9) < 1e-9);
            QVERIFY(Find(all, "14:07"));
        }
        QCOMPARE(p.texts(4).size(), 0);
    }

    // The comparison: brackets only where B differs; band lines with tabs.
    void comparison_data() {
        QTest::addColumn<QString>("filterB");
        QTest::addColumn<QString>("rangeB");
        QTest::addColumn<QString>("noteB");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QString>("rangeText");
        QTest::newRow("same") << "A" << "HI" << "" << "Filter: \tA" << "Range:\tHigh";
        QTest::newRow("other filter") << "L" << "HI" << "" << "Filter: \tA (L)" << "Range:\tHigh";
        QTest::newRow("other range") << "A" << "LO" << "worn" << "Filter: \tA" << "Range:\tHigh (Low)";
        QTest::newRow("unknown range") << "A" << "??" << "" << "Filter: \tA" << "Range:\tHigh";
    }
    void comparison() {
        QFETCH(QString, filterB);
        QFETCH(QString, rangeB);
        QFETCH(QString, noteB);
        QFETCH(QString, filterText);
        QFETCH(QString, rangeText);
        Folder f;
        OctaveSnapshot a, b;
        a.sName = "Fan A";
        a.sQuantity = "VEL";
        a.sFilter = "A";
        a.sRange = "HI";
        a.sNote = "after service";
        a.asngBand[0] = 1.2f;
        b = a;
        b.sName = "Fan B";
        b.sFilter = filterB;
        b.sRange = rangeB;
        b.sNote = noteB;
        b.asngBand[0] = 0.9f;
        f.aOctaves.append(a);
        RecordingPrinter p(19.0, 27.7);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        ReportSelection s = View(ViewOctaveCompare, f);
        s.compare = &b;
        QVERIFY(pm.PrintData(s));
        const QVector<Entry> all = p.texts(1);
        QVERIFY(Find(all, "Fan A / (Fan B)"));
        QVERIFY(Find(all, "Octave Comparison"));
        QVERIFY(Find(all, filterText));
        QVERIFY(Find(all, rangeText));
        const QString unit = QString("mms") + QChar(0xAD) + QChar(0xB9);
        // The band label, A's value and B's stand in columns, on one line.
        const Entry* band = Find(all, "16Hz:");
        const Entry* valueA = Find(all, "1.2" + unit);
        const Entry* valueB = Find(all, "(0.9" + unit + ")");
        QVERIFY(band && valueA && valueB);
        QCOMPARE(band->x, p.scaleWidth() / 2);
        QCOMPARE(valueA->y, band->y);
        QCOMPARE(valueB->y, band->y);
        QVERIFY(band->x < valueA->x && valueA->x < valueB->x);
        const Entry* note = Find(all, "after service");
        QVERIFY(note && note->italic);
        QCOMPARE(bool(Find(all, "(" + noteB + ")")), !noteB.isEmpty());
        for (const Entry& e : all)
            QVERIFY2(!e.text.startsWith("Page"), qPrintable(e.text));
    }

    // The location report: chart, then type, filter and detector of the first reading;
    // a location without readings prints them empty.
    void locationReport_data() {
        QTest::addColumn<bool>("readings");
        QTest::newRow("readings") << true;
        QTest::newRow("none") << false;
    }
    void locationReport() {
        QFETCH(bool, readings);
        Folder f;
        SurveyLocation loc;
        loc.sName = "Pump 4";
        loc.sNote = "bearing side";
        if (readings) {
            LocationReading r;
            r.sQuantity = "ACC";
            r.sFilter = "HP";
            r.sDetector = "PK";
            loc.aReadings.append(r);
        }
        f.aLocations.append(loc);
        RecordingPrinter p(19.0, 27.7);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(View(ViewLocationChart, f)));
        const double W = p.scaleWidth();
        const double chartH = (W - 5) / 1.5;
        const QVector<Entry> all = p.texts(1);
        const Entry* type = Find(all, readings ? "Type:\t\tAcceleration" : "Type:\t\t");
        QVERIFY(type);
        QVERIFY(qAbs(type->y - (chartH + 8)) < 1e-9);
        QCOMPARE(type->size, 12.0);
        const Entry* filter = Find(all, readings ? "Filter:\t\tHP" : "Filter:\t\t");
        QVERIFY(filter);
        QVERIFY(qAbs(filter->y - (chartH + 8 + 0.72)) < 1e-9);
        QVERIFY(Find(all, readings ? "Detector:\tPK" : "Detector:\t"));
        QVERIFY(Find(all, "bearing side")->italic);
        bool chart = false;
        for (const Entry& e : p.entries)
            if (e.kind == Entry::Picture && e.text.startsWith("chart")) {
                chart = true;
                QCOMPARE(e.x, 1.5);
                QCOMPARE(e.y, 7.0);
                QCOMPARE(e.x2, W - 3);
                QVERIFY(qAbs(e.y2 - chartH) < 1e-9);
            }
        QVERIFY(chart);
    }

    // The three reports whose texts ran together: the alarms report ("Crest Factor" on its
    // value), the octave comparison with large band values, the VDV table on portrait paper.
    // No two texts of a line may overlap, and none may pass the frame.
    void textsStayApart_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("landscape");
        for (const char* r : {"alarms", "comparison", "vdv", "history", "location table"}) {
            QTest::newRow(qPrintable(QString::fromLatin1(r) + " portrait"))
                << QString::fromLatin1(r) << false;
            QTest::newRow(qPrintable(QString::fromLatin1(r) + " landscape"))
                << QString::fromLatin1(r) << true;
        }
    }
    void textsStayApart() {
        QFETCH(QString, report);
        QFETCH(bool, landscape);
        gPrefs.gCompany = "Northern Vibration Surveys and Consulting Engineers Ltd";
        Folder f = report == "alarms" ? AlarmFolder() : MakeFolder(3, report == "vdv" ? ModeWBV : ModeHAV);
        for (Measurement& m : f.aGroups.at(1).aMeasurements) {
            m.dX = 12345.678;
            m.dVdvX = 123.45;
            m.dVdvY = 234.56;
            m.sNote = "a note with the word Unbreakablesupercalifragilisticword in it";
            m.aHistory.append(TimeHistorySample{});
        }
        OctaveSnapshot a, b;
        a.sName = "Compressor inlet, drive end, horizontal";
        a.sQuantity = "ACC";
        a.sFilter = "Linear weighting with a long filter name";
        a.sRange = "HI";
        b = a;
        b.sName = "Compressor outlet";
        b.sFilter = "A";
        for (size_t i = 0; i < 10; ++i) {
            a.asngBand[i] = 123456.7f;
            b.asngBand[i] = 98765.4f;
        }
        f.aOctaves.append(a);
        SurveyLocation loc;
        loc.sName = "Pump 4";
        LocationReading r;
        r.sngValue = 1234567.8f;
        r.sQuantity = "VEL";
        r.sDetector = "Peak to peak detector";
        r.sFilter = "Linear weighting";
        loc.aReadings.append(r);
        f.aLocations.append(loc);

        ReportSelection s = GroupView(f, TabAlarms);
        if (report == "comparison") {
            s = View(ViewOctaveCompare, f);
            s.compare = &b;
        } else if (report == "vdv") {
            s = GroupView(f, TabVdvCalculator);
        } else if (report == "history") {
            s = GroupView(f, TabHistoryTable);
        } else if (report == "location table") {
            s = View(ViewLocationTable, f);
        }
        RecordingPrinter p(20.0, 28.7);
        p.setLandscape(landscape);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(s));
        const QStringList collisions = Collisions(p);
        QVERIFY2(collisions.isEmpty(), qPrintable(collisions.join('\n')));
        if (report == "alarms") {
            bool crest = false;
            for (const Entry& e : p.texts())
                crest = crest || e.text == "3.25";
            QVERIFY(crest); // the value is still printed, not dropped
        }
    }

    // A value wider than its column prints smaller, and cut with "…" when even that is too
    // wide; what fits is left as it is.
    void fitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<double>("size");
        QTest::newRow("fits") << "12.34" << 1.0 << "12.34" << 10.0;
        QTest::newRow("shrinks") << "123.45" << 1.0 << "123.45" << 1.0 / (6 * 0.02);
        QTest::newRow("cut") << "Crest Factor" << 1.0 << QString("Crest") + QChar(0x2026) << 7.0;
        QTest::newRow("no room") << "abc" << 0.0 << "" << 10.0;
    }
    void fitText() {
        QFETCH(QString, text);
        QFETCH(double, width);
        RecordingPrinter p;
        p.setFontSize(10);
        const FittedText f = FitText(p, text, width);
        QTEST(f.text, "printed");
        QTEST(f.size, "size");
        QVERIFY(f.width <= width + 1e-9);
        QCOMPARE(p.fontSize(), 10.0);
    }

    // Alarm status cells print their marker symbol in the marker font on a box of their
    // status colour, so that OK and Alert differ on paper; the legend tells all four apart.
    void alarmMarkers() {
        Folder f = AlarmFolder();
        gPrefs.gFieldIds[SetSingleAxis][OutputPrint] = List({1});
        RecordingPrinter p(27.7, 19.0);
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        QVERIFY(pm.PrintData(GroupView(f, TabAlarms)));
        const QVector<Entry> all = p.texts(0);
        int markers = 0;
        for (const Entry& e : all)
            if (e.text.contains(QChar(0x2611)) || e.text.contains(QChar(0x2612)) || e.text.contains(QChar(0x2717))) {
                ++markers;
                QCOMPARE(e.font, QString("DejaVu Sans"));
            }
        QVERIFY(markers > 4);
        const QStringList words = {"OK", "Alert", "Warning", "Danger"};
        double y = -1;
        for (const QString& w : words) {
            const Entry* e = nullptr;
            for (const Entry& x : all)
                if (x.text == w && x.x == 3.5)
                    e = &x;
            QVERIFY2(e, qPrintable(w));
            QCOMPARE(e->font, QString("Arial"));
            QVERIFY(e->y > y);
            y = e->y;
            // Its coloured box on the same line at the legend's left.
            bool box = false;
            for (const Entry& x : p.entries)
                box = box || (x.kind == Entry::Picture && x.text == "marker " + w && x.x == 1.5 &&
                              qAbs(x.y - e->y) < 1e-9);
            QVERIFY2(box, qPrintable(w));
        }
        // Every status cell of the table has the box of its own status: the table holds
        // more than one status, so the boxes differ.
        QSet<QString> statuses;
        for (const Entry& x : p.entries)
            if (x.kind == Entry::Picture && x.text.startsWith("marker ") && x.x > 1.5)
                statuses << x.text;
        QCOMPARE(statuses, QSet<QString>({"marker OK", "marker Alert", "marker Warning"}));
    }

    // Laid out without drawing: a report that would be abandoned says so once, before any
    // printer is involved; one that prints whole says nothing.
    void printsWholeBeforeAnyPrinter() {
        Folder f = MakeFolder(3);
        ScriptedPrompter prompts;
        QVERIFY(ReportPrintsWhole(GroupView(f, TabCalculator), 19.0, 27.7, prompts));
        QVERIFY(prompts.messages().isEmpty());
        ReportSelection missing = GroupView(f, TabCalculator);
        missing.index = 4;
        QVERIFY(!ReportPrintsWhole(missing, 19.0, 27.7, prompts));
        QCOMPARE(prompts.messages(), QStringList{"Error - the group to print does not exist occured in Routine "
                                                 "PrintData.\nCalculations abandoned"});
    }

    // An error abandons the report with the message of the print routine.
    void errorMessage() {
        Folder f = MakeFolder(1);
        RecordingPrinter p;
        ScriptedPrompter prompts;
        PrintManager pm(p, prompts);
        ReportSelection s = GroupView(f, TabCalculator);
        s.index = 4;
        QVERIFY(!pm.PrintData(s));
        QCOMPARE(prompts.messages(), QStringList{"Error - the group to print does not exist occured in Routine "
                                                 "PrintData.\nCalculations abandoned"});
        s.view = ViewHome;
        QVERIFY(!pm.PrintData(s));
        QCOMPARE(prompts.messages().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestReportLayout)
#include "tst_report_layout.moc"
