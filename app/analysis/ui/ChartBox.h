#pragma once
// The chart box of the right pane (ChartBox with Chart1): the snapshot chart, the
// comparison and the location chart; 3D where the display can, else 2D with a note.
// Also the location table page (the readings of a survey location).

#include "analysis/ChartData.h"

#include <QWidget>

class ChartWidget;
class Chart3DView;
class QStackedLayout;
class QTableWidget;
struct SurveyLocation;

class ChartBox : public QWidget {
    Q_OBJECT
public:
    explicit ChartBox(QWidget* parent = nullptr);

    // Draws a chart; false when a 3D chart was asked for but had to be drawn in 2D.
    bool showChart(const ChartData& data);
    // The chart copy: picture and data text, two line breaks and the footnote.
    void copyChart();
    const ChartData& chart() const;

    ChartWidget* Chart1 = nullptr;

signals:
    void popupRequested(const QPoint& globalPos);

private:
    QStackedLayout* stack_ = nullptr;
    Chart3DView* chart3D_ = nullptr;
    bool showing3D_ = false;
};

class LocationTablePage : public QWidget {
    Q_OBJECT
public:
    explicit LocationTablePage(QWidget* parent = nullptr);
    void showLocation(const SurveyLocation& loc);
    QTableWidget* grid = nullptr;

signals:
    void popupRequested(const QPoint& globalPos);
};
