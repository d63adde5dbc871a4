#pragma once
// File > Export...: the current group, the current folder or every loaded folder as a
// workbook or CSV files, with the time histories when asked; a large export shows its
// progress and can be cancelled.

#include <QString>
#include <functional>
#include <vector>

class WindowView;
class QWidget;
struct Folder;

void InstallExportCommand(WindowView& window);
void RunExportCommand(QWidget* parent);

// Replaces the employees of the folders to export by their codes (the archive's pseudonyms);
// false with a message when it cannot. Set by the window that knows the archive; once set,
// the Export dialog offers "Pseudonymise employee names".
using ExportPseudonymiser = std::function<bool(std::vector<Folder>& folders, QString& error)>;
void SetExportPseudonymiser(ExportPseudonymiser pseudonymise);
