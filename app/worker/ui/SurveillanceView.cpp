#include "worker/ui/SurveillanceView.h"

#include "archive/ArchiveQueryJob.h"
#include "core/TextTableModel.h"
#include "worker/WorkerTables.h"
#include "pages/ui/TablePage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <memory>

SurveillanceView::SurveillanceView(QWidget* parent) : QWidget(parent) {
    queries_ = new ArchiveQueries(this);
    period = MakePeriodChoice(this, QStringLiteral("Surv"));
    period.mode->addItem(tr("Hand-arm and whole-body"), 0);
    AddModeChoices(period.mode);
    model_ = new TextTableModel(this);
    proxy_ = SortingProxy(this, model_);
    gridSurveillance = MakeSortedTable(this, QStringLiteral("gridSurveillance"), proxy_);
    lblSurvNote = new QLabel(this);
    lblSurvNote->setObjectName(QStringLiteral("lblSurvNote"));
    lblSurvNote->setWordWrap(true);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(period.row);
    lay->addWidget(gridSurveillance, 1);
    lay->addWidget(lblSurvNote);

    for (QDateEdit* d : {period.from, period.to})
        connect(d, &QDateEdit::dateChanged, this, [this] {
            periodSet_ = true;
            requery();
        });
    connect(period.mode, &QComboBox::currentIndexChanged, this, &SurveillanceView::requery);
    OnRowChosen(gridSurveillance, [this](int row) {
        const TextTable& t = model_->table();
        emit workerChosen(proxy_->index(row, t.column(QStringLiteral("employee"))).data().toString(),
                          proxy_->index(row, t.column(QStringLiteral("mode"))).data(TextTableModel::kSortRole).toInt(),
                          period.from->date(), period.to->date());
    });
}

bool SurveillanceView::busy() const {
    return queries_->busy();
}

void SurveillanceView::proposePeriod(const QList<ArchiveWorker>& workers) {
    if (periodSet_ || workers.isEmpty())
        return;
    ArchiveWorker latest;
    for (const ArchiveWorker& w : workers)
        if (w.last.isValid() && (!latest.last.isValid() || w.last > latest.last))
            latest.last = w.last;
    const ExposurePeriod p = DefaultWorkerPeriod(latest, QDate::currentDate());
    period.setDates(*p.from, *p.to);
}

void SurveillanceView::query(const QString& archive, const Criteria& criteria) {
    archive_ = archive;
    criteria_ = criteria;
    queried_ = true;
    requery();
}

void SurveillanceView::requery() {
    if (!queried_)
        return;
    const ExposurePeriod p{period.from->date(), period.to->date(), period.mode->currentData().toInt()};
    struct Result {
        QList<SurveillanceRow> rows;
        ExposureNotes notes;
    };
    auto result = std::make_shared<Result>();
    const Criteria criteria = criteria_;
    queries_->run(
        archive_,
        [=](Archive& a, QString& error) {
            return SurveillanceList(a, p, criteria, result->rows, result->notes, error);
        },
        [this, result](bool ok, const QString& error) {
            if (!ok)
                emit failed(error);
            show(ok ? result->rows : QList<SurveillanceRow>{}, result->notes);
            emit settled();
        });
}

void SurveillanceView::show(const QList<SurveillanceRow>& rows, const ExposureNotes& notes) {
    rows_ = rows;
    model_->setTable(SurveillanceTable(rows));
    lblSurvNote->setText(NoteLine(
        notes, rows.isEmpty() ? tr("No employee's daily A(8) reached the action value in this period.")
                              : tr("Days: the days whose A(8) reached the action or the limit value.")));
}

TextTable SurveillanceView::shownTable() const {
    return ShownTable(*proxy_, *model_);
}

TypedTable SurveillanceView::exportTable() const {
    return SurveillanceTypedTable(rows_);
}

TableReport SurveillanceView::report() const {
    TableReport r = TableReportOf(tr("Health Surveillance"),
                                  period.mode->currentText() + QStringLiteral(" - ") + period.text(), shownTable());
    r.notes << lblSurvNote->text();
    return r;
}
