#pragma once
// The Exposure page's calendar: a row per month, a cell per day, each day with logs filled
// with its exposure-points band; weekends shaded, the chosen day framed. A click chooses a
// day, a double click opens it.

#include "worker/WorkerCalendar.h"

#include <QPointer>
#include <QWidget>

class WorkerCalendarView : public QWidget {
    Q_OBJECT
public:
    explicit WorkerCalendarView(QWidget* parent = nullptr);

    void setCalendar(const WorkerCalendar& calendar);
    const WorkerCalendar& calendar() const { return calendar_; }
    void setCurrentDate(const QDate& date);
    QDate currentDate() const { return current_; }
    // The cell of a date, in widget coordinates (empty when it is not shown).
    QRect cellRect(const QDate& date) const;

    // The height of the header (unless a WorkerCalendarHeader shows it) and that many months.
    int heightFor(int months) const;
    // The months row of the last month of the period that has days with logs, or -1.
    int lastMonthWithLogs() const;
    // The top of a month's row, in widget coordinates.
    int rowTop(int row) const;
    // Draws the day numbers into a row of the calendar's width.
    void paintDayNumbers(QPainter& p, int top) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dateClicked(const QDate& date);
    void dateActivated(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QDate dateAt(const QPoint& pos) const;
    int labelWidth() const;
    QSize cellSize() const;

    friend class WorkerCalendarHeader;
    WorkerCalendar calendar_;
    QDate current_;
    QPointer<QWidget> header_; // shows the day numbers above a scrolling calendar
};

// The calendar's day numbers as a row of their own, to stand above the scroll area that
// holds the calendar, so that they stay in view while the months scroll.
class WorkerCalendarHeader : public QWidget {
    Q_OBJECT
public:
    explicit WorkerCalendarHeader(WorkerCalendarView* calendar, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkerCalendarView* calendar_;
};
