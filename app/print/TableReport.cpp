#include "print/TableReport.h"

#include "core/Prompter.h"
#include "core/TableDescription.h"
#include "print/PrintManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace {
constexpr double kLeft = 1.5;
constexpr double kTop = 6.5;       // the header row, as in the group report
constexpr double kBottomGap = 2.0; // clear of the footer rule at H - 1.5
constexpr double kColumnGap = 0.35;
constexpr double kFontSize = 10;
constexpr double kSmallestFont = 6;
constexpr double kBlockGap = 1.0;       // between the side-by-side parts of a narrow table
constexpr int kMostBlocks = 3;
constexpr double kTallestPicture = 7.0; // cm: a picture leaves room for the table under it

class TablePrinter {
public:
    TablePrinter(PrintManager& pm, ReportPrinter& p, const TableReport& t) : pm_(pm), p_(p), t_(t) {}

    void run() {
        p_.setFontName(QStringLiteral("Arial"));
        startTable({QString(), t_.headers, t_.rows, t_.figures});
        startPage();
        printPictures();
        printTableTop();
        printRows();
        for (const TableSection& section : t_.sections) {
            y_ += lineHeight_;
            startTable(section);
            // The section's heading, headers and first row stay together.
            if (y_ + 3 * lineHeight_ > bottom())
                startPage();
            printTableTop();
            printRows();
        }
        if (!t_.notes.isEmpty()) {
            y_ += lineHeight_;
            p_.setFontBold(true);
            for (const QString& note : t_.notes) {
                if (y_ + lineHeight_ > bottom())
                    startPage(); // a page of notes repeats no table's headers
                p_.setCurrentX(kLeft);
                p_.setCurrentY(y_);
                p_.print(note, true);
                y_ += lineHeight_;
            }
        }
        p_.endDoc();
    }

private:
    // The font size and columns for a table.
    void startTable(const TableSection& table) {
        table_ = table;
        // A wide table prints smaller rather than with its columns on top of each other.
        const double space = p_.scaleWidth() - 2 * kLeft;
        for (fontSize_ = kFontSize;; fontSize_ -= 0.5) {
            p_.setFontSize(fontSize_);
            bool shrunk = false;
            widths_ = TableReportWidths(p_, table_, space, &shrunk);
            if (!shrunk || fontSize_ <= kSmallestFont)
                break;
        }
        lineHeight_ = p_.textHeight(QStringLiteral("Xy"));
        // A narrow table uses the page's width: its rows run on in a second (third) part
        // beside the first, each under its own headers.
        tableWidth_ = 0;
        for (double w : widths_)
            tableWidth_ += w;
        blocks_ = tableWidth_ > 0 ? std::clamp(int((space + kBlockGap) / (tableWidth_ + kBlockGap)), 1, kMostBlocks) : 1;
        block_ = 0;
    }

    // The pictures across the page, each as wide as it may be at its proportions, all of them
    // on the first page with room for the table's first rows under them.
    void printPictures() {
        const double width = p_.scaleWidth() - 2 * kLeft;
        QVector<QSizeF> sizes;
        double total = 0;
        for (const ReportPicture& picture : t_.pictures) {
            QSizeF s;
            if (!picture.isNull()) {
                s = {width, width * picture.size.height() / picture.size.width()};
                if (s.height() > kTallestPicture)
                    s *= kTallestPicture / s.height();
                total += s.height() + lineHeight_ / 2;
            }
            sizes << s;
        }
        const double room = bottom() - y_ - 5 * lineHeight_;
        const double scale = total > room && total > 0 ? std::max(0.0, room) / total : 1.0;
        for (int i = 0; i < t_.pictures.size(); ++i) {
            if (sizes[i].isEmpty())
                continue;
            const QSizeF s = sizes[i] * scale;
            p_.paintPicture(t_.pictures[i], kLeft + (width - s.width()) / 2, y_, s.width(), s.height());
            y_ += s.height() + lineHeight_ / 2;
        }
    }

    void printRows() {
        for (const QStringList& row : table_.rows) {
            makeRoom();
            printRow(row, false);
        }
        // What follows goes under the longest part, across the page.
        y_ = std::max(y_, lowest_);
        blocks_ = 1;
        block_ = 0;
    }

    // On a page 27.7 high the limit is 25.7. With lines of 0.4, 48 of them from 6.5 end exactly
    // there, and the 1e-9 keeps rounding from pushing the last one over.
    double bottom() const { return p_.scaleHeight() - kBottomGap + 1e-9; }

    void startPage() {
        ++page_;
        if (page_ > 1)
            p_.newPage();
        pm_.PrintSetPage(t_.title, page_);
        p_.setFontSize(16);
        p_.setFontBold(false);
        p_.setCurrentX((p_.scaleWidth() - p_.textWidth(t_.heading)) / 2);
        p_.setCurrentY(5.5);
        p_.print(t_.heading, true);
        p_.setFontSize(fontSize_);
        y_ = kTop;
        lowest_ = kTop;
        block_ = 0;
    }

    // The table's heading (a further table's) and its headers.
    void printTableTop() {
        blockTop_ = y_;
        if (!table_.heading.isEmpty()) {
            p_.setFontBold(true);
            p_.setCurrentX(kLeft);
            p_.setCurrentY(y_);
            p_.print(table_.heading, true);
            y_ += lineHeight_;
        }
        printRow(table_.headers, true);
    }

    void makeRoom() {
        if (y_ + lineHeight_ <= bottom())
            return;
        if (block_ + 1 < blocks_) {
            ++block_;
            y_ = blockTop_;
            if (!table_.heading.isEmpty())
                y_ += lineHeight_;
            printRow(table_.headers, true);
            return;
        }
        startPage();
        printTableTop();
    }

    void printRow(const QStringList& cells, bool bold) {
        p_.setFontBold(bold);
        double x = kLeft + block_ * (tableWidth_ + kBlockGap);
        for (int c = 0; c < widths_.size(); ++c) {
            if (c < cells.size() && !cells[c].isEmpty()) {
                double at = x;
                if (table_.figures.value(c))
                    at = std::max(x, x + widths_[c] - kColumnGap - p_.textWidth(cells[c]));
                p_.setCurrentX(at);
                p_.setCurrentY(y_);
                p_.print(cells[c], false);
            }
            x += widths_[c];
        }
        p_.setFontBold(false);
        y_ += lineHeight_;
        lowest_ = std::max(lowest_, y_);
    }

    PrintManager& pm_;
    ReportPrinter& p_;
    const TableReport& t_;
    TableSection table_; // the table being printed
    QVector<double> widths_;
    double fontSize_ = kFontSize;
    double lineHeight_ = 0.4;
    double y_ = kTop;
    int page_ = 0;
    double tableWidth_ = 0;
    int blocks_ = 1, block_ = 0; // the side-by-side parts of the table on a page, the one filled
    double blockTop_ = kTop;     // where the parts of the table start on this page
    double lowest_ = kTop;       // under the lowest row of the page
};
} // namespace

TableSection TableSectionOf(const QString& heading, const TextTable& table) {
    TableSection s{heading, table.headers(), table.cells, {}};
    for (const TableColumn& c : table.columns)
        s.figures << IsFigure(c.kind);
    return s;
}

TableReport TableReportOf(const QString& title, const QString& heading, const TextTable& table) {
    const TableSection s = TableSectionOf(heading, table);
    TableReport r;
    r.title = title;
    r.heading = heading;
    r.headers = s.headers;
    r.rows = s.rows;
    r.figures = s.figures;
    return r;
}

// Each column gets its widest text plus the gap, with headers measured bold and cells plain, as
// printRow prints them. If the total exceeds the space, all widths shrink by the same factor: 20
// into 16 turns 2.5 into 2.0.
QVector<double> TableReportWidths(ReportPrinter& p, const TableSection& t, double space, bool* shrunk) {
    QVector<double> widths(t.headers.size(), 0.0);
    const bool bold = p.fontBold();
    for (int c = 0; c < widths.size(); ++c) {
        p.setFontBold(true);
        widths[c] = p.textWidth(t.headers[c]);
        p.setFontBold(false);
        for (const QStringList& row : t.rows)
            if (c < row.size())
                widths[c] = std::max(widths[c], p.textWidth(row[c]));
        widths[c] += kColumnGap;
    }
    p.setFontBold(bold);
    double total = 0;
    for (double w : widths)
        total += w;
    const bool tooWide = total > space && total > 0;
    if (tooWide)
        for (double& w : widths)
            w *= space / total;
    if (shrunk)
        *shrunk = tooWide;
    return widths;
}

bool PrintTableReport(PrintManager& pm, ReportPrinter& p, const TableReport& t, Prompter& prompts) {
    try {
        TablePrinter(pm, p, t).run();
        return true;
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its handler has to come first.
        prompts.message(
            QStringLiteral("Error - Out of memory occured in Routine PrintData.\nCalculations abandoned"));
    } catch (const std::exception& e) {
        prompts.message(QStringLiteral("Error - ") + QString::fromLocal8Bit(e.what()) +
                        QStringLiteral(" occured in Routine PrintData.\nCalculations abandoned"));
    }
    return false;
}
