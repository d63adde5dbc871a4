#pragma once
// The editing commands of the tree and the measurement table. Each works on the current
// selection (gWorkspace, gApp), asks through prompter() and editForms(), changes the
// records, refreshes the tree and the views through gShell, and is one undoable step of
// its folder (FolderUndo). The menu items only call these.

#include <QString>
#include <cstdint>

// Fills gSelRows from the measurement table's selection, last row kept within the group.
void ReadSelection();
// "22/09/2010" -> 22, 9, 10; a text that is no date gives -1, -1, -1.
void ParseGroupDate(const QString& text, int16_t& day, int16_t& month, int16_t& year);

// Groups and measurements.
void NewGroupCommand();
void RenameGroupCommand();
void DeleteGroupCommand();
void DeleteMeasurementsCommand();
void IncludeExcludeMeasurement();
void EditExposureTime();
void EditLogInformation();
void EditMeasurementNote();
// The picture item: adds a picture when the measurement has none, else deletes it.
void AddOrDeletePicture();
// A left-click on the thumbnail: the full-size view, or Add when there is no picture.
void PictureThumbnailClicked();

// Survey locations: readingNo is column 0 of the location table's current row, tableRows
// the table's row count (header included), shownIncluded its column 7 reading "Yes".
void DeleteLocationCommand();
void DeleteReadingCommand(int readingNo, int tableRows);
void IncludeExcludeReading(int readingNo, bool shownIncluded);
void EditLocationNote();

// Octave snapshots.
void DeleteSnapshotCommand();
void EditSnapshotNote();

// Folders and in-place label editing.
void RenameFolderCommand();
// Whether an in-place edit may start on the current node.
bool LabelEditAllowed();
// An in-place edit of the node with that key ended with a new text.
void LabelEdited(const QString& key, const QString& text);

// Captions and enabled states of the group menu as it drops down.
struct GroupMenuState {
    QString includeCaption;  // mnuPopupGroupIncExc
    QString pictureCaption;  // mnupopupAddPicture; empty = keep the last caption
    QString newCaption, renameCaption, deleteCaption;
    bool renameEnabled = true;
    bool editsEnabled = true; // the items that change data; off on any tab but the first
};
GroupMenuState GroupMenuStateNow(int resultsTab);
