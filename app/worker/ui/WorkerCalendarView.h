#pragma once
// The Exposure page's calendar: a row per month, a cell per day, each day with logs filled
// with its exposure-points band; weekends shaded, the chosen day framed. A click chooses a
// day, a double click opens it.

#include "worker/WorkerCalendar.h"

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

    // The height of the header and that many months.
    int heightFor(int months) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void dateClicked(const QDate& date);
    void dateActivated(const QDate& date);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    QDate dateAt(const QPoint& pos) const;
    int labelWidth() const;
    QSize cellSize() const;

    WorkerCalendar calendar_;
    QDate current_;
};
