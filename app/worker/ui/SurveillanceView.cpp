/*
 * Reads the surveillance list through a query job and shows it in a sortable table with a note
 * below. query() stores the archive and criteria and starts a read; a changed date or mode and
 * refresh() go straight to requery(), which copies the inputs for the job. The outcome comes back
 * through showList(), which keeps the rows for the export and fills the model that the copy and
 * the print read through the proxy.
 */
#include "worker/ui/SurveillanceView.h"

#include "archive/ArchiveQueryJob.h"
#include "core/Preferences.h"
#include "core/TextTableModel.h"
#include "worker/ProfileExposure.h"
#include "worker/ProfileTables.h"
#include "worker/WorkerTables.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <memory>

SurveillanceView::SurveillanceView(QWidget* parent) : TablePage(parent) {
    period_ = MakePeriodChoice(this, QStringLiteral("Surv"));
    // Added before the other modes, so it is the first entry and therefore the one selected at the
    // start; its data 0 goes into the query as the mode.
    period_.mode->addItem(tr("Hand-arm and whole-body"), 0);
    AddModeChoices(period_.mode);
    model_ = new TextTableModel(this);
    proxy_ = SortingProxy(this, model_);
    table_ = MakeSortedTable(this, QStringLiteral("gridSurveillance"), proxy_);
    note_ = new QLabel(this);
    note_->setObjectName(QStringLiteral("lblSurvNote"));
    note_->setWordWrap(true);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(period_.row);
    lay->addWidget(table_, 1);
    lay->addWidget(note_);

    for (QDateEdit* d : {period_.from, period_.to})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            // Dates set by setDates() do not arrive here, so a proposed period leaves the flag
            // clear and a later proposal may still replace it.
            periodSet_ = true;
            requery();
        });
    connect(period_.mode, &QComboBox::currentIndexChanged, this, &SurveillanceView::requery);
    OnRowChosen(table_, [this](int row) {
        const TextTable& t = model_->table();
        // The row counts in the sorted order on screen, so the values are read through the proxy,
        // while the column numbers come from the model's table. The mode is taken from the sort
        // role because the signal needs its number, not its text.
        emit workerChosen(
            proxy_->index(row, t.column(QStringLiteral("employee"))).data().toString(),
            proxy_->index(row, t.column(QStringLiteral("mode"))).data(TextTableModel::kSortRole).toInt(),
            period_.from->date(), period_.to->date());
    });
}

void SurveillanceView::proposePeriod(const QList<ArchiveWorker>& workers) {
    if (periodSet_ || workers.isEmpty())
        return;
    // Only the last date is filled in: the latest valid one of all workers. With 2026-01-10, an
    // invalid date and 2026-03-31 it becomes 2026-03-31; with no valid date it stays invalid.
    ArchiveWorker latest;
    for (const ArchiveWorker& w : workers)
        if (w.last.isValid() && (!latest.last.isValid() || w.last > latest.last))
            latest.last = w.last;
    const ExposurePeriod p = DefaultWorkerPeriod(latest, QDate::currentDate());
    // This starts no query, so the list follows the new period at the next query() or refresh().
    period_.setDates(*p.from, *p.to);
}

void SurveillanceView::query(const QString& archive, const Criteria& criteria) {
    archive_ = archive;
    criteria_ = criteria;
    queried_ = true;
    requery();
}

void SurveillanceView::requery() {
    // Until query() has named an archive there is nothing to read; a date or mode changed before
    // that just waits in its box.
    if (!queried_)
        return;
    const ExposurePeriod p{period_.from->date(), period_.to->date(), period_.mode->currentData().toInt(),
                           gPrefs.gWorkingDayStart};
    struct Result {
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
    };
    // The job fills the result and the handler reads it afterwards; shared ownership keeps it
    // alive until both are done with it.
    auto result = std::make_shared<Result>();
    // Local copies, because [=] would capture a member through this, and the job would then read
    // the view's own fields while they may change.
    const Criteria criteria = criteria_;
    const std::optional<CriteriaProfile> profile = profile_;
    queries().run(
        archive_,
        [=](Archive& a, QString& error) {
            // The profile's list is worked out second, on the rows the first call has filled, and
            // is skipped when the first call fails.
            return SurveillanceList(a, p, criteria, result->rows, result->notes, error) &&
                   (!profile || ProfileSurveillanceList(a, p, *profile, criteria, result->rows, error));
        },
        [this, result](bool ok, const QString& error) {
            if (!ok)
                emit failed(error);
            // A failure empties the table, so that rows of an earlier period do not stand under
            // the new dates. settled() follows in both cases, after the table is up to date.
            showList(ok ? result->rows : QList<SurveillanceRow>{}, result->notes);
            emit settled();
        });
}

void SurveillanceView::showList(const QList<SurveillanceRow>& rows, const ExposureNotes& notes) {
    rows_ = rows;
    model_->setTable(SurveillanceTable(rows));
    const QString rule =
        (rows.isEmpty() ? tr("No employee's daily A(8) or VDV reached the action value in this period.")
                        : tr("Days: the days whose A(8) or VDV reached the action or the limit value.")) +
        (gPrefs.gWorkingDayStart > 0 ? QLatin1Char(' ') + WorkingDayRule(gPrefs.gWorkingDayStart) : QString());
    note_->setText(NoteLine(notes, rule) +
                   (profile_ ? QLatin1Char('\n') +
                                   tr("Judged under the profile %1.").arg(ProfileLegend({*profile_}).value(0))
                             : QString()));
}

TextTable SurveillanceView::shownTable() const {
    return ShownTable(*proxy_, *model_);
}

QVector<std::pair<QString, QString>> SurveillanceView::about() const {
    return WorkerAbout({}, {period_.from->date(), period_.to->date(), period_.mode->currentData().toInt()},
                       criteria_);
}

TypedTable SurveillanceView::exportTable() const {
    TypedTable t = SurveillanceTypedTable(rows_);
    t.about = about();
    if (profile_)
        t.subject = ProfileLegend({*profile_}).value(0);
    return t;
}

QString SurveillanceView::tableText() const {
    return AboutText(about(), QStringLiteral("\r\n")) + TablePage::tableText();
}

TableReport SurveillanceView::report() const {
    TableReport r = TableReportOf(tr("Health Surveillance"), AboutHeading(about()), shownTable());
    // The note's lines become separate notes of the report, so the profile line, when there is
    // one, stands on its own.
    r.notes << note_->text().split(QLatin1Char('\n'));
    return r;
}
