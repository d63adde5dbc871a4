#pragma once
// The Exposure page's "Surveillance" tab: every employee whose daily hand-arm or whole-body
// A(8) reached the action or the limit value in a period, with the number of such days,
// the highest A(8) and points and the last such date; sortable. A double click or Enter on
// a row asks for that employee's days.

#include "pages/ui/TablePage.h"
#include "profiles/CriteriaProfile.h"
#include "worker/WorkerList.h"
#include "worker/ui/PeriodChoice.h"

class QLabel;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;

class SurveillanceView : public TablePage {
    Q_OBJECT
public:
    explicit SurveillanceView(QWidget* parent = nullptr);

    // Reads the list from the archive (a location as the preferences give it) under the
    // criteria; the same again when the period or mode changes.
    void query(const QString& archive, const Criteria& criteria);
    // The criteria profile the list is judged under (none: the settings' criteria).
    void setProfile(const std::optional<CriteriaProfile>& profile) { profile_ = profile; }
    // The twelve months up to the archive's last log, until the user picks a period.
    void proposePeriod(const QList<ArchiveWorker>& workers);
    // The list again, from the archive and criteria last given.
    void refresh() override { requery(); }

    TextTable shownTable() const override;
    // The list for a workbook or a CSV file, in the list's own order.
    TypedTable exportTable() const override;
    TableReport report() const override;
    // Copy: the header block, then the list.
    QString tableText() const override;
    // The period, mode and criteria of the list, for the header block of a copy, print or export.
    QVector<std::pair<QString, QString>> about() const;

signals:
    void settled();
    void failed(const QString& error);
    void workerChosen(const QString& name, int mode, const QDate& from, const QDate& to);

private:
    void requery();
    void showList(const QList<SurveillanceRow>& rows, const ExposureNotes& notes);

    QList<SurveillanceRow> rows_;
    QString archive_;
    Criteria criteria_;
    std::optional<CriteriaProfile> profile_;
    bool queried_ = false;   // a location was given
    bool periodSet_ = false; // the user chose the period
    TextTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;

    // The widgets (tests find them by object name).
    PeriodChoice period_;
    QTableView* table_ = nullptr;
    QLabel* note_ = nullptr;
};
