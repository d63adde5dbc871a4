#pragma once
// Wires the File menu's New, Open, Save, Save As, Close and Close All (and through them the
// toolbar buttons and home tile that trigger those actions) to the file commands, and
// makes closing the main window ask about unsaved folders.

class WindowView;

void InstallFileCommands(WindowView& window);
// File > Recent Files, above Exit: the last files opened or saved, newest first.
void InstallRecentFiles(WindowView& window);
