/*
 * Folds names by one rule, QString::toLower, in C++ and, through a registered function, inside
 * SQLite. A SQLite connection must be registered before a statement calls tremora_fold.
 */
#include "archive/ArchiveCase.h"

#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

namespace {
void FoldFunction(sqlite3_context* context, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    // Asked for after the text, whose conversion to UTF-16 settles the size: four letters of
    // "ÖZIL" are 8 bytes, so 4 units.
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = ArchiveFoldCase(QString::fromUtf16(text, bytes / 2));
    // SQLite must copy the text, as folded ends with this call.
    sqlite3_result_text16(context, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}
} // namespace

QString ArchiveFoldCase(const QString& text) {
    return text.toLower();
}

QString ArchiveFoldSql(const ArchiveDialect& dialect, const QString& expr) {
    return QString::fromLatin1(dialect.fold).arg(expr);
}

bool RegisterArchiveFold(QSqlDatabase& db) {
    sqlite3* handle = SqliteHandle(db);
    if (!handle)
        return true;
    return sqlite3_create_function_v2(handle, "tremora_fold", 1,
                                      SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      &FoldFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}
