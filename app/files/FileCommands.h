#pragma once
// The File menu's New, Open, Save, Save As, Close and Close All and the question asked
// when the main window closes. Widget-free: every question and file dialog goes through
// prompter(), so tests drive these with a scripted one.

#include <QString>
#include <QStringList>
#include <cstdint>

class SettingsStore;

enum class SaveOrCloseMode : int16_t { Save = 1, SaveAs = 2, Close = 3, CloseAll = 4 };

// Adds an empty folder "New <n>" grouped by the default key; the current folder stays.
void NewFolder();
// Asks for a .cd3/.cd5 file and reads it; false when cancelled or the read failed.
bool OpenDataFile();
// Reads each file as Open does (same messages for a damaged or missing file), in order;
// true when every one was read. Used for the files named on the command line.
bool OpenDataFiles(const QStringList& paths);
// File > Recent Files: reads the file as Open does; a file that is no longer there is
// taken off the list with a message.
bool OpenRecentFile(const QString& path);
// The recent files list in the settings store, section "Recent Files", File1..File8.
void LoadRecentFiles(const SettingsStore& store);
void SaveRecentFiles(SettingsStore& store);
// True when the command completed, false when it was refused, cancelled or failed.
bool SaveOrClose(SaveOrCloseMode mode);
// Index of the folder named by a node key's second part; 0 when there is none.
int16_t FolderFromKey(const QString& key);
// Whether the main window may close now: asks about unsaved folders (Close All) first.
bool QueryCloseMainWindow();

// File dialog filters in the Prompter's form; the visible label comes first.
QString OpenFileFilter();
QString SaveFileFilter(bool olderForm);
