/*
 * Shows a long measurement history one page of rows at a time beside a scroll bar that spans all
 * the samples. setHistory stores the measurement and builds the first page; moving the bar then
 * runs onScroll, which rebuilds the table when the wanted rows lie outside the page and scrolls
 * within it otherwise. The bar counts from 0 and the samples from 1, and page_ records which
 * samples the table holds at the moment. Wheel turns over the table are sent to the bar, so that
 * both keep in step.
 */
#include "analysis/ui/HistoryTableView.h"

#include "core/Twips.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QWheelEvent>

namespace {
int Px(int twips) { return TwipsToPixels(twips); }
} // namespace

HistoryTableView::HistoryTableView(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    gridTimeHistory = new QTableWidget(this);
    gridTimeHistory->setObjectName(QStringLiteral("gridTimeHistory"));
    gridTimeHistory->verticalHeader()->hide();
    gridTimeHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridTimeHistory->setSelectionMode(QAbstractItemView::NoSelection);
    // The table's own bar would cover just the rows of the loaded page, so it is hidden in favour
    // of VScroll1.
    gridTimeHistory->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridTimeHistory->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    QFont f = gridTimeHistory->font();
    f.setPointSize(8);
    gridTimeHistory->setFont(f);
    gridTimeHistory->horizontalHeader()->setFont(f);
    gridTimeHistory->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 6);
    // Wheel and mouse events over the cells arrive at the viewport, not at the table, so the
    // filter sits there.
    gridTimeHistory->viewport()->installEventFilter(this);
    lay->addWidget(gridTimeHistory, 0);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setObjectName(QStringLiteral("VScroll1"));
    lay->addWidget(VScroll1, 0);
    lay->addStretch(1);
    connect(VScroll1, &QScrollBar::valueChanged, this, &HistoryTableView::onScroll);
}

void HistoryTableView::setHistory(const Measurement& m, int mode, int param) {
    m_ = m;
    mode_ = mode;
    param_ = HistoryParamChoice(param);
    const int count = static_cast<int>(m_.aHistory.size());
    // Changing the range or value would otherwise call onScroll while page_ still describes the
    // previous history. The first page is built by hand below instead.
    const QSignalBlocker block(VScroll1);
    // 500 samples give 0 to 499; an empty history gives 0 to 0.
    VScroll1->setRange(0, std::max(0, count - 1));
    VScroll1->setValue(0);
    showPage(0);
    // The table keeps its own offset across a rebuild: it starts at the first sample, in
    // step with the bar.
    gridTimeHistory->scrollToTop();
}

void HistoryTableView::showPage(int start) {
    page_ = BuildHistoryTablePage(m_, mode_, param_, start);
    QTableWidget* g = gridTimeHistory;
    g->setUpdatesEnabled(false);
    g->clear();
    g->setColumnCount(static_cast<int>(page_.headers.size()));
    g->setRowCount(static_cast<int>(page_.rows.size()));
    g->setHorizontalHeaderLabels(page_.headers);
    g->horizontalHeader()->setVisible(!page_.headerHidden);
    const QFontMetrics fm(g->font());
    for (int c = 0; c < page_.headers.size(); ++c) {
        // Widths are measured on the heading and the first row alone, which spares a pass over the
        // whole page.
        int w = std::max(Px(page_.widths[c]), fm.horizontalAdvance(page_.headers[c]) + 12);
        if (!page_.rows.isEmpty())
            w = std::max(w, fm.horizontalAdvance(page_.rows.first()[c]) + 12);
        g->setColumnWidth(c, w);
    }
    for (int r = 0; r < page_.rows.size(); ++r)
        for (int c = 0; c < page_.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(page_.rows[r][c]);
            item->setTextAlignment(Qt::AlignCenter);
            g->setItem(r, c, item);
        }
    // The table is made exactly as wide as its columns and frame, so the scroll bar stands right
    // against it and the stretch takes the remaining space.
    int width = 2 * g->frameWidth();
    for (int c = 0; c < g->columnCount(); ++c)
        width += g->columnWidth(c);
    g->setFixedWidth(width);
    g->setUpdatesEnabled(true);
}

int HistoryTableView::visibleRows() const {
    const int h = gridTimeHistory->verticalHeader()->defaultSectionSize();
    // Whole rows that fit, and at least 1: a viewport 200 high with rows of 18 gives 11.
    return std::max(1, gridTimeHistory->viewport()->height() / std::max(1, h));
}

int HistoryTableView::topSample() const {
    const int row = gridTimeHistory->rowAt(0);
    // A firstSample of 0 marks a page without samples and gives 0. rowAt gives -1 where there is
    // no row, which counts as the first one.
    return page_.firstSample > 0 ? page_.firstSample + std::max(0, row) : 0;
}

void HistoryTableView::onScroll(int value) {
    const int sample = value + 1;
    const int last = page_.firstSample + static_cast<int>(page_.rows.size()) - 1;
    // The page must hold the wanted sample and a full view below it. With samples 1 to 100 loaded
    // and 11 rows visible, sample 90 ends at 100 and fits, while 91 would need 101 and asks for
    // another page.
    if (page_.firstSample == 0 || sample < page_.firstSample || sample + visibleRows() - 1 > last) {
        const int start = HistoryPageStart(sample);
        // Near the end of the history the same page can come back; it is then kept and not built
        // again.
        if (start != page_.start)
            showPage(start);
    }
    if (page_.firstSample > 0)
        gridTimeHistory->scrollToItem(gridTimeHistory->item(std::max(0, sample - page_.firstSample), 0),
                                      QAbstractItemView::PositionAtTop);
}

bool HistoryTableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(event);
        // A usual wheel notch is 120, which moves 3 samples. The bar limits the value to its
        // range, and the event stops here so that the table does not scroll by itself as well.
        VScroll1->setValue(VScroll1->value() - we->angleDelta().y() / 40);
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        emit popupRequested(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
