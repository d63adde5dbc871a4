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

// Drives the export command end to end with its two dialogs answered in advance. A test queues the
// path for the file dialog in prompts, schedules the choice with answerChoice, then calls
// RunExportCommand. The checks follow that call directly, so the export has to be finished, and
// its status or message delivered, by the time it returns.
class TestExportCommand : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    ScriptedPrompter prompts;
    QString status;

    // Answers the choice dialog once it shows: the scope button with this text, histories.
    void answerChoice(const QString& scope, bool histories, QStringList* enabled) {
        // The zero timer fires once an event loop runs, here the choice dialog's own, so this must
        // be scheduled before the command starts. Scope is captured by value, but enabled is a
        // pointer and must outlive the command.
        QTimer::singleShot(0, [=] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (!d || d->objectName() != "frmExport")
                    continue;
                for (QRadioButton* b : d->findChildren<QRadioButton*>()) {
                    // Buttons are noted in the order findChildren returns them, which is the order
                    // the tests compare.
                    if (b->isEnabled())
                        *enabled << b->text();
                    if (b->text() == scope)
                        b->setChecked(true);
                }
                d->findChild<QCheckBox*>()->setChecked(histories);
                d->accept();
            }
        });
    }

private slots:
    void init() {
        gPrefs.reset();
        gWorkspace.reset();
        // The prompter is shared by the tests, so questions from an earlier one would upset the
        // counts.
        prompts.asked.clear();
        setPrompter(&prompts);
        gShell.reset();
        status.clear();
        gShell.setStatusText = [this](const QString& s) { status = s; };
        AppendFolder(ExportSurveyFolder());
        gWorkspace.gCurFolder = 1;
    }
    void cleanup() {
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
        // The extra text holds the file filters, then a bar and the suggested file name.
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
        // With gCurGroup left as init leaves it, the group button must be disabled, so it is
        // missing from the list.
        QCOMPARE(enabled, (QStringList{"Current &folder", "&Every loaded folder"}));
        QVERIFY(QFile::exists(dir.filePath("site/Summary.csv")));
        QCOMPARE(status, "Exported to " + dir.filePath("site"));
    }

    void failureIsShown() {
        // Nobody can create a folder under /proc, so writing fails even for root.
        prompts.files.enqueue("/proc/no-such-folder/x.xlsx");
        QStringList enabled;
        answerChoice("Current &folder", false, &enabled);
        RunExportCommand(nullptr);
        QCOMPARE(prompts.messages().size(), 1);
        // Only the start is compared, since the reason after the line break may vary.
        QVERIFY2(prompts.messages()[0].startsWith("The export to /proc/no-such-folder/x.xlsx failed.\n"),
                 qPrintable(prompts.messages()[0]));
        QVERIFY(status.isEmpty());
    }
};

// The dialogs are widgets, so this needs a full QApplication.
QTEST_MAIN(TestExportCommand)
#include "tst_export_command.moc"
