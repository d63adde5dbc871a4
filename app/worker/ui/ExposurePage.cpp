/*
 * Shows a worker's exposure from the archive as calendar, chart and tables, next to a surveillance
 * list and a comparison of profiles. refresh() reads settings, profiles and the list of workers,
 * then starts the surveillance query and queryDays(); choosing a worker, period or mode runs
 * queryDays() alone. Its completion hands the days to showDays(), which fills the views and drops
 * the logs listed for an earlier day. Copy, export and print work from the days_, weeks_ and
 * dayLogs_ kept then, not from a new read. Completions end in checkSettled(), which emits
 * settled() once the page and both other views are idle.
 */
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
#include "tools/ui/ToolChartPlot.h"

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
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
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
    // The tabs must be added in the order of TabWorker, TabSurveillance and TabCompare, because
    // copy, export and print compare the current index with these to pick the table.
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
    // The choice is stored by name and resolved against the profiles just loaded. profile_ stays
    // empty when none applies, and the settings' criteria then judge.
    profile_ = ChosenProfile(profiles_, IniSettingsStore());
    {
        // Clearing and refilling the box changes its current index. Without the blocker that would
        // run profileChosen(), which saves a choice the user did not make and calls refresh(),
        // which leads back here.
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
        // findData gives -1 for a name that is not in the box; max turns that into 0, the entry
        // for the settings' criteria.
        profileChoice_->setCurrentIndex(std::max(0, profileChoice_->findData(profile_ ? profile_->name : QString())));
    }
    profileNote_->setText(profiles_.problems.join(QLatin1Char('\n')));
    profileNote_->setVisible(!profiles_.problems.isEmpty());
    compare_->setCatalogue(profiles_);
}

// The name is saved before refresh(), since refresh() reads the choice back from the settings
// through showProfiles(). The first entry carries an empty name, which stands for no profile.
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
    // The day numbers stand above the scrolling months.
    calendarPane_ = new QWidget(tab);
    auto* calendarLay = new QVBoxLayout(calendarPane_);
    calendarLay->setContentsMargins(0, 0, 0, 0);
    calendarLay->setSpacing(0);
    // report() looks this header up as a child of calendarPane_ to paint it above the months, so
    // it must keep that parent.
    calendarLay->addWidget(new WorkerCalendarHeader(calendar_, calendarPane_));
    calendarLay->addWidget(calendarArea_, 1);
    chart_ = new QCustomPlot(tab);
    chart_->setObjectName(QStringLiteral("chartWorker"));
    chart_->setMinimumHeight(160);
    daysModel_ = new TextTableModel(this);
    daysProxy_ = SortingProxy(this, daysModel_);
    daysTable_ = MakeSortedTable(tab, QStringLiteral("gridDays"), daysProxy_);
    daysTable_->setMinimumHeight(90);
    weeksModel_ = new TextTableModel(this);
    weeksProxy_ = SortingProxy(this, weeksModel_);
    weeksTable_ = MakeSortedTable(tab, QStringLiteral("gridWeeks"), weeksProxy_);
    logsModel_ = new TextTableModel(this);
    logsProxy_ = SortingProxy(this, logsModel_);
    logsTable_ = MakeSortedTable(tab, QStringLiteral("gridLogs"), logsProxy_);
    logsHeading_ = new QLabel(tr("Double-click a day in the table or the calendar to list its logs."), tab);
    logsHeading_->setObjectName(QStringLiteral("lblLogs"));
    logsHeading_->setWordWrap(true);
    auto* logsPane = new QWidget(tab);
    auto* logsLay = new QVBoxLayout(logsPane);
    logsLay->setContentsMargins(0, 0, 0, 0);
    logsLay->addWidget(logsHeading_);
    logsLay->addWidget(logsTable_, 1);
    dayTables_ = new QTabWidget(tab);
    dayTables_->setObjectName(QStringLiteral("tabDayTables"));
    // Days, Weeks and Logs must stay in the order of DayTabDays, DayTabWeeks and DayTabLogs, which
    // other methods compare with the current index.
    dayTables_->addTab(daysTable_, tr("Days"));
    dayTables_->addTab(weeksTable_, tr("Weeks"));
    dayTables_->addTab(logsPane, tr("Logs of the day"));
    dayTables_->setMinimumHeight(120);
    workerHeading_ = new QLabel(tab);
    workerHeading_->setObjectName(QStringLiteral("lblWorker"));
    workerHeading_->setWordWrap(true);

    // Calendar, chart and days share the height; each can be dragged larger, so a short
    // screen still shows a useful number of days.
    daysSplit_ = new QSplitter(Qt::Vertical, tab);
    daysSplit_->addWidget(calendarPane_);
    daysSplit_->addWidget(chart_);
    daysSplit_->addWidget(dayTables_);
    // With stretch 0 the calendar keeps its height when the window grows, and chart and tables
    // share the gain. The sizes set here are a start; fitCalendar() replaces them once the
    // splitter has a height.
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
    right->addWidget(workerHeading_);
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
    // Must follow MakeSortedTable, which gives the table its proxy: a view gets its selection
    // model together with its model.
    connect(daysTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ExposurePage::dayRowChanged);
    // A double click, or Enter on the current row, lists the day's logs; the same on a log
    // opens it in its file.
    OnRowChosen(daysTable_, [this](int row) { openDay(dayOfRow(row)); });
    OnRowChosen(logsTable_, [this](int row) { openLog(row); });
    connect(calendar_, &WorkerCalendarView::dateClicked, this, &ExposurePage::selectDay);
    // Activating a date marks it in the calendar and the table. Its logs are read just when the
    // calendar holds that day, so a date without logs causes no read.
    connect(calendar_, &WorkerCalendarView::dateActivated, this, [this](const QDate& d) {
        selectDay(d);
        if (calendar_->calendar().days.contains(d))
            openDay(d);
    });
    return tab;
}

void ExposurePage::showWorkerOf(const QString& name, int mode, const QDate& from, const QDate& to) {
    // The worker is selected first because a change of row runs workerChosen(), which sets that
    // worker's default period. Setting the given period before would lose it. An unknown name
    // leaves the tab and the period as they are.
    if (!selectWorker(name))
        return;
    setWorkerPeriod(ExposurePeriod{from, to, mode});
    tabs_->setCurrentIndex(TabWorker);
    queryDays();
}

bool ExposurePage::busy() const {
    // Includes the two views because they run their own reads, which the base class of this page
    // does not count.
    return TablePage::busy() || surveillance_->busy() || compare_->busy();
}

// Called at the end of each read here and whenever one of the views settles. Of several reads
// under way, the last to finish finds the page idle and emits the signal; the earlier ones return
// false.
bool ExposurePage::checkSettled() {
    if (busy())
        return false;
    emit settled();
    return true;
}

void ExposurePage::showFailure(const QString& error) {
    // An empty text hides the line, so a successful read clears the message of the one before.
    message_->setText(error);
    message_->setVisible(!error.isEmpty());
}

void ExposurePage::refresh() {
    // The order matters from here on: criteria and profiles are renewed first, since the
    // surveillance view, the tables and the queries below all use them.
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
    // Both results are filled by the read and used by its completion. The shared pointers keep
    // them alive until the later of the two lambdas is gone.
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
                // showWorkers() picks the worker and period with the list's signals blocked, so no
                // read starts by itself. That is why queryDays() is called here, and it must come
                // after.
                showWorkers(*workers, *none);
                surveillance_->proposePeriod(*workers);
                surveillance_->query(archive_, criteria_);
                queryDays();
                checkSettled();
            });
}

void ExposurePage::showWorkers(const QList<ArchiveWorker>& workers, const LogsWithoutEmployee& none) {
    // Taken before the list is cleared, since clearing drops the current item and with it the name
    // to return to.
    const QString chosen = currentWorker();
    workers_ = workers;
    noEmployee_->setText(NoEmployeeNote(none));
    noEmployee_->setToolTip(none.files.join(QLatin1Char('\n')));
    noEmployee_->setHidden(none.logs == 0);
    {
        // Without the blocker, clear() and the insertions would change the current row and run
        // workerChosen(), resetting the period and starting reads from a list still being filled.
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
    // New items are visible, so the filter text still standing in the box has to be applied again.
    filterWorkers();
    // The employee shown stays, with the period and mode chosen; else the first one.
    const auto found = workerList_->findItems(chosen, Qt::MatchExactly);
    // Matched by name, because the row may have moved when workers were added or removed. A worker
    // hidden by the filter is found too.
    if (!chosen.isEmpty() && !found.isEmpty()) {
        const QSignalBlocker quiet(workerList_);
        workerList_->setCurrentItem(found.first());
    } else if (!workers_.isEmpty()) {
        const QSignalBlocker quiet(workerList_);
        workerList_->setCurrentRow(0);
        setWorkerPeriod(DefaultWorkerPeriod(workers_.first(), QDate::currentDate()));
    } else {
        // With no workers there is nothing for queryDays() to read, so the views are emptied
        // directly.
        setWorkerPeriod(DefaultWorkerPeriod({}, QDate::currentDate()));
        showDays({}, {}, {});
    }
}

// Rows are hidden, not removed, so row i of the list still belongs to workers_[i], as
// workerChosen() needs. Spaces around the text are ignored and case does not count: " an " leaves
// both "Andy" and "Hanna". An empty text is contained in every name and so shows all.
void ExposurePage::filterWorkers() {
    const QString text = filter_->text().trimmed();
    for (int i = 0; i < workerList_->count(); ++i)
        workerList_->item(i)->setHidden(!workerList_->item(i)->text().contains(text, Qt::CaseInsensitive));
    showWorkerHeading();
}

// The right side says whose days it shows, and that the list no longer shows them when the
// filter hides that employee.
void ExposurePage::showWorkerHeading() {
    if (daysWorker_.isEmpty()) {
        workerHeading_->clear();
        return;
    }
    // The label shows rich text, so the name and the filter text are escaped; a "<" in either
    // would otherwise be read as markup.
    QString text = tr("Days of <b>%1</b>").arg(daysWorker_.toHtmlEscaped());
    const QListWidgetItem* item = workerList_->currentItem();
    // The remark appears only when the list's current item is the worker whose days are shown.
    // While another worker's days are being read the two differ, and the heading still names the
    // earlier one.
    if (item && item->text() == daysWorker_ && item->isHidden())
        text += tr(" <span style=\"color: rgb(190, 0, 0);\">(the filter \"%1\" hides %2 in the list)</span>")
                    .arg(filter_->text().trimmed().toHtmlEscaped(), daysWorker_.toHtmlEscaped());
    workerHeading_->setText(text);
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
    // The row is -1 when the list has no current item. The upper bound keeps the lookup in
    // workers_ within its range.
    if (row < 0 || row >= workers_.size())
        return;
    const ArchiveWorker& w = workers_[row];
    setWorkerPeriod(DefaultWorkerPeriod(w, QDate::currentDate()));
    queryDays();
}

ExposurePeriod ExposurePage::workerPeriod() const {
    // The start of the working day is read from the preferences at the call, so the period is made
    // up anew for each query and not kept.
    return ExposurePeriod{period_.from->date(), period_.to->date(), period_.mode->currentData().toInt(),
                          gPrefs.gWorkingDayStart};
}

void ExposurePage::setWorkerPeriod(const ExposurePeriod& p) {
    // Both ends of p must be set, as they are dereferenced. The mode's signal is blocked so that
    // setting it does not start a read of its own; callers run queryDays() afterwards where the
    // days are to be read.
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
    // The read works on these copies and not on the page's fields. Its lambda captures by value,
    // so naming a member in it would capture the page itself and read fields that may change
    // during the read.
    const Criteria criteria = criteria_;
    const std::optional<CriteriaProfile> profile = profile_;
    queries(DayQueries)
        .run(
            archive_,
            [=](Archive& a, QString& error) {
                if (!WorkerDays(a, name, period, criteria, result->days, result->notes, error))
                    return false;
                // WorkerDays has run in either case, as it supplies the notes on logs left out.
                // Without a profile its days stand and the weeks follow from them.
                if (!profile) {
                    result->weeks = WorkerWeeks(result->days, 1, criteria);
                    return true;
                }
                // Under a profile: its days and weeks, shown as the worker's days are.
                QList<QList<ProfileDay>> days;
                if (!WorkerProfileDays(a, name, period, {*profile}, criteria, days, error))
                    return false;
                // The profile's days replace those just read, while the notes stay. One profile
                // was passed in, so its days are the list at index 0.
                result->days.clear();
                for (const ProfileDay& d : days[0])
                    result->days << AsExposureDay(d);
                for (const ProfileWeek& w : ProfileWeeks(days[0], 1, *profile, criteria))
                    result->weeks << ExposureWeek{w.start, w.mode, w.days, w.a8, w.reached};
                return true;
            },
            [this, result](bool ok, const QString& error) {
                // A failed read shows its error and empties the views, so that days of the earlier
                // query do not stand under the newly chosen worker or period.
                showFailure(ok ? QString() : error);
                showDays(ok ? result->days : QList<ExposureDay>{}, ok ? result->weeks : QList<ExposureWeek>{},
                         result->notes);
                checkSettled();
            });
    // The comparison reads the same worker and period on its own, beside this read. It gets the
    // settings' criteria, as its ticked profiles are separate from the one chosen for the page.
    compare_->query(archive_, name, period, criteria, workerHeading());
}

void ExposurePage::showDays(const QList<ExposureDay>& days, const QList<ExposureWeek>& weeks,
                            const ExposureNotes& notes) {
    days_ = days;
    weeks_ = weeks;
    const ExposurePeriod p = workerPeriod();
    const bool wbv = p.mode == ModeWBV;
    // Kept with the days so that copy, export and print choose the VDV column by the mode these
    // days were shown in, even if the mode box has since moved on.
    daysWbv_ = wbv;
    // Each day with its bounds and probabilities, narrow enough for a small screen.
    daysModel_->setTable(WorkerDaysTable(days, wbv, DisplayNumberLocale(), &criteria_, UncertaintyColumns::Compact));
    weeksModel_->setTable(WorkerWeeksTable(WorkerWeeks(days, 1, criteria_), DisplayNumberLocale(), &criteria_));
    daysWorker_ = currentWorker();
    showWorkerHeading();
    // The logs listed belong to the days shown before.
    if (!dayLogs_.isEmpty() || logsDay_.isValid()) {
        dayLogs_.clear();
        logsDay_ = {};
        logsModel_->setTable(WorkerLogsTable({}, criteria_));
        logsHeading_->setText(tr("Double-click a day in the table or the calendar to list its logs."));
        if (dayTables_->currentIndex() == DayTabLogs)
            dayTables_->setCurrentIndex(DayTabDays);
    }
    // The calendar gets its months first, since fitCalendar() computes heights from them.
    // showLastMonths() is called besides, because fitCalendar() returns early when number of
    // months and height are unchanged.
    calendar_->setCalendar(BuildWorkerCalendar(days, p.mode, *p.from, *p.to));
    fitCalendar();
    showLastMonths();
    calendar_->setCurrentDate({});
    DrawWorkerChart(*chart_, BuildWorkerChart(days, weeks, p.mode, *p.from, *p.to, pageCriteria()));
    // The rule shown depends on the profile: one that does not judge VDV gets the text without it.
    // By the formula stated, two days of 3 and 4 m/s² in a week make √((9 + 16) / 5), about 2.24.
    // A working day that does not start at 0 adds its own sentence.
    const QString rule =
        (profile_ && !profile_->vdvJudged
             ? tr("A(8)week = \u221A(\u03A3 A(8)\u00B2 / 5) over each week from Monday; a day has reached a value "
                  "when its A(8) equals or passes it.")
             : tr("A(8)week = \u221A(\u03A3 A(8)\u00B2 / 5) over each week from Monday; a day has reached a value "
                  "when its A(8) (whole-body: or VDV) equals or passes it.")) +
        (p.dayStart > 0 ? QLatin1Char(' ') + WorkingDayRule(p.dayStart) : QString());
    // The profile goes on a line of its own; report() splits the text at the line breaks into
    // separate notes.
    QString note = NoteLine(notes, rule);
    if (profile_)
        note += QLatin1Char('\n') + tr("Judged under the profile %1.").arg(ProfileLegend({*profile_}).value(0));
    note_->setText(note);
    const GroupStatistics stats = StatisticsOfDays(days, p.mode, criteria_);
    statistics_->setText(StatisticsBlock(stats, criteria_));
    statistics_->setToolTip(StatisticsSentence(stats) + QLatin1Char('\n') +
                            JudgementLines(criteria_, true).join(QLatin1Char('\n')));
}

// A year shows whole where there is room for it; a longer period, or a short window, scrolls,
// opening at the last months with logs. The chart keeps a third of the page's height, the
// tables a useful number of rows, the calendar as many months as fit in the rest. The panes
// are shared out again only when the calendar's size or the page's height changes, so a drag
// stays.
void ExposurePage::fitCalendar() {
    // Heights are bounded by two months below and twelve above. With one month both bounds are the
    // height of that month, so least does not exceed whole and the clamp further down stays valid.
    const int months = int(calendar_->calendar().months.size());
    const int whole = calendar_->heightFor(std::min(months, 12));
    const int least = calendar_->heightFor(std::min(months, 2));
    calendarArea_->setMinimumHeight(least);
    calendarArea_->setMaximumHeight(whole);
    chart_->setMinimumHeight(std::max(160, height() / 3));
    // The height left for the three panes, without the two handles between them. Before the first
    // layout it can be zero or less; the method then returns without storing the months and
    // height, so a later resize tries again.
    const int total = daysSplit_->height() - 2 * daysSplit_->handleWidth();
    if ((months == calendarMonths_ && height() == fittedHeight_) || total <= 0)
        return;
    calendarMonths_ = months;
    fittedHeight_ = height();
    const int header = calendarPane_->height() - calendarArea_->height();
    const int rows = daysTable_->verticalHeader()->defaultSectionSize();
    const int tables = dayTables_->tabBar()->sizeHint().height() + daysTable_->horizontalHeader()->height() +
                       7 * rows + 8; // six rows and a part
    // Room past the chart's third and the tables' rows goes to the calendar first, up to a year.
    const int calendar = std::clamp(total - chart_->minimumHeight() - tables, least, whole) + header;
    // For example, with total 800, chart minimum 300, tables 250, least 60, whole 240 and header
    // 20: the calendar gets clamp(250, 60, 240) + 20 = 260, the chart max(300, 290) = 300, and the
    // tables the remaining 240. The three sizes add up to total, the tables taking what rounding
    // and bounds leave.
    const int chart = std::max(chart_->minimumHeight(), total - calendar - tables);
    daysSplit_->setSizes({calendar, chart, total - calendar - chart});
    showLastMonths();
}

void ExposurePage::showLastMonths() {
    const int row = calendar_->lastMonthWithLogs();
    if (row < 0)
        return;
    // Once the area has its height: the last month with logs at the bottom of the view.
    QTimer::singleShot(0, this, [this, row] {
        // The top of the row after the last month with logs is that month's bottom edge. With the
        // edge at 360 and a view 200 high the bar goes to 160. An edge at 150 gives -50, which the
        // scroll bar limits to its minimum, so a short calendar stays at the top.
        const int bottom = calendar_->rowTop(row + 1);
        calendarArea_->verticalScrollBar()->setValue(bottom - calendarArea_->viewport()->height());
    });
}

void ExposurePage::resizeEvent(QResizeEvent* event) {
    // The base class handles the resize first; the panes are fitted after it, from the page's new
    // height.
    TablePage::resizeEvent(event);
    fitCalendar();
}

void ExposurePage::dayRowChanged() {
    const QModelIndex i = daysTable_->currentIndex();
    if (i.isValid())
        calendar_->setCurrentDate(dayOfRow(i.row()));
}

QDate ExposurePage::dayOfRow(int row) const {
    const int date = daysModel_->table().column(QStringLiteral("date"));
    // row is the row as sorted on screen, so it goes through the proxy. The sort role yields a
    // date that can be compared, and the column is found by id, since its place depends on the
    // table's description.
    return daysProxy_->index(row, date).data(TextTableModel::kSortRole).toDate();
}

void ExposurePage::selectDay(const QDate& date) {
    calendar_->setCurrentDate(date);
    for (int r = 0; r < daysProxy_->rowCount(); ++r)
        if (dayOfRow(r) == date) {
            // Moving the current row runs dayRowChanged(), which sets the same date in the
            // calendar once more and ends there, as the calendar's date is not changed by a click.
            daysTable_->setCurrentIndex(daysProxy_->index(r, 0));
            return;
        }
    // The date has no row in the table, so nothing stays highlighted there; the calendar still
    // marks the date.
    daysTable_->clearSelection();
}

void ExposurePage::openDay(const QDate& date) {
    const QString name = currentWorker();
    if (name.isEmpty() || !date.isValid() || !archiveThere_)
        return;
    // A period of one day, from and to being the same date, in the mode chosen now.
    ExposurePeriod day{date, date, period_.mode->currentData().toInt()};
    day.dayStart = gPrefs.gWorkingDayStart; // the day's logs by the working day they start in
    auto logs = std::make_shared<QList<ArchiveLog>>();
    queries(OpenQueries)
        .run(
            archive_,
            [=](Archive& a, QString& error) {
                ExposureNotes notes;
                return WorkerLogs(a, name, day, *logs, notes, error);
            },
            [this, date, logs](bool ok, const QString& error) {
                if (!ok)
                    ShowMessage(error, Prompter::Icon::Exclamation);
                else
                    showDayLogs(date, *logs);
                // Emitted after success and failure alike, with ok telling which, and before
                // settled(), so the listing is announced first.
                emit dayListed(ok);
                checkSettled();
            });
}

void ExposurePage::editTimeSources() {
    const QString name = currentWorker();
    const QModelIndex current = daysTable_->currentIndex();
    // The day comes from the table's current row. Without one the date stays invalid, and the user
    // is asked to choose a day instead of a read being started.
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
                // Comes before the dialog: exec() does not return until the dialog is closed, and
                // settled() would wait as long.
                checkSettled();
                if (!ok) {
                    ShowMessage(error, Prompter::Icon::Exclamation);
                    return;
                }
                TimeSourcesDialog dialog(tr("Time Sources - %1 - %2").arg(name, date.toString(Qt::ISODate)), *logs,
                                         this);
                // A cancelled dialog, or one accepted without changes, ends here, so the archive
                // is neither written nor read again.
                if (dialog.exec() != QDialog::Accepted || dialog.changes().isEmpty())
                    return;
                // Copied out because the dialog is a local object, gone by the time the write
                // runs. Each key identifies a log in the archive, and its value is the time source
                // to store.
                const QHash<qint64, QString> changes = dialog.changes();
                queries(OpenQueries)
                    .run(
                        archive_,
                        [changes](Archive& a, QString& err) {
                            // Stops at the first log that cannot be written, and err then holds
                            // its reason.
                            for (auto it = changes.cbegin(); it != changes.cend(); ++it)
                                if (!SetArchiveLogTimeSource(a, it.key(), it.value(), err))
                                    return false;
                            return true;
                        },
                        [this](bool written, const QString& err) {
                            if (!written)
                                ShowMessage(err, Prompter::Icon::Exclamation);
                            // Read again after a failed write too, so that the page shows what the
                            // archive holds.
                            queryDays();
                            checkSettled();
                        });
            });
}

QStringList ExposurePage::judgementNotes() const {
    return QStringList{StatisticsSentence(StatisticsOfDays(days_, period_.mode->currentData().toInt(), criteria_))} +
           JudgementLines(criteria_, true);
}

void ExposurePage::showDayLogs(const QDate& date, const QList<ArchiveLog>& logs) {
    // Kept in the order given to the model, so that a source row of logsModel_ is also an index
    // into dayLogs_; openLog() depends on this. Neither may be changed without the other.
    dayLogs_ = logs;
    logsDay_ = date;
    logsModel_->setTable(WorkerLogsTable(logs, criteria_));
    logsTable_->resizeColumnsToContents();
    int excluded = 0;
    for (const ArchiveLog& l : logs)
        excluded += l.included() ? 0 : 1;
    // The first text counts all logs, the excluded ones too: with five logs of which two are
    // excluded it reads "5 log(s), 2 excluded". The second part is left out when none is.
    QString text =
        tr("%1 on %2: %n log(s)", nullptr, int(logs.size())).arg(currentWorker(), date.toString(Qt::ISODate));
    if (excluded > 0)
        text += tr(", %n excluded (grey, Inc \"No\"): not counted in the day", nullptr, excluded);
    logsHeading_->setText(text + tr(". Double-click a log to open it in its data file."));
    dayTables_->setCurrentIndex(DayTabLogs);
}

void ExposurePage::openLog(int row) {
    // The row on screen is turned into the model's row, which indexes dayLogs_. An invalid row
    // maps to -1 and is refused by the check below.
    const int index = logsProxy_->mapToSource(logsProxy_->index(row, 0)).row();
    if (index < 0 || index >= dayLogs_.size())
        return;
    emit dayOpened(OpenArchivedLog(dayLogs_[index], dayLogs_));
}

// The table shown in the order shown: the days with every column of their uncertainty, which
// the screen shows narrower; the weeks; a day's logs; the surveillance list.
TextTable ExposurePage::shownTable() const {
    if (tabs_->currentIndex() == TabCompare)
        return compare_->shownTable();
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->shownTable();
    if (dayTables_->currentIndex() == DayTabWeeks)
        return ShownTable(*weeksProxy_, *weeksModel_);
    if (dayTables_->currentIndex() == DayTabLogs)
        return ShownTable(*logsProxy_, *logsModel_);
    // The wide table is built from the same days in the same order as the narrow one on screen, so
    // a source row of the proxy fits both. With three days sorted in reverse, proxy rows 0, 1, 2
    // map to 2, 1, 0, and the rows are copied in that order. Cells, sort keys and looks must be
    // refilled together, or colours and keys would belong to other rows.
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

QVector<std::pair<QString, QString>> ExposurePage::about() const {
    if (tabs_->currentIndex() == TabCompare)
        return {}; // the comparison names what it compares itself
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->about();
    ExposurePeriod p = workerPeriod();
    // The logs table holds a single day, so the heading gives that day and not the page's whole
    // period.
    if (dayTables_->currentIndex() == DayTabLogs && logsDay_.isValid())
        p.from = p.to = logsDay_;
    // Names the worker whose days are shown, which can differ from the list's current one while a
    // read is under way.
    return WorkerAbout(daysWorker_, p, criteria_);
}

// Copy names whose data it is above the table.
QString ExposurePage::tableText() const {
    return AboutText(about(), QStringLiteral("\r\n")) + TablePage::tableText();
}

// The days in the order read with the weeks on a sheet of their own (a day's logs when they
// are shown; the surveillance list in its own order), whatever the sorting shown, with the
// statistics, the rule and the uncertainty inputs on the workbook's Notes sheet.
TypedTable ExposurePage::exportTable() const {
    if (tabs_->currentIndex() == TabCompare)
        return compare_->exportTable();
    if (tabs_->currentIndex() == TabSurveillance)
        return surveillance_->exportTable();
    // The logs go out alone, without the weeks, the judgement notes or the profile, which belong
    // to the days.
    if (dayTables_->currentIndex() == DayTabLogs) {
        TypedTable t = WorkerLogsTypedTable(dayLogs_, criteria_);
        t.about = about();
        return t;
    }
    TypedTable t = WorkerDaysTypedTable(days_, daysWbv_, &criteria_);
    t.about = about();
    // A further table, which a workbook puts on a second sheet.
    t.more << WorkerWeeksTypedTable(WorkerWeeks(days_, 1, criteria_), &criteria_);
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
    const bool logs = dayTables_->currentIndex() == DayTabLogs;
    // The days as the Days table shows them (in the order read while another table shows).
    const TextTable days = dayTables_->currentIndex() == DayTabDays
                               ? shownTable()
                               : WorkerDaysTable(days_, daysWbv_, DisplayNumberLocale(), &criteria_);
    // shownTable() follows the tab in front. With the weeks in front it would give the weeks, so
    // the days are built separately above.
    TableReport r = TableReportOf(logs ? tr("Logs of the Day") : tr("Worker Exposure"), AboutHeading(about()),
                                  logs ? shownTable() : days);
    if (logs) {
        r.notes << logsHeading_->text();
        return r;
    }
    // The calendar and the chart across the page above the days, as the page shows them.
    if (!days_.isEmpty()) {
        const QSize header = calendarPane_->findChild<WorkerCalendarHeader*>()->size();
        // Header and months are separate widgets and are joined in one picture: a header 24 high
        // over months 480 high makes 504. The calendar itself is painted and not its scroll area,
        // so months scrolled out of view are included.
        QImage calendar(calendar_->width(), header.height() + calendar_->height(), QImage::Format_RGB32);
        // A new QImage has undefined pixels, so whatever the widgets do not paint would show as
        // noise.
        calendar.fill(Qt::white);
        QPainter paint(&calendar);
        calendarPane_->findChild<WorkerCalendarHeader*>()->render(&paint);
        calendar_->render(&paint, QPoint(0, header.height()));
        // The painter must finish before the image is handed on, while it is still the one drawing
        // on it.
        paint.end();
        r.pictures << ReportPicture::FromImage(calendar, QStringLiteral("calendar"))
                   << ChartPicture(*chart_, QStringLiteral("worker chart"));
    }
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
