#pragma once
// The "Exposure" page over the archive. "Worker": the employees with a filter box; for the
// one chosen, a period_ and mode, a calendar of days in the exposure-points bands, a chart
// of daily A(8) with the weekly A(8)week as steps and the action and limit lines, and the
// table of days (a double click or Enter opens the day's log in its data file).
// "Surveillance": every employee whose daily A(8) reached the action or limit value in a
// period. Everything is recomputed from the archive, off the UI thread, each time the page
// is shown or refreshed, under the criteria in force.

#include "pages/ui/TablePage.h"
#include "profiles/ProfileCatalogue.h"
#include "worker/WorkerExposure.h"
#include "worker/WorkerList.h"
#include "worker/ui/PeriodChoice.h"

class CompareView;
class QComboBox;
class QCustomPlot;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QSplitter;
class QTabWidget;
class QTableView;
class SurveillanceView;
class TextTableModel;
class WorkerCalendarView;

class ExposurePage : public TablePage {
    Q_OBJECT
public:
    enum Tab { TabWorker = 0, TabSurveillance = 1, TabCompare = 2 };
    // The tables of the worker shown, under the chart.
    enum DayTab { DayTabDays = 0, DayTabWeeks = 1, DayTabLogs = 2 };

    explicit ExposurePage(QWidget* parent = nullptr);

    void refresh() override;
    // The table of the tab shown, as shown (sorted), its report and its export.
    TextTable shownTable() const override;
    TableReport report() const override;
    TypedTable exportTable() const override;
    QString tableText() const override;
    // Whose data the table shown holds (employee, mode, period, criteria).
    QVector<std::pair<QString, QString>> about() const;

    // True while a query of the archive runs.
    bool busy() const override;
    // Chooses an employee of the list (its default period_ and mode); false when not listed.
    bool selectWorker(const QString& name);
    QString currentWorker() const;
    const QList<ExposureDay>& days() const { return days_; }
    // Lists the logs of a day of the worker shown (excluded ones too) under "Logs of the day".
    void openDay(const QDate& date);
    const QList<ArchiveLog>& dayLogs() const { return dayLogs_; }
    // Opens a log of that list (its row as shown) in its data file, at its group, with every
    // log of the day that the group holds selected.
    void openLog(int row);

signals:
    // After a query's result is shown and no other runs.
    void settled();
    // After a day's logs were listed (true) or could not be (false, after the message).
    void dayListed(bool listed);
    // After a day's log was opened (true) or could not be (false, after the message).
    void dayOpened(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The period's statistics and the decision rule with its inputs, for prints and exports.
    QStringList judgementNotes() const;
    // The chosen day's logs with their time sources; the choices go to the archive.
    void editTimeSources();
    QWidget* makeWorkerTab();
    void showWorkers(const QList<ArchiveWorker>& workers, const LogsWithoutEmployee& none = {});
    void filterWorkers();
    void workerChosen();
    void queryDays();
    void showDays(const QList<ExposureDay>& days, const QList<ExposureWeek>& weeks, const ExposureNotes& notes);
    void fitCalendar();
    void showLastMonths();
    void showWorkerOf(const QString& name, int mode, const QDate& from, const QDate& to);
    void showFailure(const QString& error);
    void dayRowChanged();
    // The date of a row of the days table as shown.
    QDate dayOfRow(int row) const;
    void selectDay(const QDate& date);
    void showDayLogs(const QDate& date, const QList<ArchiveLog>& logs);
    void showWorkerHeading();
    ExposurePeriod workerPeriod() const;
    void setWorkerPeriod(const ExposurePeriod& p);
    bool checkSettled();
    void showProfiles();
    void profileChosen();
    // The criteria of the chart's lines: the chosen profile's (the lowest whole-body values
    // of its axes), or the settings'.
    Criteria pageCriteria() const;
    QString workerHeading() const;

    QString archive_; // where the archive is, as the preferences say (empty: the default file)
    bool archiveThere_ = false;
    Criteria criteria_;
    QList<ArchiveWorker> workers_;
    QList<ExposureDay> days_;
    QList<ExposureWeek> weeks_;
    ProfileCatalogue profiles_;
    std::optional<CriteriaProfile> profile_; // chosen; none: the settings' criteria
    bool daysWbv_ = false; // days_ are whole-body days (with their VDV)
    // The page's lines of archive queries.
    enum Queries { WorkerQueries, DayQueries, OpenQueries };
    // The scroll area, its day-number header above it, in the splitter.
    QWidget* calendarPane_ = nullptr;
    QScrollArea* calendarArea_ = nullptr;
    QSplitter* daysSplit_ = nullptr; // calendar, chart and days table
    int calendarMonths_ = -1;        // the calendar's months when the panes were last shared
    int fittedHeight_ = -1;          // and the page's height then
    TextTableModel* daysModel_ = nullptr;
    QSortFilterProxyModel* daysProxy_ = nullptr;
    TextTableModel* weeksModel_ = nullptr;
    QSortFilterProxyModel* weeksProxy_ = nullptr;
    TextTableModel* logsModel_ = nullptr;
    QSortFilterProxyModel* logsProxy_ = nullptr;
    QList<ArchiveLog> dayLogs_;
    QDate logsDay_;
    QString daysWorker_; // the employee whose days are shown

    // The widgets (tests find them by object name).
    QTabWidget* tabs_ = nullptr;
    QLabel* message_ = nullptr; // no archive, or why it cannot be read
    QLabel* unsaved_ = nullptr; // the open folders whose unsaved changes the archive lacks
    QLineEdit* filter_ = nullptr;
    QListWidget* workerList_ = nullptr;
    QLabel* noEmployee_ = nullptr; // the logs without an employee, which are no worker
    PeriodChoice period_;
    WorkerCalendarView* calendar_ = nullptr;
    QCustomPlot* chart_ = nullptr;
    QLabel* workerHeading_ = nullptr;    // whose days the right side shows
    QTabWidget* dayTables_ = nullptr;    // "Days", "Weeks", "Logs of the day"
    QTableView* daysTable_ = nullptr;
    QTableView* weeksTable_ = nullptr;
    QLabel* logsHeading_ = nullptr;
    QTableView* logsTable_ = nullptr;
    QLabel* note_ = nullptr;
    QLabel* statistics_ = nullptr; // the period's statistics and the decision rule
    SurveillanceView* surveillance_ = nullptr;
    CompareView* compare_ = nullptr;
    QComboBox* profileChoice_ = nullptr; // the criteria profile the page (and planner, tools) judge by
    QLabel* profileNote_ = nullptr;      // profile files that were left out
    QPushButton* refreshButton_ = nullptr;
    QPushButton* timeSourcesButton_ = nullptr;
};
