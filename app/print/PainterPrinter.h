#pragma once
// The report printer over a Qt paged device: a QPrinter (paper or "Print to PDF") or a
// QPdfWriter. Centimetres become device pixels here, so fonts keep their point sizes.

#include "print/ReportPrinter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

#include <optional>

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
    // The font of the last text, kept while the report's font settings stay the same.
    struct FontCache {
        QString name;
        double size = -1;
        bool bold = false, italic = false;
        QFont font;
        std::optional<QFontMetricsF> metrics;
    };
    mutable FontCache cache_;
};
