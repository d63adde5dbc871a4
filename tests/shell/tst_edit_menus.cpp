// The editing commands in the main window: menu items in order with their captions and
// states as they drop down, Edit > Undo/Redo, the label edit refusal, the forms, and a
// drop of table rows on the tree through Qt's drag and drop events.
#include "DemoFolders.h"

#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "files/DataFileFormat.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/ui/EditDialogs.h"
#include "model/ui/TreeDrop.h"
#include "model/ui/TreeWidgetControl.h"
#include "shell/ui/frmMain.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

namespace {
// Drives the editing commands of the main window without a user: actions are triggered, menu
// signals emitted and drag events sent directly, and the results are read from the menus, the tree
// and the global folder table. The window tests build frmMain first, load the demo folders into it
// and then choose a node with clickNode(), since menus and commands act on the current node. The
// dialog tests stand alone and steer an open form from a timer. Workspace, undo history and
// prompter are global, so they are reset around every test.
QStringList Texts(QMenu* m) {
    QStringList out;
    for (QAction* a : m->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}
// Gives null for an unknown name; the match is case-sensitive and covers only actions owned by
// this menu.
QAction* Named(QMenu* m, const char* name) { return m->findChild<QAction*>(name); }
} // namespace

class TestEditMenus : public QObject {
    Q_OBJECT
    ScriptedPrompter prompts;

    // The measurement number is set before the click, so the node handling already finds it.
    void clickNode(frmMain& w, const QString& key, int measurement = 1) {
        gWorkspace.gCurMeasurement = static_cast<int16_t>(measurement);
        w.treeControl().select(key);
        w.treeManager().NodeClick(key);
    }

private slots:
    void init() {
        gWorkspace.reset();
        gApp.reset();
        // Steps recorded by an earlier test would refer to folders that are gone, and would leave
        // Undo enabled where editMenuUndoRedo() expects it off.
        ResetFolderUndo();
        prompts = ScriptedPrompter{};
        setPrompter(&prompts);
    }
    void cleanup() {
        ResetFolderUndo();
        setPrompter(nullptr);
    }

    void groupMenuOrderAndDropDownState() {
        frmMain w;
        demo::LoadDemoFolders();
        clickNode(w, "E/1/1/1");
        QMenu* m = w.mnuPopupGroup;
        // The menu is never opened; the signal alone makes it bring its captions and states up to
        // date.
        emit m->aboutToShow();
        // The captions take their noun from the folder's sGroupBy, here "Employee". The extra
        // parentheses keep the macro from splitting the list at its commas.
        QCOMPARE(Texts(m), (QStringList{"&Undo", "Red&o", "-", "New Employee", "-", "Add Picture", "&Copy To Clipboard",
                                        "Rename Employee", "Delete Employee", "&Print Current View", "-", "Delete Measurement",
                                        "Copy Measurement", "Paste Measurement", "Exclude Measurement", "-",
                                        "Edit Exposure Time", "Log Information", "Edit Note"}));
        QVERIFY(Named(m, "mnuPopupGroupRename")->isEnabled());
        // Paste is enabled although this test has copied nothing. The lower-case p in the name is
        // how the action is registered.
        QVERIFY(Named(m, "mnupopupGroupPasteMeasure")->isEnabled());
        // A Date folder cannot rename its groups.
        demo::AddFolder([] {
            Folder f;
            f.sName = "Days";
            f.sGroupBy = "Date";
            AppendGroup(f, demo::Group("01/03/09", ModeHAV, {demo::Log("E", "T", 1, 8, 1.0)}));
            return f;
        }(), false);
        // The demo data takes folders 1 and 2, so the Date folder is number 3.
        clickNode(w, "E/3/1/1");
        emit m->aboutToShow();
        // The noun is left out here, trailing space included, while the caption for a new group
        // still has it.
        QCOMPARE(Named(m, "mnuPopupGroupRename")->text(), QString("Rename "));
        QVERIFY(!Named(m, "mnuPopupGroupRename")->isEnabled());
        QCOMPARE(Named(m, "mnuPopupGroupNewGroup")->text(), QString("New Date"));
    }

    void editMenuUndoRedo() {
        frmMain w;
        demo::LoadDemoFolders();
        QAction* undo = w.findChild<QAction*>("mnuEditUndo");
        QVERIFY(undo);
        QCOMPARE(undo->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(w.findChild<QAction*>("mnuEditRedo")->shortcut(), QKeySequence("Ctrl+Shift+Z"));
        // Has to come before clickNode(), as it checks the state with no node selected.
        QVERIFY(w.mnuEdit->menuAction()->isVisible()); // nothing selected: the plain Edit menu
        clickNode(w, "E/1/1/1");
        // The folder written out as file text serves as a fingerprint: comparing it after the undo
        // covers all that the format stores, not just the include flag.
        const QByteArray before = FormatDataFile(gWorkspace.gFolders.at(1), false);
        QVERIFY(!undo->isEnabled());
        Named(w.mnuPopupGroup, "mnuPopupGroupIncExc")->trigger();
        QVERIFY(!gWorkspace.gFolders.at(1).bSaved);
        QVERIFY(undo->isEnabled());
        undo->trigger();
        QCOMPARE(FormatDataFile(gWorkspace.gFolders.at(1), false), before);
        // The demo folder starts as saved, so undo must bring back the saved mark along with the
        // data.
        QVERIFY(gWorkspace.gFolders.at(1).bSaved);
        QCOMPARE(w.tvTreeView->currentItem()->text(0), QString("A. Fletcher"));
    }

    void labelEditRefusedOnGroupNode() {
        frmMain w;
        demo::LoadDemoFolders();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, "E/1/1/1");
        QTreeWidgetItem* group = w.treeControl().item("E/1/1/1");
        w.tvTreeView->editItem(group);
        // An open label editor is a QLineEdit inside the tree, so finding none means the edit was
        // refused.
        QVERIFY(!w.tvTreeView->findChild<QLineEdit*>());
        clickNode(w, "I/1");
        w.tvTreeView->editItem(w.treeControl().item("I/1"));
        auto* editor = w.tvTreeView->findChild<QLineEdit*>();
        QVERIFY(editor);
        editor->setText("Foundry 2");
        // What pressing Return does: the delegate hands the text over and the editor closes.
        emit w.tvTreeView->itemDelegate()->commitData(editor);
        // The new name must reach the folder table as well as the tree, and the folder then counts
        // as unsaved.
        QCOMPARE(gWorkspace.gFolders.at(1).sName, QString("Foundry 2"));
        QCOMPARE(w.treeControl().item("I/1")->text(0), QString("Foundry 2"));
        QVERIFY(!gWorkspace.gFolders.at(1).bSaved);
    }

    void exposureForm() {
        frmExposure f;
        QCOMPARE(f.windowTitle(), QString("Edit Exposure Time"));
        f.iHours = 1;
        f.iMins = 5;
        // exec() blocks until the dialog closes, so the timer is set first and fires inside the
        // dialog's own event loop. The accept() in it is what lets exec() return.
        QTimer::singleShot(0, &f, [&f] {
            QCOMPARE(f.maskTime->displayText(), QString("01:05"));
            QVERIFY(!f.bUpdated);
            // 75 minutes carry over: 1 hour 75 becomes 2 hours 15. Digits go in without the colon,
            // which belongs to the field's display.
            f.maskTime->setText("0175");
            f.accept();
        });
        f.exec();
        QVERIFY(f.bUpdated);
        QCOMPARE(f.iHours, 2);
        QCOMPARE(f.iMins, 15);
    }

    void logDetailsForm() {
        frmLogDetails f;
        QCOMPARE(f.windowTitle(), QString("Edit Log Information"));
        f.details = LogDetails{"R1", "Ann", "Drill", "Yard"};
        QTimer::singleShot(0, &f, [&f] {
            QCOMPARE(f.txtEmployee->text(), QString("Ann"));
            f.txtTool->setText("Saw");
            // Cancelling must drop the typed "Saw": bUpdated stays false and details keeps
            // "Drill".
            f.reject();
        });
        f.exec();
        QVERIFY(!f.bUpdated);
        QCOMPARE(f.details.sTool, QString("Drill"));
    }

    void toolImageRefusesUnreadableFile() {
        frmToolImage f;
        QCOMPARE(f.windowTitle(), QString("Full Size Image"));
        QVERIFY(!f.SetPicture("/nonexistent/picture.png"));
        const QString path = QDir::temp().filePath("tremora-edit-menus.png");
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(image.save(path));
        QVERIFY(f.SetPicture(path));
        // The label holds the picture at its own 120 x 80 pixels, not scaled.
        QCOMPARE(f.picture->pixmap().size(), QSize(120, 80));
        QFile::remove(path);
    }

    void dropRowsOnTheTree() {
        frmMain w;
        demo::LoadDemoFolders();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        clickNode(w, "E/1/1/1", 1);
        // Stands in for the table's selection: rows 1 and 2, the two measurements of the clicked
        // group.
        gShell.measurementSelection = [] { return std::pair<int, int>{1, 2}; };
        gApp.gGridDragging = true;
        QTreeWidget* tree = w.tvTreeView;
        // An item under a collapsed parent has no visible rectangle, and the drop position is
        // taken from that rectangle.
        w.treeControl().setExpanded("T/2/1", true);
        const QPoint at = tree->visualItemRect(w.treeControl().item("E/2/1/2")).center();
        QMimeData data;
        // The data is empty and only its format name marks the drag as table rows; which rows they
        // are does not travel with it.
        data.setData(kMeasurementRowsMime, QByteArray());
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &drop);
        // Waits with the event loop running, so the drop may finish its work after sendEvent() has
        // returned. The folder is looked at only after that.
        QTRY_VERIFY(!gApp.gGridDragging);
        const Folder& target = gWorkspace.gFolders.at(2);
        const MeasurementGroup& g = target.aGroups.at(gWorkspace.gCurGroup);
        QCOMPARE(gWorkspace.gCurFolder, int16_t(2));
        QCOMPARE(g.iMode, int16_t(ModeHAV));
        // The target group held one measurement and the drop adds two, which makes three.
        QCOMPARE(g.iMeasurementCount(), int16_t(3));
        QCOMPARE(w.tvTreeView->currentItem()->text(0), g.sName);
    }
};

// Provides the QApplication that the window, the forms and the sent events depend on.
QTEST_MAIN(TestEditMenus)
#include "tst_edit_menus.moc"
