#pragma once
// The columns of an archived log, in one order for writing and reading, and the two
// conversions between them and ArchiveLog.

#include "archive/ArchiveLog.h"

#include <QSqlQuery>
#include <QVariant>

// The instrument's and user's columns of archive_logs (no id, ident, or place columns).
extern const char* const kArchiveLogColumns;
constexpr int kArchiveLogColumnCount = 27;

// A text as the archive keeps it: NUL, which PostgreSQL refuses in any text, becomes a
// blank like the other control characters of a one-line text.
QString ArchiveTextOf(const QString& s);
// A text for a NOT NULL column (ArchiveTextOf): an unset QString binds as SQL NULL, an empty one as ''.
QVariant ArchiveText(const QString& s);

// Binds the values of kArchiveLogColumns, in order.
void BindArchiveLogValues(QSqlQuery& q, const ArchiveLog& log);
// Reads kArchiveLogColumns starting at column first.
void ReadArchiveLogValues(const QSqlQuery& q, int first, ArchiveLog& log);

// The archive's record of a measurement of a group (the place is left to the caller).
ArchiveLog ArchiveLogOf(const Measurement& m, int mode);
