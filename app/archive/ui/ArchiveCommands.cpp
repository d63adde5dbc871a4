/*
 * Puts the archive entries into the File menu and runs the additions one after another. Menu
 * actions and the shell's hooks for downloaded and saved folders turn folders into job items and
 * hand them to a single runner. The runner queues each request, starts a job for it, polls the job
 * for the progress bar and, when it finishes, reports the result and takes the next request. A
 * non-null m_job is the sign that an addition is in progress.
 */
#include "archive/ui/ArchiveCommands.h"

#include "archive/Archive.h"
#include "archive/ArchiveJob.h"
#include "archive/ArchiveSettings.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "core/Shell.h"
#include "model/FolderTable.h"
#include "core/ui/WindowView.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <deque>
#include <memory>

namespace {
// The name under which the archive keeps a folder: its data file, or the folder's name
// while it has none (a download not saved yet).
ArchiveJobItem ItemOf(const Folder& f) {
    ArchiveJobItem item;
    item.source = f.sFileName.isEmpty() ? Archive::DownloadSource(f.sName) : Archive::SourcePath(f.sFileName);
    item.folders.push_back(f);
    return item;
}

// One addition at a time; later requests wait in a queue.
class ArchiveRunner : public QObject {
public:
    // The window is the parent of the runner and of its widgets, so they are destroyed with it.
    // The widgets stay hidden except while a job runs.
    explicit ArchiveRunner(WindowView& w) : QObject(&w), m_window(w) {
        m_label = new QLabel(&w);
        m_label->setObjectName(QStringLiteral("ArchiveStatus"));
        m_bar = new QProgressBar(&w);
        m_bar->setObjectName(QStringLiteral("ArchiveProgress"));
        m_bar->setMaximumWidth(200);
        m_cancel = new QPushButton(QStringLiteral("Cancel"), &w);
        m_cancel->setObjectName(QStringLiteral("ArchiveCancel"));
        for (QWidget* widget : {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_bar),
                                static_cast<QWidget*>(m_cancel)}) {
            w.statusBar()->addPermanentWidget(widget);
            widget->hide();
        }
        connect(m_cancel, &QPushButton::clicked, this, [this] {
            // Cancelling drops the waiting requests as well. The job stays in m_job until its
            // finished signal arrives, so a request made in between waits in the queue for
            // finish() to start it.
            if (m_job)
                m_job->cancel();
            m_queue.clear();
        });
        // Progress is read from the job ten times a second, so the job needs no signal for each
        // log.
        m_poll.setInterval(100);
        connect(&m_poll, &QTimer::timeout, this, [this] { showProgress(); });
    }

    // interactive: failures are shown in a message box, not only in the status bar.
    void add(std::vector<ArchiveJobItem> items, bool interactive) {
        if (items.empty())
            return;
        m_queue.push_back({std::move(items), interactive});
        if (!m_job)
            startNext();
    }

private:
    struct Request {
        std::vector<ArchiveJobItem> items;
        bool interactive = false;
    };

    // To be called only when no job is running: the assignment to m_job destroys the job it held.
    void startNext() {
        if (m_queue.empty())
            return;
        Request r = std::move(m_queue.front());
        m_queue.pop_front();
        m_interactive = r.interactive;
        // The location is read when the job starts, not when the request was made, so a queued
        // request goes to the archive that the preferences name by then.
        const IniSettingsStore store;
        m_job = std::make_unique<ArchiveJob>(ArchiveLocationFromPreferences(store), std::move(r.items));
        // Connected before start(), so that even a job that ends at once is noticed.
        connect(m_job.get(), &ArchiveJob::finished, this, [this] { finish(); });
        m_label->setText(QStringLiteral("Adding to the archive..."));
        // The maximum is at least 1 because a QProgressBar with the range 0 to 0 shows a busy
        // animation instead of a value.
        m_bar->setRange(0, std::max(1, m_job->total()));
        m_bar->setValue(0);
        for (QWidget* widget :
             {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_cancel)})
            widget->show();
        m_job->start();
        m_poll.start();
    }

    void showProgress() {
        if (m_job)
            m_bar->setValue(m_job->done());
    }

    void finish() {
        m_poll.stop();
        // Moving the job out empties m_job for the next request, while the counts and errors can
        // still be read from the local pointer.
        const std::unique_ptr<ArchiveJob> job = std::move(m_job);
        for (QWidget* widget :
             {static_cast<QWidget*>(m_label), static_cast<QWidget*>(m_bar), static_cast<QWidget*>(m_cancel)})
            widget->hide();
        const ArchiveAddCounts n = job->counts();
        QString text = QStringLiteral("Archive: added %1, updated %2, unchanged %3")
                           .arg(n.added)
                           .arg(n.updated)
                           .arg(n.unchanged);
        if (job->cancelled())
            text += QStringLiteral(" (cancelled)");
        const QStringList errors = job->errors();
        // The first error takes the place of the counts in the status text, and an interactive
        // request also lists all of them in a message box. After a cancel the counts stand and the
        // errors are left out.
        if (!errors.isEmpty() && !job->cancelled()) {
            text = QStringLiteral("Archive: ") + errors.first();
            if (m_interactive)
                ShowMessage(errors.join(QLatin1Char('\n')), Prompter::Icon::Exclamation);
        }
        CallShell(gShell.setStatusText, text);
        // Counted even when there were errors, since some logs may have gone in before them. A run
        // with 0 added, 0 updated and 12 unchanged sends no signal, so pages are not reloaded for
        // nothing.
        if (n.added + n.updated > 0)
            emit m_window.archiveChanged();
        startNext();
    }

    WindowView& m_window;
    QLabel* m_label = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancel = nullptr;
    QTimer m_poll;
    std::unique_ptr<ArchiveJob> m_job;
    std::deque<Request> m_queue;
    // Belongs to the request in progress: startNext() sets it and finish() reads it.
    bool m_interactive = false;
};

// saved: the folder was just saved, so a download of it the archive kept under its name
// gives way to the file.
void AddAutomatically(ArchiveRunner* runner, int folderIndex, bool saved = false) {
    // The preference is read at each download or save, so ticking or unticking it takes effect
    // from the next one.
    if (!gWorkspace.gFolders.valid(folderIndex) || !ArchiveDownloadsPreference(IniSettingsStore()))
        return;
    std::vector<ArchiveJobItem> items;
    items.push_back(ItemOf(gWorkspace.gFolders.at(folderIndex)));
    if (saved)
        items.back().replaces = Archive::DownloadSource(gWorkspace.gFolders.at(folderIndex).sName);
    // Not interactive, because the user asked for a download or a save and not for the archive: a
    // failure shows only in the status text.
    runner->add(std::move(items), false);
}
} // namespace

// The menu and its Print action must exist before this call. Without the menu nothing is
// installed, the shell hooks included.
void InstallArchiveCommands(WindowView& w) {
    auto* file = w.findChild<QMenu*>(QStringLiteral("mnuFile"));
    if (!file)
        return;
    auto* runner = new ArchiveRunner(w);
    auto* addCurrent = new QAction(QStringLiteral("Add &to Archive"), &w);
    addCurrent->setObjectName(QStringLiteral("mnuFileAddToArchive"));
    addCurrent->setStatusTip(QStringLiteral("Add the logs of the current folder to the exposure archive"));
    auto* addAll = new QAction(QStringLiteral("Add All to Arc&hive"), &w);
    addAll->setObjectName(QStringLiteral("mnuFileAddAllToArchive"));
    addAll->setStatusTip(QStringLiteral("Add the logs of every loaded folder to the exposure archive"));
    auto* automatic = new QAction(QStringLiteral("Archive do&wnloads"), &w);
    automatic->setObjectName(QStringLiteral("mnuFileArchiveDownloads"));
    automatic->setCheckable(true);
    automatic->setStatusTip(
        QStringLiteral("Add every downloaded and every saved folder to the exposure archive"));
    // Both insertions go in front of Print, so the separator ends up between the three new entries
    // and Print.
    file->insertActions(w.mnuFilePrint, {addCurrent, addAll, automatic});
    file->insertSeparator(w.mnuFilePrint);

    QObject::connect(addCurrent, &QAction::triggered, runner, [runner] {
        // Checked again here because the enabled state is renewed only when the menu opens, and
        // the current folder can change after that.
        if (!gWorkspace.gFolders.valid(gWorkspace.gCurFolder))
            return;
        std::vector<ArchiveJobItem> items;
        items.push_back(ItemOf(gWorkspace.gFolders.at(gWorkspace.gCurFolder)));
        runner->add(std::move(items), true);
    });
    QObject::connect(addAll, &QAction::triggered, runner, [runner] {
        // All folders form one request, so one progress bar and one result cover them. With no
        // folder open the list is empty and add() ignores it.
        std::vector<ArchiveJobItem> items;
        for (const Folder& f : gWorkspace.gFolders)
            items.push_back(ItemOf(f));
        runner->add(std::move(items), true);
    });
    // Only the preference is stored; ticking the entry adds no folder by itself.
    QObject::connect(automatic, &QAction::toggled, runner, [](bool on) {
        IniSettingsStore store;
        SetArchiveDownloadsPreference(store, on);
    });
    // Enabled with something to add; the tick as the preferences hold it.
    QObject::connect(file, &QMenu::aboutToShow, runner, [addCurrent, addAll, automatic] {
        addCurrent->setEnabled(gWorkspace.gFolders.valid(gWorkspace.gCurFolder));
        addAll->setEnabled(gWorkspace.gFolderCount() > 0);
        // Without the blocker, setChecked() would emit toggled whenever the tick changes and write
        // the preference back while it is merely being shown.
        const QSignalBlocker quiet(automatic);
        automatic->setChecked(ArchiveDownloadsPreference(IniSettingsStore()));
    });
    // The hooks hold a bare pointer to the runner, so they may be called only while the window
    // exists.
    gShell.folderDownloaded = [runner](int index) { AddAutomatically(runner, index); };
    gShell.folderSaved = [runner](int index) { AddAutomatically(runner, index, true); };
}
