#pragma once
// The one FileManager (gApp.gFileManager): reads a data file into new folders at the end
// of the folder table with their tree branches, and writes one folder to its file.
// The byte-level format is DataFileFormat.h; tools without a tree use LoadDataFile and
// SaveFolderToFile below.

#include "files/DataFileFormat.h"

#include <QString>
#include <QStringList>

class FileManager {
public:
    // Reads every folder of the file, builds their branches and makes the last one current.
    // Messages go through prompter(). On any failure nothing stays added (folders, nodes,
    // selection and the multi-folder state are as before) and the result is false.
    // The path is taken by value: callers may pass a loaded folder's own file name, which the
    // read moves when the folder table grows.
    bool ReadDataFile(QString path);
    // Writes gFolders[folderIndex] to its sFileName in the form that name selects, through
    // a temporary file so the old file survives any failure. Shows nothing: on false,
    // lastError() holds the description for the caller to show.
    bool WriteDataFile(int folderIndex);
    QString lastError() const { return lastError_; }

    // The last files read or written, newest first, at most kRecentFileCount; the main
    // window keeps them in the preferences.
    const QStringList& recentFiles() const { return recentFiles_; }
    void setRecentFiles(const QStringList& paths);
    void noteRecentFile(QString path);
    void forgetRecentFile(const QString& path);

private:
    QString lastError_;
    QStringList recentFiles_;
};

constexpr int kRecentFileCount = 8;

// Reads and parses a whole file without touching the folder table. On failure error holds
// a one-line description (with the line number for damaged content).
bool LoadDataFile(const QString& path, DataFileContents& out, QString& error);
// Writes one folder to path (form chosen by path) safely; false with error on failure.
bool SaveFolderToFile(const Folder& folder, const QString& path, QString& error);
