#include "tools/ui/ToolsPage.h"

#include "archive/ArchiveQueryJob.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/TextTableModel.h"
#include "export/ui/TableExportButton.h"
#include "analysis/ExposureFigures.h"
#include "tools/ToolChart.h"
#include "tools/ToolSource.h"
#include "tools/ui/ToolChartPlot.h"
#include "model/FolderTable.h"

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
    ToolsFilter(QObject* parent, const QVector<ToolStats>& rows) : QSortFilterProxyModel(parent), rows_(rows) {}
    QString text;

protected:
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
    cbSource = new QComboBox(this);
    cbSource->setObjectName(QStringLiteral("cbSource"));
    cbSource->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cbMode = new QComboBox(this);
    cbMode->setObjectName(QStringLiteral("cbMode"));
    AddModeChoices(cbMode);
    chkByLocation = new QCheckBox(tr("By location"), this);
    chkByLocation->setObjectName(QStringLiteral("chkByLocation"));
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(tr("Filter tools and locations"));
    txtFilter->setClearButtonEnabled(true);
    top->addWidget(new QLabel(tr("Logs from:"), this));
    top->addWidget(cbSource);
    top->addSpacing(12);
    top->addWidget(cbMode);
    top->addWidget(chkByLocation);
    top->addSpacing(12);
    top->addWidget(txtFilter, 1);
    // The table's commands sit under it, as on the Exposure page: beside the choices they
    // squeezed the filter to nothing in a small window.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addCopyAndPrint(buttons);
    AddExportButton(this, buttons, [this] {
        return ToolStatisticsTable(shownRows(), byLocation_, criteria_, ExportLocale());
    });

    model_ = new TextTableModel(this);
    auto* filter = new ToolsFilter(this, rows_);
    proxy_ = filter;
    proxy_->setSourceModel(model_);
    proxy_->setSortRole(TextTableModel::kSortRole);
    gridTools = MakeSortedTable(this, QStringLiteral("gridTools"), proxy_);
    gridTools->setSelectionMode(QAbstractItemView::ExtendedSelection);

    chartTools = new QCustomPlot(this);
    chartTools->setObjectName(QStringLiteral("chartTools"));
    chartTools->setMinimumHeight(180);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(gridTools);
    split->addWidget(chartTools);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    split->setChildrenCollapsible(false);

    lblSource = new QLabel(this);
    lblSource->setObjectName(QStringLiteral("lblSource"));
    lblNote = new QLabel(this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    lay->addWidget(lblSource);
    lay->addWidget(lblNote);
    lay->addLayout(buttons);

    connect(cbSource, &QComboBox::currentIndexChanged, this, &ToolsPage::recompute);
    connect(cbMode, &QComboBox::currentIndexChanged, this, &ToolsPage::recompute);
    connect(chkByLocation, &QCheckBox::toggled, this, &ToolsPage::recompute);
    connect(txtFilter, &QLineEdit::textChanged, this, [this, filter](const QString& text) {
        filter->text = text.trimmed();
        filter->invalidate();
        redrawChart();
    });
    connect(proxy_, &QAbstractItemModel::layoutChanged, this, &ToolsPage::redrawChart);
    // Once the user picks a source, a refresh keeps it rather than going back to the archive.
    connect(cbSource, &QComboBox::activated, this, [this] { sourcePicked_ = true; });
    // The archive is read when the page is shown, not while the window is being built.
    queries_ = new ArchiveQueries(this);
    fillSources();
}

void ToolsPage::refresh() {
    // The open folders show at once; the archive's logs follow from a worker thread, so a
    // large archive or an unreachable server never holds the window.
    fillSources();
    ReadUserToolArchive(*queries_, [this](const ArchiveToolSource& archive) {
        archive_ = archive;
        fillSources();
    });
}

bool ToolsPage::busy() const {
    return queries_->busy();
}

void ToolsPage::fillSources() {
    const int chosen = cbSource->currentData().toInt();
    {
        const QSignalBlocker block(cbSource);
        cbSource->clear();
        if (archive_.holdsLogs())
            cbSource->addItem(tr("Exposure archive"), kArchiveSource);
        cbSource->addItem(tr("All open folders"), 0);
        for (int f = 1; f <= gWorkspace.gFolders.count(); ++f)
            cbSource->addItem(gWorkspace.gFolders.at(f).sName, f);
        // A folder index means another folder once one before it is closed; the list is
        // short, so the choice goes back to all folders rather than guessing. The archive,
        // when it holds logs, is shown until the user picks something else.
        int again = cbSource->findData(chosen);
        if (chosen > 0 && !gWorkspace.gFolders.valid(chosen))
            again = -1;
        if (!sourcePicked_ || again < 0)
            again = cbSource->findData(archive_.holdsLogs() ? kArchiveSource : 0);
        cbSource->setCurrentIndex(again);
    }
    recompute();
}

int ToolsPage::mode() const {
    return cbMode->currentData().toInt();
}

void ToolsPage::recompute() {
    const int source = cbSource->currentData().toInt();
    const bool fromArchive = source == kArchiveSource;
    byLocation_ = chkByLocation->isChecked();
    criteria_ = Criteria::FromPreferences(gPrefs);
    rows_ = fromArchive ? ToolStatisticsOfSums(archive_.sums, mode(), byLocation_)
                        : ComputeToolStatistics(OpenFolderToolLogs(source), mode(), byLocation_);
    model_->setTable(ToolStatisticsTextTable(rows_, byLocation_, criteria_));
    int counted = 0;
    for (const ToolStats& s : rows_)
        counted += s.n;
    const QString where = fromArchive  ? tr("the exposure archive")
                          : source > 0 ? cbSource->currentText()
                                       : tr("the open folders");
    lblSource->setText(
        tr("Source: %1 (%2 %3)").arg(where).arg(counted).arg(counted == 1 ? tr("log") : tr("logs")));
    lblSource->setToolTip(fromArchive ? archive_.description : QString());
    if (!fromArchive && gWorkspace.gFolders.count() == 0)
        lblNote->setText(tr("No folder is open: open a data file or download logs, and the tools measured in "
                            "them are listed here."));
    else if (model_->rowCount() == 0)
        lblNote->setText(tr("No included log with a magnitude in this mode."));
    else
        lblNote->setText(rowsNote(tr("Grey rows have fewer than %1 logs.")));
    redrawChart();
}

QVector<ToolStats> ToolsPage::shownRows() const {
    QVector<ToolStats> rows;
    for (int r = 0; r < proxy_->rowCount(); ++r)
        rows.append(rows_[proxy_->mapToSource(proxy_->index(r, 0)).row()]);
    return rows;
}

void ToolsPage::redrawChart() {
    DrawToolChart(*chartTools, BuildToolChart(shownRows(), mode(), criteria_));
}

QString ToolsPage::tableText() const {
    return ToolStatisticsText(shownRows(), byLocation_, criteria_, QStringLiteral("\r\n"));
}

TableReport ToolsPage::report() const {
    TableReport r = TableReportOf(tr("Tool Statistics"), cbMode->currentText() + QStringLiteral(" - ") + cbSource->currentText(),
                                  ToolStatisticsTextTable(shownRows(), byLocation_, criteria_));
    // Paper has no grey rows: the note names the Few column instead.
    r.notes << lblSource->text()
            << (model_->rowCount() == 0 ? lblNote->text()
                                        : rowsNote(tr("Few: \"Yes\" for a tool of fewer than %1 logs.")));
    return r;
}

QString ToolsPage::rowsNote(const QString& fewRows) const {
    return tr("Energy average: \u221A(mean a\u00B2) of the included logs, the magnitude to plan with. ") +
           fewRows.arg(ToolStats::kEnoughLogs);
}
