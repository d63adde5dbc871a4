#pragma once
// The window state that follows the tree: which commands are on, what the caption says and
// whether the home page shows. It lives with the tree it reads; the window is reached only
// through the hooks in gShell.

#include <QString>

struct Folder;

// Refreshes file commands and the home page after any change of the tree; restarts node
// numbering once the tree is empty. The undo stacks are not its business: after a change
// of the tree FollowTreeChange runs both.
void UpdateCommandState();
// Shows the home page and clears the current selection.
void GoHome();
// The window caption for the current folder: title " - " file name, or title " - Untitled".
QString FolderCaption();
// Shows the current folder's caption with its modified marker (no current folder: the
// caption of "Untitled", unmarked).
void ShowFolderCaption();
// Sets a folder's saved flag. Every change of the flag goes through here so that the
// caption's marker follows it, and a save under a new name shows that name at once.
void SetFolderSaved(Folder& folder, bool saved);
