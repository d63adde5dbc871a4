#pragma once
// Wires the Download command into a main window: the action runs the download driver,
// with the progress box and download dialog owned by that window.

class QAction;
class QWidget;

// Lives as long as owner; installs its download UI and removes it again on the way out.
void InstallDownloadCommand(QWidget* owner, QAction* acquire);
