#pragma once
// The archive holds folders as they were added (when saved, or downloaded): while an open
// folder has unsaved changes, the pages read from the archive show its logs as last saved.

#include <QString>

// "Survey A has unsaved changes: its logs show here as last saved." (several folders
// named together); empty when every open folder is saved.
QString UnsavedFoldersNote();
