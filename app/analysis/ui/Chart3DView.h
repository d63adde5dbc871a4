#pragma once
// Three-dimensional bar charts for the chart box when "Use3D" is set. They need an
// OpenGL context, which not every display gives (the offscreen platform never does);
// the caller asks first and draws the 2D chart otherwise.

#include "analysis/ChartData.h"

#include <QWidget>

class QLabel;

// True when 3D charts can be drawn here: a windowing platform with a working OpenGL
// context. Checked once per run.
bool ThreeDChartsAvailable();

// The status text shown when a 3D chart had to be drawn in 2D.
QString ThreeDFallbackNote();

class Chart3DView : public QWidget {
    Q_OBJECT
public:
    explicit Chart3DView(QWidget* parent = nullptr);
    // Draws the chart's series as rows of bars over its categories, with its title,
    // vertical axis title and footnote.
    void setChart(const ChartData& data);
    const ChartData& chart() const { return data_; }
    QImage picture();

signals:
    void popupRequested(const QPoint& globalPos);

private:
    ChartData data_;
    QLabel* title_ = nullptr;
    QLabel* footnote_ = nullptr;
    QWidget* container_ = nullptr;
    class Bars;
    Bars* bars_ = nullptr;
};
