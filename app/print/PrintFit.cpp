#include "print/PrintFit.h"

#include <algorithm>

namespace {
const QChar kEllipsis(0x2026);

// Restores the font size when the fitting is done.
struct SizeKeeper {
    ReportPrinter& p;
    double size;
    explicit SizeKeeper(ReportPrinter& printer) : p(printer), size(printer.fontSize()) {}
    ~SizeKeeper() { p.setFontSize(size); }
};
} // namespace

FittedText FitText(ReportPrinter& p, const QString& text, double width) {
    const SizeKeeper keep(p);
    FittedText f{text, keep.size, p.textWidth(text)};
    if (text.isEmpty() || f.width <= width)
        return f;
    if (width <= 0)
        return {QString(), keep.size, 0};
    // Text widths grow with the font size: try the size that would just fit, then step
    // down, as fonts do not scale exactly.
    const double smallest = keep.size * kSmallestShrink;
    double size = std::max(smallest, keep.size * width / f.width);
    for (;;) {
        p.setFontSize(size);
        const double w = p.textWidth(text);
        if (w <= width)
            return {text, size, w};
        if (size <= smallest)
            break;
        size = std::max(smallest, size * 0.95);
    }
    // Still too wide at the smallest size: keep the longest start that fits with "…".
    int lo = 0, hi = static_cast<int>(text.size()) - 1;
    while (lo < hi) {
        const int mid = (lo + hi + 1) / 2;
        if (p.textWidth(text.left(mid) + kEllipsis) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QString cut = text.left(lo).trimmed() + kEllipsis;
    const double w = p.textWidth(cut);
    if (w > width)
        return {QString(), size, 0};
    return {cut, size, w};
}

double PrintWithin(ReportPrinter& p, double x, double y, const QString& text, double width) {
    const FittedText f = FitText(p, text, width);
    const double size = p.fontSize();
    p.setCurrentX(x);
    p.setCurrentY(y);
    if (f.size != size)
        p.setFontSize(f.size);
    p.print(f.text, false);
    if (f.size != size)
        p.setFontSize(size);
    return f.width;
}

void PrintCentredLine(ReportPrinter& p, const QString& text) {
    const double room = p.scaleWidth() - 3;
    const FittedText f = FitText(p, text, room);
    PrintWithin(p, (p.scaleWidth() - f.width) / 2, p.currentY(), text, room);
    p.newLine();
}
