#pragma once
// The Exposure page's "Compare" tab: the worker's days and weeks chosen on the Worker tab,
// with the A(8) and the verdict under each ticked criteria profile in adjacent columns
// (and, for per-axis profiles, the axis that decided), the profiles' methods and sources
// under the tables. The ticked profiles are remembered.

#include "export/TypedTable.h"
#include "print/TableReport.h"
#include "profiles/ProfileCatalogue.h"
#include "worker/ProfileDay.h"

#include <QWidget>

class ArchiveQueries;
class QLabel;
class QListWidget;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;
struct TextTable;

class CompareView : public QWidget {
    Q_OBJECT
public:
    explicit CompareView(QWidget* parent = nullptr);

    // The profiles to offer (ticked as remembered).
    void setCatalogue(const ProfileCatalogue& catalogue);
    // Reads the days of the worker in the period under the ticked profiles; what (the
    // worker, mode and period) heads the tables and the report.
    void query(const QString& archive, const QString& employee, const ExposurePeriod& period,
               const Criteria& settings, const QString& what);
    bool busy() const;
    QList<CriteriaProfile> ticked() const;

    TextTable shownTable() const; // the days, as sorted
    TypedTable exportTable() const;
    TableReport report() const;

    QListWidget* lstProfiles = nullptr;
    QLabel* lblCompareWho = nullptr;
    QTableView* gridCompareDays = nullptr;
    QTableView* gridCompareWeeks = nullptr;
    QLabel* lblCompareNote = nullptr;

signals:
    void settled();
    void failed(const QString& error);

private:
    void requery();
    void tickedChanged();
    void show();

    ProfileCatalogue catalogue_;
    QString archive_, employee_, what_;
    ExposurePeriod period_;
    Criteria settings_;
    bool queried_ = false;
    QList<CriteriaProfile> shown_; // the profiles of the days shown
    QList<QList<ProfileDay>> days_;
    QList<QList<ProfileWeek>> weeks_;
    ArchiveQueries* queries_ = nullptr;
    TextTableModel* daysModel_ = nullptr;
    TextTableModel* weeksModel_ = nullptr;
    QSortFilterProxyModel* daysProxy_ = nullptr;
    QSortFilterProxyModel* weeksProxy_ = nullptr;
};
