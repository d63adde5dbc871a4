#pragma once
// Shows a log of the archive where it lives: the data file that holds it is opened as
// File > Open would (unless a folder of that file is open already), its group is selected
// in the tree and its row becomes the current measurement. A file that is gone, a download
// never saved, or a file that no longer holds the log is said so, and nothing changes.

#include <QList>

struct ArchiveLog;

// False (after the message) when the log cannot be shown. The logs alongWith (a day's logs)
// that the same group holds are selected with it in the results grid, as one range from the
// first of them to the last.
bool OpenArchivedLog(const ArchiveLog& log, const QList<ArchiveLog>& alongWith = {});
