#pragma once
// The entry routine of the program.

#include <QStringList>
#include <functional>
#include <memory>

class frmMain;
class SettingsStore;

// Shows the splash, creates the one FileManager and TreeManager (with the main window),
// resets the start-up state, pauses with the splash shown, then shows the main window
// maximised. The splash picture is not put on the clipboard: that would silently replace
// whatever the user had copied in another program.
// load runs as the main window's load step (reading the settings store).
std::unique_ptr<frmMain> StartApplication(int splashPauseMs, const std::function<void(frmMain&)>& load = {});

// What the command line asks for: data files to open (as the file manager passes them on
// a double-click) and --check (open them, print one "name<TAB>file" line per open folder
// and exit at once: 0 when every file was read; used to check an installation).
// "--" ends the options.
struct CommandLine {
    QStringList files;
    bool check = false;
};
CommandLine ParseCommandLine(const QStringList& arguments);

// StartApplication with the 3000 ms splash, then the event loop until the window closes.
int Main();

// The main window's load and unload steps against the settings store: geometry and
// splitter, toolbar, stored version and preferences.
void RestoreMainWindowSettings(frmMain& window, SettingsStore& store);
void StoreMainWindowSettings(frmMain& window, SettingsStore& store);
