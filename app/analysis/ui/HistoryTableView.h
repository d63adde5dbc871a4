#pragma once
// The time-history table of the "History (Table)" tab (gridTimeHistory): it holds one
// page of 726 samples at a time; its scroll bar runs over every sample and loads the page
// starting at the lower multiple of 600 when the sample at the top leaves the page.

#include "analysis/HistoryCharts.h"

#include <QWidget>

class QScrollBar;
class QTableWidget;

class HistoryTableView : public QWidget {
    Q_OBJECT
public:
    explicit HistoryTableView(QWidget* parent = nullptr);

    // Shows a measurement's history (a copy is kept) with a parameter choice, from page 0.
    void setHistory(const Measurement& m, int mode, int param);
    // Builds the page from sample s and remembers s.
    void showPage(int start);
    int pageStart() const { return page_.start; }
    const HistoryTablePage& page() const { return page_; }
    // The sample (from 1) shown in the top row.
    int topSample() const;

    QTableWidget* gridTimeHistory = nullptr;
    QScrollBar* VScroll1 = nullptr;

signals:
    void popupRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onScroll(int value);
    int visibleRows() const;

    Measurement m_;
    int mode_ = 0;
    int param_ = 0;
    HistoryTablePage page_;
};
