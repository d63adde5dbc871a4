#pragma once
// A chart on screen: a QCustomPlot that keeps the data it was drawn from, so that it can
// turn its labels upright when it gets narrow, copy itself (picture and data together)
// and be drawn again onto a printed page.

#include "analysis/ChartData.h"

#include <qcustomplot.h>

class ChartWidget : public QCustomPlot {
    Q_OBJECT
public:
    explicit ChartWidget(QWidget* parent = nullptr);

    void setChart(const ChartData& data);
    const ChartData& chart() const { return data_; }

    // The chart as a picture at its present size.
    QImage picture();
    // Clears the clipboard and puts the picture and text on it together: a spreadsheet
    // takes the text, a document the picture.
    void copyToClipboard(const QString& text);

signals:
    // A right-button click: the element's pop-up menu opens there.
    void popupRequested(const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ChartData data_;
};

// Puts a text and a picture on the clipboard in one piece.
void SetClipboardTextAndImage(const QString& text, const QImage& image);
