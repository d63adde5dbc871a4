/*
 * Shows a ChartData as a 3D bar graph between a title and a footnote, and tells whether the
 * display can do so. The constructor does not test for OpenGL, so ThreeDChartsAvailable has to be
 * asked before a view is made. setChart replaces the series and texts of the previous chart,
 * though the value axis title may be kept. The graph is a window of its own inside a container
 * widget, which is why picture() has to put the image together from two parts.
 */
#include "analysis/ui/Chart3DView.h"

#include "analysis/ui/ChartPlot.h"

#include <QGuiApplication>
#include <QLabel>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QPainter>
#include <QVBoxLayout>
#include <QtDataVisualization/Q3DBars>
#include <QtDataVisualization/Q3DCamera>
#include <QtDataVisualization/Q3DScene>
#include <QtDataVisualization/QBar3DSeries>
#include <QtDataVisualization/QBarDataProxy>
#include <QtDataVisualization/QCategory3DAxis>
#include <QtDataVisualization/QValue3DAxis>

bool ThreeDChartsAvailable() {
    // Worked out on the first call and kept for the run. That call needs a running
    // QGuiApplication: before it the platform name is empty, and the answer would stay false.
    static const bool available = [] {
        // The offscreen and minimal platforms have no OpenGL windows at all.
        if (QGuiApplication::platformName() != QLatin1String("xcb") &&
            QGuiApplication::platformName() != QLatin1String("wayland"))
            return false;
        QOpenGLContext context;
        if (!context.create() || !context.isValid())
            return false;
        // A context can be created and still not be usable, so it is made current on a small
        // offscreen surface. The surface takes the context's format because the two have to be
        // compatible.
        QOffscreenSurface surface;
        surface.setFormat(context.format());
        surface.create();
        return surface.isValid() && context.makeCurrent(&surface);
    }();
    return available;
}

QString ThreeDFallbackNote() {
    return QStringLiteral("3D charts need OpenGL, which this display does not offer: the chart is shown in 2D.");
}

class Chart3DView::Bars : public Q3DBars {
public:
    using Q3DBars::Q3DBars;
};

Chart3DView::Chart3DView(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    title_ = new QLabel(this);
    QFont f = title_->font();
    f.setPointSize(12);
    f.setBold(true);
    title_->setFont(f);
    title_->setAlignment(Qt::AlignCenter);
    lay->addWidget(title_);
    // Created without a parent, as it is a window and not a widget; the container made below takes
    // ownership of it.
    bars_ = new Bars;
    // Axis labels and titles turn towards the viewer: lying in the floor and walls of the
    // scene they are seen edge-on.
    for (QAbstract3DAxis* axis : std::initializer_list<QAbstract3DAxis*>{bars_->columnAxis(), bars_->rowAxis(),
                                                                        bars_->valueAxis()}) {
        axis->setLabelAutoRotation(90);
        axis->setTitleFixed(false);
    }
    // Seen from the front, a little from the left and above, far enough back that the
    // value labels on both sides stay inside the box.
    bars_->scene()->activeCamera()->setCameraPosition(-25.0f, 20.0f, 80.0f);
    container_ = QWidget::createWindowContainer(bars_, this);
    container_->setMinimumSize(300, 200);
    lay->addWidget(container_, 1);
    footnote_ = new QLabel(this);
    footnote_->setFont(ChartFootnoteFont());
    // Keeps characters such as < in a note from being read as markup.
    footnote_->setTextFormat(Qt::PlainText);
    lay->addWidget(footnote_);
    // This policy makes Qt emit the signal connected below. Its position is relative to this
    // widget, so it is mapped to the screen before being passed on.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit popupRequested(mapToGlobal(pos)); });
}

void Chart3DView::setChart(const ChartData& c) {
    data_ = c;
    title_->setText(c.title);
    title_->setVisible(!c.title.isEmpty());
    footnote_->setText(c.footnote);
    footnote_->setVisible(!c.footnote.isEmpty());
    // seriesList() returns a list of its own, so removing series does not disturb the loop.
    for (QBar3DSeries* s : bars_->seriesList())
        bars_->removeSeries(s);
    for (const ChartSeries& s : c.series) {
        auto* series = new QBar3DSeries;
        auto* row = new QBarDataRow;
        // Every row gets one bar per category: a series with too few values is filled up with 0,
        // and surplus values are ignored.
        for (int i = 0; i < c.categoryCount(); ++i)
            *row << QBarDataItem(float(i < s.values.size() ? s.values[i] : 0.0));
        // The proxy takes over the row, so it is not deleted here.
        series->dataProxy()->addRow(row, s.name);
        series->dataProxy()->setColumnLabels(c.categories);
        series->setName(s.name);
        series->setItemLabelFormat(QStringLiteral("@colLabel: @valueLabel"));
        bars_->addSeries(series);
    }
    // The band labels name the columns on the axis itself (the proxy's labels alone leave
    // it bare); the rows are the series.
    bars_->columnAxis()->setLabels(c.categories);
    // Names follow the order of c.series. A single snapshot has an unnamed series, which gives an
    // empty row label.
    QStringList rows;
    for (const ChartSeries& s : c.series)
        rows << s.name;
    bars_->rowAxis()->setLabels(rows);
    if (!c.keepYTitle)
        bars_->valueAxis()->setTitle(c.yTitle);
    // Asks the axis and not c.yTitle, because with keepYTitle the earlier title is still there and
    // has to stay visible.
    bars_->valueAxis()->setTitleVisible(!bars_->valueAxis()->title().isEmpty());
    bars_->columnAxis()->setTitle(c.xTitle);
    bars_->columnAxis()->setTitleVisible(!c.xTitle.isEmpty());
    // Bars keep the proportions of a single-series graph when a comparison brings a second series.
    bars_->setMultiSeriesUniform(true);
}

QImage Chart3DView::picture() {
    // Rendered at the container's size so that it fits its place in the picture without scaling; 0
    // asks for no antialiasing samples.
    QImage scene = bars_->renderToImage(0, container_->size());
    QImage out(size(), QImage::Format_ARGB32);
    out.fill(palette().color(QPalette::Window));
    QPainter p(&out);
    // Draws the labels and background, but not the content of the embedded OpenGL window. The
    // scene is therefore painted afterwards, over the container's area; in the reverse order the
    // widget could cover it.
    render(&p);
    p.drawImage(container_->geometry().topLeft(), scene);
    return out;
}
