#pragma once
// The "Tools" page: the statistics of every tool in the exposure archive (when it holds
// logs) or measured in the open folders (one folder or all), sortable and filterable, and a
// chart of each tool's energy average with its spread against the magnitudes that reach the
// action value in 8 h, 4 h and 1 h.

#include "pages/ui/TablePage.h"
#include "tools/ToolSource.h"
#include "tools/ToolStatistics.h"
#include "profiles/CriteriaProfile.h"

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
    void foldersChanged() override { fillSources(); }
    int mode() const;
    // The rows as shown: filtered, in the table's order.
    QVector<ToolStats> shownRows() const;
    TextTable shownTable() const override;
    TableReport report() const override;
    TypedTable exportTable() const override;

private:
    void fillSources(); // the source list, then the table
    void recompute();
    void redrawChart();
    // The note under a table of rows: what the energy average is, and how few rows show.
    QString rowsNote(const QString& fewRows) const;

    // The source's value in source_ for the archive (folders are 0 for all, then 1, 2, ...).
    static constexpr int kArchiveSource = -1;
    ArchiveToolSource archive_;
    std::optional<CriteriaProfile> profile_; // chosen on the Exposure page; none: the settings'
    bool sourcePicked_ = false;
    QVector<ToolStats> rows_; // the model's rows, in its order
    bool shownByLocation_ = false;
    Criteria criteria_;
    TextTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;

    // The widgets (tests find them by object name).
    QComboBox* source_ = nullptr;
    QComboBox* mode_ = nullptr;
    QCheckBox* byLocation_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QLabel* sourceNote_ = nullptr; // which logs the table is over
    QLabel* note_ = nullptr;
};
