#include "model/FolderUndo.h"

#include "core/AppState.h"
#include "model/CommandState.h"
#include "model/FolderTable.h"
#include "model/RecordsStamp.h"
#include "model/NodeKeys.h"
#include "model/TreeManager.h"

#include <QHash>
#include <QUndoCommand>
#include <QPointer>
#include <QUndoGroup>
#include <QUndoStack>
#include <memory>

namespace {
// What the user saw: the selection globals and the node that was current.
struct Selection {
    int16_t curFolderNode = 0; // node number of the current folder; 0 = none
    int16_t curGroup = 0;
    int16_t curMeasurement = 0;
    int16_t view = ViewHome;
    QString key;
    QString kind;

    static Selection take() {
        Selection s;
        if (const Folder* f = CurrentFolder())
            s.curFolderNode = f->iNodeNo;
        s.curGroup = gWorkspace.gCurGroup;
        s.curMeasurement = gWorkspace.gCurMeasurement;
        s.view = gApp.gView;
        s.key = gApp.gCurKey;
        s.kind = gApp.gCurNodeKind;
        return s;
    }

    void restore() const {
        TreeManager* tm = gApp.gTreeManager;
        const int folder = FolderFromNodeNo(curFolderNode);
        if (kind.isEmpty() || folder == 0 || !tm || !tm->tree().exists(key)) {
            GoHome();
            return;
        }
        gWorkspace.gCurFolder = static_cast<int16_t>(folder);
        gWorkspace.gCurMeasurement = curMeasurement;
        tm->tree().select(key);
        tm->NodeClick(key);
        gWorkspace.gCurGroup = curGroup;
        gApp.gView = view;
        if (kind != QLatin1String("E") && kind != QLatin1String("R") && kind != QLatin1String("S")) {
            FollowCurrentFolderUndo();
            UpdateCommandState();
        }
    }
};

// One edit: the folder record and the selection before and after it.
class FolderEdit : public QUndoCommand {
public:
    FolderEdit(const QString& text, int16_t nodeNo, Folder before, Selection selBefore, Folder after,
               Selection selAfter)
        : QUndoCommand(text), nodeNo_(nodeNo), before_(std::move(before)), after_(std::move(after)),
          selBefore_(std::move(selBefore)), selAfter_(std::move(selAfter)) {}

    void undo() override { apply(before_, selBefore_); }
    void redo() override {
        if (first_) { // the edit itself already made this state
            first_ = false;
            return;
        }
        apply(after_, selAfter_);
    }

private:
    void apply(const Folder& state, const Selection& sel) {
        const int index = FolderFromNodeNo(nodeNo_);
        if (index == 0)
            return;
        Folder& folder = gWorkspace.gFolders.at(index);
        folder = state;
        RecordsChanged();
        // The mark follows the stack once undo or redo has run.
        if (QUndoStack* stack = FolderUndoStack(index))
            SetFolderSaved(folder, pendingClean(stack));
        if (TreeManager* tm = gApp.gTreeManager) {
            tm->tree().setText(NodeKeys::Folder(nodeNo_), folder.sName);
            tm->FillFolderBranch(index, false, folder.sGroupBy);
        }
        sel.restore();
    }
    // QUndoStack moves its index after calling undo/redo: the clean state is compared
    // with the index it is about to take.
    bool pendingClean(QUndoStack* stack) const;

    int16_t nodeNo_;
    Folder before_, after_;
    Selection selBefore_, selAfter_;
    bool first_ = true;
};

struct Registry {
    QUndoGroup group;
    QHash<int16_t, QUndoStack*> stacks; // by folder node number
    QPointer<QUndoStack> page;          // ShowPageUndo's
    int depth = 0;                      // RunFolderEdit nesting
};

Registry& R() {
    static Registry* r = new Registry; // lives to the end of the run with the actions using it
    return *r;
}

bool FolderEdit::pendingClean(QUndoStack* stack) const {
    const int clean = stack->cleanIndex();
    if (clean < 0)
        return false;
    // Undo of command i leaves the index at i; redo of it leaves i + 1.
    const int index = stack->index();
    for (int i = 0; i < stack->count(); ++i) {
        if (stack->command(i) != this)
            continue;
        const bool undoing = index == i + 1;
        return (undoing ? i : i + 1) == clean;
    }
    return false;
}
} // namespace

QUndoGroup& FolderUndoGroup() { return R().group; }

QUndoStack* FolderUndoStack(int folderIndex) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return nullptr;
    const Folder& folder = gWorkspace.gFolders.at(folderIndex);
    QUndoStack*& stack = R().stacks[folder.iNodeNo];
    if (!stack) {
        stack = new QUndoStack(&R().group);
        if (!folder.bSaved)
            stack->resetClean(); // no state of this history matches the file
    }
    return stack;
}

bool RunFolderEdit(int folderIndex, const QString& text, const std::function<bool()>& edit) {
    Registry& r = R();
    if (r.depth > 0 || !gWorkspace.gFolders.valid(folderIndex))
        return edit();
    const int16_t nodeNo = gWorkspace.gFolders.at(folderIndex).iNodeNo;
    FolderUndoStack(folderIndex); // made while the changed mark still tells about the file
    Folder before = gWorkspace.gFolders.at(folderIndex);
    const Selection selBefore = Selection::take();
    // Before and after: the edit may show its group while it works and after it has finished.
    RecordsChanged();
    ++r.depth;
    const bool changed = edit();
    --r.depth;
    RecordsChanged();
    const int after = FolderFromNodeNo(nodeNo);
    if (!changed || after == 0)
        return changed;
    if (gWorkspace.gFolders.at(after) == before)
        return changed; // nothing to undo
    QUndoStack* stack = FolderUndoStack(after);
    stack->push(new FolderEdit(text, nodeNo, std::move(before), selBefore, gWorkspace.gFolders.at(after),
                               Selection::take()));
    r.group.setActiveStack(stack);
    return changed;
}

void MarkFolderChanged(Folder& folder) { SetFolderSaved(folder, false); }

void MarkFolderSaved(int folderIndex) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return;
    SetFolderSaved(gWorkspace.gFolders.at(folderIndex), true);
    if (QUndoStack* stack = R().stacks.value(gWorkspace.gFolders.at(folderIndex).iNodeNo))
        stack->setClean();
}

void ForgetFolderUndo(int folderIndex) {
    if (!gWorkspace.gFolders.valid(folderIndex))
        return;
    RecordsChanged();
    if (QUndoStack* stack = R().stacks.take(gWorkspace.gFolders.at(folderIndex).iNodeNo))
        delete stack;
}

void FollowCurrentFolderUndo() {
    Registry& r = R();
    for (auto it = r.stacks.begin(); it != r.stacks.end();) {
        if (FolderFromNodeNo(it.key()) == 0) {
            delete it.value();
            it = r.stacks.erase(it);
        } else {
            ++it;
        }
    }
    if (r.page) {
        r.group.setActiveStack(r.page);
        return;
    }
    const Folder* current = CurrentFolder();
    r.group.setActiveStack(current ? r.stacks.value(current->iNodeNo) : nullptr);
}

void ShowPageUndo(QUndoStack* stack) {
    Registry& r = R();
    if (stack && !r.group.stacks().contains(stack))
        r.group.addStack(stack);
    r.page = stack;
    FollowCurrentFolderUndo();
}

void ResetFolderUndo() {
    Registry& r = R();
    qDeleteAll(r.stacks);
    r.stacks.clear();
    r.page = nullptr;
    r.depth = 0;
}
