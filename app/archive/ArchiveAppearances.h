#pragma once
// A log's appearances: every file that holds it, with its place there and the user's
// fields it had in that file, so that a log can go back to another file's values when the
// file it was last seen in is forgotten or no longer holds it.

#include <QSqlQuery>
#include <QString>

// The user's fields an appearance keeps, as columns of both archive_logs and
// archive_appearances (besides folder_no, group_no and log_no).
constexpr int kAppearanceFieldCount = 9;
extern const char* const kAppearanceFields[kAppearanceFieldCount];

// Inside a write transaction: the logs (of archive_logs l; every log when logCondition is
// empty) lose their appearance in the file; a log no file holds any more is removed, and
// one that was last seen in the file takes the place and fields of the newest file still
// holding it. removed and changed count the logs removed and changed. The statements run
// in q, which the caller keeps beyond the transaction (PostgreSQL frees a statement of a
// failed transaction only after its rollback).
bool LeaveFile(QSqlQuery& q, qint64 file, const QString& logCondition, int& removed, int& changed,
               QString& error);
