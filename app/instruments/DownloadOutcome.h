#pragma once
// Where a download put its logs, found by comparing the folder table before and after it,
// whichever instrument path imported them: the new folder, or the group of the current
// folder that received them when Merge Folders was on. The window then shows the user
// that place and says how many logs arrived.

#include <QHash>
#include <QString>

struct DownloadOutcome {
    int logs = 0;        // measurements added
    int folderIndex = 0; // the folder that received them (0: none)
    QString nodeKey;     // node to select: a new folder's root, or the first group that grew
};

class DownloadTally {
public:
    // Counts the measurements of every folder and group of the folder table now.
    static DownloadTally Take();
    // What was added since the tally was taken.
    DownloadOutcome compare() const;

private:
    // Folder node number -> measurements; "node/mode/group name" -> measurements.
    QHash<QString, int> counts_;
};

// "n logs downloaded into <folder>"
QString DownloadedLogsText(int logs, const QString& folderName);
// Selects, expands and clicks the outcome's node in the tree and puts the text above in
// the status bar; nothing when no log was added.
void ShowDownloadOutcome(const DownloadOutcome& outcome);
