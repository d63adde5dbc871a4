// File > Export...: the choice of what to export, the file dialog, the export on its own
// thread, and what the user is told afterwards.
#include "ExportFixture.h"

#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "export/ui/ExportCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Runs the export command the way a user would, with every dialog answered by script. A test
// queues a file name in prompts, arms answerChoice, then calls RunExportCommand, which blocks
// until the export has ended, so files, status and recorded prompts can be checked straight
// afterwards. init and cleanup put the global workspace, shell and prompter back around each test.
// The temporary folder is shared by the whole run, so tests use different file names in it.
class TestExportCommand : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    ScriptedPrompter prompts;
    QString status;

    // Answers the choice dialog once it shows: the scope button with this text, histories,
    // and pseudonymise when that box shows (*shown says whether it did).
    void answerChoice(const QString& scope, bool histories, QStringList* enabled, bool pseudonymise = false,
                      bool* shown = nullptr) {
        // Armed before RunExportCommand, the zero timer fires once the dialog's own event loop
        // runs. The lambda copies the pointers, so the caller's list and flag must outlive that
        // call.
        QTimer::singleShot(0, [=] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (!d || d->objectName() != "frmExport")
                    continue;
                for (QRadioButton* b : d->findChildren<QRadioButton*>()) {
                    // Texts are appended and never cleared, so a list reused over several runs
                    // collects the scopes of all of them.
                    if (b->isEnabled())
                        *enabled << b->text();
                    if (b->text() == scope)
                        b->setChecked(true);
                }
                // With no name given, this takes the first check box found, so the histories box
                // has to come before chkPseudonymise.
                d->findChild<QCheckBox*>()->setChecked(histories);
                auto* box = d->findChild<QCheckBox*>(QStringLiteral("chkPseudonymise"));
                // A missing box and a hidden one both count as not shown.
                if (shown)
                    *shown = box && !box->isHidden();
                if (box)
                    box->setChecked(pseudonymise);
                d->accept();
            }
        });
    }

private slots:
    void init() {
        gPrefs.reset();
        gWorkspace.reset();
        // Only the record of prompts is cleared; file names still queued would pass to the next
        // test, so each test should use up what it queues.
        prompts.asked.clear();
        setPrompter(&prompts);
        gShell.reset();
        status.clear();
        gShell.setStatusText = [this](const QString& s) { status = s; };
        AppendFolder(ExportSurveyFolder());
        gWorkspace.gCurFolder = 1;
    }
    void cleanup() {
        // The installed function holds references to a test's locals, so it must not stay
        // installed after that test.
        SetExportPseudonymiser({});
        setPrompter(nullptr);
        gShell.reset();
        gWorkspace.reset();
    }

    void exportsTheChosenScope() {
        gWorkspace.gCurGroup = 1;
        const QString out = dir.filePath("drill.xlsx");
        prompts.files.enqueue(out);
        QStringList enabled;
        answerChoice("Current &group", true, &enabled);
        RunExportCommand(nullptr);
        QCOMPARE(enabled, (QStringList{"Current &group", "Current &folder", "&Every loaded folder"}));
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(prompts.asked[0].kind, QString("save"));
        // The filters come first, then a bar and the suggested file name.
        QCOMPARE(prompts.asked[0].extra, QString("Excel Workbook (*.xlsx);;CSV Files (*.csv)|Site A.xlsx"));
        QVERIFY(QFile::exists(out));
        QCOMPARE(status, "Exported to " + out);
    }

    void noGroupSelectedOffersTheFolder() {
        const QString chosen = dir.filePath("site.csv"); // several tables: a folder "site"
        prompts.files.enqueue(chosen);
        QStringList enabled;
        answerChoice("Current &folder", false, &enabled);
        RunExportCommand(nullptr);
        QCOMPARE(enabled, (QStringList{"Current &folder", "&Every loaded folder"}));
        QVERIFY(QFile::exists(dir.filePath("site/Summary.csv")));
        // The status names the folder made from site.csv, not the name chosen.
        QCOMPARE(status, "Exported to " + dir.filePath("site"));
    }

    // Pseudonymised: the folders exported are the ones the pseudonymiser changed; when it
    // fails the user is told why and nothing is exported. Without one the box is not offered.
    void pseudonymisesWhenAsked() {
        // Starts as true, so only answerChoice can make the check below pass.
        bool shown = true;
        QStringList enabled;
        prompts.files.enqueue(dir.filePath("plain.csv"));
        answerChoice("Current &folder", false, &enabled, false, &shown);
        RunExportCommand(nullptr);
        QVERIFY(!shown);

        QStringList seen;
        bool fail = true;
        // Captured by reference, so flipping fail later changes the outcome without installing it
        // again.
        SetExportPseudonymiser([&](std::vector<Folder>& folders, QString& error) {
            if (fail) {
                error = QStringLiteral("no secret");
                return false;
            }
            for (Folder& f : folders)
                f.sName = QStringLiteral("coded");
            seen << QStringLiteral("called");
            return true;
        });
        // No file name is queued here, because a failed pseudonymiser ends the command before the
        // file dialog.
        prompts.asked.clear();
        answerChoice("Current &folder", false, &enabled, true, &shown);
        RunExportCommand(nullptr);
        QVERIFY(shown);
        QCOMPARE(prompts.messages(), QStringList{"no secret"});
        QCOMPARE(prompts.asked.size(), 1); // the message, no file dialog

        fail = false;
        prompts.asked.clear();
        prompts.files.enqueue(dir.filePath("coded.xlsx"));
        answerChoice("Current &folder", false, &enabled, true);
        RunExportCommand(nullptr);
        // The failed run returned before adding to seen, so one entry means one successful call.
        QCOMPARE(seen, QStringList{"called"});
        // The suggested name is the changed folder's.
        QVERIFY2(prompts.asked.value(0).extra.endsWith(QLatin1String("|coded.xlsx")),
                 qPrintable(prompts.asked.value(0).extra));
        QVERIFY(QFile::exists(dir.filePath("coded.xlsx")));
    }

    void failureIsShown() {
        // Directories cannot be created under /proc, even by root, so the export is certain to
        // fail.
        prompts.files.enqueue("/proc/no-such-folder/x.xlsx");
        QStringList enabled;
        answerChoice("Current &folder", false, &enabled);
        RunExportCommand(nullptr);
        QCOMPARE(prompts.messages().size(), 1);
        // Only the first line is compared, as the reason after it depends on the system.
        QVERIFY2(prompts.messages()[0].startsWith("The export to /proc/no-such-folder/x.xlsx failed.\n"),
                 qPrintable(prompts.messages()[0]));
        QVERIFY(status.isEmpty());
    }
};

QTEST_MAIN(TestExportCommand)
#include "tst_export_command.moc"
