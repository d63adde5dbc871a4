/*
 * Draws months as rows of day cells and turns mouse positions back into dates. Painting, hit
 * testing and tooltips take their geometry from labelWidth(), cellSize() and rowTop(), so a change
 * there moves them all together. A header widget enters itself in header_ and takes over the row
 * of day numbers, which moves the months up by one row.
 */
#include "worker/ui/WorkerCalendarView.h"

#include "analysis/ExposureFigures.h"

#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
const QColor kWeekend(0xe8, 0xe8, 0xe8);
const QColor kGrid(0xb8, 0xb8, 0xb8);
const QColor kCurrent(0x1d, 0x3d, 0x6e);
// The longest month sets the number of columns; shorter months leave the last ones blank.
constexpr int kColumns = 31;
constexpr int kLeastCell = 9; // pixels: still a cell to see and click
} // namespace

WorkerCalendarView::WorkerCalendarView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("calWorker"));
    // The height is fixed to the size hint, which follows the number of months, while the width
    // may grow and is shared out among the days.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WorkerCalendarView::setCalendar(const WorkerCalendar& calendar) {
    calendar_ = calendar;
    // Another calendar may have another number of months, so the layout must ask for the height
    // again; a repaint alone would keep the old one.
    updateGeometry();
    update();
}

void WorkerCalendarView::setCurrentDate(const QDate& date) {
    current_ = date;
    update();
}

// With a width of 700 and labels of 70, the days get (700 - 70 - 1) / 31 = 20 pixels and the
// remaining 9 stay blank at the right. At a width of 300 the division gives 7, which is raised to
// 9.
QSize WorkerCalendarView::cellSize() const {
    // The days share the width there is; a narrow window makes narrow days.
    return {std::max(kLeastCell, (width() - labelWidth() - 1) / kColumns), QFontMetrics(font()).height() + 3};
}

int WorkerCalendarView::labelWidth() const {
    return QFontMetrics(font()).horizontalAdvance(QStringLiteral("Sep 2026")) + 10;
}

// With cells 18 pixels high, row 2 starts at 36 under a separate header and at 54 without one. If
// the header is destroyed, the QPointer turns null and the numbers return to this widget.
int WorkerCalendarView::rowTop(int row) const {
    return (header_ ? row : row + 1) * cellSize().height();
}

int WorkerCalendarView::heightFor(int months) const {
    return rowTop(months) + 1;
}

// Searches backwards and stops at the first month with a banded day. In a period from April to
// March whose last such day is in January, the result is row 9.
int WorkerCalendarView::lastMonthWithLogs() const {
    for (int row = int(calendar_.months.size()) - 1; row >= 0; --row) {
        const QDate m = calendar_.months[row];
        for (int d = 0; d < m.daysInMonth(); ++d)
            if (calendar_.bandOf(calendar_.dateAt(row, d)))
                return row;
    }
    return -1;
}

void WorkerCalendarView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (header_)
        header_->update(); // the days' width follows the calendar's
}

void WorkerCalendarView::paintDayNumbers(QPainter& p, int top) const {
    const QSize c = cellSize();
    const int left = labelWidth();
    p.setPen(palette().color(QPalette::WindowText));
    // Every day's number when they fit, else the 1st and every fifth.
    const bool all = c.width() >= p.fontMetrics().horizontalAdvance(QStringLiteral("31")) + 2;
    // In narrow cells the numbers shown are 1, 5, 10 and so on up to 30. Each is centred in a box
    // three cells wide, so a number wider than its own cell is not cut off.
    for (int d = 0; d < kColumns; ++d)
        if (all || d == 0 || (d + 1) % 5 == 0)
            p.drawText(QRect(left + d * c.width() - c.width(), top, 3 * c.width(), c.height()), Qt::AlignCenter,
                       QString::number(d + 1));
}

WorkerCalendarHeader::WorkerCalendarHeader(WorkerCalendarView* calendar, QWidget* parent)
    : QWidget(parent), calendar_(calendar) {
    setObjectName(QStringLiteral("calWorkerHeader"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // From here on the calendar leaves out its own number row and is one row shorter, hence the
    // new geometry. The header keeps a plain pointer, so the calendar must outlive its use there.
    calendar_->header_ = this;
    calendar_->updateGeometry();
}

QSize WorkerCalendarHeader::sizeHint() const {
    return {calendar_->minimumSizeHint().width(), calendar_->cellSize().height()};
}

// The columns are laid out from the calendar's width, not the header's, so they line up when both
// widgets share the same left edge.
void WorkerCalendarHeader::paintEvent(QPaintEvent*) {
    QPainter p(this);
    calendar_->paintDayNumbers(p, 0);
}

QSize WorkerCalendarView::sizeHint() const {
    return minimumSizeHint();
}

// Uses the least cell width instead of the current one, so the hint does not depend on the width
// the widget already has.
QSize WorkerCalendarView::minimumSizeHint() const {
    return {labelWidth() + kColumns * kLeastCell + 1, heightFor(int(calendar_.months.size()))};
}

QRect WorkerCalendarView::cellRect(const QDate& date) const {
    const QSize c = cellSize();
    for (int row = 0; row < calendar_.months.size(); ++row) {
        const QDate m = calendar_.months[row];
        if (date.isValid() && date.year() == m.year() && date.month() == m.month() &&
            calendar_.dateAt(row, date.day() - 1).isValid())
            return {labelWidth() + (date.day() - 1) * c.width(), rowTop(row), c.width(), c.height()};
    }
    return {};
}

QDate WorkerCalendarView::dateAt(const QPoint& pos) const {
    const QSize c = cellSize();
    // Integer division rounds towards zero, so without this test a point just left of the cells or
    // just above the first row would count as column or row 0.
    if (pos.x() < labelWidth() || pos.y() < rowTop(0))
        return {};
    return calendar_.dateAt((pos.y() - rowTop(0)) / c.height(), (pos.x() - labelWidth()) / c.width());
}

void WorkerCalendarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize c = cellSize();
    const int left = labelWidth();
    if (!header_)
        paintDayNumbers(p, 0);
    const QLocale locale;
    for (int row = 0; row < calendar_.months.size(); ++row) {
        const QDate m = calendar_.months[row];
        const int y = rowTop(row);
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(QRect(0, y, left - 6, c.height()), Qt::AlignRight | Qt::AlignVCenter,
                   locale.toString(m, QStringLiteral("MMM yyyy")));
        for (int d = 0; d < m.daysInMonth(); ++d) {
            const QDate date = calendar_.dateAt(row, d);
            if (!date.isValid())
                continue;
            const QRect cell(left + d * c.width(), y, c.width(), c.height());
            // The band comes before the weekend shade, so a Saturday or Sunday (6 and 7 in Qt)
            // with a band keeps the band's colour.
            const std::optional<QRgb> band = calendar_.bandOf(date);
            if (band)
                p.fillRect(cell, QColor::fromRgb(*band));
            else if (date.dayOfWeek() >= 6)
                p.fillRect(cell, kWeekend);
            else
                p.fillRect(cell, palette().color(QPalette::Base));
            p.setPen(kGrid);
            // An outline one pixel wide reaches one pixel past its rectangle, so a 20 by 18 cell
            // is drawn as 19 by 17 to stay inside.
            p.drawRect(cell.adjusted(0, 0, -1, -1));
        }
    }
    // Drawn after all the cells, since a neighbour painted later would cover part of the frame. A
    // date that is not shown gives an empty rectangle and no frame.
    const QRect cur = cellRect(current_);
    if (!cur.isEmpty()) {
        p.setPen(QPen(kCurrent, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cur.adjusted(1, 1, -1, -1));
    }
}

void WorkerCalendarView::mousePressEvent(QMouseEvent* event) {
    const QDate d = dateAt(event->position().toPoint());
    if (d.isValid() && event->button() == Qt::LeftButton)
        emit dateClicked(d);
}

// Qt delivers the first press of a double click as an ordinary press, so dateClicked has already
// gone out for the day when dateActivated follows.
void WorkerCalendarView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QDate d = dateAt(event->position().toPoint());
    if (d.isValid() && event->button() == Qt::LeftButton)
        emit dateActivated(d);
}

bool WorkerCalendarView::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QDate d = dateAt(help->pos());
    if (!d.isValid()) {
        QToolTip::hideText();
        return true;
    }
    QString tip = QLocale().toString(d, QLocale::LongFormat);
    // A day without an entry shows its date alone.
    const auto it = calendar_.days.constFind(d);
    if (it != calendar_.days.cend())
        tip += tr("\nA(8) %1 m/s\u00B2, %2 points, %3 log(s)")
                   .arg(MagnitudeText(it->a8))
                   .arg(it->points)
                   .arg(it->logs);
    QToolTip::showText(help->globalPos(), tip, this);
    return true;
}
