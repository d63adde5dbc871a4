#pragma once
// Options shared by the view commands (copy, summary, chart): which file, folder, group,
// measurement, location or snapshot, parsed from "--name value" pairs.

#include "files/FileManager.h"
#include "model/Records.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct CliOptions {
    QString file;
    QHash<QString, QString> values; // "--group" -> "2"
    bool has(const char* name) const { return values.contains(QString::fromLatin1(name)); }
    QString value(const char* name) const { return values.value(QString::fromLatin1(name)); }
};

// Parses FILE and "--name value" pairs with names from allowed; false (message on stderr)
// on an unknown option, one given twice, a missing value, a second file, or a number option
// (--folder, --group, --measurement, --param, --location, --snapshot, --compare) that is not
// a whole number in its range: all usage errors.
bool ParseCliOptions(const QStringList& args, const QStringList& allowed, CliOptions& out);

// A whole number option: fallback when absent; false (message on stderr) when it is not
// a number within [min, max].
bool CliNumber(const CliOptions& o, const char* name, int fallback, int min, int max, int& out);

// Whether two paths name the same existing file (same device and inode, links followed).
bool IsSameFile(const QString& a, const QString& b);
// A usage error when the output would replace the input data file; 0 when it would not.
int RefuseOutputOverInput(const QString& input, const QString& output);
// The program's preferences (criteria, field lists) from the settings store, as the
// program reads them at start-up.
void LoadCliPreferences();

// Reads the file and the program's preferences (groups in time order, as a file shows
// once open) and returns the folder of --folder (1-based, default 1); null with a message
// on stderr when the file cannot be read or has no such folder.
Folder* LoadViewFolder(const CliOptions& o, DataFileContents& contents);

class SettingsStore;
// Says on stderr, once a run, that the user's settings file could not be read (the
// defaults are then in use).
void SayUnreadableSettings(const SettingsStore& store);

// Writes UTF-8 text to stdout as it is.
void WriteOut(const QString& text);
// A message on stderr; returns the exit code 1.
int CliFail(const QString& message);
