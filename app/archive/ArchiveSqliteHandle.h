#pragma once
// The Qt SQLite driver's own connection, for the archive's bulk reads and writes: through
// it they run several times faster than value by value through Qt SQL, in the same
// connection and transaction.

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

// How long a SQLite archive waits for another client's write before it gives up.
constexpr int kArchiveBusyTimeoutMs = 10000;

// Null when the archive is not a SQLite file.
inline sqlite3* SqliteHandle(const QSqlDatabase& db) {
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.data());
}

// While another client writes a SQLite archive, storing computed figures would wait for it;
// the logs can be summed without storing at once, so the attempt waits only briefly.
class BriefBusyWait {
public:
    explicit BriefBusyWait(const QSqlDatabase& db) : handle_(SqliteHandle(db)) {
        if (handle_)
            sqlite3_busy_timeout(handle_, kBriefWaitMs);
    }
    ~BriefBusyWait() {
        if (handle_)
            sqlite3_busy_timeout(handle_, kArchiveBusyTimeoutMs);
    }
    BriefBusyWait(const BriefBusyWait&) = delete;
    BriefBusyWait& operator=(const BriefBusyWait&) = delete;

private:
    static constexpr int kBriefWaitMs = 250;
    sqlite3* handle_;
};
