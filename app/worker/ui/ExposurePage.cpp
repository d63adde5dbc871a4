#include "worker/ui/ExposurePage.h"

#include "archive/Archive.h"
#include "archive/ArchiveQueryJob.h"
#include "archive/ArchiveSettings.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "export/ui/TableExportButton.h"
#include "archive/OpenArchivedLog.h"
#include "core/TextTableModel.h"
#include "worker/WorkerCalendar.h"
#include "worker/WorkerChart.h"
#include "worker/WorkerTables.h"
#include "worker/ui/SurveillanceView.h"
#include "worker/ui/WorkerCalendarView.h"
#include "worker/ui/WorkerChartPlot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <memory>
#include <qcustomplot.h>

ExposurePage::ExposurePage(QWidget* parent) : TablePage(parent) {
    setObjectName(QStringLiteral("ExposurePage"));
    workerQueries_ = new ArchiveQueries(this);
    dayQueries_ = new ArchiveQueries(this);
    openQueries_ = new ArchiveQueries(this);

    lblMessage = new QLabel(this);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setWordWrap(true);
    lblMessage->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    lblMessage->hide();

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabExposure"));
    tabs->addTab(makeWorkerTab(), tr("Worker"));
    surveillance = new SurveillanceView;
    tabs->addTab(surveillance, tr("Surveillance"));

    cmdRefresh = new QPushButton(tr("Refresh"), this);
    cmdRefresh->setObjectName(QStringLiteral("cmdRefresh"));
    cmdRefresh->setToolTip(tr("Read the archive again under the criteria in force"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdRefresh);
    buttons->addStretch(1);
    addCopyAndPrint(buttons);
    AddExportButton(this, buttons, [this] {
        return tabs->currentIndex() == TabSurveillance ? surveillance->exportTable()
                                                       : WorkerDaysTypedTable(days_, daysWbv_);
    });

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lblMessage);
    lay->addWidget(tabs, 1);
    lay->addLayout(buttons);
    connect(cmdRefresh, &QPushButton::clicked, this, &ExposurePage::refresh);
    connect(surveillance, &SurveillanceView::workerChosen, this, &ExposurePage::showWorkerOf);
    connect(surveillance, &SurveillanceView::failed, this, &ExposurePage::showFailure);
    connect(surveillance, &SurveillanceView::settled, this, &ExposurePage::checkSettled);
}

QWidget* ExposurePage::makeWorkerTab() {
    auto* tab = new QWidget;
    txtFilter = new QLineEdit(tab);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    txtFilter->setPlaceholderText(tr("Filter employees"));
    txtFilter->setClearButtonEnabled(true);
    lstWorkers = new QListWidget(tab);
    lstWorkers->setObjectName(QStringLiteral("lstWorkers"));
    auto* workers = new QWidget(tab);
    auto* left = new QVBoxLayout(workers);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(txtFilter);
    left->addWidget(lstWorkers, 1);

    period = MakePeriodChoice(tab);
    AddModeChoices(period.mode);

    calWorker = new WorkerCalendarView(tab);
    calendarArea_ = new QScrollArea(tab);
    calendarArea_->setWidget(calWorker);
    calendarArea_->setWidgetResizable(true);
    calendarArea_->setFrameShape(QFrame::NoFrame);
    calendarArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chartWorker = new QCustomPlot(tab);
    chartWorker->setObjectName(QStringLiteral("chartWorker"));
    chartWorker->setMinimumHeight(160);
    daysModel_ = new TextTableModel(this);
    daysProxy_ = SortingProxy(this, daysModel_);
    gridDays = MakeSortedTable(tab, QStringLiteral("gridDays"), daysProxy_);
    gridDays->setMinimumHeight(90);

    // Calendar, chart and days share the height; each can be dragged larger, so a short
    // screen still shows a useful number of days.
    daysSplit_ = new QSplitter(Qt::Vertical, tab);
    daysSplit_->addWidget(calendarArea_);
    daysSplit_->addWidget(chartWorker);
    daysSplit_->addWidget(gridDays);
    daysSplit_->setStretchFactor(0, 0);
    daysSplit_->setStretchFactor(1, 1);
    daysSplit_->setStretchFactor(2, 1);
    daysSplit_->setSizes({200, 300, 200});
    daysSplit_->setChildrenCollapsible(false);
    lblNote = new QLabel(tab);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setWordWrap(true);
    auto* details = new QWidget(tab);
    auto* right = new QVBoxLayout(details);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(period.row);
    right->addWidget(daysSplit_, 1);
    right->addWidget(lblNote);

    auto* sides = new QSplitter(Qt::Horizontal, tab);
    sides->addWidget(workers);
    sides->addWidget(details);
    sides->setStretchFactor(1, 1);
    sides->setSizes({140, 800});
    sides->setChildrenCollapsible(false);
    auto* lay = new QVBoxLayout(tab);
    lay->addWidget(sides);

    connect(txtFilter, &QLineEdit::textChanged, this, &ExposurePage::filterWorkers);
    connect(lstWorkers, &QListWidget::currentRowChanged, this, &ExposurePage::workerChosen);
    connect(period.from, &QDateEdit::dateChanged, this, &ExposurePage::queryDays);
    connect(period.to, &QDateEdit::dateChanged, this, &ExposurePage::queryDays);
    connect(period.mode, &QComboBox::currentIndexChanged, this, &ExposurePage::queryDays);
    connect(gridDays->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ExposurePage::dayRowChanged);
    // A double click, or Enter on the current row, opens the day's log.
    OnRowChosen(gridDays, [this](int row) {
        openDay(dayOfRow(row));
    });
    connect(calWorker, &WorkerCalendarView::dateClicked, this, &ExposurePage::selectDay);
    connect(calWorker, &WorkerCalendarView::dateActivated, this, [this](const QDate& d) {
        selectDay(d);
        if (calWorker->calendar().days.contains(d))
            openDay(d);
    });
    return tab;
}

void ExposurePage::showWorkerOf(const QString& name, int mode, const QDate& from, const QDate& to) {
    if (!selectWorker(name))
        return;
    setWorkerPeriod(ExposurePeriod{from, to, mode});
    tabs->setCurrentIndex(TabWorker);
    queryDays();
}

bool ExposurePage::busy() const {
    return workerQueries_->busy() || dayQueries_->busy() || surveillance->busy() || openQueries_->busy();
}

bool ExposurePage::checkSettled() {
    if (busy())
        return false;
    emit settled();
    return true;
}

void ExposurePage::showFailure(const QString& error) {
    lblMessage->setText(error);
    lblMessage->setVisible(!error.isEmpty());
}

void ExposurePage::refresh() {
    criteria_ = Criteria::FromPreferences(gPrefs);
    QString warning;
    archive_ = ArchiveLocationFromPreferences(IniSettingsStore(), &warning);
    archiveThere_ = ArchiveExists(archive_);
    if (!archiveThere_) {
        showWorkers({});
        showFailure(
            tr("There is no exposure archive yet. Add data files to it with File > Add to Archive (downloads "
               "and saved files go in by themselves while File > Archive downloads is ticked); the "
               "employees measured are listed here."));
        checkSettled();
        return;
    }
    showFailure(warning);
    auto workers = std::make_shared<QList<ArchiveWorker>>();
    workerQueries_->run(
        archive_, [workers](Archive& a, QString& error) { return ArchiveWorkers(a, *workers, error); },
        [this, workers](bool ok, const QString& error) {
            if (!ok) {
                showWorkers({});
                showFailure(tr("The exposure archive cannot be read. %1").arg(error));
                checkSettled();
                return;
            }
            showWorkers(*workers);
            surveillance->proposePeriod(*workers);
            surveillance->query(archive_, criteria_);
            queryDays();
            checkSettled();
        });
}

void ExposurePage::showWorkers(const QList<ArchiveWorker>& workers) {
    const QString chosen = currentWorker();
    workers_ = workers;
    {
        const QSignalBlocker quiet(lstWorkers);
        lstWorkers->clear();
        for (const ArchiveWorker& w : workers_) {
            auto* item = new QListWidgetItem(w.name, lstWorkers);
            item->setToolTip(tr("%1 hand-arm and %2 whole-body logs, %3 to %4")
                                 .arg(w.havLogs)
                                 .arg(w.wbvLogs)
                                 .arg(w.first.toString(Qt::ISODate), w.last.toString(Qt::ISODate)));
        }
    }
    filterWorkers();
    // The employee shown stays, with the period and mode chosen; else the first one.
    const auto found = lstWorkers->findItems(chosen, Qt::MatchExactly);
    if (!chosen.isEmpty() && !found.isEmpty()) {
        const QSignalBlocker quiet(lstWorkers);
        lstWorkers->setCurrentItem(found.first());
    } else if (!workers_.isEmpty()) {
        const QSignalBlocker quiet(lstWorkers);
        lstWorkers->setCurrentRow(0);
        setWorkerPeriod(DefaultWorkerPeriod(workers_.first(), QDate::currentDate()));
    } else {
        setWorkerPeriod(DefaultWorkerPeriod({}, QDate::currentDate()));
        showDays({}, {});
    }
}

void ExposurePage::filterWorkers() {
    const QString text = txtFilter->text().trimmed();
    for (int i = 0; i < lstWorkers->count(); ++i)
        lstWorkers->item(i)->setHidden(!lstWorkers->item(i)->text().contains(text, Qt::CaseInsensitive));
}

bool ExposurePage::selectWorker(const QString& name) {
    const auto found = lstWorkers->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    lstWorkers->setCurrentItem(found.first());
    return true;
}

QString ExposurePage::currentWorker() const {
    const QListWidgetItem* item = lstWorkers->currentItem();
    return item ? item->text() : QString();
}

void ExposurePage::workerChosen() {
    const int row = lstWorkers->currentRow();
    if (row < 0 || row >= workers_.size())
        return;
    const ArchiveWorker& w = workers_[row];
    setWorkerPeriod(DefaultWorkerPeriod(w, QDate::currentDate()));
    queryDays();
}

ExposurePeriod ExposurePage::workerPeriod() const {
    return ExposurePeriod{period.from->date(), period.to->date(), period.mode->currentData().toInt()};
}

void ExposurePage::setWorkerPeriod(const ExposurePeriod& p) {
    period.setDates(*p.from, *p.to);
    const QSignalBlocker quiet(period.mode);
    period.mode->setCurrentIndex(period.mode->findData(p.mode));
}

void ExposurePage::queryDays() {
    const QString name = currentWorker();
    if (name.isEmpty() || !archiveThere_)
        return;
    const ExposurePeriod period = workerPeriod();
    struct Result {
        QList<ExposureDay> days;
        ExposureNotes notes;
    };
    auto result = std::make_shared<Result>();
    const Criteria criteria = criteria_;
    dayQueries_->run(
        archive_,
        [=](Archive& a, QString& error) {
            return WorkerDays(a, name, period, criteria, result->days, result->notes, error);
        },
        [this, result](bool ok, const QString& error) {
            showFailure(ok ? QString() : error);
            showDays(ok ? result->days : QList<ExposureDay>{}, result->notes);
            checkSettled();
        });
}

void ExposurePage::showDays(const QList<ExposureDay>& days, const ExposureNotes& notes) {
    days_ = days;
    const ExposurePeriod p = workerPeriod();
    const bool wbv = p.mode == ModeWBV;
    daysWbv_ = wbv;
    daysModel_->setTable(WorkerDaysTable(days, wbv));
    calWorker->setCalendar(BuildWorkerCalendar(days, p.mode, *p.from, *p.to));
    fitCalendar();
    calWorker->setCurrentDate({});
    DrawWorkerChart(*chartWorker, BuildWorkerChart(days, WorkerWeeks(days, 1, criteria_), p.mode, *p.from,
                                                   *p.to, criteria_));
    lblNote->setText(NoteLine(
        notes,
        tr("A(8)week = \u221A(\u03A3 A(8)\u00B2 / 5) over each week from Monday; a day has reached a value "
           "when its A(8) equals or passes it.")));
}

// A year shows whole where there is room for it; a longer period, or a short window, scrolls.
// The panes are shared out again only when the calendar's size changes, so a drag stays.
void ExposurePage::fitCalendar() {
    const int months = int(calWorker->calendar().months.size());
    const int whole = calWorker->heightFor(std::min(months, 12));
    calendarArea_->setMinimumHeight(calWorker->heightFor(std::min(months, 2)));
    calendarArea_->setMaximumHeight(whole);
    if (months == calendarMonths_)
        return;
    const int total = daysSplit_->height() - 2 * daysSplit_->handleWidth();
    if (total <= 0)
        return;
    calendarMonths_ = months;
    const int calendar = std::min(whole, total * 35 / 100);
    const int chart = (total - calendar) / 2;
    daysSplit_->setSizes({calendar, chart, total - calendar - chart});
}

void ExposurePage::dayRowChanged() {
    const QModelIndex i = gridDays->currentIndex();
    if (i.isValid())
        calWorker->setCurrentDate(dayOfRow(i.row()));
}

QDate ExposurePage::dayOfRow(int row) const {
    const int date = daysModel_->table().column(QStringLiteral("date"));
    return daysProxy_->index(row, date).data(TextTableModel::kSortRole).toDate();
}

void ExposurePage::selectDay(const QDate& date) {
    calWorker->setCurrentDate(date);
    for (int r = 0; r < daysProxy_->rowCount(); ++r)
        if (dayOfRow(r) == date) {
            gridDays->setCurrentIndex(daysProxy_->index(r, 0));
            return;
        }
    gridDays->clearSelection();
}

void ExposurePage::openDay(const QDate& date) {
    const QString name = currentWorker();
    if (name.isEmpty() || !date.isValid() || !archiveThere_)
        return;
    const int mode = period.mode->currentData().toInt();
    auto log = std::make_shared<ArchiveLog>();
    openQueries_->run(
        archive_, [=](Archive& a, QString& error) { return FirstLogOfDay(a, name, date, mode, *log, error); },
        [this, log](bool ok, const QString& error) {
            if (!ok)
                ShowMessage(error, Prompter::Icon::Exclamation);
            emit dayOpened(ok && OpenArchivedLog(*log));
            checkSettled();
        });
}

QString ExposurePage::tableText() const {
    const TextTable t = tabs->currentIndex() == TabSurveillance ? surveillance->shownTable()
                                                                : ShownTable(*daysProxy_, *daysModel_);
    return TabText(t, QStringLiteral("\r\n"));
}

TableReport ExposurePage::report() const {
    if (tabs->currentIndex() == TabSurveillance)
        return surveillance->report();
    TableReport r = TableReportOf(tr("Worker Exposure"),
                                  currentWorker() + QStringLiteral(" - ") + period.mode->currentText() +
                                      QStringLiteral(" - ") + period.text(),
                                  ShownTable(*daysProxy_, *daysModel_));
    // The weekly values the chart draws as steps, which the note explains.
    if (!days_.isEmpty())
        r.sections.append(TableSectionOf(tr("Weeks"), WorkerWeeksTable(WorkerWeeks(days_, 1, criteria_))));
    r.notes << lblNote->text();
    return r;
}
