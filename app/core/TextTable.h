#pragma once
// The numbered text table: every caption, tooltip and many message texts by id.
// "~" in a text is a line break (CR LF), "$" the application title.

#include <QHash>
#include <QString>

// The text for an id after edition remapping and placeholder substitution, trimmed.
// An id without text gives the id itself as decimal text.
QString GetResText(int id);

// The edition variant served for an id (the id itself when it has none).
int EditionTextId(int id);

// The raw table (ids to texts as stored), loaded from the program's resources on first use.
const QHash<int, QString>& TextTable();

// Parses a table file: one "id<TAB>text" per line; blank lines and lines starting with
// "#" are skipped. Returns false (and leaves the table unchanged) when the file cannot be
// read or a line is malformed; errorText then says which.
bool LoadTextTable(const QString& path, QString* errorText = nullptr);
// Goes back to the table shipped with the program.
void ResetTextTable();

// Parses the id (a whole decimal number) held in a caption, tag or tooltip: 0 when the
// text is not a number.
int TextIdOf(const QString& s);
