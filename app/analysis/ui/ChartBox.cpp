/*
 * Keeps a 2D chart and, once one is needed, a 3D chart stacked in the same place, and fills the
 * table of a location's readings. showChart draws into one of the two views, brings it to the
 * front and sets showing3D_, which chart and copyChart then follow, so both answer for the chart
 * on screen. Right clicks in either chart or in the table are passed on as popupRequested, which
 * leaves the choice of menu to the owner.
 */
#include "analysis/ui/ChartBox.h"

#include "core/Twips.h"

#include "analysis/LocationView.h"
#include "analysis/ui/Chart3DView.h"
#include "analysis/ui/ChartWidget.h"

#include <QHeaderView>
#include <QStackedLayout>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
int Px(int twips) { return TwipsToPixels(twips); }

// A code other than '<' and '>' centres the text.
Qt::Alignment AlignmentOf(QChar code) {
    if (code == QLatin1Char('<'))
        return Qt::AlignLeft | Qt::AlignVCenter;
    if (code == QLatin1Char('>'))
        return Qt::AlignRight | Qt::AlignVCenter;
    return Qt::AlignCenter;
}
} // namespace

ChartBox::ChartBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ChartBox"));
    stack_ = new QStackedLayout(this);
    Chart1 = new ChartWidget(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    stack_->addWidget(Chart1);
    connect(Chart1, &ChartWidget::popupRequested, this, &ChartBox::popupRequested);
}

bool ChartBox::showChart(const ChartData& data) {
    if (data.use3D && ThreeDChartsAvailable()) {
        // The 3D view is made for the first chart that needs it and then kept, so its signal is
        // connected once and chart3D_ stays null until then.
        if (!chart3D_) {
            chart3D_ = new Chart3DView(this);
            stack_->addWidget(chart3D_);
            connect(chart3D_, &Chart3DView::popupRequested, this, &ChartBox::popupRequested);
        }
        chart3D_->setChart(data);
        stack_->setCurrentWidget(chart3D_);
        showing3D_ = true;
        return true;
    }
    Chart1->setChart(data);
    stack_->setCurrentWidget(Chart1);
    showing3D_ = false;
    // A chart that was meant to be 2D gives true here, as it was drawn the way it was asked for.
    return !data.use3D;
}

const ChartData& ChartBox::chart() const { return showing3D_ ? chart3D_->chart() : Chart1->chart(); }

void ChartBox::copyChart() {
    const QString text = ChartCopyText(chart());
    SetClipboardTextAndImage(text, showing3D_ ? chart3D_->picture() : Chart1->picture());
}

LocationTablePage::LocationTablePage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LocationTable"));
    auto* lay = new QVBoxLayout(this);
    grid = new QTableWidget(this);
    grid->setObjectName(QStringLiteral("gridCalculator0"));
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { emit popupRequested(grid->viewport()->mapToGlobal(pos)); });
    lay->addWidget(grid);
}

void LocationTablePage::showLocation(const SurveyLocation& loc) {
    const LocationTable t = BuildLocationTable(loc);
    grid->clear();
    grid->setColumnCount(static_cast<int>(t.headers.size()));
    grid->setRowCount(static_cast<int>(t.rows.size()));
    grid->setHorizontalHeaderLabels(t.headers);
    const QFontMetrics fm(grid->font());
    for (int c = 0; c < t.headers.size(); ++c) {
        grid->horizontalHeaderItem(c)->setTextAlignment(AlignmentOf(t.alignments.at(c)));
        // The wider of the table's own width and the heading plus 16 pixels: a 70 pixel heading
        // over a set width of 60 makes the column 86.
        grid->setColumnWidth(c, std::max(Px(t.widths[c]), fm.horizontalAdvance(t.headers[c]) + 16));
    }
    for (int r = 0; r < t.rows.size(); ++r)
        for (int c = 0; c < t.rows[r].size(); ++c) {
            auto* item = new QTableWidgetItem(t.rows[r][c]);
            item->setTextAlignment(AlignmentOf(t.alignments.at(c)));
            grid->setItem(r, c, item);
        }
    // The first row starts selected, if there is one. This sets the selection and not the current
    // cell.
    if (grid->rowCount() > 0)
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, grid->columnCount() - 1), true);
}
