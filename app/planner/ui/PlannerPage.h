#pragma once
// The "Planner" page: a day of tasks (tools picked from the tool statistics or typed with
// their magnitude) with each task's figures, the day's A(8), points, band, the value it
// reaches and the crew rule; plans open and save as ".tremora-plan" files.

#include "archive/ArchiveToolSums.h"
#include "pages/ui/TablePage.h"
#include "planner/ExposurePlan.h"
#include "profiles/CriteriaProfile.h"
#include "tools/ToolLogs.h"

class PlanTableModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

class PlannerPage : public TablePage {
    Q_OBJECT
public:
    explicit PlannerPage(QWidget* parent = nullptr);

    PlanTableModel& model() const { return *model_; }
    // The tools that can be picked (the tool statistics of the archive, or of the open
    // folders when it holds no log), and the criteria in force.
    void refresh() override;
    void foldersChanged() override { pickTools(); }

    // Opens a plan file; a file that is not a plan or is damaged is refused with a message
    // and the plan on the page stays as it was.
    bool openPlan(const QString& path);
    bool savePlan(const QString& path);

    TextTable shownTable() const override;
    QString tableText() const override;
    TableReport report() const override;
    TypedTable exportTable() const override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void showDay();
    void chooseAndOpen();
    void chooseAndSave();
    void startNew();
    bool discardChanges();
    void pickTools();
    Criteria criteria() const;

    PlanTableModel* model_ = nullptr;
    std::vector<ArchiveToolSum> archiveSums_; // every mode; empty when the archive holds none
    ExposurePlan saved_;                      // the plan as last opened or saved
    QString path_;
    std::optional<CriteriaProfile> profile_; // chosen on the Exposure page; none: the settings'

    // The widgets (tests find them by object name).
    QComboBox* mode_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* day_ = nullptr;
    QLabel* uncertainty_ = nullptr; // the day's A(8) with its bounds, probabilities and rule
    QLabel* reached_ = nullptr;
    QLabel* crew_ = nullptr;
    QLabel* unsaved_ = nullptr;     // the open folders whose unsaved changes the archive lacks
    QLabel* message_ = nullptr;     // why the last edit was refused
    QLabel* profileLine_ = nullptr; // the criteria profile whose values apply, if one
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
};
