#pragma once
// The parts of the result tabs that show the current measurement's history and the
// group's trend, and the log information box under the tabs: they fill the places the
// results view keeps for them and install its drawing hooks.

#include <QObject>

class ChartWidget;
class HistoryTableView;
class QTextEdit;
class ResultsView;

class ResultsCharts : public QObject {
    Q_OBJECT
public:
    explicit ResultsCharts(ResultsView& view);
    ~ResultsCharts() override;

    void DrawHistoryTable();   // page 0 with the choice of comboChartData(0)
    void DrawHistoryChart();   // with the choice of comboChartData(1)
    void DrawTrend();
    void DisplaySummaryText(); // rtfSummary for the current measurement
    // The group menu's "Log Information" copy: the summary text and the picture together.
    void CopyLogInformation();

    HistoryTableView* historyTable = nullptr;
    ChartWidget* chartHistory = nullptr;
    ChartWidget* chartLocation = nullptr; // the trend chart
    QTextEdit* rtfSummary = nullptr;

private:
    void onChartDataChosen(int selector, int index);

    ResultsView& view_;
    bool tableDrawn_ = false;
    bool chartDrawn_ = false;
};

// Global form for the log-information edits: rewrites the summary box of the program's
// results view for the current measurement.
void DisplaySummaryText();
