// The Calculator report of a group of 32767 measurements written to PDF, against a
// baseline that draws the same texts, lines and logos at the same device positions with
// bare QPainter calls into the same kind of QPdfWriter. Prints pages per second and the
// ratio of the two times (target: at most 1.5).
#include "../BenchData.h"
#include "analysis/ResultTabs.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "model/FolderTable.h"
#include "print/PainterPrinter.h"
#include "print/PrintManager.h"
#include "print/RecordingPrinter.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <cstdio>
#include <vector>

namespace {
Folder MakeFolder(int count) {
    Folder f;
    f.sName = "bench";
    f.aGroups.append(BenchGroup(ModeHAV, count, 5));
    return f;
}

// Every PdfWriter in this benchmark gets the same layout, because the captured positions only fit
// a page of the same size. A4 landscape less 5 mm on each side leaves 28.7 by 20.0 cm, the size
// main gives the recording printer.
void Setup(QPdfWriter& w) {
    w.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5),
                                QPageLayout::Millimeter));
}

// What the report drew, in device pixels, for the baseline to draw again.
struct Op {
    // The kind decides which fields count: Text uses a as the baseline point with text and font,
    // Line uses a and b, Picture uses picture and rect, and Page uses none.
    enum Kind { Text, Line, Picture, Page } kind;
    QPointF a, b;
    QString text;
    QFont font;
    ReportPicture picture;
    QRectF rect;
};

// Each override notes the call in ops and then hands it to PainterPrinter, so the report is still
// drawn in full and ops keeps the drawing order.
class CapturingPrinter : public PainterPrinter {
public:
    // The device and the list are held by reference and must outlive the printer. The horizontal
    // resolution serves for both axes.
    CapturingPrinter(QPagedPaintDevice& d, std::vector<Op>& ops) : PainterPrinter(d), ops_(ops), dpi_(d.logicalDpiX()), dev_(d) {}
    void line(double x1, double y1, double x2, double y2) override {
        ops_.push_back({Op::Line, {px(x1), px(y1)}, {px(x2), px(y2)}, {}, {}, {}, {}});
        PainterPrinter::line(x1, y1, x2, y2);
    }
    void paintPicture(const ReportPicture& pic, double x, double y, double w, double h, const QRectF& s) override {
        ops_.push_back({Op::Picture, {}, {}, {}, {}, pic, QRectF(px(x), px(y), px(w), px(h))});
        PainterPrinter::paintPicture(pic, x, y, w, h, s);
    }

protected:
    void drawText(double x, double y, const QString& text) override {
        // The font is rebuilt from the printer's current settings, then bound to the device so
        // that its point size and metrics follow the device's resolution.
        QFont f(FamilyFor(fontName()));
        f.setPointSizeF(fontSize());
        f.setBold(fontBold());
        f.setItalic(fontItalic());
        f = QFont(f, &dev_);
        const double ascent = QFontMetricsF(f, &dev_).ascent();
        // QPainter places text by its baseline, so the ascent is added to y once here and the
        // replay has no metrics to compute.
        ops_.push_back({Op::Text, {px(x), px(y) + ascent}, {}, text, f, {}, {}});
        PainterPrinter::drawText(x, y, text);
    }
    void startPage() override {
        ops_.push_back({Op::Page, {}, {}, {}, {}, {}, {}});
        PainterPrinter::startPage();
    }

private:
    // Centimetres to device pixels: at 1200 dots per inch, 2.54 cm gives 1200.
    double px(double cm) const { return cm * dpi_ / 2.54; }
    std::vector<Op>& ops_;
    double dpi_;
    QPagedPaintDevice& dev_;
};

// Replays the captured calls and returns the seconds taken. The clock starts after the temporary
// file is open and covers creating the writer, as in the timed report.
double Baseline(const std::vector<Op>& ops) {
    QTemporaryFile file;
    file.open();
    QElapsedTimer t;
    t.start();
    QPdfWriter w(&file);
    Setup(w);
    QPainter p(&w);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Op& op : ops) {
        switch (op.kind) {
        case Op::Text:
            p.setFont(op.font);
            p.setPen(Qt::black);
            p.drawText(op.a, op.text);
            break;
        case Op::Line:
            // The width comes to 8 device pixels, that is 2 dots at 300 per inch scaled to 1200.
            p.setPen(QPen(Qt::black, 2 * 1200 / 300.0));
            p.drawLine(op.a, op.b);
            break;
        case Op::Picture:
            // Without the save and restore, this clip would stay in force and cut off whatever is
            // drawn next.
            p.save();
            p.setClipRect(op.rect);
            op.picture.paint(p, op.rect, QRectF());
            p.restore();
            break;
        case Op::Page: w.newPage(); break;
        }
    }
    // Ending the painter finishes the PDF, so it has to happen before the time is read.
    p.end();
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char** argv) {
    // Qt reads the platform name when the application object is built, so it must be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    gPrefs.reset();
    Folder folder = MakeFolder(32767);
    ReportSelection s;
    s.view = ViewGroupTable;
    s.folder = &folder;
    s.index = 1;
    s.measurement = 1;
    s.tab = TabCalculator;

    // First pass: what the report draws, for the baseline (untimed).
    std::vector<Op> ops;
    {
        QTemporaryFile file;
        file.open();
        ScriptedPrompter prompts;
        QPdfWriter w(&file);
        Setup(w);
        // This pass also writes to a real PDF writer, so the positions are captured at the
        // resolution the baseline will use.
        CapturingPrinter printer(w, ops);
        PrintManager pm(printer, prompts);
        if (!pm.PrintData(s)) {
            std::fprintf(stderr, "the report failed: %s\n", qPrintable(prompts.messages().join(' ')));
            return 1;
        }
    }
    double report = 0;
    int pages = 0;
    {
        QTemporaryFile file;
        file.open();
        ScriptedPrompter prompts;
        QElapsedTimer t;
        t.start();
        QPdfWriter w(&file);
        Setup(w);
        PainterPrinter printer(w);
        PrintManager pm(printer, prompts);
        pm.PrintData(s);
        report = t.nsecsElapsed() / 1e9;
        pages = pm.pages();
    }
    const double base = Baseline(ops);
    // The layout and the field texts alone, without any drawing.
    double layout = 0;
    {
        // The sizes are given for portrait, 20.0 wide by 28.7 high, and then turned to landscape.
        RecordingPrinter rec(20.0, 28.7);
        rec.setLandscape(true);
        ScriptedPrompter prompts;
        QElapsedTimer t;
        t.start();
        PrintManager pm(rec, prompts);
        pm.PrintData(s);
        layout = t.nsecsElapsed() / 1e9;
    }
    std::printf("Calculator report, 32767 measurements: %d pages, %zu drawing calls\n", pages, ops.size());
    std::printf("report   %.2f s  (%.1f pages/s)\n", report, pages / report);
    // The baseline repeats the report's own page starts, so one page count serves both rates.
    std::printf("baseline %.2f s  (%.1f pages/s)\n", base, pages / base);
    std::printf("layout and field texts alone (recording printer) %.2f s\n", layout);
    std::printf("ratio    %.2f  (target <= 1.5)\n", report / base);
    return 0;
}
