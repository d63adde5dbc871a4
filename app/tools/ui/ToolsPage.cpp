/*
 * Shows statistics per tool as a sortable, filterable table with a chart below it. A change of
 * source, mode or location grouping runs recompute(), which rebuilds rows_, loads the model from
 * it, writes the notes and redraws the chart; a filter or sort change leaves rows_ alone and only
 * redraws. rows_ and the model must keep the same row order, since the filter and shownRows() use
 * a model row number as an index into rows_. The chart, the report and the export take their rows
 * from shownRows(), so they follow the filter and the sorting on screen.
 */
#include "tools/ui/ToolsPage.h"

#include "analysis/ExposureFigures.h"
#include "archive/ArchiveQueryJob.h"
#include "archive/UnsavedFolders.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/TextTableModel.h"
#include "model/FolderTable.h"
#include "tools/ToolChart.h"
#include "tools/ToolSource.h"
#include "tools/ui/ToolChartPlot.h"
#include "profiles/ProfileCatalogue.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <qcustomplot.h>

namespace {
// Keeps the rows whose tool or location holds the filter text.
class ToolsFilter : public QSortFilterProxyModel {
public:
    ToolsFilter(QObject* parent, const QVector<ToolStats>& rows)
        : QSortFilterProxyModel(parent), rows_(rows) {}
    QString text;

protected:
    // The row is a source row, so it indexes rows_ directly. Either field may match: "drill" keeps
    // a tool "Drill 3" and also a tool used in "Drill hall". A row beyond the end of rows_ is
    // accepted rather than read.
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        if (text.isEmpty() || row >= rows_.size())
            return true;
        const ToolStats& s = rows_[row];
        return s.tool.contains(text, Qt::CaseInsensitive) || s.location.contains(text, Qt::CaseInsensitive);
    }

private:
    const QVector<ToolStats>& rows_; // the model's rows, held by the page
};
} // namespace

ToolsPage::ToolsPage(QWidget* parent) : TablePage(parent) {
    setObjectName(QStringLiteral("ToolsPage"));
    auto* top = new QHBoxLayout;
    source_ = new QComboBox(this);
    source_->setObjectName(QStringLiteral("cbSource"));
    source_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("cbMode"));
    // The choices must carry the mode as item data, because mode() reads currentData() and not the
    // position in the list.
    AddModeChoices(mode_);
    byLocation_ = new QCheckBox(tr("By location"), this);
    byLocation_->setObjectName(QStringLiteral("chkByLocation"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("txtFilter"));
    filter_->setPlaceholderText(tr("Filter tools and locations"));
    filter_->setClearButtonEnabled(true);
    top->addWidget(new QLabel(tr("Logs from:"), this));
    top->addWidget(source_);
    top->addSpacing(12);
    top->addWidget(mode_);
    top->addWidget(byLocation_);
    top->addSpacing(12);
    top->addWidget(filter_, 1);
    // The table's commands sit under it, as on the Exposure page: beside the choices they
    // squeezed the filter to nothing in a small window.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addTableButtons(buttons);

    model_ = new TextTableModel(this);
    // The filter keeps a reference to rows_, not a copy, so recompute() can replace the contents
    // without telling it. The local pointer keeps the derived type, which the filter box's handler
    // needs to set text.
    auto* filter = new ToolsFilter(this, rows_);
    proxy_ = filter;
    proxy_->setSourceModel(model_);
    // Sorting goes by a role of its own, because displayed numbers compare wrongly as text: "10.5"
    // would come before "9.8".
    proxy_->setSortRole(TextTableModel::kSortRole);
    table_ = MakeSortedTable(this, QStringLiteral("gridTools"), proxy_);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);

    chart_ = new QCustomPlot(this);
    chart_->setObjectName(QStringLiteral("chartTools"));
    chart_->setMinimumHeight(180);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(chart_);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);

    sourceNote_ = new QLabel(this);
    sourceNote_->setObjectName(QStringLiteral("lblSource"));
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblNote"));
    note_->setWordWrap(true);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    lay->addWidget(sourceNote_);
    lay->addWidget(note_);
    lay->addLayout(buttons);

    // Connected only after the mode choices are in, so filling them starts no recompute. The
    // fillSources() call that ends the constructor does the first one.
    connect(source_, &QComboBox::currentIndexChanged, this, &ToolsPage::recompute);
    connect(mode_, &QComboBox::currentIndexChanged, this, &ToolsPage::recompute);
    connect(byLocation_, &QCheckBox::toggled, this, &ToolsPage::recompute);
    connect(filter_, &QLineEdit::textChanged, this, [this, filter](const QString& text) {
        // text is a plain member, so the proxy cannot notice that it changed: invalidate() makes
        // it filter again, and must come before the redraw, which reads the proxy's rows.
        filter->text = text.trimmed();
        filter->invalidate();
        redrawChart();
    });
    // Sorting by a column header reorders the proxy without touching rows_; this keeps the chart
    // in the table's order.
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &ToolsPage::redrawChart);
    // Once the user picks a source, a refresh keeps it rather than going back to the archive.
    connect(source_, &QComboBox::activated, this, [this] { sourcePicked_ = true; });
    // The archive is read when the page is shown, not while the window is being built.
    fillSources();
}

void ToolsPage::refresh() {
    // The open folders show at once; the archive's logs follow from a worker thread, so a
    // large archive or an unreachable server never holds the window. The values are the
    // criteria profile's chosen on the Exposure page, if one is.
    profile_ = UsersChosenProfile();
    fillSources();
    ReadUserToolArchive(queries(), [this](const ArchiveToolSource& archive) {
        // Filling the list a second time adds the archive's entry if it turned out to hold logs,
        // and moves the selection to it unless the user has already picked a source.
        archive_ = archive;
        fillSources();
    });
}

void ToolsPage::fillSources() {
    // Read before clear() loses it. On the first call the box is empty, and the invalid value
    // converts to 0, the entry for all open folders.
    const int chosen = source_->currentData().toInt();
    {
        // Clearing, adding and selecting would each signal a new index and run recompute() on a
        // half-filled list. The blocker ends with this scope, and the single recompute() after it
        // runs even when the selection ends where it was, since the logs behind it may have
        // changed.
        const QSignalBlocker block(source_);
        source_->clear();
        if (archive_.holdsLogs())
            source_->addItem(tr("Exposure archive"), kArchiveSource);
        source_->addItem(tr("All open folders"), 0);
        for (int f = 1; f <= gWorkspace.gFolders.count(); ++f)
            source_->addItem(gWorkspace.gFolders.at(f).sName, f);
        // A folder index means another folder once one before it is closed; the list is
        // short, so the choice goes back to all folders rather than guessing. The archive,
        // when it holds logs, is shown until the user picks something else.
        int again = source_->findData(chosen);
        if (chosen > 0 && !gWorkspace.gFolders.valid(chosen))
            again = -1;
        // Until the user picks, even a choice still in the list is replaced. After a pick, this is
        // reached only when the choice is gone, for example the archive once it holds no logs;
        // then entry 0 is taken.
        if (!sourcePicked_ || again < 0)
            again = source_->findData(archive_.holdsLogs() ? kArchiveSource : 0);
        source_->setCurrentIndex(again);
    }
    recompute();
}

int ToolsPage::mode() const {
    return mode_->currentData().toInt();
}

void ToolsPage::recompute() {
    const int source = source_->currentData().toInt();
    const bool fromArchive = source == kArchiveSource;
    // Remembered with the rows, because shownTable() and exportTable() need the columns that rows_
    // was computed for.
    shownByLocation_ = byLocation_->isChecked();
    criteria_ = PlanningCriteria(profile_, Criteria::FromPreferences(gPrefs));
    const QVector<ToolLog> folderLogs = fromArchive ? QVector<ToolLog>() : OpenFolderToolLogs(source);
    // rows_ must be replaced before setTable(): loading the model makes the proxy filter again,
    // and the filter looks the new row numbers up in rows_.
    rows_ = fromArchive ? ToolStatisticsOfSums(archive_.sums, mode(), shownByLocation_)
                        : ComputeToolStatistics(folderLogs, mode(), shownByLocation_);
    model_->setTable(ToolStatisticsTextTable(rows_, shownByLocation_, criteria_));
    // Counted over the unfiltered rows, so the source line stays the same while the user types in
    // the filter.
    int counted = 0;
    for (const ToolStats& s : rows_)
        counted += s.n;
    const QString where = fromArchive  ? tr("the exposure archive")
                          : source > 0 ? source_->currentText()
                                       : tr("the open folders");
    QString sourceText =
        tr("Source: %1 (%2 %3)").arg(where).arg(counted).arg(counted == 1 ? tr("log") : tr("logs"));
    if (const QStringList merged = MergedToolNotes(rows_); !merged.isEmpty())
        sourceText += tr(". Spellings merged: %1").arg(merged.join(QStringLiteral("; ")));
    const int unusable =
        fromArchive ? UnusableToolSums(archive_.sums, mode()) : UnusableToolLogs(folderLogs, mode());
    if (unusable > 0)
        sourceText += tr(". %1 log(s) with unusable values (a magnitude not a number, negative or above %2 "
                         "m/s\u00B2) left out")
                          .arg(unusable)
                          .arg(kMaxUsableMagnitude);
    if (const QString unsaved = UnsavedFoldersNote(); fromArchive && !unsaved.isEmpty())
        sourceText += QStringLiteral(". ") + unsaved;
    if (profile_)
        sourceText += QStringLiteral(". ") + ProfileValuesLine(profile_);
    sourceNote_->setText(sourceText);
    sourceNote_->setToolTip(fromArchive ? archive_.description : QString());
    // Asks the source model, not the proxy: a filter that matches nothing leaves an empty table
    // but does not claim that there are no logs.
    if (!fromArchive && gWorkspace.gFolders.count() == 0)
        note_->setText(tr("No folder is open: open a data file or download logs, and the tools measured in "
                          "them are listed here."));
    else if (model_->rowCount() == 0)
        note_->setText(tr("No included log with a magnitude in this mode."));
    else
        note_->setText(rowsNote(tr("Grey rows have fewer than %1 logs.")));
    redrawChart();
}

QVector<ToolStats> ToolsPage::shownRows() const {
    QVector<ToolStats> rows;
    // Proxy rows are in shown order and rows_ is in model order. If sorting puts model row 2 on
    // top, proxy row 0 maps to 2 and rows_[2] comes out first.
    for (int r = 0; r < proxy_->rowCount(); ++r)
        rows.append(rows_[proxy_->mapToSource(proxy_->index(r, 0)).row()]);
    return rows;
}

void ToolsPage::redrawChart() {
    DrawToolChart(*chart_, BuildToolChart(shownRows(), mode(), criteria_));
}

TextTable ToolsPage::shownTable() const {
    return ToolStatisticsTextTable(shownRows(), shownByLocation_, criteria_);
}

TypedTable ToolsPage::exportTable() const {
    TypedTable t = ToolStatisticsTable(shownRows(), shownByLocation_, criteria_, ExportLocale());
    t.subject = ProfileValuesLine(profile_);
    return t;
}

TableReport ToolsPage::report() const {
    TableReport r =
        TableReportOf(tr("Tool Statistics"),
                      mode_->currentText() + QStringLiteral(" - ") + source_->currentText(), shownTable());
    // The picture is made from the chart as last drawn, which has the same filtered and sorted
    // rows as the table beside it in the report.
    r.pictures << ChartPicture(*chart_, QStringLiteral("tool chart"));
    // Paper has no grey rows: the note names the Few column instead.
    r.notes << sourceNote_->text()
            << (model_->rowCount() == 0 ? note_->text()
                                        : rowsNote(tr("Few: \"Yes\" for a tool of fewer than %1 logs.")));
    return r;
}

QString ToolsPage::rowsNote(const QString& fewRows) const {
    return tr("Energy average: \u221A(mean a\u00B2) of the included logs, the magnitude to plan with. ") +
           fewRows.arg(ToolStats::kEnoughLogs);
}
