// The reports of survey locations and octave snapshots (PrintManager's views 10, 1, 2, 3).
#include "print/PrintManager.h"

#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "core/Format.h"

#include <stdexcept>

namespace {
// Lines of 12-point text under the chart of a location report (type, filter, detector with
// half-line gaps, two lines down, the note) and of an octave report (ten band lines, two
// lines down, the two notes of a comparison).
constexpr double kLocationTextLines = 7.5;
constexpr double kOctaveTextLines = 14;

void CentredName(ReportPrinter& p, const QString& name) {
    p.setFontSize(16);
    p.setFontBold(false);
    p.setCurrentY(5.5);
    p.setCurrentX((p.scaleWidth() - p.textWidth(name)) / 2);
    p.print(name, true);
}

void HalfLineDown(ReportPrinter& p) { p.setCurrentY(p.currentY() + p.textHeight(QStringLiteral("Xy")) / 2); }

// The chart of these reports, without its title and footnote (the page says them).
ChartData Bare(ChartData c) {
    c.title.clear();
    c.footnote.clear();
    return c;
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
            const auto at = [&](double x, const QString& text) {
                p_.setCurrentX(x);
                p_.setCurrentY(y);
                p_.print(text, false);
            };
            at(1.5, FormatShortDate(r.iDay, r.iMonth, r.iYear));
            at(3.5, FormatHoursMinutes(r.lHour, r.lMinute));
            const QString value = BandValueText(r.sngValue) + TableUnit(r.sQuantity);
            at(valueRight - p_.textWidth(value), value);
            at(10, r.sDetector);
            at(13, r.sFilter);
            at(16, r.sQuantity);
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
    const double chartH = chartHeightFor((W - 5) / 1.5, 7, 1 + kLocationTextLines * lineH);
    printChart(Bare(LocationChart(loc, false, lineWidth)), 1.5, 7, W - 3, chartH);

    // A location without readings has no type, filter or detector to show.
    const LocationReading* first = loc.iReadingCount() > 0 ? &loc.aReadings.at(1) : nullptr;
    p_.setFontSize(12);
    p_.setFontBold(false);
    p_.setCurrentX(1.5);
    p_.setCurrentY(chartH + 8);
    p_.print(QStringLiteral("Type:\t\t") + (first ? QuantityWord(first->sQuantity) : QString()), true);
    HalfLineDown(p_);
    p_.setCurrentX(1.5);
    p_.print(QStringLiteral("Filter:\t\t") + (first ? first->sFilter : QString()), true);
    HalfLineDown(p_);
    p_.setCurrentX(1.5);
    p_.print(QStringLiteral("Detector:\t") + (first ? first->sDetector : QString()), true);
    p_.setCurrentY(p_.currentY() + 2 * lineH);
    p_.setCurrentX(1.5);
    p_.setFontItalic(true);
    p_.print(loc.sNote, true);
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
    const double chartH = chartHeightFor((W - 5) / 1.5, 7, 1 + kOctaveTextLines * lineH);
    printChart(Bare(b ? ComparisonChart(a, *b, false) : SnapshotChart(a, false)), 1.5, 7, W - 3, chartH);

    const QString unit = OctaveUnit(a.sQuantity);
    QString filter = a.sFilter;
    QString range = RangeWord(a.sRange);
    if (b && b->sFilter != a.sFilter)
        filter += QStringLiteral(" (") + b->sFilter + QStringLiteral(")");
    if (b && b->sRange != a.sRange && !RangeWord(b->sRange).isEmpty())
        range += QStringLiteral(" (") + RangeWord(b->sRange) + QStringLiteral(")");

    const double top = chartH + 8;
    p_.setFontSize(12);
    p_.setFontBold(false);
    p_.setFontItalic(false);
    p_.setCurrentX(1.5);
    p_.setCurrentY(top);
    p_.print(QStringLiteral("Type: \t") + QuantityWord(a.sQuantity), true);
    HalfLineDown(p_);
    p_.setCurrentX(1.5);
    p_.print(QStringLiteral("Filter: \t") + filter, true);
    p_.setCurrentX(1.5);
    p_.print(QStringLiteral("Range:\t") + range, true);
    HalfLineDown(p_);
    HalfLineDown(p_);
    p_.setCurrentX(1.5);
    p_.print(QStringLiteral("Recorded on ") + FormatShortDate(a.iDay, a.iMonth, a.iYear) + QStringLiteral(" at ") +
                 FormatHoursMinutes(a.lHour, a.lMinute),
             true);

    p_.setCurrentY(top);
    const QStringList labels = OctaveBandPrintLabels();
    for (int i = 0; i < 10; ++i) {
        QString line = labels[i] + QLatin1Char('\t') + BandValueText(a.asngBand[static_cast<size_t>(i)]) + unit;
        if (b)
            line += QStringLiteral("\t(") + BandValueText(b->asngBand[static_cast<size_t>(i)]) + unit +
                    QLatin1Char(')');
        p_.setCurrentX(W / 2);
        p_.print(line, true);
    }
    p_.setCurrentY(p_.currentY() + 2 * lineH);
    p_.setCurrentX(1.5);
    p_.setFontItalic(true);
    p_.print(a.sNote, true);
    if (b && !b->sNote.isEmpty()) {
        p_.setCurrentX(1.5);
        p_.print(QStringLiteral("(") + b->sNote + QStringLiteral(")"), true);
    }
    p_.setFontItalic(false);
}
