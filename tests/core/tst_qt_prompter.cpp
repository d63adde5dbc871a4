// The program's file dialogs: the title and the filter label the user sees.
#include "core/TextTable.h"
#include "core/ui/QtPrompter.h"
#include "files/FileCommands.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Holds what was read from the dialog while it was open. Fields stay empty if the dialog lacks the
// matching part, so the later comparisons fail.
struct Seen {
    QString title;
    QString label;
    QStringList filters;
};

// Reads the dialog that the prompter opens, then cancels it.
void InspectNextDialog(Seen& seen) {
    // The prompter blocks until its dialog closes, so this is queued beforehand and runs inside
    // the dialog's own event loop. The lambda keeps a reference, so the Seen object must outlive
    // the call.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // The timer may fire before the dialog is up, so it queues itself again until a file
        // dialog is the active modal widget.
        if (!dialog) {
            InspectNextDialog(seen);
            return;
        }
        seen.title = dialog->windowTitle();
        // This is the object name of the type box in Qt's own widget dialog; a native dialog has
        // no such child to find.
        if (auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            seen.label = combo->currentText();
        seen.filters = dialog->nameFilters();
        // Cancelling lets the blocked prompter call return, which the test then sees as an empty
        // answer.
        dialog->reject();
    });
}
} // namespace

class TestQtPrompter : public QObject {
    Q_OBJECT
private slots:
    void dataFileDialogs_data() {
        QTest::addColumn<int>("kind"); // 0 open, 1 save older form, 2 save newer form
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("open") << 0 << "Open Datafile" << "Norvane Linear Vibration Data Files (*.cd3,*.cd5)";
        QTest::newRow("save older") << 1 << "Save Datafile" << "Norvane Linear Vibration Data Files (*.cd3)";
        QTest::newRow("save newer") << 2 << "Save Datafile" << "Norvane Linear Vibration Data Files (*.cd5)";
    }
    void dataFileDialogs() {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, label);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QtPrompter prompter;
        Seen seen;
        InspectNextDialog(seen);
        // The flag passed to SaveFileFilter() is true for the older form, so kind 1 expects *.cd3
        // and kind 2 expects *.cd5.
        const QString filter = kind == 0 ? OpenFileFilter() : SaveFileFilter(kind == 1);
        const QString answer = kind == 0 ? prompter.openFile(GetResText(1034), dir.path(), filter)
                                         : prompter.saveFile(GetResText(1036), dir.path(), filter, QString());
        QVERIFY(answer.isEmpty()); // cancelled
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.label, label);
        // The patterns the dialog filters on stay with the filter.
        QCOMPARE(seen.filters, QStringList{filter});
    }
};

// File dialogs are widgets, so this test needs a full QApplication.
QTEST_MAIN(TestQtPrompter)
#include "tst_qt_prompter.moc"
