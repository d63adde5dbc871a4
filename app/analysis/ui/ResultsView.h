#pragma once
// The result tabs of a measurement group (listViewTab): results table, VDV table,
// cumulative data, history table and graph, trend analysis and machine alarms, with the
// measurement's picture box. SetupMeasurementDisplay rebuilds them for the current
// folder, group and measurement.

#include "analysis/CumulativeTable.h"
#include "analysis/MachineAlarms.h"
#include "analysis/NoteWidths.h"

#include <QWidget>
#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QTabWidget;
class QTableView;
class QTableWidget;
class ResultsTableModel;

class ResultsView : public QWidget {
    Q_OBJECT
public:
    enum Tab { TabCalculator = 0, TabVdv, TabCumulative, TabHistoryTable, TabHistoryGraph, TabTrend, TabAlarms, TabCount };

    explicit ResultsView(QWidget* parent = nullptr);
    ~ResultsView() override;

    // Rebuilds the tabs for the current group and measurement and shows tab t (0 or 1).
    // keepCalculator leaves the "Calculator" table and the alarm tab's table as they are.
    void SetupMeasurementDisplay(int tab, bool keepCalculator);

    QTabWidget* listViewTab = nullptr;
    std::array<QTableView*, TabCount> gridCalculator{}; // null for tab 5
    std::array<ResultsTableModel*, TabCount> calculatorModel{};
    QTableWidget* gridCumulative2 = nullptr;
    QTableWidget* gridCumulative6 = nullptr;
    QTableWidget* gridAlarms = nullptr;
    QLabel* lblAlarms = nullptr;
    std::array<QComboBox*, 2> comboChartData{}; // history table, history graph
    QLabel* ToolPic = nullptr;

    // Pages the chart and summary parts fill: the history table and chart, the trend
    // chart, and the summary box under the tabs.
    QWidget* historyTableHost = nullptr;
    QWidget* historyChartHost = nullptr;
    QWidget* trendHost = nullptr;
    QWidget* summaryHost = nullptr;

    // Installed by the chart and summary parts; unset hooks do nothing.
    std::function<void()> drawTrend;          // when "Trend Analysis" is visible
    std::function<void()> drawHistoryTable;   // first display of "History (Table)"
    std::function<void()> drawHistoryGraph;   // first display of "History (Graph)"
    std::function<void()> displaySummaryText; // after every rebuild
    std::function<void(int tab)> copyChart;   // "History (Graph)" or "Trend Analysis" copies its chart

    bool tabVisible(int tab) const;
    // Selects the measurements first to last (1-based) in the "Calculator" table; the
    // current measurement stays current.
    void selectMeasurements(int first, int last);

    // The clipboard text of the shown tab: the group table (Clipboard field list) on
    // "Calculator" and "VDV Calculator", the cells of the cumulative table on "Cumulative
    // Data", the alarm table with status words on "Alarms", the time history on "History
    // (Table)"; empty on the chart tabs.
    QString ClipboardText() const;
    // Puts ClipboardText on the clipboard (the group menu's "&Copy To Clipboard"); the chart
    // tabs copy their chart instead.
    void CopyViewToClipboard() const;

    // The view the program shows (the last one made), for the global form below.
    static ResultsView* instance();
    // Marker boxes laid over the alarm status cells, in cell order.
    const QList<QLabel*>& alarmMarkers() const { return markers_; }
    // The status cells' colours of gridAlarms, for the clipboard words.
    QRgb alarmCellColour(int row, int col) const;

signals:
    // A right-button release on a page: the group menu pops up there.
    void popupRequested(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makePage(int tab);
    void buildCalculator(int tab, MeasurementGroup& g, int set, int folderIndex, int groupIndex, int measurement);
    void fillCumulative(QTableWidget* grid, const Measurement& m, int set, int units);
    void fillAlarms(const Measurement& m);
    void showPicture(Measurement& m);
    void selectCurrentRow(int tab, int measurement);
    void onCalculatorClicked(int tab, const QModelIndex& index);
    void onTabChanged(int tab);
    void reportFieldError(const QString& header);

    QList<QLabel*> markers_;
    CumulativeTable cumulativeShown_; // what gridCumulative2 shows, for the clipboard
    AlarmTable alarmsShown_;          // what gridAlarms shows, for the clipboard
    std::array<QLabel*, 4> legend_{};
    bool historyTableDrawn_ = false;
    bool historyGraphDrawn_ = false;
    bool building_ = false;
    bool selectingRow_ = false; // the view itself moves the current cell
    bool sizingColumns_ = false; // the view itself sets column widths
    QStringList pendingFieldErrors_;
    NoteWidths noteWidths_; // the widest note of each group shown, until an edit
};

// Global form used by the tree, the settings dialog and the editing commands.
void SetupMeasurementDisplay(int tab, bool keepCalculator);

// The default picture of the picture box (ToolPicTemp).
QPixmap DefaultToolPicture();
