/*
 * Creates the actions of the editing menus once, ties them to command functions, and shares one
 * undo and one redo action between the Edit menu and the popups. InstallEditCommands drives it:
 * the group, location and octave menus are filled first and undo after them, because InstallUndo
 * places its entries before whatever then stands first. Captions and enabled states of the group
 * and location items are refreshed only in the aboutToShow handlers, from the program state at
 * that moment. Label edits in the tree leave through LabelEdited rather than through the item
 * model.
 */
#include "model/ui/EditMenus.h"

#include "core/AppState.h"
#include "core/Shell.h"
#include "model/EditCommands.h"
#include "model/FolderTable.h"
#include "model/FolderUndo.h"
#include "model/MeasurementTransfer.h"
#include "model/ui/EditDialogs.h"
#include "model/ui/TreeDrop.h"
#include "model/ui/TreeWidgetControl.h"
#include "core/ui/WindowView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QUndoGroup>

namespace {
QAction* Item(QMenu* menu, const char* name, const QString& text, void (*command)(), QAction* before = nullptr) {
    auto* a = new QAction(text, menu);
    a->setObjectName(QString::fromLatin1(name));
    if (before)
        menu->insertAction(before, a);
    else
        menu->addAction(a);
    if (command)
        QObject::connect(a, &QAction::triggered, menu, command);
    return a;
}

QAction* Separator(QMenu* menu, const char* name, QAction* before = nullptr) {
    QAction* s = before ? menu->insertSeparator(before) : menu->addSeparator();
    s->setObjectName(QString::fromLatin1(name));
    return s;
}

// In-place editing of node texts: refused before it starts on the nodes that name nothing
// of their own; a finished edit goes to the command, not straight into the widget.
class LabelDelegate : public QStyledItemDelegate {
public:
    LabelDelegate(TreeWidgetControl& tree, QObject* parent) : QStyledItemDelegate(parent), tree_(tree) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        if (!LabelEditAllowed())
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, o, i);
    }
    // The base version is not called, so the typed text does not reach the item here; the label
    // changes only if the command changes the tree. An unchanged text or a node without a key ends
    // the edit with no command.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        if (!edit)
            return;
        const QString key = index.data(Qt::UserRole + 1).toString();
        if (!key.isEmpty() && edit->text() != tree_.text(key))
            LabelEdited(key, edit->text());
    }

private:
    TreeWidgetControl& tree_;
};

// With Copy and a print item already in the menu, the result is New Group, bar, Add Picture, Copy,
// Rename, Delete, the print item, bar and then the measurement items. Items put before the same
// action appear in the order of their calls.
void InstallGroupMenu(WindowView& w) {
    QMenu* m = w.mnuPopupGroup;
    // "&Copy To Clipboard" comes from the results page; the other items sit around it.
    QAction* copy = nullptr;
    for (QAction* a : m->actions())
        if (a->objectName() == QLatin1String("mnupopupGroupCopy"))
            copy = a;
    QAction* first = m->actions().isEmpty() ? nullptr : m->actions().first();
    QAction* newGroup = Item(m, "mnuPopupGroupNewGroup", QStringLiteral("New Group"), NewGroupCommand, first);
    Separator(m, "mnuPopupGroupBar0", first);
    QAction* picture = Item(m, "mnupopupAddPicture", QStringLiteral("Add Picture"), AddOrDeletePicture, copy ? copy : nullptr);
    QAction* afterCopy = nullptr;
    if (copy) {
        // Looked up after Add Picture went in, so the position is the current one. When Copy is
        // last it has no follower, and Rename and Delete go to the end.
        const int at = static_cast<int>(m->actions().indexOf(copy));
        afterCopy = at + 1 < m->actions().size() ? m->actions().at(at + 1) : nullptr;
    }
    QAction* rename = Item(m, "mnuPopupGroupRename", QStringLiteral("Rename"), RenameGroupCommand, afterCopy);
    QAction* del = Item(m, "mnuPopupGroupDelete", QStringLiteral("Delete"), DeleteGroupCommand, afterCopy);
    // Anything another part placed behind the copy item (printing) stays before this block.
    Separator(m, "mnuPopupGroupBar1");
    QAction* delMeasure = Item(m, "mnuPopupGroupDelMeasure", QStringLiteral("Delete Measurement"), DeleteMeasurementsCommand);
    QAction* copyMeasure = Item(m, "mnupopupGroupCopyMeasure", QStringLiteral("Copy Measurement"), CopyMeasurementCommand);
    QAction* paste = Item(m, "mnupopupGroupPasteMeasure", QStringLiteral("Paste Measurement"), PasteMeasurementCommand);
    QAction* incExc = Item(m, "mnuPopupGroupIncExc", QStringLiteral("Include Measurement"), IncludeExcludeMeasurement);
    Separator(m, "mnuPopupGroupBar2");
    QAction* exposure = Item(m, "mnuPopupGroupEditExposure", QStringLiteral("Edit Exposure Time"), EditExposureTime);
    QMenu* log = m->addMenu(QStringLiteral("Log Information"));
    log->setObjectName(QStringLiteral("mnuPopupGroupLogInfo"));
    Item(log, "mnuPopupGroupEditLogInfo", QStringLiteral("E&dit"), EditLogInformation);
    QAction* note = Item(m, "mnuPopupGroupEditNote", QStringLiteral("Edit Note"), EditMeasurementNote);

    // The actions are children of m, which is also the context, so the captured pointers last as
    // long as the connection. Without a resultsTab hook the state is asked for tab 0.
    QObject::connect(m, &QMenu::aboutToShow, m, [=] {
        const GroupMenuState s = GroupMenuStateNow(gShell.resultsTab ? gShell.resultsTab() : 0);
        incExc->setText(s.includeCaption);
        if (!s.pictureCaption.isEmpty())
            picture->setText(s.pictureCaption);
        newGroup->setText(s.newCaption);
        del->setText(s.deleteCaption);
        rename->setText(s.renameCaption);
        for (QAction* a : {newGroup, picture, del, delMeasure, copyMeasure, paste, incExc, exposure, note})
            a->setEnabled(s.editsEnabled);
        rename->setEnabled(s.renameEnabled && s.editsEnabled);
    });
}

// Asks for the row when the command runs, not when the menu is built, so it acts on the row
// reported at the click; without the hook nothing happens.
void RunOnLocationRow(void (*command)(int, int)) {
    if (!gShell.locationTableRow)
        return;
    const LocationTableRow row = gShell.locationTableRow();
    command(row.readingNo, row.rows);
}

void InstallLocationMenu(WindowView& w) {
    QMenu* m = w.mnuPopupLocation;
    Item(m, "mnuPopupLocationDelete", QStringLiteral("Delete Location"), DeleteLocationCommand);
    Separator(m, "mnuPopupLocationBar1");
    QAction* delMeasure = Item(m, "mnuPopupLocationDelMeasure", QStringLiteral("Delete Measurement"), [] {
        RunOnLocationRow(DeleteReadingCommand);
    });
    Item(m, "mnuPopupLocationEditNote", QStringLiteral("Edit Note"), EditLocationNote);
    QAction* incExc = Item(m, "mnuPopupLocationIncExc", QStringLiteral("Include Measurement"), [] {
        if (gShell.locationTableRow) {
            const LocationTableRow row = gShell.locationTableRow();
            IncludeExcludeReading(row.readingNo, row.included);
        }
    });
    QObject::connect(m, &QMenu::aboutToShow, m, [=] {
        // The row hook is called below only when this holds, so a missing hook or another view
        // just disables both items and leaves the caption as it was.
        const bool table = gApp.gView == ViewLocationTable && gShell.locationTableRow;
        delMeasure->setEnabled(table);
        incExc->setEnabled(table);
        if (table)
            incExc->setText(gShell.locationTableRow().included ? QStringLiteral("Exclude Measurement")
                                                               : QStringLiteral("Include Measurement"));
    });
}

void InstallOctaveMenu(WindowView& w) {
    QMenu* m = w.mnuPopupOctave;
    Item(m, "mnuPopupOctaveDelete", QStringLiteral("&Delete Octave Measurement"), DeleteSnapshotCommand);
    Separator(m, "mnuPopupOctaveBar1");
    Item(m, "mnuPopupOctaveEditNote", QStringLiteral("&Edit Note"), EditSnapshotNote);
}

void InstallUndo(WindowView& w) {
    QUndoGroup& group = FolderUndoGroup();
    QAction* undo = group.createUndoAction(&w, QStringLiteral("&Undo"));
    undo->setObjectName(QStringLiteral("mnuEditUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction* redo = group.createRedoAction(&w, QStringLiteral("Red&o"));
    redo->setObjectName(QStringLiteral("mnuEditRedo"));
    // Both keys users bring from other programs, whatever the platform's own list holds.
    QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)};
    for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo))
        if (!redoKeys.contains(k))
            redoKeys << k;
    // Menus display the first key of the list, so Ctrl+Shift+Z is shown and the others merely
    // work.
    redo->setShortcuts(redoKeys);
    // Shortcuts work whichever "&Edit" menu the selection shows.
    w.addAction(undo);
    w.addAction(redo);
    w.mnuEdit->addAction(undo);
    w.mnuEdit->addAction(redo);
    for (QMenu* m : {w.mnuPopupLocation, w.mnuPopupGroup, w.mnuPopupOctave, w.mnuPopupTreeGroup, w.mnuPopupTreeTop,
                     w.mnuPopupGroupTop}) {
        // All three insertions use the same anchor, giving Undo, Redo and a bar above the old
        // first item; in an empty menu the anchor is null and they are appended.
        QAction* first = m->actions().isEmpty() ? nullptr : m->actions().first();
        m->insertAction(first, undo);
        m->insertAction(first, redo);
        m->insertSeparator(first);
    }
}
} // namespace

// A second call for the same window would add the items again. The menus and the tree control must
// exist by now, as TreeWidgetControl::of looks the control up among the window's children.
void InstallEditCommands(WindowView& w) {
    new QtEditForms(&w);

    InstallGroupMenu(w);
    InstallLocationMenu(w);
    InstallOctaveMenu(w);
    QObject::connect(w.mnuNewGroup, &QAction::triggered, &w, [] { NewGroupCommand(); });
    QObject::connect(w.mnuRenameFolder, &QAction::triggered, &w, [] { RenameFolderCommand(); });
    InstallUndo(w);

    QTreeWidget* tree = w.tvTreeView;
    // A click on a node already selected starts an edit, as does the platform's edit key; a double
    // click does not, which leaves it to expand or collapse the branch.
    tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    // The view does not take ownership of a delegate, so the tree is given as its parent.
    tree->setItemDelegate(new LabelDelegate(TreeWidgetControl::of(w), tree));
    InstallTreeDrop(w);
}
