#pragma once
// File > Export...: the current group, the current folder or every loaded folder as a
// workbook or CSV files, with the time histories when asked; a large export shows its
// progress and can be cancelled.

class WindowView;
class QWidget;

void InstallExportCommand(WindowView& window);
void RunExportCommand(QWidget* parent);
