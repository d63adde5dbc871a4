// The Download command of the main window with the real progress box and dialog: the
// user ticks the logs in the dialog and presses OK, or closes it.
#include "DownloadRig.h"
#include "shell/ui/frmMain.h"
#include "instruments/ui/frmAcquireMain.h"
#include "instruments/ui/frmProgress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {
// Acts on the download dialog as soon as it is up.
void WhenDialogShows(const std::function<void(frmAcquireMain*)>& act) {
    // Call this before triggering the command: the trigger returns only once the dialog is
    // finished, so the polling must already be running by then. The timer outlives this function,
    // hence the heap and the copy of act. Locals that act captures by reference must live until
    // the trigger returns.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmAcquireMain*>(w); d && d->isVisible()) {
                // Stopped before act runs, because act clicks buttons and events handled meanwhile
                // could fire the timer again. Deletion is deferred since this lambda, with its
                // copy of act, belongs to the timer's own connection.
                timer->stop();
                timer->deleteLater();
                act(d);
                // One dialog per call; act may have closed it, so the scan does not go on.
                return;
            }
    });
    timer->start();
}
} // namespace

// Each download test arms WhenDialogShows, triggers the menu action, and checks the workspace,
// tree and status text after the trigger returns.
class TestDownloadWindow : public QObject {
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config.path().toUtf8()); }

    // The counted list phase shows its count and a bar; the next phase's text ends them.
    void progressBoxCounts() {
        frmProgress box;
        box.setProgressText(QStringLiteral("Acquiring list of logs..."));
        // The box itself is never shown, so isVisible() would be false either way; isVisibleTo
        // asks whether the bar would appear along with the box.
        QVERIFY(!box.barProgress->isVisibleTo(&box));
        // The count is appended to the text set before it, so the text has to come first.
        box.setProgressCount(2, 3);
        QCOMPARE(box.lblProgress->text(), QStringLiteral("Acquiring list of logs... 2 of 3"));
        QVERIFY(box.barProgress->isVisibleTo(&box));
        QCOMPARE(box.barProgress->maximum(), 3);
        QCOMPARE(box.barProgress->value(), 2);
        box.setProgressText(QStringLiteral("Capturing Logs..."));
        QCOMPARE(box.lblProgress->text(), QStringLiteral("Capturing Logs..."));
        QVERIFY(!box.barProgress->isVisibleTo(&box));
    }

    void downloadCommandImports() {
        // Built before the window, so that the window's own tree manager and download UI are the
        // ones in force.
        DownloadRig rig;
        frmMain w; // installs its own tree manager and download UI
        // Grouped by Tool, A and B get a group each: two rows in the dialog, two groups in one
        // folder.
        rig.meterOn(1, Scenario("[log]\nname = A\nstart = 01/01/10 10:00:00\n[log]\nname = B\n"));
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        bool progressWasUp = false;
        WhenDialogShows([&](frmAcquireMain* d) {
            QCOMPARE(d->listHeaders->topLevelItemCount(), 2);
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<frmProgress*>(top))
                    progressWasUp = p->loaded();
            d->mnuSelect[0]->trigger();
            d->chkMergeFolders->setChecked(false);
            d->cmdOK->click();
        });
        w.mnuFileAcquire->trigger();
        // Also fails if the dialog never came up, since only the dialog action sets the flag.
        QVERIFY(progressWasUp);
        QVERIFY2(rig.prompts.messages().isEmpty(), qPrintable(rig.prompts.messages().join('|')));
        // Folders count from 1 and tree items from 0, so folder 1 is top-level item 0.
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(gWorkspace.gFolders.at(1).iGroupCount(), int16_t(2));
        QCOMPARE(w.tvTreeView->topLevelItemCount(), 1);
        QVERIFY(w.tvTreeView->topLevelItem(0)->text(0).startsWith(QStringLiteral("Talix ")));
        // The new folder is selected and opened, and the status bar says what happened.
        QTreeWidgetItem* root = w.tvTreeView->topLevelItem(0);
        QCOMPARE(w.tvTreeView->currentItem(), root);
        QVERIFY(root->isExpanded());
        QCOMPARE(gWorkspace.gCurFolder, int16_t(1));
        QCOMPARE(w.statusText(), "2 logs downloaded into " + gWorkspace.gFolders.at(1).sName);
        // A progress box may still exist after the download, but it must be hidden.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<frmProgress*>(top))
                QVERIFY(!p->isVisible());
    }

    // With Merge Folders the group that received the log is selected and shown.
    void mergedDownloadSelectsTheGroup() {
        DownloadRig rig;
        frmMain w;
        gPrefs.gDefaultGroupBy = QStringLiteral("Tool");
        rig.meterOn(1, Scenario("[log]\nname = A\nstart = 01/01/10 10:00:00\n"));
        WhenDialogShows([](frmAcquireMain* d) {
            d->mnuSelect[0]->trigger();
            d->chkMergeFolders->setChecked(false);
            d->cmdOK->click();
        });
        w.mnuFileAcquire->trigger();
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        rig.meterOn(1, Scenario("[log]\nname = C\nstart = 02/01/10 10:00:00\n"));
        // The first helper call ended with its dialog, so the second download needs its own.
        WhenDialogShows([](frmAcquireMain* d) {
            d->mnuSelect[0]->trigger();
            d->chkMergeFolders->setChecked(true);
            d->cmdOK->click();
        });
        w.mnuFileAcquire->trigger();
        QVERIFY2(rig.prompts.messages().isEmpty(), qPrintable(rig.prompts.messages().join('|')));
        // Still one folder: C joined A there as a second group.
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(1));
        QCOMPARE(gWorkspace.gFolders.at(1).iGroupCount(), int16_t(2));
        QTreeWidgetItem* current = w.tvTreeView->currentItem();
        QVERIFY(current);
        QCOMPARE(current->text(0), QStringLiteral("C"));
        QCOMPARE(gApp.gCurNodeKind, QStringLiteral("E"));
        // Counts the logs of this download, 1, not the 2 groups now in the folder.
        QCOMPARE(w.statusText(), "1 logs downloaded into " + gWorkspace.gFolders.at(1).sName);
    }

    void closingTheDialogImportsNothing() {
        DownloadRig rig;
        frmMain w;
        rig.meterOn(1, Scenario("[log]\nname = A\n"));
        WhenDialogShows([](frmAcquireMain* d) {
            // Ticked first, so that the empty workspace below is due to the closing and not to an
            // empty selection.
            d->mnuSelect[0]->trigger();
            d->close();
        });
        w.mnuFileAcquire->trigger();
        QVERIFY(gApp.CancelRequested);
        QVERIFY(rig.prompts.messages().isEmpty());
        QCOMPARE(gWorkspace.gFolderCount(), int16_t(0));
        QVERIFY(!rig.port.isOpen());
    }
};

// Real widgets need a QApplication, which the guiless variant does not create.
QTEST_MAIN(TestDownloadWindow)
#include "tst_download_window.moc"
