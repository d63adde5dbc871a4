#pragma once
// How the archive compares names without regard to case (--like and the list filters):
// every letter in its lower case by Unicode's rules, not just A to Z, so that "ÖZIL" and
// "özil" are one name and "Ozil" another. SQLite's own LOWER() knows A to Z only, so its
// connections get tremora_fold(); PostgreSQL's LOWER() follows the database's locale.
// An index over folded names (trigram searches) must use ArchiveFoldSql.

class QSqlDatabase;
#include <QString>

struct ArchiveDialect;

// The folded form of a name: what both sides of a comparison go through.
QString ArchiveFoldCase(const QString& text);

// The SQL expression that folds expr (a column or a bound value) on that dialect.
QString ArchiveFoldSql(const ArchiveDialect& dialect, const QString& expr);

// Registers tremora_fold() on a SQLite connection; true for any other database.
bool RegisterArchiveFold(QSqlDatabase& db);
