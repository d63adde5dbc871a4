#pragma once
// The areas that add commands (menu items, toolbar targets, right-pane pages) to the main
// window. Each area offers one installer that takes the window; the shell lists them in
// AreaCommands.cpp, so a new area costs the shell one line there and nothing else.

class WindowView;
class frmMain;

using AreaInstaller = void (*)(WindowView&);

// Runs every area's installer, in the listed order, once the window's menus exist.
void InstallAreaCommands(frmMain& window);
