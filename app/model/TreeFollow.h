#pragma once
// What follows a change of the tree: the undo stacks follow the open folders and the
// current one, and the window's commands, caption and home page follow the selection. The
// tree only reports its changes (gShell.treeChanged); this handler, above the tree, the
// command state and the undo stacks, answers them, so none of those three calls another
// back.

#include "core/Shell.h"

#include <QString>

void FollowTreeChange(TreeChange change, const QString& key = QString());
// Makes FollowTreeChange the handler of gShell.treeChanged.
void InstallTreeFollow();
