/*
 * Adds the Export item to the File menu and runs an export from the questions to the outcome.
 * RunExportCommand asks for the scope, builds a request, pseudonymises it if chosen, asks for the
 * file name and hands both to an ExportJob. RunWithProgress keeps the window responsive while the
 * job works and returns only after it has ended, so its result can be read then. The pseudonymiser
 * is a shared function set from outside; while it is empty, the dialog hides that choice.
 */
#include "export/ui/ExportCommand.h"

#include "core/Preferences.h"
#include "core/Prompter.h"
#include "core/Shell.h"
#include "core/ui/WindowView.h"
#include "export/ExportJob.h"
#include "export/ui/TableExportButton.h"
#include "model/FolderTable.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMenu>
#include <QProgressDialog>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
struct ExportChoice {
    ExportScope scope = ExportScope::Folder;
    bool histories = false;
    bool pseudonymise = false;
};

// A static inside a function is created at its first use, so it can be set at any point of the
// program's start.
ExportPseudonymiser& Pseudonymiser() {
    static ExportPseudonymiser pseudonymise;
    return pseudonymise;
}

// What to export: the scope and whether the time histories go with it.
bool AskExportChoice(QWidget* parent, ExportChoice& choice) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("frmExport"));
    dialog.setWindowTitle(QStringLiteral("Export"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QRadioButton(QStringLiteral("Current &group"), &dialog);
    auto* folder = new QRadioButton(QStringLiteral("Current &folder"), &dialog);
    auto* all = new QRadioButton(QStringLiteral("&Every loaded folder"), &dialog);
    auto* histories = new QCheckBox(QStringLiteral("Include &time histories"), &dialog);
    auto* pseudonymise = new QCheckBox(QStringLiteral("&Pseudonymise employee names"), &dialog);
    pseudonymise->setObjectName(QStringLiteral("chkPseudonymise"));
    pseudonymise->setToolTip(QStringLiteral("Each employee becomes a code (W-...) that is the same in every "
                                            "export of the archive and names nobody"));
    pseudonymise->setVisible(bool(Pseudonymiser()));
    // The default is the narrowest scope that is available: group, then folder, then every folder,
    // which is never disabled.
    group->setEnabled(CurrentGroup() != nullptr);
    folder->setEnabled(CurrentFolder() != nullptr);
    (group->isEnabled() ? group : folder->isEnabled() ? folder : all)->setChecked(true);
    for (QWidget* w :
         {static_cast<QWidget*>(group), static_cast<QWidget*>(folder), static_cast<QWidget*>(all),
          static_cast<QWidget*>(histories), static_cast<QWidget*>(pseudonymise)})
        layout->addWidget(w);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice.scope = group->isChecked()    ? ExportScope::Group
                   : folder->isChecked() ? ExportScope::Folder
                                         : ExportScope::AllFolders;
    choice.histories = histories->isChecked();
    choice.pseudonymise = pseudonymise->isChecked();
    return true;
}

// Runs the job away from this thread; the dialog shows its rows and offers Cancel.
void RunWithProgress(QWidget* parent, ExportJob& job) {
    QProgressDialog progress(QStringLiteral("Exporting..."), QStringLiteral("Cancel"), 0, 1000, parent);
    progress.setObjectName(QStringLiteral("dlgExportProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    QEventLoop loop;
    QTimer timer;
    // The timer runs on this thread and polls the job. Cancel is only a request: the loop goes on
    // until the job reports that it has finished.
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        if (progress.wasCanceled())
            job.cancel();
        // At least 1, so that an export without rows does not divide by zero.
        const int64_t total = std::max<int64_t>(1, job.totalRows());
        // 2,000 of 8,000 rows give 250. The value stops at 999 because a QProgressDialog resets
        // and hides itself on reaching its maximum, here 1000, while the job may still be closing
        // the file.
        progress.setValue(static_cast<int>(std::min<int64_t>(999, job.rowsDone() * 1000 / total)));
        if (job.finished())
            loop.quit();
    });
    timer.start(50);
    // The job may finish before the loop runs without being missed, since finished() is looked at
    // on a timer tick inside the loop.
    job.start();
    loop.exec();
    job.wait();
}
} // namespace

void SetExportPseudonymiser(ExportPseudonymiser pseudonymise) {
    Pseudonymiser() = std::move(pseudonymise);
}

void InstallExportCommand(WindowView& w) {
    auto* file = w.findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!file)
        return;
    auto* item = new QAction(QStringLiteral("&Export..."), file);
    item->setObjectName(QStringLiteral("mnuFileExport"));
    file->insertAction(w.mnuFilePrint, item);
    // Decided anew each time the menu opens, as folders come and go. With the item as context, the
    // connection ends when the item is deleted.
    QObject::connect(file, &QMenu::aboutToShow, item,
                     [item] { item->setEnabled(!gWorkspace.gFolders.empty()); });
    QObject::connect(item, &QAction::triggered, &w, [&w] { RunExportCommand(&w); });
}

void RunExportCommand(QWidget* parent) {
    ExportChoice choice;
    if (gWorkspace.gFolders.empty() || !AskExportChoice(parent, choice))
        return;
    std::optional<SurveyExportRequest> request = ExportRequestFor(choice.scope, choice.histories);
    if (!request)
        return;
    QString why;
    // Works on the request's copies, so the loaded folders keep their names. A failure ends the
    // export before a file is chosen, and the name suggested below is read after this step.
    if (choice.pseudonymise && Pseudonymiser() && !Pseudonymiser()(request->folders, why)) {
        prompter().message(why, Prompter::Buttons::OK, Prompter::Icon::Exclamation, QStringLiteral("Export"));
        return;
    }
    const QString suggested = request->folders.front().sName;
    const QString chosen = prompter().saveFile(QStringLiteral("Export"), gPrefs.gDataPath,
                                               QStringLiteral("Excel Workbook (*.xlsx);;CSV Files (*.csv)"),
                                               suggested + QStringLiteral(".xlsx"));
    if (chosen.isEmpty())
        return;
    // The request is moved into the job and must not be used from here on.
    ExportJob job(std::move(*request), chosen);
    RunWithProgress(parent, job);
    // Asked first, so that a cancelled export gives a status text and not the outcome message.
    if (job.cancelled())
        CallShell(gShell.setStatusText, QString::fromLatin1(kExportCancelledText));
    else
        ShowExportOutcome(job.ok(), job.out(), job.error());
}
