#include "print/ui/ReportCharts.h"

#include "analysis/ui/ChartPlot.h"

#include <QBuffer>
#include <QSvgGenerator>
#include <QSvgRenderer>
#include <qcustomplot.h>

namespace {
// The chart drawn at a screen size as an SVG drawing: lines and texts stay vectors.
QByteArray ChartSvg(const ChartData& chart, int w, int h) {
    QCustomPlot plot;
    plot.resize(w, h);
    DrawChart(plot, chart);
    QByteArray svg;
    QBuffer buffer(&svg);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(w, h));
    generator.setViewBox(QRect(0, 0, w, h));
    generator.setResolution(96);
    {
        QCPPainter painter(&generator);
        plot.toPainter(&painter, w, h);
    }
    return svg;
}
} // namespace

ReportPicture ChartReportPicture(const ChartData& chart) {
    ReportPicture pic;
    pic.name = chart.title;
    pic.size = QSizeF(1000, 600);
    pic.paint = [chart](QPainter& p, const QRectF& target, const QRectF&) {
        // Laid out at the rectangle's size on a 96 dpi screen, so that the chart's fonts
        // keep their screen point sizes on paper, then drawn into the rectangle.
        const double dpi = p.device() ? p.device()->logicalDpiX() : 96;
        const int w = std::clamp(static_cast<int>(target.width() * 96 / dpi), 300, 4000);
        const int h = std::max(100, static_cast<int>(w * target.height() / std::max(1.0, target.width())));
        QSvgRenderer renderer(ChartSvg(chart, w, h));
        // One scale for both directions: texts stay texts in a PDF.
        const double scale = target.width() / w;
        renderer.render(&p, QRectF(target.topLeft(), QSizeF(w * scale, h * scale)));
    };
    return pic;
}
