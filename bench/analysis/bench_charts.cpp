// The history chart of one measurement with 32767 samples and four series (HAV, choice
// 0), computed and drawn at 1600 x 900 offscreen, against a baseline that draws the same
// points as four QPainter::drawPolyline calls at the same size (target ratio: 3 or less).
// Also the first page of the history table: building its 726 rows must not grow with the
// measurement's sample count.
#include "analysis/HistoryCharts.h"
#include "analysis/ui/ChartPlot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>
#include <qcustomplot.h>

namespace {
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

Measurement Log(int samples) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> acc(0.1f, 9.0f);
    Measurement m;
    m.iIntegration = 2;
    m.iStartHour = 8;
    m.iHistoryInterval = 1;
    m.lHistoryBytes = samples * 36;
    m.sInstrument = QStringLiteral("Quivra 4410");
    m.aHistory.resize(size_t(samples));
    for (TimeHistorySample& s : m.aHistory)
        for (float& v : s.sng)
            v = acc(rng);
    return m;
}

const QSize kSize(1600, 900);

// The chart as the program makes it: chart data computed, drawn by QCustomPlot into an image.
double ChartMs(const Measurement& m) {
    QElapsedTimer t;
    t.start();
    const ChartData c = HistoryChart(m, ModeHAV, 0, 1);
    QCustomPlot plot;
    plot.resize(kSize);
    DrawChart(plot, c);
    const QPixmap pm = plot.toPixmap(kSize.width(), kSize.height());
    return t.nsecsElapsed() / 1e6;
}

// The same points as four raw polylines, scaled into the same picture.
double BaselineMs(const Measurement& m) {
    QElapsedTimer t;
    t.start();
    const int n = int(m.aHistory.size());
    QPixmap pm(kSize);
    pm.fill(Qt::white);
    QPainter p(&pm);
    const double sx = (kSize.width() - 1) / double(std::max(1, n - 1));
    const double sy = (kSize.height() - 1) / 16.0;
    std::vector<QPointF> pts(static_cast<size_t>(n));
    for (int series = 0; series < 4; ++series) {
        for (int i = 0; i < n; ++i) {
            const TimeHistorySample& s = m.aHistory[size_t(i)];
            const double v = series < 3 ? s.at(series, 0)
                                        : std::sqrt(s.at(0, 0) * s.at(0, 0) + s.at(1, 0) * s.at(1, 0) +
                                                    s.at(2, 0) * s.at(2, 0));
            pts[size_t(i)] = QPointF(i * sx, kSize.height() - 1 - v * sy);
        }
        p.setPen(QPen(QColor::fromHsv(series * 80, 200, 200), 1));
        p.drawPolyline(pts.data(), n);
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

double PageMs(const Measurement& m) {
    QElapsedTimer t;
    t.start();
    const HistoryTablePage page = BuildHistoryTablePage(m, ModeHAV, 0, 0);
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    const Measurement big = Log(32767);
    std::vector<double> chart, base;
    ChartMs(big);
    BaselineMs(big);
    for (int i = 0; i < 7; ++i) {
        chart.push_back(ChartMs(big));
        base.push_back(BaselineMs(big));
    }
    const double c = Median(chart), b = Median(base);
    std::printf("history chart, 32767 samples x 4 series at 1600x900: %.1f ms (median of 7)\n", c);
    std::printf("baseline, 4 x drawPolyline of the same points:      %.1f ms\n", b);
    std::printf("ratio: %.2f (target <= 3)\n", c / b);

    for (int samples : {1000, 32767}) {
        const Measurement m = Log(samples);
        std::vector<double> page;
        for (int i = 0; i < 15; ++i)
            page.push_back(PageMs(m));
        std::printf("history table page 0 (725 rows) of %5d samples: %.2f ms\n", samples, Median(page));
    }
    return 0;
}
