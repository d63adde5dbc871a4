#pragma once
// The fields every results table, clipboard table and printed table is made of: which
// fields exist in each of the five field-list sets, their headers, screen widths and
// default lists. A field's id is its position in its set's catalogue, counted from 1.

#include "core/Preferences.h"

#include <QString>
#include <QVector>

enum FieldListSet : int { SetHARM = 0, SetWBV = 1, SetSingleAxis = 2, SetCustom = 3, SetVDV = 4 };
enum FieldOutput : int { OutputScreen = 0, OutputClipboard = 1, OutputPrint = 2 };

// Number of fields in a set's catalogue (32, 31, 21, 29, 28).
int FieldCount(int set);
// Header text of catalogue slot (id - 1) of a set; empty outside the catalogue.
QString FieldName(int set, int slot);
// The slot of a header in a set, or -1.
int FieldSlot(int set, const QString& header);
// Design screen width of a slot, in twips.
int DefaultFieldWidth(int set, int slot);
// Alignment code of every screen column: centred.
inline QChar FieldAlign(int, int) { return QLatin1Char('^'); }
// The default field list of a set (same for the three outputs): shown ids ascending,
// then hidden ids (negative) ascending, then zeros.
FieldIdList DefaultFieldList(int set);
// Preference value name of a set's list for an output ("HARM_Screen", ...).
QString FieldListKey(int set, int output);
// The set of a group's mode (HAV -> HARM, ...); HARM for an unknown mode.
int FieldSetOfMode(int mode);

// Fills the default field lists and the screen widths of prefs.
void DefaultFieldLists(Preferences& prefs);

// The slots a table shows: the entries of a list up to the first non-positive one,
// each turned into its catalogue slot (id - 1); ids beyond the catalogue are skipped.
QVector<int> ShownSlots(int set, const FieldIdList& list);
