#pragma once
// The "Tools" page: the statistics of every tool in the exposure archive (when it holds
// logs) or measured in the open folders (one folder or all), sortable and filterable, and a
// chart of each tool's energy average with its spread against the magnitudes that reach the
// action value in 8 h, 4 h and 1 h.

#include "tools/ToolSource.h"
#include "tools/ToolStatistics.h"
#include "pages/ui/TablePage.h"

class ArchiveQueries;
class QCheckBox;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;

class ToolsPage : public TablePage {
    Q_OBJECT
public:
    explicit ToolsPage(QWidget* parent = nullptr);

    // Reads the archive and gathers the logs of the open folders again (the folder list
    // too), keeping the choices.
    void refresh() override;
    // Still reading the archive.
    bool busy() const;
    int mode() const;
    // The rows as shown: filtered, in the table's order.
    QVector<ToolStats> shownRows() const;
    // The shown table as TAB text (CR LF lines) and as a printed report.
    QString tableText() const override;
    TableReport report() const override;

    QComboBox* cbSource = nullptr;
    QComboBox* cbMode = nullptr;
    QCheckBox* chkByLocation = nullptr;
    QLineEdit* txtFilter = nullptr;
    QTableView* gridTools = nullptr;
    QCustomPlot* chartTools = nullptr;
    QLabel* lblSource = nullptr; // which logs the table is over
    QLabel* lblNote = nullptr;

private:
    void fillSources(); // the source list, then the table
    void recompute();
    void redrawChart();
    // The note under a table of rows: what the energy average is, and how few rows show.
    QString rowsNote(const QString& fewRows) const;

    // The source's value in cbSource for the archive (folders are 0 for all, then 1, 2, ...).
    static constexpr int kArchiveSource = -1;
    ArchiveToolSource archive_;
    ArchiveQueries* queries_ = nullptr;
    bool sourcePicked_ = false;
    QVector<ToolStats> rows_; // the model's rows, in its order
    bool byLocation_ = false;
    Criteria criteria_;
    TextTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};
