/*
 * Hands every machine reading in the archive to a callback, ordered by machine and time. SQLite is
 * read through its own handle, without a copy of each text; other databases go through QSqlQuery.
 * Both paths run the same SQL and fill one reused row, whose texts hold only during the callback.
 */
#include "archive/ArchiveMachineRows.h"

#include "archive/Archive.h"
#include "archive/ArchiveExposureRows.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

#include <QSqlQuery>
#include <QVariant>
#include <sqlite3.h>

namespace {
// Both scans read these columns by number. The order puts the readings of one tool and location
// together, oldest first, with log_id settling equal times.
const char* const kSql =
    "SELECT tool, location, application, start_date, start_time, units, integration, value, "
    "log_id FROM archive_machine_logs ORDER BY tool, location, start_date, start_time, log_id";

// Reads exactly n digits, or gives -1 if any character is not a digit.
int Digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

// The archive writes HH:mm:ss.
int SecondsOf(QByteArrayView t) {
    // 07:30:15 gives 25200 + 1800 + 15 = 27015. Text of another length or with other characters in
    // the digit places gives 0, the same as midnight.
    if (t.size() != 8)
        return 0;
    const int h = Digits(t.data(), 2), m = Digits(t.data() + 3, 2), s = Digits(t.data() + 6, 2);
    return h < 0 || m < 0 || s < 0 ? 0 : h * 3600 + m * 60 + s;
}

bool ScanSqlite(sqlite3* db, const std::function<void(const ArchiveMachineRow&)>& each, QString& error) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(st);
        return false;
    }
    // The view points into memory that SQLite reuses at the next step. The text is fetched before
    // its length, and a NULL column gives an empty view.
    const auto textOf = [st](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return QByteArrayView(p, p ? sqlite3_column_bytes(st, c) : 0);
    };
    ArchiveMachineRow r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        r.tool = textOf(0);
        r.location = textOf(1);
        r.application = textOf(2);
        r.date = ArchiveDateOfText(textOf(3));
        r.seconds = SecondsOf(textOf(4));
        r.units = sqlite3_column_int(st, 5);
        r.integration = sqlite3_column_int(st, 6);
        r.value = sqlite3_column_double(st, 7);
        r.logId = sqlite3_column_int64(st, 8);
        each(r);
    }
    // A scan can fail midway, after rows have already been handed out.
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

bool ScanQuery(const QSqlDatabase& db, const std::function<void(const ArchiveMachineRow&)>& each,
               QString& error) {
    QSqlQuery q(db);
    if (!ExecArchiveQuery(q, QString::fromLatin1(kSql), {}, error))
        return false;
    ArchiveMachineRow r;
    while (q.next()) {
        // These arrays own the bytes that the row's views point to, so they must live until
        // each(r) returns.
        const QByteArray tool = q.value(0).toString().toUtf8(), location = q.value(1).toString().toUtf8(),
                         application = q.value(2).toString().toUtf8();
        r.tool = tool;
        r.location = location;
        r.application = application;
        r.date = ArchiveDateOfText(q.value(3).toString().toUtf8());
        r.seconds = SecondsOf(q.value(4).toString().toUtf8());
        r.units = q.value(5).toInt();
        r.integration = q.value(6).toInt();
        r.value = q.value(7).toDouble();
        r.logId = q.value(8).toLongLong();
        each(r);
    }
    return true;
}
} // namespace

bool ForEachMachineRow(Archive& archive, const std::function<void(const ArchiveMachineRow&)>& each,
                       QString& error) {
    const QSqlDatabase db = archive.database();
    // An archive that keeps no machine readings is no error: the callback is simply not called.
    if (!ArchiveHasMachines(db))
        return true;
    if (sqlite3* handle = SqliteHandle(db))
        return ScanSqlite(handle, each, error);
    return ScanQuery(db, each, error);
}
