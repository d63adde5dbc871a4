/*
 * Reads one worker's days from the archive under the ticked profiles and shows days, logs and
 * weeks as sortable tables. query() stores what to read and requery() does the reading; its
 * completion puts the result into shown_, days_ and weeks_, from which showDays() builds the
 * tables. Choosing a row in the days table starts queryLogs(), a separate read for that day's
 * logs. Entry p of days_ and of weeks_ belongs to shown_[p], so the three must be replaced
 * together.
 */
#include "worker/ui/CompareView.h"

#include "archive/ArchiveQueryJob.h"
#include "core/SettingsStore.h"
#include "core/TextTableModel.h"
#include "pages/ui/TablePage.h"
#include "worker/ProfileExposure.h"
#include "worker/ProfileTables.h"

#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

CompareView::CompareView(QWidget* parent) : TablePage(parent) {
    who_ = new QLabel(this);
    who_->setObjectName(QStringLiteral("lblCompareWho"));
    profileList_ = new QListWidget(this);
    profileList_->setObjectName(QStringLiteral("lstProfiles"));
    // The profiles side by side in one or two lines, as the columns stand.
    profileList_->setFlow(QListView::LeftToRight);
    profileList_->setWrapping(true);
    profileList_->setResizeMode(QListView::Adjust);
    profileList_->setSpacing(2);
    profileList_->setToolTip(tr("The profiles compared, in adjacent columns"));
    daysModel_ = new TextTableModel(this);
    weeksModel_ = new TextTableModel(this);
    daysProxy_ = SortingProxy(this, daysModel_);
    weeksProxy_ = SortingProxy(this, weeksModel_);
    daysTable_ = MakeSortedTable(this, QStringLiteral("gridCompareDays"), daysProxy_);
    weeksTable_ = MakeSortedTable(this, QStringLiteral("gridCompareWeeks"), weeksProxy_);
    daysTable_->setMinimumHeight(90);
    weeksTable_->setMinimumHeight(70);
    logsModel_ = new TextTableModel(this);
    logsProxy_ = SortingProxy(this, logsModel_);
    logsTable_ = MakeSortedTable(this, QStringLiteral("gridCompareLogs"), logsProxy_);
    logsTable_->setMinimumHeight(70);
    logsTable_->setToolTip(tr("The logs of the day chosen above, each judged on its own by each profile"));
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(daysTable_);
    split->addWidget(logsTable_);
    split->addWidget(weeksTable_);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 2);
    split->setChildrenCollapsible(false);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblCompareNote"));
    note_->setWordWrap(true);
    note_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(who_);
    lay->addWidget(profileList_);
    lay->addWidget(split, 1);
    lay->addWidget(note_);
    connect(profileList_, &QListWidget::itemChanged, this, &CompareView::tickedChanged);
    // This selection model was made when the table got its proxy. Giving the table another model
    // would create a new selection model and leave this connection on the old one.
    connect(daysTable_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &CompareView::queryLogs);
}

void CompareView::queryLogs() {
    // The table's row is a proxy row, which differs from the model's row once the user sorts, so
    // the date is read through the proxy. The sort role gives it as a date and not as the text
    // shown.
    const QModelIndex current = daysTable_->currentIndex();
    const int dateColumn = daysModel_->table().column(QStringLiteral("date"));
    const QDate date = current.isValid()
                           ? daysProxy_->index(current.row(), dateColumn).data(TextTableModel::kSortRole).toDate()
                           : QDate();
    if (!date.isValid() || employee_.isEmpty() || shown_.isEmpty()) {
        logsModel_->setTable(ProfileDayLogsTable(shown_, {}, period_.mode));
        return;
    }
    // The read and its completion share this list. Worker, mode, day start and profiles are
    // copied, so a change on the page during the read cannot mix with it; the completion shows the
    // logs under the same profiles they were asked for.
    auto logs = std::make_shared<QList<ArchiveLog>>();
    const QString employee = employee_;
    const int mode = period_.mode, dayStart = period_.dayStart;
    const QList<CriteriaProfile> profiles = shown_;
    queries(LogQueries)
        .run(
            archive_,
            [=](Archive& a, QString& error) {
                return LogsOfDay(a, employee, date, mode, *logs, error, dayStart);
            },
            [this, logs, profiles, mode](bool ok, const QString& error) {
                if (!ok)
                    emit failed(error);
                logsModel_->setTable(ProfileDayLogsTable(profiles, ok ? *logs : QList<ArchiveLog>{}, mode));
                logsTable_->resizeColumnsToContents();
                emit settled();
            });
}

// Refills the list without reading any days; the new ticks take effect with the next query() or
// refresh().
void CompareView::setCatalogue(const ProfileCatalogue& catalogue) {
    catalogue_ = catalogue;
    const IniSettingsStore store;
    const QStringList remembered = CompareProfileNames(store);
    // Filling the list changes items one by one, and each change would run tickedChanged(). That
    // would save the ticks of a half-filled list over the remembered names.
    const QSignalBlocker quiet(profileList_);
    profileList_->clear();
    for (const CriteriaProfile& p : catalogue_.profiles) {
        auto* item = new QListWidgetItem(p.name, profileList_);
        item->setData(Qt::UserRole, p.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(remembered.contains(p.name) ? Qt::Checked : Qt::Unchecked);
        item->setToolTip(QStringLiteral("%1\nwhole-body: %2\n%3")
                             .arg(p.title, WbvMethodCode(p.wbvMethod), p.sources.join(QLatin1Char('\n'))));
    }
    // One line of profiles; more of them wrap and scroll.
    if (profileList_->count() > 0)
        profileList_->setFixedHeight(profileList_->sizeHintForRow(0) + 2 * profileList_->frameWidth() + 8);
}

// The order is that of the list, and so of the catalogue, not the order of ticking; the columns
// follow it. Profiles are looked up by the name in the item's data and returned as copies, so the
// result outlives a change of catalogue_.
QList<CriteriaProfile> CompareView::ticked() const {
    QList<CriteriaProfile> out;
    for (int i = 0; i < profileList_->count(); ++i)
        if (profileList_->item(i)->checkState() == Qt::Checked)
            if (const CriteriaProfile* p = catalogue_.find(profileList_->item(i)->data(Qt::UserRole).toString()))
                out << *p;
    return out;
}

// Saves the whole set of ticks anew each time. A remembered name that the catalogue does not hold
// has no item here, so it drops out of the settings at the first tick.
void CompareView::tickedChanged() {
    QStringList names;
    for (const CriteriaProfile& p : ticked())
        names << p.name;
    IniSettingsStore store;
    SetCompareProfileNames(store, names);
    requery();
}

void CompareView::query(const QString& archive, const QString& employee, const ExposurePeriod& period,
                        const Criteria& settings, const QString& what) {
    archive_ = archive;
    employee_ = employee;
    period_ = period;
    settings_ = settings;
    what_ = what;
    queried_ = true;
    requery();
}

void CompareView::requery() {
    // Before the first query() there is no archive or worker to read, so a tick is just
    // remembered.
    if (!queried_)
        return;
    who_->setText(what_);
    const QList<CriteriaProfile> profiles = ticked();
    // Nothing to compare: the tables are emptied at once, without a read, and settled() is emitted
    // before this method returns. A caller must be ready for that.
    if (employee_.isEmpty() || profiles.isEmpty()) {
        shown_ = profiles;
        days_.clear();
        weeks_.clear();
        showDays();
        emit settled();
        return;
    }
    struct Result {
        QList<QList<ProfileDay>> days;
        QList<QList<ProfileWeek>> weeks;
    };
    auto result = std::make_shared<Result>();
    const QString employee = employee_;
    const ExposurePeriod period = period_;
    const Criteria settings = settings_;
    queries(DayQueries).run(
        archive_,
        [=](Archive& a, QString& error) {
            if (!WorkerProfileDays(a, employee, period, profiles, settings, result->days, error))
                return false;
            // WorkerProfileDays fills one list of days per profile in the order of profiles, so
            // index i pairs the days with the profile that judges their weeks.
            for (int i = 0; i < profiles.size(); ++i)
                result->weeks << ProfileWeeks(result->days[i], 1, profiles[i], settings);
            return true;
        },
        [this, result, profiles](bool ok, const QString& error) {
            if (!ok)
                emit failed(error);
            // Taken from the read's own copy and not from ticked(), so the columns match the days
            // even if the ticks changed meanwhile. After a failure the profiles stay as column
            // headings over empty tables.
            shown_ = profiles;
            days_ = ok ? result->days : QList<QList<ProfileDay>>{};
            weeks_ = ok ? result->weeks : QList<QList<ProfileWeek>>{};
            showDays();
            emit settled();
        });
}

void CompareView::showDays() {
    daysModel_->setTable(ProfileDaysTable(shown_, days_));
    weeksModel_->setTable(ProfileWeeksTable(shown_, weeks_));
    // Each profile's verdicts in the colours of the verdict, found by their headers.
    for (int p = 0; p < shown_.size(); ++p) {
        // The columns are found by an id made of the profile's name, so names must differ between
        // profiles. The lookup has to follow setTable, as it searches the table just set.
        const QString id = QStringLiteral("reached:") + shown_[p].name;
        const int dayColumn = daysModel_->table().column(id);
        // value(p) gives an empty list when days_ has no entry p, as after a failed read, so the
        // loop body with days_[p] is not reached. Row r is the model's row, in the order read,
        // whatever the sorting on screen.
        for (int r = 0; r < days_.value(p).size(); ++r)
            daysModel_->setCellColour(r, dayColumn, VerdictColour(days_[p][r].level()));
        const int weekColumn = weeksModel_->table().column(id);
        for (int r = 0; r < weeks_.value(p).size(); ++r)
            weeksModel_->setCellColour(r, weekColumn, VerdictColour(weeks_[p][r].reached));
    }
    logsModel_->setTable(ProfileDayLogsTable(shown_, {}, period_.mode));
    for (QTableView* v : {daysTable_, weeksTable_})
        v->resizeColumnsToContents();
    // On screen the methods in a line, the sources in the tooltip; a print has both in full.
    QStringList methods;
    for (const CriteriaProfile& p : shown_)
        methods << QStringLiteral("%1 %2").arg(p.name, WbvMethodCode(p.wbvMethod));
    note_->setText(
        shown_.isEmpty()
            ? tr("Tick the profiles to compare.")
            : tr("Whole-body methods: %1. Per-axis profiles judge A(8) on each axis against its own values and "
                 "name the axis that decided. A log at or above a short-period limit brings its day to the "
                 "limit. Protected: a day of the worker's protected period, judged by the profile's "
                 "protected-worker rule. Weeks from Monday.")
                  .arg(methods.join(QStringLiteral(", "))));
    note_->setToolTip(ProfileLegend(shown_).join(QLatin1Char('\n')));
}

TextTable CompareView::shownTable() const {
    return ShownTable(*daysProxy_, *daysModel_);
}

// Built from the days as read, so the sorting on screen does not change the order of the exported
// rows.
TypedTable CompareView::exportTable() const {
    return ProfileDaysTypedTable(shown_, days_);
}

TableReport CompareView::report() const {
    TableReport r = TableReportOf(tr("Worker Exposure by Criteria Profile"), what_, shownTable());
    // Weeks and logs go into the report as sorted on screen, and a table without rows gets no
    // section.
    const TextTable weeks = ShownTable(*weeksProxy_, *weeksModel_);
    if (!weeks.cells.isEmpty())
        r.sections.append(TableSectionOf(tr("Weeks"), weeks));
    const TextTable logs = ShownTable(*logsProxy_, *logsModel_);
    if (!logs.cells.isEmpty())
        r.sections.append(TableSectionOf(tr("Logs of the day chosen"), logs));
    r.notes << ProfileLegend(shown_) << note_->text();
    return r;
}
