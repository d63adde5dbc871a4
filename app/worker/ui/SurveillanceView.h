#pragma once
// The Exposure page's "Surveillance" tab: every employee whose daily hand-arm or whole-body
// A(8) reached the action or the limit value in a period, with the number of such days,
// the highest A(8) and points and the last such date; sortable. A double click or Enter on
// a row asks for that employee's days.

#include "export/TypedTable.h"
#include "worker/WorkerList.h"
#include "worker/ui/PeriodChoice.h"
#include "print/TableReport.h"

#include <QWidget>

class ArchiveQueries;
class QLabel;
class QSortFilterProxyModel;
class QTableView;
class TextTableModel;
struct TextTable;

class SurveillanceView : public QWidget {
    Q_OBJECT
public:
    explicit SurveillanceView(QWidget* parent = nullptr);

    // Reads the list from the archive (a location as the preferences give it) under the
    // criteria; the same again when the period or mode changes.
    void query(const QString& archive, const Criteria& criteria);
    // The twelve months up to the archive's last log, until the user picks a period.
    void proposePeriod(const QList<ArchiveWorker>& workers);
    bool busy() const;

    TextTable shownTable() const;
    // The list for a workbook or a CSV file, in the list's own order.
    TypedTable exportTable() const;
    TableReport report() const;

    PeriodChoice period;
    QTableView* gridSurveillance = nullptr;
    QLabel* lblSurvNote = nullptr;

signals:
    void settled();
    void failed(const QString& error);
    void workerChosen(const QString& name, int mode, const QDate& from, const QDate& to);

private:
    void requery();
    void show(const QList<SurveillanceRow>& rows, const ExposureNotes& notes);

    QList<SurveillanceRow> rows_;
    QString archive_;
    Criteria criteria_;
    bool queried_ = false;   // a location was given
    bool periodSet_ = false; // the user chose the period
    ArchiveQueries* queries_ = nullptr;
    TextTableModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};
