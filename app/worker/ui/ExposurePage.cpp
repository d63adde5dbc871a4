#include "worker/ui/ExposurePage.h"

#include "archive/Archive.h"
#include "archive/ArchiveQueryJob.h"
#include "archive/ArchiveSettings.h"
#include "archive/OpenArchivedLog.h"
#include "archive/UnsavedFolders.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "core/TextTableModel.h"
#include "worker/WorkerCalendar.h"
#include "archive/ArchiveTimeSource.h"
#include "worker/GroupStatistics.h"
#include "worker/ui/TimeSourcesDialog.h"
#include "worker/WorkerChart.h"
#include "worker/ProfileExposure.h"
#include "worker/ProfileTables.h"
#include "worker/WorkerTables.h"
#include "worker/ui/CompareView.h"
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

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    message_->hide();
    unsaved_ = new QLabel(this);
    unsaved_->setObjectName(QStringLiteral("lblUnsaved"));
    unsaved_->setWordWrap(true);
    unsaved_->hide();

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("tabExposure"));
    tabs_->addTab(makeWorkerTab(), tr("Worker"));
    surveillance_ = new SurveillanceView;
    surveillance_->setObjectName(QStringLiteral("surveillance"));
    tabs_->addTab(surveillance_, tr("Surveillance"));
    compare_ = new CompareView;
    compare_->setObjectName(QStringLiteral("compare"));
    tabs_->addTab(compare_, tr("Compare"));

    profileChoice_ = new QComboBox(this);
    profileChoice_->setObjectName(QStringLiteral("cbProfile"));
    profileChoice_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    profileChoice_->setToolTip(tr("The rules the page, the planner and the tool statistics judge by"));
    auto* criteriaLabel = new QLabel(tr("Criteria:"), this);
    criteriaLabel->setBuddy(profileChoice_);
    profileNote_ = new QLabel(this);
    profileNote_->setObjectName(QStringLiteral("lblProfileNote"));
    profileNote_->setWordWrap(true);
    profileNote_->hide();

    refreshButton_ = new QPushButton(tr("Refresh"), this);
    refreshButton_->setObjectName(QStringLiteral("cmdRefresh"));
    refreshButton_->setToolTip(tr("Read the archive again under the criteria in force"));
    timeSourcesButton_ = new QPushButton(tr("Time Sources..."), this);
    timeSourcesButton_->setObjectName(QStringLiteral("cmdTimeSources"));
    timeSourcesButton_->setToolTip(tr("Where the exposure times of the chosen day's logs come from"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(refreshButton_);
    buttons->addWidget(timeSourcesButton_);
    // Beside Refresh, so that the choice costs the days no height.
    buttons->addSpacing(12);
    buttons->addWidget(criteriaLabel);
    buttons->addWidget(profileChoice_);
    buttons->addStretch(1);
    addTableButtons(buttons);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(message_);
    lay->addWidget(unsaved_);
    lay->addWidget(profileNote_);
    lay->addWidget(tabs_, 1);
    lay->addLayout(buttons);
    connect(refreshButton_, &QPushButton::clicked, this, &ExposurePage::refresh);
    connect(timeSourcesButton_, &QPushButton::clicked, this, &ExposurePage::editTimeSources);
    connect(surveillance_, &SurveillanceView::workerChosen, this, &ExposurePage::showWorkerOf);
    connect(surveillance_, &SurveillanceView::failed, this, &ExposurePage::showFailure);
    connect(surveillance_, &SurveillanceView::settled, this, &ExposurePage::checkSettled);
    connect(compare_, &CompareView::failed, this, &ExposurePage::showFailure);
    connect(compare_, &CompareView::settled, this, &ExposurePage::checkSettled);
    connect(profileChoice_, &QComboBox::currentIndexChanged, this, &ExposurePage::profileChosen);
}

void ExposurePage::showProfiles() {
    profiles_ = LoadProfiles();
    profile_ = ChosenProfile(profiles_, IniSettingsStore());
    {
        const QSignalBlocker quiet(profileChoice_);
        profileChoice_->clear();
        profileChoice_->addItem(tr("The settings' criteria"), QString());
        for (const CriteriaProfile& p : profiles_.profiles) {
            profileChoice_->addItem(QStringLiteral("%1 - %2").arg(p.name, p.title), p.name);
            profileChoice_->setItemData(
                profileChoice_->count() - 1,
                tr("Whole-body: %1\n%2").arg(WbvMethodCode(p.wbvMethod), p.sources.join(QLatin1Char('\n'))),
                Qt::ToolTipRole);
        }
        profileChoice_->setCurrentIndex(std::max(0, profileChoice_->findData(profile_ ? profile_->name : QString())));
    }
    profileNote_->setText(profiles_.problems.join(QLatin1Char('\n')));
    profileNote_->setVisible(!profiles_.problems.isEmpty());
    compare_->setCatalogue(profiles_);
}

void ExposurePage::profileChosen() {
    IniSettingsStore store;
    SetChosenProfileName(store, profileChoice_->currentData().toString());
    refresh();
}

Criteria ExposurePage::pageCriteria() const {
    return PlanningCriteria(profile_, criteria_);
}

QString ExposurePage::workerHeading() const {
    return currentWorker() + QStringLiteral(" - ") + period_.mode->currentText() + QStringLiteral(" - ") +
           period_.text();
}

QWidget* ExposurePage::makeWorkerTab() {
    auto* tab = new QWidget;
    filter_ = new QLineEdit(tab);
    filter_->setObjectName(QStringLiteral("txtFilter"));
    filter_->setPlaceholderText(tr("Filter employees"));
    filter_->setClearButtonEnabled(true);
    workerList_ = new QListWidget(tab);
    workerList_->setObjectName(QStringLiteral("lstWorkers"));
    auto* workers = new QWidget(tab);
    auto* left = new QVBoxLayout(workers);
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(filter_);
    left->addWidget(workerList_, 1);
    noEmployee_ = new QLabel(tab);
    noEmployee_->setObjectName(QStringLiteral("lblNoEmployee"));
    noEmployee_->setWordWrap(true);
    noEmployee_->setHidden(true);
    left->addWidget(noEmployee_);
    // The period's statistics and what the days are judged by, beside the list of workers.
    statistics_ = new QLabel(tab);
    statistics_->setObjectName(QStringLiteral("lblStatistics"));
    statistics_->setWordWrap(true);
    statistics_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    left->addWidget(statistics_);

    period_ = MakePeriodChoice(tab);
    AddModeChoices(period_.mode);

    calendar_ = new WorkerCalendarView(tab);
    calendarArea_ = new QScrollArea(tab);
    calendarArea_->setWidget(calendar_);
    calendarArea_->setWidgetResizable(true);
    calendarArea_->setFrameShape(QFrame::NoFrame);
    calendarArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chart_ = new QCustomPlot(tab);
    chart_->setObjectName(QStringLiteral("chartWorker"));
    chart_->setMinimumHeight(160);
    daysModel_ = new TextTableModel(this);
    daysProxy_ = SortingProxy(this, daysModel_);
    daysTable_ = MakeSortedTable(tab, QStringLiteral("gridDays"), daysProxy_);
    daysTable_->setMinimumHeight(90);

    // Calendar, chart and days share the height; each can be dragged larger, so a short
    // screen still shows a useful number of days.
    daysSplit_ = new QSplitter(Qt::Vertical, tab);
    daysSplit_->addWidget(calendarArea_);
    daysSplit_->addWidget(chart_);
    daysSplit_->addWidget(daysTable_);
    daysSplit_->setStretchFactor(0, 0);
    daysSplit_->setStretchFactor(1, 1);
    daysSplit_->setStretchFactor(2, 1);
    daysSplit_->setSizes({200, 300, 200});
    daysSplit_->setChildrenCollapsible(false);
    note_ = new QLabel(tab);
    note_->setObjectName(QStringLiteral("lblNote"));
    note_->setWordWrap(true);
    auto* details = new QWidget(tab);
    auto* right = new QVBoxLayout(details);
    right->setContentsMargins(0, 0, 0, 0);
    right->addLayout(period_.row);
    right->addWidget(daysSplit_, 1);
    right->addWidget(note_);

    auto* sides = new QSplitter(Qt::Horizontal, tab);
    sides->addWidget(workers);
    sides->addWidget(details);
    sides->setStretchFactor(1, 1);
    sides->setSizes({140, 800});
    sides->setChildrenCollapsible(false);
    auto* lay = new QVBoxLayout(tab);
    lay->addWidget(sides);

    connect(filter_, &QLineEdit::textChanged, this, &ExposurePage::filterWorkers);
    connect(workerList_, &QListWidget::currentRowChanged, this, &ExposurePage::workerChosen);
    connect(period_.from, &QDateEdit::dateChanged, this, &ExposurePage::queryDays);
    connect(period_.to, &QDateEdit::dateChanged, this, &ExposurePage::queryDays);
    connect(period_.mode, &QComboBox::currentIndexChanged, this, &ExposurePage::queryDays);
    connect(daysTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ExposurePage::dayRowChanged);
    // A double click, or Enter on the current row, opens the day's log.
    OnRowChosen(daysTable_, [this](int row) { openDay(dayOfRow(row)); });
    connect(calendar_, &WorkerCalendarView::dateClicked, this, &ExposurePage::selectDay);
    connect(calendar_, &WorkerCalendarView::dateActivated, this, [this](const QDate& d) {
        selectDay(d);
        if (calendar_->calendar().days.contains(d))
            openDay(d);
    });
    return tab;
}

void ExposurePage::showWorkerOf(const QString& name, int mode, const QDate& from, const QDate& to) {
    if (!selectWorker(name))
        return;
    setWorkerPeriod(ExposurePeriod{from, to, mode});
    tabs_->setCurrentIndex(TabWorker);
    queryDays();
}

bool ExposurePage::busy() const {
    return TablePage::busy() || surveillance_->busy() || compare_->busy();
}

bool ExposurePage::checkSettled() {
    if (busy())
        return false;
    emit settled();
    return true;
}

void ExposurePage::showFailure(const QString& error) {
    message_->setText(error);
    message_->setVisible(!error.isEmpty());
}

void ExposurePage::refresh() {
    criteria_ = Criteria::FromPreferences(gPrefs);
    unsaved_->setText(UnsavedFoldersNote());
    unsaved_->setHidden(unsaved_->text().isEmpty());
    showProfiles();
    surveillance_->setProfile(profile_);
    QString warning;
    archive_ = ArchiveLocationFromPreferences(IniSettingsStore(), &warning);
    archiveThere_ = ArchiveExists(archive_);
    if (!archiveThere_) {
        // A read of the archive given before must not bring its workers or days back.
        cancelQueries({WorkerQueries, DayQueries});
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
    auto none = std::make_shared<LogsWithoutEmployee>();
    queries(WorkerQueries)
        .run(
            archive_,
            [workers, none](Archive& a, QString& error) {
                return ArchiveWorkers(a, *workers, error, none.get());
            },
            [this, workers, none](bool ok, const QString& error) {
                if (!ok) {
                    showWorkers({});
                    showFailure(tr("The exposure archive cannot be read. %1").arg(error));
                    checkSettled();
                    return;
                }
                showWorkers(*workers, *none);
                surveillance_->proposePeriod(*workers);
                surveillance_->query(archive_, criteria_);
                queryDays();
                checkSettled();
            });
}

void ExposurePage::showWorkers(const QList<ArchiveWorker>& workers, const LogsWithoutEmployee& none) {
    const QString chosen = currentWorker();
    workers_ = workers;
    noEmployee_->setText(NoEmployeeNote(none));
    noEmployee_->setToolTip(none.files.join(QLatin1Char('\n')));
    noEmployee_->setHidden(none.logs == 0);
    {
        const QSignalBlocker quiet(workerList_);
        workerList_->clear();
        for (const ArchiveWorker& w : workers_) {
            auto* item = new QListWidgetItem(w.name, workerList_);
            QString tip = tr("%1 hand-arm and %2 whole-body logs, %3 to %4")
                              .arg(w.havLogs)
                              .arg(w.wbvLogs)
                              .arg(w.first.toString(Qt::ISODate), w.last.toString(Qt::ISODate));
            if (const QString merged = MergedSpellingsNote(w.spellings); !merged.isEmpty())
                tip += QLatin1Char('\n') + merged;
            item->setToolTip(tip);
        }
    }
    filterWorkers();
    // The employee shown stays, with the period and mode chosen; else the first one.
    const auto found = workerList_->findItems(chosen, Qt::MatchExactly);
    if (!chosen.isEmpty() && !found.isEmpty()) {
        const QSignalBlocker quiet(workerList_);
        workerList_->setCurrentItem(found.first());
    } else if (!workers_.isEmpty()) {
        const QSignalBlocker quiet(workerList_);
        workerList_->setCurrentRow(0);
        setWorkerPeriod(DefaultWorkerPeriod(workers_.first(), QDate::currentDate()));
    } else {
        setWorkerPeriod(DefaultWorkerPeriod({}, QDate::currentDate()));
        showDays({}, {}, {});
    }
}

void ExposurePage::filterWorkers() {
    const QString text = filter_->text().trimmed();
    for (int i = 0; i < workerList_->count(); ++i)
        workerList_->item(i)->setHidden(!workerList_->item(i)->text().contains(text, Qt::CaseInsensitive));
}

bool ExposurePage::selectWorker(const QString& name) {
    const auto found = workerList_->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    workerList_->setCurrentItem(found.first());
    return true;
}

QString ExposurePage::currentWorker() const {
    const QListWidgetItem* item = workerList_->currentItem();
    return item ? item->text() : QString();
}

void ExposurePage::workerChosen() {
    const int row = workerList_->currentRow();
    if (row < 0 || row >= workers_.size())
        return;
    const ArchiveWorker& w = workers_[row];
    setWorkerPeriod(DefaultWorkerPeriod(w, QDate::currentDate()));
    queryDays();
}

ExposurePeriod ExposurePage::workerPeriod() const {
    return ExposurePeriod{period_.from->date(), period_.to->date(), period_.mode->currentData().toInt(),
                          gPrefs.gWorkingDayStart};
}

void ExposurePage::setWorkerPeriod(const ExposurePeriod& p) {
    period_.setDates(*p.from, *p.to);
    const QSignalBlocker quiet(period_.mode);
    period_.mode->setCurrentIndex(period_.mode->findData(p.mode));
}

void ExposurePage::queryDays() {
    const QString name = currentWorker();
    if (name.isEmpty() || !archiveThere_)
        return;
    const ExposurePeriod period = workerPeriod();
    struct Result {
        QList<ExposureDay> days;
        QList<ExposureWeek> weeks;
        ExposureNotes notes;
    };
    auto result = std::make_shared<Result>();
    const Criteria criteria = criteria_;
    const std::optional<CriteriaProfile> profile = profile_;
    queries(DayQueries)
        .run(
            archive_,
            [=](Archive& a, QString& error) {
                if (!WorkerDays(a, name, period, criteria, result->days, result->notes, error))
                    return false;
                if (!profile) {
                    result->weeks = WorkerWeeks(result->days, 1, criteria);
                    return true;
                }
                // Under a profile: its days and weeks, shown as the worker's days are.
                QList<QList<ProfileDay>> days;
                if (!WorkerProfileDays(a, name, period, {*profile}, criteria, days, error))
                    return false;
                result->days.clear();
                for (const ProfileDay& d : days[0])
                    result->days << AsExposureDay(d);
                for (const ProfileWeek& w : ProfileWeeks(days[0], 1, *profile, criteria))
                    result->weeks << ExposureWeek{w.start, w.mode, w.days, w.a8, w.reached};
                return true;
            },
            [this, result](bool ok, const QString& error) {
                showFailure(ok ? QString() : error);
                showDays(ok ? result->days : QList<ExposureDay>{}, ok ? result->weeks : QList<ExposureWeek>{},
                         result->notes);
                checkSettled();
            });
    compare_->query(archive_, name, period, criteria, workerHeading());
}

void ExposurePage::showDays(const QList<ExposureDay>& days, const QList<ExposureWeek>& weeks,
                            const ExposureNotes& notes) {
    days_ = days;
    weeks_ = weeks;
    const ExposurePeriod p = workerPeriod();
    const bool wbv = p.mode == ModeWBV;
    daysWbv_ = wbv;
    // Each day with its bounds and probabilities, narrow enough for a small screen.
    daysModel_->setTable(WorkerDaysTable(days, wbv, DisplayNumberLocale(), &criteria_, UncertaintyColumns::Compact));
    calendar_->setCalendar(BuildWorkerCalendar(days, p.mode, *p.from, *p.to));
    fitCalendar();
    calendar_->setCurrentDate({});
    DrawWorkerChart(*chart_, BuildWorkerChart(days, weeks, p.mode, *p.from, *p.to, pageCriteria()));
    const QString rule =
        (profile_ && !profile_->vdvJudged
             ? tr("A(8)week = \u221A(\u03A3 A(8)\u00B2 / 5) over each week from Monday; a day has reached a value "
                  "when its A(8) equals or passes it.")
             : tr("A(8)week = \u221A(\u03A3 A(8)\u00B2 / 5) over each week from Monday; a day has reached a value "
                  "when its A(8) (whole-body: or VDV) equals or passes it.")) +
        (p.dayStart > 0 ? QLatin1Char(' ') + WorkingDayRule(p.dayStart) : QString());
    QString note = NoteLine(notes, rule);
    if (profile_)
        note += QLatin1Char('\n') + tr("Judged under the profile %1.").arg(ProfileLegend({*profile_}).value(0));
    note_->setText(note);
    const GroupStatistics stats = StatisticsOfDays(days, p.mode, criteria_);
    statistics_->setText(StatisticsBlock(stats, criteria_));
    statistics_->setToolTip(StatisticsSentence(stats) + QLatin1Char('\n') +
                            JudgementLines(criteria_, true).join(QLatin1Char('\n')));
}

// A year shows whole where there is room for it; a longer period, or a short window, scrolls.
// The panes are shared out again only when the calendar's size changes, so a drag stays.
void ExposurePage::fitCalendar() {
    const int months = int(calendar_->calendar().months.size());
    const int whole = calendar_->heightFor(std::min(months, 12));
    calendarArea_->setMinimumHeight(calendar_->heightFor(std::min(months, 2)));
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
    const QModelIndex i = daysTable_->currentIndex();
    if (i.isValid())
        calendar_->setCurrentDate(dayOfRow(i.row()));
}

QDate ExposurePage::dayOfRow(int row) const {
    const int date = daysModel_->table().column(QStringLiteral("date"));
    return daysProxy_->index(row, date).data(TextTableModel::kSortRole).toDate();
}

void ExposurePage::selectDay(const QDate& date) {
    calendar_->setCurrentDate(date);
    for (int r = 0; r < daysProxy_->rowCount(); ++r)
        if (dayOfRow(r) == date) {
            daysTable_->setCurrentIndex(daysProxy_->index(r, 0));
            return;
        }
    daysTable_->clearSelection();
}

void ExposurePage::openDay(const QDate& date) {
    const QString name = currentWorker();
    if (name.isEmpty() || !date.isValid() || !archiveThere_)
        return;
    const int mode = period_.mode->currentData().toInt();
    auto log = std::make_shared<ArchiveLog>();
    queries(OpenQueries)
        .run(
            archive_,
            [=, dayStart = gPrefs.gWorkingDayStart](Archive& a, QString& error) {
                return FirstLogOfDay(a, name, date, mode, *log, error, dayStart);
            },
            [this, log](bool ok, const QString& error) {
                if (!ok)
                    ShowMessage(error, Prompter::Icon::Exclamation);
                emit dayOpened(ok && OpenArchivedLog(*log));
                checkSettled();
            });
}

void ExposurePage::editTimeSources() {
    const QString name = currentWorker();
    const QModelIndex current = daysTable_->currentIndex();
    const QDate date = current.isValid() ? dayOfRow(current.row()) : QDate();
    if (name.isEmpty() || !date.isValid() || !archiveThere_) {
        ShowMessage(tr("Choose a day of the worker first."), Prompter::Icon::Information);
        return;
    }
    const int mode = period_.mode->currentData().toInt();
    const int dayStart = gPrefs.gWorkingDayStart;
    auto logs = std::make_shared<QList<ArchiveLog>>();
    queries(OpenQueries)
        .run(
            archive_,
            [=](Archive& a, QString& error) { return LogsOfDay(a, name, date, mode, *logs, error, dayStart); },
            [this, logs, name, date](bool ok, const QString& error) {
                checkSettled();
                if (!ok) {
                    ShowMessage(error, Prompter::Icon::Exclamation);
                    return;
                }
                TimeSourcesDialog dialog(tr("Time Sources - %1 - %2").arg(name, date.toString(Qt::ISODate)), *logs,
                                         this);
                if (dialog.exec() != QDialog::Accepted || dialog.changes().isEmpty())
                    return;
                const QHash<qint64, QString> changes = dialog.changes();
                queries(OpenQueries)
                    .run(
                        archive_,
                        [changes](Archive& a, QString& err) {
                            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                                if (!SetArchiveLogTimeSource(a, it.key(), it.value(), err))
                                    return false;
                            return true;
                        },
                        [this](bool written, const QString& err) {
                            if (!written)
                                ShowMessage(err, Prompter::Icon::Exclamation);
                            queryDays();
                            checkSettled();
                        });
            });
}

QStringList ExposurePage::judgementNotes() const {
    return QStringList{StatisticsSentence(StatisticsOfDays(days_, period_.mode->currentData().toInt(), criteria_))} +
           JudgementLines(criteria_, true);
}

// The days in the order shown with every column of their uncertainty, which the screen
// shows narrower; the surveillance list as shown.
TextTable ExposurePage::shownTable() const {
    if (tabs_->currentIndex() == TabCompare)
        return compare_->shownTable();
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->shownTable();
    const TextTable full = WorkerDaysTable(days_, daysWbv_, DisplayNumberLocale(), &criteria_);
    TextTable t = full;
    t.cells.clear();
    t.sortKeys.clear();
    t.looks.clear();
    for (int r = 0; r < daysProxy_->rowCount(); ++r) {
        const int row = daysProxy_->mapToSource(daysProxy_->index(r, 0)).row();
        t.cells << full.cells.value(row);
        t.sortKeys << full.sortKeys.value(row);
        t.looks << full.look(row);
    }
    return t;
}

// The days in the order read (the surveillance list in its own), whatever the sorting shown,
// with the statistics, the rule and the uncertainty inputs on the workbook's Notes sheet.
TypedTable ExposurePage::exportTable() const {
    if (tabs_->currentIndex() == TabCompare)
        return compare_->exportTable();
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->exportTable();
    TypedTable t = WorkerDaysTypedTable(days_, daysWbv_, &criteria_);
    t.notes = judgementNotes();
    if (profile_)
        t.subject = ProfileLegend({*profile_}).value(0);
    return t;
}

TableReport ExposurePage::report() const {
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->report();
    if (tabs_->currentIndex() == TabCompare)
        return compare_->report();
    TableReport r = TableReportOf(tr("Worker Exposure"), workerHeading(), shownTable());
    // The weekly values the chart draws as steps, which the note explains, then the statistics.
    if (!days_.isEmpty()) {
        r.sections.append(TableSectionOf(tr("Weeks"), WorkerWeeksTable(weeks_, DisplayNumberLocale(), &criteria_)));
        r.sections.append(TableSectionOf(
            tr("Repeated days"),
            GroupStatisticsTable(StatisticsOfDays(days_, period_.mode->currentData().toInt(), criteria_))));
    }
    // The statistics print as their own table above; the rule and its inputs under it.
    r.notes << note_->text().split(QLatin1Char('\n')) << JudgementLines(criteria_, true);
    return r;
}
