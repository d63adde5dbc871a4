// The reports of survey locations and octave snapshots (PrintManager's views 10, 1, 2, 3).
#include "print/PrintManager.h"

#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "core/Format.h"
#include "print/PrintFit.h"

#include <algorithm>
#include <stdexcept>

namespace {
// Lines of 12-point text under the chart of a location report (type, filter, detector with
// half-line gaps, two lines down, the note) and of an octave report (ten band lines, two
// lines down, the two notes of a comparison).
constexpr double kLocationTextLines = 7.5;
constexpr double kOctaveTextLines = 14;
// The room a TAB gives a column of the octave lines.
constexpr double kTabGap = 0.3;

void CentredName(ReportPrinter& p, const QString& name) {
    p.setFontSize(16);
    p.setFontBold(false);
    p.setCurrentY(5.5);
    PrintCentredLine(p, name);
}

void HalfLineDown(ReportPrinter& p) { p.setCurrentY(p.currentY() + p.textHeight(QStringLiteral("Xy")) / 2); }

// The chart of these reports, without its title and footnote (the page says them).
ChartData Bare(ChartData c) {
    c.title.clear();
    c.footnote.clear();
    return c;
}

// Where the chart and the text of a chart report go. On a tall page the text stands under
// the chart, as designed for it; a landscape page is too short for both, so the chart keeps
// the proportions it has on a tall page and the text stands beside it.
struct ChartPage {
    double chartX = 1.5, chartY = 7, chartW = 0, chartH = 0;
    double textX = 1.5, textY = 0, textRight = 0; // the text block: left, top, right end
    bool beside = false;
};

ChartPage LayChartPage(const ReportPrinter& p, double wantedH, double textBelow, double footerClear) {
    const double W = p.scaleWidth(), H = p.scaleHeight();
    ChartPage c;
    c.textRight = W - 1.5;
    const double bottom = H - 1.5 - footerClear;
    if (W <= H) {
        c.chartW = W - 3;
        c.chartH = std::max(1.0, std::min(wantedH, bottom - c.chartY - textBelow));
        c.textY = c.chartH + 8;
        return c;
    }
    // The tall page's proportions: width W - 3 to height (W - 5) / 1.5 for its width H.
    const double aspect = (H - 3) / ((H - 5) / 1.5);
    c.beside = true;
    c.chartH = std::max(1.0, bottom - c.chartY);
    c.chartW = std::min(c.chartH * aspect, 0.62 * W - 1.5);
    c.chartH = c.chartW / aspect;
    c.textX = c.chartX + c.chartW + 0.8;
    c.textY = c.chartY;
    return c;
}

// One line of the text block, fitted between its left end and the frame.
void BlockLine(ReportPrinter& p, double x, double right, const QString& text) {
    PrintWithin(p, x, p.currentY(), text, right - x);
    p.newLine();
}
} // namespace

void PrintManager::printLocationTable() {
    if (!sel_.folder || !sel_.folder->aLocations.valid(sel_.index))
        throw std::runtime_error("the location to print does not exist");
    const SurveyLocation& loc = sel_.folder->aLocations.at(sel_.index);
    const QString title = QStringLiteral("Location Data Table");
    p_.setFontName(QStringLiteral("Arial"));
    p_.setFontSize(10);
    p_.setFontBold(false);
    p_.setFontItalic(false);
    linesPerPage_ = std::max(2, static_cast<int>((p_.scaleHeight() - 9) / p_.textHeight(QStringLiteral("Xy"))));
    const int perPage = linesPerPage_ - 1;

    QVector<const LocationReading*> rows;
    for (int i = 1; i <= loc.iReadingCount(); ++i)
        if (loc.aReadings.at(i).sDeleted != QLatin1String("D"))
            rows << &loc.aReadings.at(i);
    const int pages = std::max(1, static_cast<int>((rows.size() + perPage - 1) / perPage));

    int next = 0;
    for (int pg = 1; pg <= pages; ++pg) {
        page_ = pg;
        p_.newLine();
        PrintSetPage(title, pg);
        CentredName(p_, loc.sName);
        p_.setFontSize(10);
        p_.setFontBold(true);
        static const struct {
            const char* text;
            double x;
        } kHeaders[] = {{"Date", 1.5}, {"Time", 3.5}, {"Value", 7.5}, {"Detector", 10}, {"Filter", 13}, {"Type", 16}};
        for (const auto& h : kHeaders) {
            p_.setCurrentX(h.x);
            p_.setCurrentY(6.5);
            p_.print(QString::fromLatin1(h.text), false);
        }
        // Values end where the header "Value" ends, measured in the header's own font.
        const double valueRight = 7.5 + p_.textWidth(QStringLiteral("Value"));
        p_.setCurrentY(6.5);
        p_.newLine();
        p_.setFontBold(false);
        for (int n = 0; n < perPage && next < rows.size(); ++n, ++next) {
            const LocationReading& r = *rows[next];
            const double y = p_.currentY();
            const auto at = [&](double x, double next, const QString& text) {
                PrintWithin(p_, x, y, text, next - kColumnGap - x);
            };
            at(1.5, 3.5, FormatShortDate(r.iDay, r.iMonth, r.iYear));
            at(3.5, 5.0, FormatHoursMinutes(r.lHour, r.lMinute));
            // A value too wide for the room before its right edge is made to fit it.
            const FittedText value =
                FitText(p_, BandValueText(r.sngValue) + TableUnit(r.sQuantity), valueRight - 5.0);
            at(valueRight - value.width, valueRight + kColumnGap, value.text);
            at(10, 13, r.sDetector);
            at(13, 16, r.sFilter);
            at(16, p_.scaleWidth() - 1.5 + kColumnGap, r.sQuantity);
            p_.setCurrentY(y);
            p_.newLine();
        }
        if (pg < pages)
            p_.newPage();
    }
}

void PrintManager::printLocationReport() {
    if (!sel_.folder || !sel_.folder->aLocations.valid(sel_.index))
        throw std::runtime_error("the location to print does not exist");
    const SurveyLocation& loc = sel_.folder->aLocations.at(sel_.index);
    const double W = p_.scaleWidth();
    page_ = 1;
    p_.newLine();
    PrintSetPage(QStringLiteral("Location Report"), 0);
    CentredName(p_, loc.sName);

    p_.setFontSize(12);
    const double lineH = p_.textHeight(QStringLiteral("Xy"));
    const ChartPage page = LayChartPage(p_, (W - 5) / 1.5, 1 + kLocationTextLines * lineH, kFooterClearance);
    printChart(Bare(LocationChart(loc, false, lineWidth)), page.chartX, page.chartY, page.chartW,
               page.chartH);

    // A location without readings has no type, filter or detector to show.
    const LocationReading* first = loc.iReadingCount() > 0 ? &loc.aReadings.at(1) : nullptr;
    const double x = page.textX, right = page.textRight;
    p_.setFontSize(12);
    p_.setFontBold(false);
    p_.setCurrentY(page.textY);
    BlockLine(p_, x, right,
              QStringLiteral("Type:\t\t") + (first ? QuantityWord(first->sQuantity) : QString()));
    HalfLineDown(p_);
    BlockLine(p_, x, right, QStringLiteral("Filter:\t\t") + (first ? first->sFilter : QString()));
    HalfLineDown(p_);
    BlockLine(p_, x, right, QStringLiteral("Detector:\t") + (first ? first->sDetector : QString()));
    p_.setCurrentY(p_.currentY() + 2 * lineH);
    p_.setFontItalic(true);
    BlockLine(p_, x, right, loc.sNote);
    p_.setFontItalic(false);
}

void PrintManager::printSnapshotReport(bool comparison) {
    if (!sel_.folder || !sel_.folder->aOctaves.valid(sel_.index))
        throw std::runtime_error("the snapshot to print does not exist");
    const OctaveSnapshot& a = sel_.folder->aOctaves.at(sel_.index);
    if (comparison && !sel_.compare)
        throw std::runtime_error("the snapshot to compare with does not exist");
    const OctaveSnapshot* b = comparison ? sel_.compare : nullptr;
    const double W = p_.scaleWidth();
    page_ = 1;
    p_.newLine();
    PrintSetPage(comparison ? QStringLiteral("Octave Comparison") : QStringLiteral("Octave Snapshot"), 0);
    CentredName(p_, b ? a.sName + QStringLiteral(" / (") + b->sName + QStringLiteral(")") : a.sName);

    p_.setFontSize(12);
    const double lineH = p_.textHeight(QStringLiteral("Xy"));
    const ChartPage page = LayChartPage(p_, (W - 5) / 1.5, 1 + kOctaveTextLines * lineH, kFooterClearance);
    printChart(Bare(b ? ComparisonChart(a, *b, false) : SnapshotChart(a, false)), page.chartX, page.chartY,
               page.chartW, page.chartH);

    const QString unit = OctaveUnit(a.sQuantity);
    QString filter = a.sFilter;
    QString range = RangeWord(a.sRange);
    if (b && b->sFilter != a.sFilter)
        filter += QStringLiteral(" (") + b->sFilter + QStringLiteral(")");
    if (b && b->sRange != a.sRange && !RangeWord(b->sRange).isEmpty())
        range += QStringLiteral(" (") + RangeWord(b->sRange) + QStringLiteral(")");

    // Under the chart the bands stand in a right column at W / 2; beside it, below the rest.
    const double x = page.textX, right = page.textRight;
    const double leftRight = page.beside ? right : W / 2 - kColumnGap;
    p_.setFontSize(12);
    p_.setFontBold(false);
    p_.setFontItalic(false);
    p_.setCurrentY(page.textY);
    BlockLine(p_, x, leftRight, QStringLiteral("Type: \t") + QuantityWord(a.sQuantity));
    HalfLineDown(p_);
    BlockLine(p_, x, leftRight, QStringLiteral("Filter: \t") + filter);
    BlockLine(p_, x, leftRight, QStringLiteral("Range:\t") + range);
    HalfLineDown(p_);
    HalfLineDown(p_);
    BlockLine(p_, x, leftRight,
              QStringLiteral("Recorded on ") + FormatShortDate(a.iDay, a.iMonth, a.iYear) +
                  QStringLiteral(" at ") + FormatHoursMinutes(a.lHour, a.lMinute));

    if (page.beside)
        p_.newLine();
    else
        p_.setCurrentY(page.textY);
    printBandLines(a, b, unit, page.beside ? x : W / 2, right);

    p_.setCurrentY(p_.currentY() + 2 * lineH);
    p_.setFontItalic(true);
    BlockLine(p_, x, right, a.sNote);
    if (b && !b->sNote.isEmpty())
        BlockLine(p_, x, right, QStringLiteral("(") + b->sNote + QStringLiteral(")"));
    p_.setFontItalic(false);
}

void PrintManager::printBandLines(const OctaveSnapshot& a, const OctaveSnapshot* b, const QString& unit,
                                  double x, double right) {
    // The band label, A's value and B's in columns a TAB apart; columns too wide for the
    // room print smaller, and a value still too wide is cut rather than run off the page.
    const QStringList labels = OctaveBandPrintLabels();
    QStringList av, bv;
    for (int i = 0; i < 10; ++i) {
        av << BandValueText(a.asngBand[static_cast<size_t>(i)]) + unit;
        if (b)
            bv << QStringLiteral("(") + BandValueText(b->asngBand[static_cast<size_t>(i)]) + unit +
                      QLatin1Char(')');
    }
    const auto widest = [&](const QStringList& texts) {
        double w = 0;
        for (const QString& t : texts)
            w = std::max(w, p_.textWidth(t));
        return w;
    };
    const double size = p_.fontSize();
    const double needed = widest(labels) + kTabGap + widest(av) + (b ? kTabGap + widest(bv) : 0);
    if (needed > right - x)
        p_.setFontSize(std::max(size * kSmallestShrink, size * (right - x) / needed));
    const double ax = x + widest(labels) + kTabGap;
    const double bx = ax + widest(av) + kTabGap;
    for (int i = 0; i < 10; ++i) {
        const double y = p_.currentY();
        PrintWithin(p_, x, y, labels[i], ax - kColumnGap - x);
        PrintWithin(p_, ax, y, av[i],
                    (b ? std::min(bx, right + kColumnGap) : right + kColumnGap) - kColumnGap - ax);
        if (b)
            PrintWithin(p_, bx, y, bv[i], right - bx);
        p_.setCurrentY(y);
        p_.newLine();
    }
    p_.setFontSize(size);
}
