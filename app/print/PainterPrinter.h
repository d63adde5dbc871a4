#pragma once
// The report printer over a Qt paged device: a QPrinter (paper or "Print to PDF") or a
// QPdfWriter. Centimetres become device pixels here, so fonts keep their point sizes.

#include "print/ReportPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class QPagedPaintDevice;

class PainterPrinter : public ReportPrinterBase {
public:
    // The device must outlive the printer; nothing is drawn until the first output.
    explicit PainterPrinter(QPagedPaintDevice& device);
    ~PainterPrinter() override;

    void setLandscape(bool landscape) override;
    bool landscape() const override;
    double scaleWidth() const override;
    double scaleHeight() const override;

    double textWidth(const QString& text) const override;
    double textHeight(const QString& text) const override;

    void line(double x1, double y1, double x2, double y2) override;
    void paintPicture(const ReportPicture& picture, double x, double y, double width, double height,
                      const QRectF& source = QRectF()) override;
    void endDoc() override;

    // The font family a report font name stands for on this machine ("Arial" is served
    // by its metric twin when it is not installed).
    static QString FamilyFor(const QString& name);

protected:
    void drawText(double x, double y, const QString& text) override;
    void startPage() override;

private:
    const QFont& currentFont() const;
    const QFontMetricsF& metrics() const;
    QPainter& painter();
    double px(double cm) const { return cm * dpi_ / 2.54; }

    QPagedPaintDevice& device_;
    QPainter painter_;
    double dpi_;
    bool ended_ = false;
    // Every font the report used, with its metrics and the widths of the texts measured in
    // it: a report uses a few fonts for many thousands of texts, most of them repeated
    // (figures, labels), and fitting a text measures it before it is drawn.
    struct FontEntry {
        QString name;
        double size = -1;
        bool bold = false, italic = false;
        QFont font;
        std::optional<QFontMetricsF> metrics;
        QHash<QString, double> widths; // device pixels
    };
    static constexpr qsizetype kMostWidthsKept = 1 << 16;
    FontEntry& currentEntry() const;
    mutable std::vector<std::unique_ptr<FontEntry>> fonts_;
    mutable FontEntry* current_ = nullptr;
    const FontEntry* painterFont_ = nullptr; // the font set on the painter
};
