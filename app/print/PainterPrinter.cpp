#include "print/PainterPrinter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>

#include <cmath>

PainterPrinter::PainterPrinter(QPagedPaintDevice& device) : device_(device), dpi_(device.logicalDpiX()) {}

PainterPrinter::~PainterPrinter() {
    if (painter_.isActive())
        painter_.end();
}

void PainterPrinter::setLandscape(bool landscape) {
    if (!painter_.isActive())
        device_.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

bool PainterPrinter::landscape() const { return device_.pageLayout().orientation() == QPageLayout::Landscape; }

double PainterPrinter::scaleWidth() const { return device_.width() * 2.54 / dpi_; }
double PainterPrinter::scaleHeight() const { return device_.height() * 2.54 / dpi_; }

QString PainterPrinter::FamilyFor(const QString& name) {
    if (name.compare(QLatin1String("Arial"), Qt::CaseInsensitive) != 0)
        return name;
    // Each question to the font database resolves aliases through fontconfig, slow enough to
    // dominate a long report: the answer is kept for the run.
    static const bool useLiberation = !QFontDatabase::hasFamily(QStringLiteral("Arial")) &&
                                      QFontDatabase::hasFamily(QStringLiteral("Liberation Sans"));
    return useLiberation ? QStringLiteral("Liberation Sans") : name;
}

PainterPrinter::FontEntry& PainterPrinter::currentEntry() const {
    const auto same = [this](const FontEntry& e) {
        return e.size == fontSize() && e.bold == fontBold() && e.italic == fontItalic() && e.name == fontName();
    };
    if (current_ && same(*current_))
        return *current_;
    for (const auto& e : fonts_)
        if (same(*e))
            return *(current_ = e.get());
    auto e = std::make_unique<FontEntry>();
    e->name = fontName();
    e->size = fontSize();
    e->bold = fontBold();
    e->italic = fontItalic();
    QFont f(FamilyFor(e->name));
    f.setPointSizeF(e->size > 0 ? e->size : 1);
    f.setBold(e->bold);
    f.setItalic(e->italic);
    e->font = QFont(f, &device_);
    e->metrics.emplace(e->font, &device_);
    fonts_.push_back(std::move(e));
    return *(current_ = fonts_.back().get());
}

const QFont& PainterPrinter::currentFont() const {
    return currentEntry().font;
}

const QFontMetricsF& PainterPrinter::metrics() const {
    return *currentEntry().metrics;
}

namespace {
// A soft hyphen is a visible hyphen on paper (units such as mm s-1 use it); fonts here
// would draw nothing.
QString Visible(QString text) { return text.replace(QChar(0x00AD), QLatin1Char('-')); }

// Print zones of 14 characters from the left edge: a TAB moves on to the next zone. The
// character is a lower-case x, whose width in these fonts lines the reports' labels up
// ("Type:" with two TABs, "Detector:" with one).
double ZoneWidth(const QFontMetricsF& fm) { return 14 * fm.horizontalAdvance(QLatin1Char('x')); }

bool NeedsZones(const QString& text) {
    for (QChar c : text)
        if (c == QLatin1Char('\t') || c == QChar(0x00AD))
            return true;
    return false;
}

// Device x after drawing text from x (TABs expanded); draws when painter is set.
double RunText(const QFontMetricsF& fm, double x, double baseline, const QString& text, QPainter* painter) {
    const QStringList parts = Visible(text).split(QLatin1Char('\t'));
    const double zone = ZoneWidth(fm);
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0 && zone > 0)
            x = (std::floor(x / zone + 1e-9) + 1) * zone;
        if (painter && !parts[i].isEmpty())
            painter->drawText(QPointF(x, baseline), parts[i]);
        if (i + 1 < parts.size() || !painter)
            x += fm.horizontalAdvance(parts[i]);
    }
    return x;
}
} // namespace

double PainterPrinter::textWidth(const QString& text) const {
    FontEntry& e = currentEntry();
    auto it = e.widths.constFind(text);
    if (it == e.widths.cend()) {
        // Bounded: a report of many distinct texts measures again rather than grow without end.
        if (e.widths.size() >= kMostWidthsKept)
            e.widths.clear();
        const QFontMetricsF& fm = *e.metrics;
        it = e.widths.insert(text, NeedsZones(text) ? RunText(fm, 0, 0, text, nullptr) : fm.horizontalAdvance(text));
    }
    return *it * 2.54 / dpi_;
}

double PainterPrinter::textHeight(const QString&) const {
    return metrics().lineSpacing() * 2.54 / dpi_;
}

QPainter& PainterPrinter::painter() {
    if (!painter_.isActive()) {
        if (ended_ || !painter_.begin(&device_))
            throw ReportError("the printer could not be opened");
        painterFont_ = nullptr;
        painter_.setRenderHint(QPainter::Antialiasing);
        painter_.setRenderHint(QPainter::TextAntialiasing);
    }
    return painter_;
}

void PainterPrinter::drawText(double x, double y, const QString& text) {
    QPainter& p = painter();
    const FontEntry& e = currentEntry();
    if (painterFont_ != &e) {
        p.setFont(e.font);
        painterFont_ = &e;
    }
    p.setPen(Qt::black);
    const QFontMetricsF& fm = *e.metrics;
    const QPointF at(px(x), px(y) + fm.ascent());
    if (NeedsZones(text))
        RunText(fm, at.x(), at.y(), text, &p);
    else
        p.drawText(at, text);
}

void PainterPrinter::line(double x1, double y1, double x2, double y2) {
    QPainter& p = painter();
    // Line widths count pixels of a 300 dpi printer, whatever the device's resolution.
    p.setPen(QPen(Qt::black, drawWidth() * dpi_ / 300.0, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(px(x1), px(y1)), QPointF(px(x2), px(y2)));
}

void PainterPrinter::paintPicture(const ReportPicture& picture, double x, double y, double width, double height,
                                  const QRectF& source) {
    QPainter& p = painter();
    if (picture.isNull() || width <= 0 || height <= 0)
        return;
    p.save();
    const QRectF target(px(x), px(y), px(width), px(height));
    p.setClipRect(target);
    picture.paint(p, target, source);
    p.restore();
}

void PainterPrinter::startPage() {
    painter();
    if (!device_.newPage())
        throw ReportError("a new page could not be started");
}

void PainterPrinter::endDoc() {
    painter();
    painter_.end();
    ended_ = true;
}
