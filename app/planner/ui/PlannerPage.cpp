/*
 * Lets the user build a day's plan in a table and shows its verdict below, with commands to open,
 * save, export and report it. Edits go through the delegate into the model, whose planChanged
 * signal makes showDay rewrite the labels. The profile and the preferences give the criteria,
 * while tool statistics for the current mode give the names and magnitudes offered. saved_ and
 * path_ remember the plan as last opened, saved or started, and comparing saved_ with the model's
 * plan tells whether changes would be lost.
 */
#include "planner/ui/PlannerPage.h"

#include "archive/ArchiveQueryJob.h"
#include "archive/UnsavedFolders.h"
#include "profiles/ProfileCatalogue.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "core/Prompter.h"
#include "model/FolderUndo.h"
#include "planner/PlanFile.h"
#include "planner/PlanTableModel.h"
#include "planner/PlanText.h"
#include "tools/ToolSource.h"
#include "tools/ToolStatistics.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QAbstractItemView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {
const QString kPlanFilter = QStringLiteral("Exposure plans (*.tremora-plan)");

// The task name is typed, or picked from the tools of the tool statistics.
class TaskNameDelegate : public QStyledItemDelegate {
public:
    // The model is kept by reference and asked for its tools each time an editor opens, so a later
    // setKnownTools() needs no word to the delegate.
    TaskNameDelegate(PlanTableModel& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        // Other columns, and names while no tool is known, get the standard editor. The methods
        // below tell the two apart by casting the editor to QComboBox.
        if (index.column() != PlanTableModel::ColName || model_.knownTools().isEmpty())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* box = new QComboBox(parent);
        box->setEditable(true);
        // A typed name goes to the task but is not added to the list of tools.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->addItems(model_.knownTools().keys());
        // The box and its list as wide as the longest tool name, whatever the column's width.
        box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // Room is added for the frame on both sides and for a scroll bar, which would otherwise
        // cover the end of the longest name.
        box->view()->setMinimumWidth(box->view()->sizeHintForColumn(0) + 2 * box->view()->frameWidth() +
                                     box->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        return box;
    }
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QStyledItemDelegate::updateEditorGeometry(editor, option, index);
        // The box may reach beyond its cell but is never narrower: a cell 80 wide with a hint of
        // 180 gives 180. The height stays that of the row.
        if (qobject_cast<QComboBox*>(editor))
            editor->resize(std::max(option.rect.width(), editor->sizeHint().width()), option.rect.height());
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // Sets the text and not an index, because the task's name need not be among the tools.
            box->setEditText(index.data(Qt::EditRole).toString());
            box->lineEdit()->selectAll(); // typing replaces the name, as in a plain cell
        } else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        // The current text covers both a picked and a typed name; the model decides whether it is
        // a tool.
        if (auto* box = qobject_cast<QComboBox*>(editor))
            model->setData(index, box->currentText());
        else
            QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    PlanTableModel& model_;
};

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

PlannerPage::PlannerPage(QWidget* parent) : TablePage(parent) {
    setObjectName(QStringLiteral("PlannerPage"));
    model_ = new PlanTableModel(this);

    mode_ = new QComboBox(this);
    mode_->setObjectName(QStringLiteral("cbMode"));
    // Filled before currentIndexChanged is connected, so the first entry becoming current does not
    // reach the handler.
    AddModeChoices(mode_);
    add_ = Button(this, "cmdAdd", tr("Add Task"));
    remove_ = Button(this, "cmdRemove", tr("Remove Task"));
    auto* cmdNew = Button(this, "cmdNew", tr("New"));
    auto* cmdOpen = Button(this, "cmdOpen", tr("Open..."));
    auto* cmdSave = Button(this, "cmdSave", tr("Save..."));
    auto* top = new QHBoxLayout;
    top->addWidget(mode_);
    top->addSpacing(12);
    top->addWidget(add_);
    top->addWidget(remove_);
    top->addStretch(1);
    for (QPushButton* b : {cmdNew, cmdOpen, cmdSave})
        top->addWidget(b);
    // The table's commands sit under it, as on the Tools and Exposure pages: in one row
    // with the plan's they clipped the mode and Remove Task in a small window.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    addTableButtons(buttons);

    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("gridPlan"));
    table_->setModel(model_);
    table_->setItemDelegate(new TaskNameDelegate(*model_, table_));
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any key starts an edit, which is what lets typing go on right after Add Task.
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);

    message_ = new QLabel(this);
    message_->setObjectName(QStringLiteral("lblMessage"));
    message_->setStyleSheet(QStringLiteral("color: rgb(190, 0, 0);"));
    day_ = new QLabel(this);
    day_->setObjectName(QStringLiteral("lblDay"));
    // showDay writes HTML here for the bold figures and the band's background.
    day_->setTextFormat(Qt::RichText);
    reached_ = new QLabel(this);
    reached_->setObjectName(QStringLiteral("lblReached"));
    uncertainty_ = new QLabel(this);
    uncertainty_->setObjectName(QStringLiteral("lblUncertainty"));
    uncertainty_->setWordWrap(true);
    crew_ = new QLabel(this);
    crew_->setObjectName(QStringLiteral("lblCrew"));
    crew_->setWordWrap(true);
    unsaved_ = new QLabel(this);
    unsaved_->setObjectName(QStringLiteral("lblUnsaved"));
    unsaved_->setWordWrap(true);
    unsaved_->hide();
    auto* hint =
        new QLabel(tr("Type a task's name, or pick a tool of the tool statistics (the exposure archive, or "
                      "the open folders when it holds no log) to fill in its energy average; magnitudes in "
                      "m/s\u00B2, times as h:mm."),
                   this);
    hint->setWordWrap(true);

    auto* lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(table_, 1);
    lay->addWidget(message_);
    lay->addWidget(day_);
    lay->addWidget(reached_);
    lay->addWidget(uncertainty_);
    lay->addWidget(crew_);
    lay->addWidget(unsaved_);
    profileLine_ = new QLabel(this);
    profileLine_->setObjectName(QStringLiteral("lblCriteria"));
    profileLine_->setWordWrap(true);
    lay->addWidget(profileLine_);
    lay->addWidget(hint);
    lay->addLayout(buttons);

    // Runs for a choice by the user; showDay blocks the box's signals when it sets the index
    // itself. The tools are picked again because their averages depend on the mode.
    connect(mode_, &QComboBox::currentIndexChanged, this, [this] {
        model_->setMode(mode_->currentData().toInt());
        pickTools();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        const int mode = model_->plan().mode;
        // The number of the new task, counted from 1, so its row is n - 1: after 2 tasks it is
        // "Task 3" in row 2. It starts at the action value of the current mode and 60 minutes.
        const int n = static_cast<int>(model_->plan().tasks.size()) + 1;
        model_->addTask({tr("Task %1").arg(n), ActionValue(mode, criteria()), 60});
        table_->setCurrentIndex(model_->index(n - 1, PlanTableModel::ColName));
        table_->setFocus(); // typing goes on into the new row
    });
    connect(remove_, &QPushButton::clicked, this,
            [this] { model_->removeTask(table_->currentIndex().row()); });
    connect(cmdNew, &QPushButton::clicked, this, &PlannerPage::startNew);
    connect(cmdOpen, &QPushButton::clicked, this, &PlannerPage::chooseAndOpen);
    connect(cmdSave, &QPushButton::clicked, this, &PlannerPage::chooseAndSave);
    // The labels follow the plan through this one connection, so the code that changes the plan
    // need not update them.
    connect(model_, &PlanTableModel::planChanged, this, &PlannerPage::showDay);
    connect(model_, &PlanTableModel::inputRefused, message_, &QLabel::setText);
    // A refusal stays readable until data in the table next changes.
    connect(model_, &QAbstractItemModel::dataChanged, message_, [this] { message_->clear(); });
    // The archive is read when the page is shown, not while the window is being built.
    model_->setCriteria(criteria());
    // No archive has been read yet, so these first tools come from the open folders.
    pickTools();
}

Criteria PlannerPage::criteria() const {
    // Built anew at each call, so a changed preference counts from the next call. The model keeps
    // its own copy and needs setCriteria() to learn of it.
    return PlanningCriteria(profile_, Criteria::FromPreferences(gPrefs));
}

// Undo and Redo of the Edit menu act on the plan while the page shows.
void PlannerPage::showEvent(QShowEvent* e) {
    ShowPageUndo(&model_->undoStack());
    TablePage::showEvent(e);
}

void PlannerPage::hideEvent(QHideEvent* e) {
    // Releases the stack, so that Undo does not change a plan that is out of sight.
    ShowPageUndo(nullptr);
    TablePage::hideEvent(e);
}

// The order matters: criteria() reads profile_, so the profile is fetched before the model gets
// its criteria. The tools are picked twice, at once from the sums already held and again when the
// archive has been read.
void PlannerPage::refresh() {
    // The profile chosen on the Exposure page gives the values, as there.
    profile_ = UsersChosenProfile();
    profileLine_->setText(ProfileValuesLine(profile_));
    model_->setCriteria(criteria());
    pickTools();
    // The archive's tools follow from a worker thread, as on the Tools page.
    ReadUserToolArchive(queries(), [this](const ArchiveToolSource& archive) {
        // The sums are kept, so a change of mode can work out new statistics without reading the
        // archive again.
        archiveSums_ = archive.sums;
        pickTools();
    });
}

void PlannerPage::pickTools() {
    // The tool statistics over the archive, or over the open folders when it holds no log.
    QMap<QString, double> tools, spreads;
    const int mode = model_->plan().mode;
    // The tools come from the archive: an open folder's unsaved changes are not in it.
    unsaved_->setText(archiveSums_.empty() ? QString() : UnsavedFoldersNote());
    unsaved_->setHidden(unsaved_->text().isEmpty());
    for (const ToolStats& s : archiveSums_.empty() ? ComputeToolStatistics(OpenFolderToolLogs(0), mode, false)
                                                   : ToolStatisticsOfSums(archiveSums_, mode, false)) {
        tools.insert(s.tool, s.energyAverage);
        // A tool without a relative SD is still offered by name; it is just absent from the
        // spreads.
        if (const auto u = ToolRelativeSd(s.n, s.mean, s.sd))
            spreads.insert(s.tool, *u);
    }
    // Both maps replace the former ones whole, so tools no longer in the statistics disappear from
    // the list.
    model_->setKnownTools(tools);
    model_->setToolUncertainties(spreads);
}

void PlannerPage::showDay() {
    const PlanFigures& f = model_->figures();
    const QColor band = QColor::fromRgb(f.band);
    day_->setText(
        tr("Day: A(8) <b>%1</b> m/s\u00B2, <span style=\"background-color: %2\">&nbsp;<b>%3</b> "
           "exposure points&nbsp;</span>, %4 planned")
            .arg(MagnitudeText(f.a8), band.name(), QString::number(f.points), PlannedTimeText(f.minutes)));
    reached_->setText(ReachedSentence(f.reached));
    uncertainty_->setText(PlanUncertaintySentence(f, Criteria::FromPreferences(gPrefs)));
    crew_->setText(CrewSentence(f));
    const int mode = model_->plan().mode;
    // Without the block, setting the index would run the mode handler, and with it setMode() and
    // pickTools(), from inside the model's own signal. It lasts to the end of the function.
    const QSignalBlocker block(mode_);
    mode_->setCurrentIndex(mode_->findData(mode));
    remove_->setEnabled(!model_->plan().tasks.isEmpty());
}

bool PlannerPage::discardChanges() {
    // Compares contents and not a flag, so a value changed and then changed back raises no
    // question. True means the caller may go on; nothing is discarded here.
    if (model_->plan() == saved_)
        return true;
    return prompter().message(tr("The plan has changes that are not saved. Discard them?"),
                              Prompter::Buttons::YesNo, Prompter::Icon::Question) == Prompter::Answer::Yes;
}

void PlannerPage::startNew() {
    if (!discardChanges())
        return;
    ExposurePlan plan;
    // The new plan stays in the mode being worked in. As saved_ gets the same plan, it does not
    // count as changed until it is edited.
    plan.mode = model_->plan().mode;
    saved_ = plan;
    path_.clear();
    model_->setPlan(plan);
    message_->clear();
}

// Replaces the plan without a question, so a caller with a user at hand asks discardChanges()
// first, as chooseAndOpen does.
bool PlannerPage::openPlan(const QString& path) {
    ExposurePlan plan;
    QString message;
    // Read into a local plan: if the file cannot be read, the plan on the page, saved_ and path_
    // stay as they were.
    if (!ReadPlanFile(path, plan, message)) {
        prompter().message(message, Prompter::Buttons::OK, Prompter::Icon::Critical);
        return false;
    }
    saved_ = plan;
    path_ = path;
    model_->setPlan(plan);
    // The opened plan may have another mode, and showDay sets the mode box with its signals
    // blocked, so the tools for that mode have to be picked here.
    refresh();
    message_->clear();
    return true;
}

bool PlannerPage::savePlan(const QString& path) {
    QString message;
    if (!WritePlanFile(path, model_->plan(), message)) {
        prompter().message(message, Prompter::Buttons::OK, Prompter::Icon::Critical);
        return false;
    }
    // Set only after the file is written, so a plan that failed to save still counts as changed.
    saved_ = model_->plan();
    path_ = path;
    return true;
}

void PlannerPage::chooseAndOpen() {
    if (!discardChanges())
        return;
    const QString path = prompter().openFile(tr("Open Plan"), QFileInfo(path_).path(), kPlanFilter);
    if (!path.isEmpty())
        openPlan(path);
}

void PlannerPage::chooseAndSave() {
    // Suggests the plan's present file name, or "plan" with the suffix when it has none yet.
    QString path = prompter().saveFile(tr("Save Plan"), QFileInfo(path_).path(), kPlanFilter,
                                       path_.isEmpty() ? QStringLiteral("plan") + kPlanSuffix
                                                       : QFileInfo(path_).fileName());
    if (path.isEmpty())
        return;
    // A name typed without the suffix gets it: "week" becomes "week" followed by kPlanSuffix.
    if (!path.endsWith(kPlanSuffix))
        path += kPlanSuffix;
    savePlan(path);
}

TextTable PlannerPage::shownTable() const {
    return PlanTextTable(model_->plan(), model_->figures());
}

TypedTable PlannerPage::exportTable() const {
    // Numbers in the file use the export locale, while shownTable() uses the display locale by
    // default.
    TypedTable t = PlanTable(model_->plan(), model_->figures(), ExportLocale());
    t.subject = ProfileValuesLine(profile_);
    // What the day's verdict and times left were judged by, on the workbook's Notes sheet.
    const Criteria judged = criteria();
    t.notes << PlanUncertaintySentence(model_->figures(), judged, ExportLocale()) << JudgementLines(judged, true);
    return t;
}

// The table, then the day's band, the value reached and the crew.
QString PlannerPage::tableText() const {
    // Lines end in CR LF, the Windows convention for text.
    return PlanText(model_->plan(), model_->figures(), QStringLiteral("\r\n"));
}

TableReport PlannerPage::report() const {
    TableReport r =
        TableReportOf(tr("Exposure Plan"),
                      ModeTitle(model_->plan().mode) +
                          (path_.isEmpty() ? QString() : QStringLiteral(" - ") + QFileInfo(path_).fileName()),
                      shownTable());
    const PlanFigures& f = model_->figures();
    // The notes repeat in words what the labels show, because the table by itself does not give
    // the band's name, the value reached or the crew.
    r.notes << tr("Day: A(8) %1 m/s\u00B2, %2 exposure points (%3)")
                   .arg(MagnitudeText(f.a8), QString::number(f.points), BandName(f.band))
            << ReachedSentence(f.reached) << PlanUncertaintySentence(f, criteria()) << CrewSentence(f)
            << JudgementLines(criteria(), true);
    // The line on the profile's values is added only when a profile is chosen.
    if (profile_)
        r.notes << ProfileValuesLine(profile_);
    return r;
}
