#pragma once
// Texts that must stay inside a width on paper: a value wider than its column, a heading
// longer than the room beside the logo, a line that would run past the frame. Such a text
// is printed smaller, down to a limit, and what still does not fit is cut with "…", so
// that it never overlaps its neighbour or leaves the page.

#include "print/ReportPrinter.h"

// Keeps charts clear of the footer rule at H - 1.5.
constexpr double kFooterClearance = 0.3;
// Gap kept between a text and the next column, in centimetres.
constexpr double kColumnGap = 0.1;
// A text is printed at no less than this share of the font size before it is cut.
constexpr double kSmallestShrink = 0.7;

struct FittedText {
    QString text;
    double size = 0;  // font size to print it in
    double width = 0; // its width in that size
};

// How text fits into width in the printer's current font (the font is left unchanged).
FittedText FitText(ReportPrinter& p, const QString& text, double width);

// Prints text with its top left at (x, y), staying on the line, fitted into width; the
// font size is back to what it was afterwards. Returns the printed width.
double PrintWithin(ReportPrinter& p, double x, double y, const QString& text, double width);

// Prints a line centred between the frame's ends (fitted into them) at the current y and
// moves to the next line.
void PrintCentredLine(ReportPrinter& p, const QString& text);

// Keeps the printer's font while other fonts are used, and puts it back on restore().
struct FontKeeper {
    ReportPrinter& p;
    QString name;
    double size;
    bool bold, italic;
    explicit FontKeeper(ReportPrinter& printer)
        : p(printer), name(printer.fontName()), size(printer.fontSize()), bold(printer.fontBold()),
          italic(printer.fontItalic()) {}
    void restore() const {
        p.setFontName(name);
        p.setFontSize(size);
        p.setFontBold(bold);
        p.setFontItalic(italic);
    }
};
