#pragma once
// Undo for the editing commands: one QUndoStack per open folder, gathered in a QUndoGroup
// whose active stack follows the current folder. An edit runs through RunFolderEdit, which
// keeps the folder's records and the selection before and after it; undo and redo put
// those back, refill the folder's tree branch and reselect the node. The folder's changed
// mark follows the stack's clean state, so a save followed by undo marks it changed again.

#include <QString>
#include <functional>

class QUndoGroup;
class QUndoStack;
struct Folder;

// Runs edit() on the folder at folderIndex. When it returns true the change is pushed on
// that folder's stack under the given text; otherwise nothing is recorded. Returns edit()'s
// answer. Edits do not nest: an edit run inside another belongs to the outer one.
bool RunFolderEdit(int folderIndex, const QString& text, const std::function<bool()>& edit);

// The folder's changed mark: the commands call MarkFolderChanged, a completed save
// MarkFolderSaved (which also makes the present undo state the clean one).
void MarkFolderChanged(Folder& folder);
void MarkFolderSaved(int folderIndex);
// Forgets the undo history of a folder whose records were replaced outside the editing
// commands (an import into it).
void ForgetFolderUndo(int folderIndex);
// Drops the stacks of folders that are no longer open and makes the current folder's stack
// the active one; called after every change of the tree.
void FollowCurrentFolderUndo();

// A page with edits of its own (the Planner's plan) puts its stack in front while it shows:
// Undo and Redo act on it whatever folder is current. nullptr gives them back to the folder.
void ShowPageUndo(QUndoStack* stack);

// The group the main window takes its Undo and Redo actions from.
QUndoGroup& FolderUndoGroup();
// The stack of a folder (made on first use); nullptr for an invalid index.
QUndoStack* FolderUndoStack(int folderIndex);
// Forgets every stack (tests).
void ResetFolderUndo();
