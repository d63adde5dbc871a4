#pragma once
// Puts the editing commands into the main window: the items of the group, location and
// octave menus with their captions and states as they drop down, New Group and Rename
// Folder, Edit > Undo/Redo, in-place label editing, and dropping table rows on the tree.

class WindowView;

void InstallEditCommands(WindowView& window);
