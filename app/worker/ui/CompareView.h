#pragma once
// The Exposure page's "Compare" tab: the worker's days and weeks chosen on the Worker tab,
// with the A(8) and the verdict under each ticked criteria profile in adjacent columns
// (and, for per-axis profiles, the axis that decided), the logs of the day chosen with each
// profile's verdict of the log, the profiles' methods beneath and their sources on a print.
// The ticked profiles are remembered.

#include "pages/ui/TablePage.h"
#include "profiles/ProfileCatalogue.h"
#include "worker/ProfileDay.h"

class QLabel;
class QListWidget;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;

class CompareView : public TablePage {
    Q_OBJECT
public:
    explicit CompareView(QWidget* parent = nullptr);

    // The profiles to offer (ticked as remembered).
    void setCatalogue(const ProfileCatalogue& catalogue);
    // Reads the days of the worker in the period under the ticked profiles; what (the
    // worker, mode and period) heads the tables and the report.
    void query(const QString& archive, const QString& employee, const ExposurePeriod& period,
               const Criteria& settings, const QString& what);
    // The days again, for the worker and period last given.
    void refresh() override { requery(); }
    QList<CriteriaProfile> ticked() const;

    TextTable shownTable() const override; // the days, as sorted
    TypedTable exportTable() const override;
    TableReport report() const override;

signals:
    void settled();
    void failed(const QString& error);

private:
    void requery();
    void tickedChanged();
    void showDays();
    // The logs of the day of the days table's current row, with each profile's verdict of the log.
    void queryLogs();

    ProfileCatalogue catalogue_;
    QString archive_, employee_, what_;
    ExposurePeriod period_;
    Criteria settings_;
    bool queried_ = false;
    QList<CriteriaProfile> shown_; // the profiles of the days shown
    QList<QList<ProfileDay>> days_;
    QList<QList<ProfileWeek>> weeks_;
    TextTableModel* daysModel_ = nullptr;
    TextTableModel* weeksModel_ = nullptr;
    QSortFilterProxyModel* daysProxy_ = nullptr;
    QSortFilterProxyModel* weeksProxy_ = nullptr;
    TextTableModel* logsModel_ = nullptr;
    QSortFilterProxyModel* logsProxy_ = nullptr;
    // The lines of archive reads.
    enum Queries { DayQueries, LogQueries };

    // The widgets (tests find them by object name).
    QLabel* who_ = nullptr;
    QListWidget* profileList_ = nullptr;
    QTableView* daysTable_ = nullptr;
    QTableView* weeksTable_ = nullptr;
    QTableView* logsTable_ = nullptr; // the logs of the day chosen in the days table
    QLabel* note_ = nullptr;
};
