#pragma once
// An ArchiveFilter as bound WHERE terms over archive_logs (aliased "l").

#include "archive/ArchiveLog.h"

#include <QStringList>
class QSqlQuery;
#include <QVariantList>

struct ArchiveDialect;

// --like compares the names folded (ArchiveCase.h) on both sides; nameTrigrams: the archive
// has the trigram table of the names to look them up in first (Archive::searchesNameTrigrams).
void ArchiveFilterTerms(const ArchiveDialect& dialect, const ArchiveFilter& filter, QStringList& where,
                        QVariantList& values, bool nameTrigrams = false);
// The logs' time source column, or '' in an older archive that has none.
QString TimeSourceColumn(const class Archive& archive);
// " WHERE a AND b", or nothing for no terms.
QString ArchiveWhereClause(const QStringList& where);
// Prepares sql forward-only, binds the values and runs it; false with a message on failure.
bool ExecArchiveQuery(QSqlQuery& q, const QString& sql, const QVariantList& values, QString& error);
// A term that holds for rows whose columns equal any of `rows` keys, bound in that order
// (each key's values column by column; an INTEGER column's values are cast, so that
// PostgreSQL takes them as numbers). Each key is found by an index on the columns: on
// PostgreSQL a list of keys (its planner takes a moment per OR), on SQLite an OR of keys
// (its planner searches an index for each, where it reads every row for a list).
QString ArchiveKeysTerm(bool sqlite, const QStringList& columns, const QStringList& integers, qsizetype rows);
