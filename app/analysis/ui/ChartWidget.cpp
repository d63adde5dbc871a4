#include "analysis/ui/ChartWidget.h"

#include "analysis/ui/ChartPlot.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

ChartWidget::ChartWidget(QWidget* parent) : QCustomPlot(parent) {
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit popupRequested(mapToGlobal(pos)); });
    setMinimumSize(200, 150);
    // No interaction: the chart is a picture of the data, as the results tables are.
    setInteractions({});
}

void ChartWidget::setChart(const ChartData& data) {
    data_ = data;
    DrawChart(*this, data_);
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    // Whether the labels fit side by side depends on the width.
    if (!data_.isEmpty()) {
        OrientChartLabels(*this, data_);
        replot(rpQueuedReplot);
    }
}

QImage ChartWidget::picture() {
    const QSize s = size().isEmpty() ? QSize(800, 500) : size();
    return toPixmap(s.width(), s.height()).toImage();
}

void ChartWidget::copyToClipboard(const QString& text) { SetClipboardTextAndImage(text, picture()); }

void SetClipboardTextAndImage(const QString& text, const QImage& image) {
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    auto* mime = new QMimeData;
    mime->setText(text);
    if (!image.isNull())
        mime->setImageData(image);
    cb->setMimeData(mime);
}
