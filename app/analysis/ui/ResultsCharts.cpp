/*
 * Creates the history table, the history and trend charts and the summary box inside the host
 * widgets made by ResultsView, and gives the view the callbacks that draw them. Each rebuild in
 * the view calls the summary callback, which also marks both history views as not drawn; the view
 * then asks for a history drawing when its tab is shown. The drawings read the current folder,
 * group and measurement from the shared workspace at each call. The hosts and their layouts must
 * exist before the constructor runs, and the object lives as a child of the view.
 */
#include "analysis/ui/ResultsCharts.h"

#include "analysis/HistoryCharts.h"
#include "analysis/SummaryText.h"
#include "analysis/ui/ChartWidget.h"
#include "analysis/ui/HistoryTableView.h"
#include "analysis/ui/ResultsView.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/Twips.h"
#include "model/FolderTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

namespace {
// The instance built last, which the free DisplaySummaryText() reaches. It is null before one is
// built and after that one is destroyed, and the call then does nothing.
ResultsCharts* gResultsCharts = nullptr;

// A right-button press on the summary box opens the group menu.
class SummaryPopup : public QObject {
public:
    SummaryPopup(QObject* parent, ResultsView& view) : QObject(parent), view_(view) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            emit view_.popupRequested(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            // The press is consumed, so the text box does not handle it as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ResultsView& view_;
};

// A chart on a scrolling tab page is as wide as the visible part of the page, not as the
// (often wider) results grid above it, so that its right side and legend stay in view.
class FitToViewport : public QObject {
public:
    FitToViewport(QWidget* chart) : QObject(chart), chart_(chart) {
        // Climbs to the nearest enclosing scroll area and watches its viewport. The search runs
        // only here, so the chart must already have its parents when the filter is made.
        for (QWidget* p = chart->parentWidget(); p; p = p->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(p)) {
                area->viewport()->installEventFilter(this);
                break;
            }
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            // Both positions are taken in window coordinates, so left is the chart's offset from
            // the viewport's left edge; it turns negative when the page is scrolled sideways and
            // then counts as 0. A viewport 600 wide with the chart 11 pixels in allows 600 - 11 -
            // 12 = 577, but never less than the chart's minimum width.
            const int left = chart_->mapTo(chart_->window(), QPoint()).x() -
                             static_cast<QWidget*>(watched)->mapTo(chart_->window(), QPoint()).x();
            chart_->setMaximumWidth(std::max(chart_->minimumWidth(),
                                             static_cast<QWidget*>(watched)->width() - std::max(0, left) - 12));
        }
        return false;
    }

private:
    QWidget* chart_;
};

void Format(QTextEdit* box, const QString& text) {
    QTextDocument* doc = box->document();
    QTextCursor cur(doc);
    // pointSize() is -1 for a font sized in pixels; 9 then serves as the base.
    const int base = box->font().pointSize() > 0 ? box->font().pointSize() : 9;
    // The heading: characters 2 to 21 of the text.
    QTextCharFormat heading;
    heading.setFontWeight(QFont::Bold);
    heading.setFontPointSize(base + 2);
    cur.setPosition(kSummaryHeadingStart);
    // characterCount() includes the final paragraph separator, so one less is the last position a
    // cursor can take; a text that ends inside the heading is bold to its end.
    cur.setPosition(std::min(kSummaryHeadingStart + kSummaryHeadingLength, doc->characterCount() - 1),
                    QTextCursor::KeepAnchor);
    cur.mergeCharFormat(heading);
    // The rule of underscores in blue.
    const QString rule(kSummaryRuleLength, QLatin1Char('_'));
    const QTextCursor found = doc->find(rule);
    if (!found.isNull() && text.contains(rule)) {
        QTextCharFormat blue;
        blue.setForeground(QColor(0, 0, 255));
        QTextCursor r = found;
        r.mergeCharFormat(blue);
    }
    // The tab stops go on every paragraph: the layout takes a paragraph's own tab
    // positions and ignores the document's default ones.
    QList<QTextOption::Tab> tabs;
    for (int twips : kSummaryTabStops)
        tabs << QTextOption::Tab(TwipsToPixels(twips), QTextOption::LeftTab);
    QTextBlockFormat stops;
    stops.setTabPositions(tabs);
    QTextCursor all(doc);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(stops);
}
} // namespace

void DisplaySummaryText() {
    if (gResultsCharts)
        gResultsCharts->DisplaySummaryText();
}

ResultsCharts::ResultsCharts(ResultsView& view) : QObject(&view), view_(view) {
    gResultsCharts = this;
    historyTable = new HistoryTableView(view.historyTableHost);
    view.historyTableHost->layout()->addWidget(historyTable);
    connect(historyTable, &HistoryTableView::popupRequested, &view, &ResultsView::popupRequested);

    chartHistory = new ChartWidget(view.historyChartHost);
    chartHistory->setObjectName(QStringLiteral("chartHistory"));
    chartHistory->setMinimumHeight(320);
    view.historyChartHost->layout()->addWidget(chartHistory);
    new FitToViewport(chartHistory);
    connect(chartHistory, &ChartWidget::popupRequested, &view, &ResultsView::popupRequested);

    chartLocation = new ChartWidget(view.trendHost);
    chartLocation->setObjectName(QStringLiteral("chartLocation"));
    chartLocation->setMinimumHeight(320);
    view.trendHost->layout()->addWidget(chartLocation);
    new FitToViewport(chartLocation);
    connect(chartLocation, &ChartWidget::popupRequested, &view, &ResultsView::popupRequested);

    rtfSummary = new QTextEdit(view.summaryHost);
    rtfSummary->setObjectName(QStringLiteral("rtfSummary"));
    rtfSummary->setReadOnly(true);
    rtfSummary->setLineWrapMode(QTextEdit::NoWrap);
    rtfSummary->viewport()->installEventFilter(new SummaryPopup(rtfSummary, view));
    view.summaryHost->layout()->addWidget(rtfSummary);

    for (int k = 0; k < 2; ++k)
        connect(view.comboChartData[static_cast<size_t>(k)], &QComboBox::activated, this,
                [this, k](int index) { onChartDataChosen(k, index); });

    view.drawHistoryTable = [this] { DrawHistoryTable(); };
    view.drawHistoryGraph = [this] { DrawHistoryChart(); };
    view.drawTrend = [this] { DrawTrend(); };
    view.displaySummaryText = [this] {
        // Every rebuild is a new measurement: its history views are drawn on first display.
        tableDrawn_ = chartDrawn_ = false;
        DisplaySummaryText();
    };
    view.copyChart = [this](int tab) {
        ChartWidget* w = tab == ResultsView::TabTrend ? chartLocation : chartHistory;
        w->copyToClipboard(ChartDataText(w->chart()));
    };
}

ResultsCharts::~ResultsCharts() {
    if (gResultsCharts == this)
        gResultsCharts = nullptr;
}

void ResultsCharts::onChartDataChosen(int selector, int index) {
    // The view turns this flag off while it refills the selectors, so that filling them draws
    // nothing.
    if (!gApp.gChartComboEvents)
        return;
    // The two selectors stay in step; both views follow the choice.
    QComboBox* other = view_.comboChartData[static_cast<size_t>(1 - selector)];
    {
        const QSignalBlocker block(other);
        other->setCurrentIndex(index);
    }
    // The view with the used selector is redrawn; the other only if it was drawn before. Choosing
    // entry 2 on the table page before the graph was opened sets both selectors to 2, and the
    // graph picks that up when its tab is first shown.
    if (selector == 0 || tableDrawn_)
        DrawHistoryTable();
    if (selector == 1 || chartDrawn_)
        DrawHistoryChart();
}

void ResultsCharts::DrawHistoryTable() {
    const MeasurementGroup* g = CurrentGroup();
    const Measurement* m = CurrentMeasurement();
    if (!g || !m)
        return;
    tableDrawn_ = true;
    historyTable->setHistory(*m, g->iMode, HistoryParamChoice(view_.comboChartData[0]->currentIndex()));
}

void ResultsCharts::DrawHistoryChart() {
    const MeasurementGroup* g = CurrentGroup();
    const Measurement* m = CurrentMeasurement();
    if (!g || !m)
        return;
    chartDrawn_ = true;
    chartHistory->setChart(
        HistoryChart(*m, g->iMode, HistoryParamChoice(view_.comboChartData[1]->currentIndex()), gPrefs.gLineWidth));
}

void ResultsCharts::DrawTrend() {
    if (const MeasurementGroup* g = CurrentGroup())
        chartLocation->setChart(TrendChart(*g, gPrefs.gLineWidth));
}

void ResultsCharts::DisplaySummaryText() {
    const Folder* f = CurrentFolder();
    const MeasurementGroup* g = CurrentGroup();
    if (!f || !g)
        return;
    const auto text = SummaryText(*f, *g, gWorkspace.gCurMeasurement);
    // Without a text the box keeps what it showed before.
    if (!text)
        return;
    rtfSummary->hide();
    QString shown = *text;
    // A line end is one position in the document, so with LF alone the string and the document
    // count characters alike.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    rtfSummary->setPlainText(shown);
    Format(rtfSummary, shown);
    rtfSummary->show();
}

void ResultsCharts::CopyLogInformation() {
    QString text = rtfSummary->toPlainText();
    // Turns the line ends back into the CR LF that DisplaySummaryText took out for the box.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    SetClipboardTextAndImage(text, view_.ToolPic->pixmap().toImage());
}
