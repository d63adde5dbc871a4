#pragma once
// The Help menu and the home page's Manual and Products tiles: help contents, the maker's
// web site, the about box and the manual.

#include "help/HelpFiles.h"

class QAction;
class QWidget;

struct HelpActions {
    QAction* contents = nullptr; // mnuHelpContents
    QAction* connect = nullptr;  // mnuHelpConnect
    QAction* about = nullptr;    // mnuHelpAbout
    QAction* manual = nullptr;   // the Manual tile
    QAction* products = nullptr; // the Products tile
};

// The open routine: a file, a web address or a "mailto:" address handed to the desktop;
// an empty text opens the maker's web site. False when no program could be started for it.
bool OpenDocument(const QString& target);

// Connects the help commands; desktop.open defaults to OpenDocument.
void InstallHelpCommands(QWidget* owner, const HelpActions& actions, HelpDesktop desktop = {});

// Help contents: the help window, or "Unable to display  help." when the pages are missing.
void ShowHelpContents(QWidget* owner, const QString& helpFolder);
