#pragma once
// File > Export...: the current group, the current folder or every loaded folder as a
// workbook or CSV files, with the time histories when asked; a large export shows its
// progress and can be cancelled.

class frmMain;
class QWidget;

void InstallExportCommand(frmMain& window);
void RunExportCommand(QWidget* parent);
