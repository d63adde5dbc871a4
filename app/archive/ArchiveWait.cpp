/*
 * Puts deadlines on blocking libpq calls. Each wait enters its connection's socket in a table
 * shared by the whole program, and one background thread sleeps until the nearest deadline and
 * shuts down the sockets whose time is up. The blocked call then fails in its own thread, and the
 * caller asks the wait whether the deadline was the cause. One mutex guards the table, and whoever
 * changes an entry wakes the thread so that it works out its sleep again.
 */
#include "archive/ArchiveWait.h"

#include "archive/ArchivePgHandle.h"
#include "archive/ArchiveSchema.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <libpq-fe.h>
#include <sys/socket.h>

namespace {
using Clock = std::chrono::steady_clock;

// Read from the steady clock, so setting the system time neither fires nor delays a deadline.
qint64 NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

// The entry of one socket. Once expired is set the watchdog skips the entry, so the socket is shut
// down once; the flag stays until the outermost wait erases the entry.
struct Watched {
    PGconn* conn = nullptr;
    qint64 deadline = 0;
    bool expired = false;
};

// One thread for the whole program, started by the first wait.
class Watchdog {
public:
    static Watchdog& instance() {
        static Watchdog* dog = new Watchdog; // lives to the end: waits may end during exit
        return *dog;
    }

    // Returns the deadline it had before (0: not watched yet).
    qint64 watch(int socket, PGconn* conn, qint64 deadline) {
        std::lock_guard lock(m_mutex);
        // A socket not watched yet gets an empty entry here; its null conn is what tells a first
        // wait from a nested one.
        Watched& w = m_watched[socket];
        const qint64 before = w.conn ? w.deadline : 0;
        w.conn = conn;
        // With an outer deadline of 5000, a new one of 3000 leaves 5000 in force and one of 8000
        // moves it to 8000; either way 5000 is returned for restore to put back.
        w.deadline = std::max(before, deadline);
        m_changed.notify_all();
        return before;
    }
    void restore(int socket, qint64 outer) {
        std::lock_guard lock(m_mutex);
        auto it = m_watched.find(socket);
        if (it == m_watched.end())
            return;
        // Zero marks the outermost wait: its entry must go, or the watchdog could later shut a
        // descriptor that nobody waits on. Nested waits have to end in the reverse order of their
        // start.
        if (outer == 0)
            m_watched.erase(it);
        else
            it->second.deadline = outer;
        m_changed.notify_all();
    }
    bool expired(int socket) {
        std::lock_guard lock(m_mutex);
        auto it = m_watched.find(socket);
        return it != m_watched.end() && it->second.expired;
    }
    void cutAll(int ms) {
        std::lock_guard lock(m_mutex);
        const qint64 end = NowMs() + ms;
        for (auto& [socket, w] : m_watched) {
            if (w.expired)
                continue;
            // The deadline is only ever shortened: a wait with 500 ms left keeps its 500 when ms
            // is 2000.
            w.deadline = std::min(w.deadline, end);
            // A server that is alive stops the query at once; one that is not cannot
            // answer the request either, so it is sent from a thread of its own.
            if (PGcancel* cancel = PQgetCancel(w.conn)) {
                // The cancel object is separate from the connection, so the thread can use and
                // free it whatever becomes of the connection meanwhile.
                std::thread([cancel] {
                    char why[256];
                    PQcancel(cancel, why, sizeof why);
                    PQfreeCancel(cancel);
                }).detach();
            }
        }
        m_changed.notify_all();
    }

private:
    Watchdog() {
        std::thread([this] { run(); }).detach();
    }

    void run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // Zero means that no live deadline was found, and the thread then sleeps until the
            // table changes. Otherwise next lies after now, so the timed sleep is positive. Any
            // wake-up leads to a full rescan, so a spurious one does no harm.
            qint64 next = 0;
            const qint64 now = NowMs();
            for (auto& [socket, w] : m_watched) {
                if (w.expired)
                    continue;
                if (w.deadline <= now) {
                    // The blocked call returns with an error; libpq itself closes the socket.
                    ::shutdown(socket, SHUT_RDWR);
                    w.expired = true;
                } else if (next == 0 || w.deadline < next) {
                    next = w.deadline;
                }
            }
            if (next == 0)
                m_changed.wait(lock);
            else
                m_changed.wait_for(lock, std::chrono::milliseconds(next - now));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<int, Watched> m_watched;
};
} // namespace

ArchiveWait::ArchiveWait(const QSqlDatabase& db, int limitMs) : m_limitMs(limitMs) {
    // The early returns leave m_socket negative, which turns the destructor and expired() into
    // no-ops.
    PGconn* conn = PgHandle(db);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return;
    m_socket = PQsocket(conn);
    if (m_socket < 0)
        return;
    // Taken while the connection is whole, so that message() needs no handle after the cut.
    m_server = QStringLiteral("host %1, port %2")
                   .arg(QString::fromLocal8Bit(PQhost(conn)), QString::fromLocal8Bit(PQport(conn)));
    m_outer = Watchdog::instance().watch(m_socket, conn, NowMs() + limitMs);
}

ArchiveWait::~ArchiveWait() {
    if (m_socket >= 0)
        Watchdog::instance().restore(m_socket, m_outer);
}

bool ArchiveWait::expired() const {
    return m_socket >= 0 && Watchdog::instance().expired(m_socket);
}

QString ArchiveWait::message() const {
    return QStringLiteral("The archive server (%1) did not answer within %2 s; the connection was closed and "
                          "nothing was changed.")
        .arg(m_server)
        .arg(m_limitMs / 1000.0);
}

// The result is false in every case, so a caller can return it directly; without an expiry, error
// keeps the text it came with.
bool ArchiveQueryFailed(const ArchiveWait& wait, QString& error) {
    if (wait.expired())
        error = wait.message();
    return false;
}

bool ArchiveRowsEnded(const ArchiveWait& wait, const QSqlQuery& q, QString& error) {
    // Expiry is asked first because a socket shut by the watchdog also shows up as a driver error,
    // which would hide the real reason. The error check is needed since next() returns false both
    // after the last row and on a failure.
    if (wait.expired()) {
        error = wait.message();
        return false;
    }
    if (q.lastError().isValid()) {
        error = SqlErrorText(q.lastError());
        return false;
    }
    return true;
}

void CutArchiveWaits(int ms) {
    Watchdog::instance().cutAll(ms);
}
