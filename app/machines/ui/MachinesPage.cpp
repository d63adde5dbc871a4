/*
 * Lists the archive's machines and shows details of the chosen one. refresh reads the series on
 * the kRead line and turns them into rows_; fill puts these into model_ and restores the
 * selection; showCurrent then updates the name, zone, readings, summary and chart. Edits take the
 * opposite way: each passes a function to write, which runs it on the archive and calls refresh,
 * so the page shows what was stored rather than what was typed. Row i of model_ must stay
 * rows_[i], because selection, export and opening readings map proxy rows back to that index,
 * while chosen_ carries the selection across reloads by name.
 */
#include "machines/ui/MachinesPage.h"

#include "archive/Archive.h"
#include "archive/ArchiveLog.h"
#include "archive/ArchiveQueryJob.h"
#include "archive/ArchiveSettings.h"
#include "archive/OpenArchivedLog.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "core/TextTableModel.h"
#include "export/FieldCells.h"
#include "machines/MachineChart.h"
#include "machines/MachineStore.h"
#include "machines/ui/MachineTrendPlot.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTableView>
#include <memory>
#include <qcustomplot.h>

namespace {
// Sorts by the cells' sort keys and keeps the machines whose name, tool or location holds
// the filter text.
class MachinesFilter : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Changing this does not refilter by itself; the caller must invalidate the filter afterwards.
    QString text;

protected:
    // The row is a source row, so it indexes the table directly. Columns are found by id, which
    // keeps the filter independent of their order, and the cast requires the source model to be a
    // TextTableModel.
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        if (text.isEmpty())
            return true;
        const TextTable& t = static_cast<const TextTableModel*>(sourceModel())->table();
        for (const char* id : {"machine", "tool", "location"})
            if (t.cells[row][t.column(QString::fromLatin1(id))].contains(text, Qt::CaseInsensitive))
                return true;
        return false;
    }
};

} // namespace

MachinesPage::MachinesPage(QWidget* parent) : TablePage(parent) {
    setObjectName(QStringLiteral("MachinesPage"));
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("filter"));
    filter_->setPlaceholderText(tr("Filter machines, tools and locations"));
    filter_->setClearButtonEnabled(true);
    source_ = new QLabel(this);
    source_->setObjectName(QStringLiteral("source"));
    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(source_);

    model_ = new TextTableModel(this);
    auto* filter = new MachinesFilter(this);
    filter->setSourceModel(model_);
    // Sorting by display text would put 10 before 9; the sort role supplies comparable keys
    // instead.
    filter->setSortRole(TextTableModel::kSortRole);
    proxy_ = filter;
    machines_ = MakeSortedTable(this, QStringLiteral("machines"), proxy_);

    chart_ = new QCustomPlot(this);
    chart_->setObjectName(QStringLiteral("chart"));
    chart_->setMinimumSize(320, 200);

    readingsModel_ = new TextTableModel(this);
    auto* readingsProxy = SortingProxy(this, readingsModel_);
    readings_ = MakeSortedTable(this, QStringLiteral("readings"), readingsProxy);
    readings_->setMinimumWidth(200);

    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("name"));
    auto* renameButton = new QPushButton(tr("Rename"), this);
    renameButton->setObjectName(QStringLiteral("rename"));
    zone_ = new QComboBox(this);
    zone_->setObjectName(QStringLiteral("zoneClass"));
    baselineHere_ = new QPushButton(tr("Baseline from reading"), this);
    baselineHere_->setObjectName(QStringLiteral("baselineHere"));
    baselineHere_->setToolTip(
        tr("After a repair: the baseline and the fits start at the reading chosen below"));
    baselineFirst_ = new QPushButton(tr("From first"), this);
    baselineFirst_->setObjectName(QStringLiteral("baselineFirst"));
    auto* settings = new QGroupBox(tr("Machine"), this);
    auto* form = new QFormLayout(settings);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(name_, 1);
    nameRow->addWidget(renameButton);
    form->addRow(tr("Name:"), nameRow);
    form->addRow(tr("Zones:"), zone_);
    auto* baseRow = new QHBoxLayout;
    baseRow->addWidget(baselineHere_);
    baseRow->addWidget(baselineFirst_);
    form->addRow(tr("Baseline:"), baseRow);
    auto* side = new QWidget(this);
    auto* sideLay = new QVBoxLayout(side);
    sideLay->setContentsMargins(0, 0, 0, 0);
    sideLay->addWidget(settings);
    sideLay->addWidget(readings_, 1);

    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* chartBox = new QWidget(this);
    auto* chartLay = new QVBoxLayout(chartBox);
    chartLay->setContentsMargins(0, 0, 0, 0);
    chartLay->addWidget(chart_, 1);
    chartLay->addWidget(summary_);

    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(chartBox);
    lower->addWidget(side);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    lower->setChildrenCollapsible(false);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(machines_);
    split->addWidget(lower);
    // The chart needs the room more than the list, in a small window too.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);
    split->setChildrenCollapsible(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addTableButtons(buttons);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    lay->addLayout(buttons);

    connect(filter_, &QLineEdit::textChanged, this, [this, filter](const QString& text) {
        // Refiltering can remove the current row and move the selection to a neighbour, which
        // overwrites chosen_ through the handler below, so the name is copied first.
        const QString keep = chosen_;
        filter->text = text.trimmed();
        filter->invalidate();
        // The machine chosen stays chosen while the filter shows it; else the first one shown.
        selectMachine(keep);
        if (!current() && proxy_->rowCount() > 0)
            machines_->setCurrentIndex(proxy_->index(0, 0));
        // Needed even when the selection did not move or no row is left, as no row change is
        // signalled then to update the details.
        showCurrent();
    });
    connect(machines_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // With no current row chosen_ keeps its last name, so a machine hidden by a filter without
        // matches is found again when the filter is cleared.
        if (const MachineRow* r = current())
            chosen_ = r->series.name;
        showCurrent();
    });
    // activated fires only on a choice by the user, so filling the box for another machine does
    // not write to the archive.
    connect(zone_, &QComboBox::activated, this, &MachinesPage::storeZone);
    connect(baselineFirst_, &QPushButton::clicked, this, [this] { storeBaseline(std::nullopt); });
    connect(baselineHere_, &QPushButton::clicked, this, [this, readingsProxy] {
        const QModelIndex i = readings_->currentIndex();
        const MachineRow* r = current();
        if (!r || !i.isValid())
            return;
        // The view may be sorted differently from trend.readings, so the row is mapped to its
        // source row, which serves as the index there.
        storeBaseline(r->trend.readings[readingsProxy->mapToSource(i).row()].reading.date);
    });
    connect(renameButton, &QPushButton::clicked, this, &MachinesPage::rename);
    connect(name_, &QLineEdit::returnPressed, this, &MachinesPage::rename);
    OnRowChosen(readings_, [this, readingsProxy](int row) {
        openReading(readingsProxy->mapToSource(readingsProxy->index(row, 0)).row());
    });
    // Comes last because it touches nearly every widget made above; until the first refresh the
    // page shows the text for a missing archive.
    fill();
}

void MachinesPage::refresh() {
    const IniSettingsStore store;
    archive_ = ArchiveLocationFromPreferences(store);
    // A file that is not there yet is no archive, and looking does not make one.
    there_ = ArchiveExists(archive_);
    if (!there_) {
        rows_.clear();
        error_.clear();
        fill();
        return;
    }
    // Shared by both functions below, so the vector outlives this call until the query has filled
    // it and the result is taken over.
    auto result = std::make_shared<QVector<MachineSeries>>();
    queries(kRead).run(
        archive_, [result](Archive& a, QString& error) { return ReadMachines(a, *result, error); },
        [this, result](bool ok, const QString& error) {
            error_ = ok ? QString() : error;
            // A failed read empties the list, so old machines never stand beside the error
            // message.
            rows_ = MachineRows(ok ? *result : QVector<MachineSeries>());
            fill();
        });
}

void MachinesPage::fill() {
    const QDate today = QDate::currentDate();
    // Taken before the table is replaced, since selection changes on the way can overwrite
    // chosen_.
    const QString keep = chosen_;
    model_->setTable(MachinesTable(rows_, today));
    if (!there_)
        source_->setText(
            tr("No exposure archive yet: add data files with machine logs to it (File > Add to Archive)."));
    else if (!error_.isEmpty())
        source_->setText(error_);
    else
        source_->setText(tr("%1 machine(s) in the exposure archive").arg(rows_.size()));
    source_->setToolTip(archive_.isEmpty() ? DefaultArchivePath() : archive_);
    selectMachine(keep);
    if (!current() && proxy_->rowCount() > 0)
        machines_->setCurrentIndex(proxy_->index(0, 0));
    // Called directly because the same row may be current again with new data, which signals no
    // row change.
    showCurrent();
}

// The pointer leads into rows_ and dangles once a refresh replaces that vector, so work that
// finishes later must copy what it needs.
const MachineRow* MachinesPage::current() const {
    const QModelIndex i = machines_->currentIndex();
    if (!i.isValid())
        return nullptr;
    const int row = proxy_->mapToSource(i).row();
    // rows_ is replaced before the table is, so for a moment a table row can lie beyond its end;
    // the range check gives null then.
    return row >= 0 && row < rows_.size() ? &rows_[row] : nullptr;
}

// Compares the displayed names of the rows the filter lets through. Without a match the selection
// stays as it was, so callers check current() afterwards.
void MachinesPage::selectMachine(const QString& name) {
    for (int r = 0; r < proxy_->rowCount(); ++r)
        if (proxy_->index(r, model_->table().column(QStringLiteral("machine"))).data().toString() == name) {
            machines_->setCurrentIndex(proxy_->index(r, 0));
            return;
        }
}

void MachinesPage::showCurrent() {
    const MachineRow* r = current();
    name_->setEnabled(r);
    zone_->setEnabled(r);
    baselineHere_->setEnabled(r);
    // Going back to the first reading makes sense only while a baseline date is stored.
    baselineFirst_->setEnabled(r && r->series.baselineFrom);
    {
        const QSignalBlocker block(zone_);
        zone_->clear();
        if (r) {
            // Row and column are packed into one number, so row 2, column 3 becomes 23, and
            // storeZone splits it again with / 10 and % 10. This holds only while columns stay
            // between 0 and 9.
            for (const ZoneClass& c : ZoneClassesOf(r->series.kind))
                zone_->addItem(ZoneClassText(r->series.kind, c), QVariant::fromValue(c.row * 10 + c.col));
            // If the class is not in the list, findData gives -1 and the box shows no choice.
            zone_->setCurrentIndex(zone_->findData(r->trend.zone.row * 10 + r->trend.zone.col));
        }
    }
    name_->setText(r ? r->series.name : QString());
    readingsModel_->setTable(r ? ReadingsTable(r->trend) : TextTable{});
    readings_->scrollToBottom(); // the latest readings matter most
    summary_->setText(r ? TrendSummaryLines(*r).join(QLatin1Char('\n')) : QString());
    DrawMachineChart(*chart_, r ? BuildMachineChart(r->series, r->trend) : MachineChart{});
}

// Takes over the work function, which must own its data: the callers capture names and values by
// copy, not the row pointer.
void MachinesPage::write(std::function<bool(Archive&, QString&)> work) {
    if (!there_)
        return;
    queries(kWrite).run(archive_, std::move(work), [this](bool ok, const QString& error) {
        if (!ok)
            ShowMessage(error, Prompter::Icon::Exclamation);
        // Runs after a failure too, so a zone picked but not stored gives way to the archive's
        // value.
        refresh();
    });
}

void MachinesPage::storeZone() {
    const MachineRow* r = current();
    if (!r)
        return;
    const int code = zone_->currentData().toInt();
    const QString name = r->series.name;
    const ZoneClass c{code / 10, code % 10};
    write([name, c](Archive& a, QString& error) { return StoreZoneClass(a, name, c, error); });
}

// nullopt removes the chosen date, so the baseline counts from the first reading again.
void MachinesPage::storeBaseline(std::optional<QDate> from) {
    const MachineRow* r = current();
    if (!r)
        return;
    const QString name = r->series.name;
    write([name, from](Archive& a, QString& error) { return StoreBaselineFrom(a, name, from, error); });
}

void MachinesPage::rename() {
    const MachineRow* r = current();
    const QString wanted = name_->text().trimmed();
    if (!r || wanted == r->series.name)
        return;
    const MachineSeries s = r->series;
    // Set before the write so that the refresh following it finds the machine under its new name.
    // An empty field means the default name made from tool and location, and that is the name to
    // look for then.
    chosen_ = wanted.isEmpty() ? MachineDefaultName(s.tool, s.location) : wanted;
    write([s, wanted](Archive& a, QString& error) {
        return StoreMachineName(a, s.tool, s.location, s.name, wanted, error);
    });
}

// Takes a source row, not a view row. The log is read by its id into a shared object, and opened
// only once that has succeeded.
void MachinesPage::openReading(int row) {
    const MachineRow* r = current();
    if (!r || row < 0 || row >= r->trend.readings.size() || !there_)
        return;
    const qint64 id = r->trend.readings[row].reading.logId;
    auto log = std::make_shared<ArchiveLog>();
    queries(kWrite).run(
        archive_, [id, log](Archive& a, QString& error) { return MachineReadingLog(a, id, *log, error); },
        [this, log](bool ok, const QString& error) {
            if (!ok)
                ShowMessage(error, Prompter::Icon::Exclamation);
            // Emitted on failure as well, with false; the && keeps a log that could not be read
            // from being opened.
            emit readingOpened(ok && OpenArchivedLog(*log));
        });
}

// Walks the proxy for filter and order but returns the full rows, not their cell texts.
QVector<MachineRow> MachinesPage::shownRows() const {
    QVector<MachineRow> rows;
    for (int r = 0; r < proxy_->rowCount(); ++r)
        rows.append(rows_[proxy_->mapToSource(proxy_->index(r, 0)).row()]);
    return rows;
}

TextTable MachinesPage::shownTable() const {
    return ShownTable(*proxy_, *model_);
}

TypedTable MachinesPage::exportTable() const {
    // Built anew from the rows with the export locale, as the cells on screen are formatted for
    // display.
    return TypedTableOf(MachinesTable(shownRows(), QDate::currentDate(), ExportLocale()));
}

TableReport MachinesPage::report() const {
    TableReport rep =
        TableReportOf(tr("Machines"), tr("Machine condition from the exposure archive"), shownTable());
    // Without a chosen machine the report holds just the machine table; otherwise its readings and
    // summary follow, and its forecasts only when noForecast is empty.
    if (const MachineRow* r = current()) {
        rep.sections << TableSectionOf(r->series.name, ReadingsTable(r->trend));
        if (r->trend.noForecast.isEmpty())
            rep.sections << TableSectionOf(tr("Forecasts"), ForecastsTable(r->trend));
        rep.notes << TrendSummaryLines(*r);
    }
    return rep;
}
