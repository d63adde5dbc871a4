#pragma once
// Bounds on waiting for a PostgreSQL archive server. A server that is stopped or cut off
// answers nothing, and libpq would wait for it for ever (the kernel still acknowledges the
// packets, so keepalives do not notice). While an ArchiveWait lives, a watchdog thread
// shuts the connection's socket once its deadline passes: the query in progress fails at
// once, and the archive says that the server did not answer. SQLite connections are not
// watched (their waits are bounded by the busy timeout).
//
//   ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
//   if (!query.exec()) error = wait.expired() ? wait.message() : SqlErrorText(...);

class QSqlDatabase;
#include <QString>

// How long one read or one statement may wait for the server (the server's own
// statement_timeout is the same).
constexpr int kArchiveAnswerLimitMs = 60000;
// How long the window waits for a query at exit before it cuts the connection.
constexpr int kArchiveExitWaitMs = 2000;

class ArchiveWait {
public:
    // limitMs from now; a wait inside another on the same connection keeps the later deadline.
    ArchiveWait(const QSqlDatabase& db, int limitMs);
    ~ArchiveWait();
    ArchiveWait(const ArchiveWait&) = delete;
    ArchiveWait& operator=(const ArchiveWait&) = delete;

    // Whether the watchdog cut the connection (the server did not answer in time).
    bool expired() const;
    // "The archive server (host H, port P) did not answer within N s; ...".
    QString message() const;

private:
    int m_socket = -1;
    qint64 m_outer = 0; // the deadline of an enclosing wait, restored at the end (0: none)
    int m_limitMs = 0;
    QString m_server;
};

class QSqlQuery;
// A failed query: false, with error the wait's message when the wait expired.
bool ArchiveQueryFailed(const ArchiveWait& wait, QString& error);
// After a query's last row: true when the rows came whole, else false with the reason
// (the server did not answer, or the connection broke off).
bool ArchiveRowsEnded(const ArchiveWait& wait, const QSqlQuery& q, QString& error);

// Every wait in progress ends within ms (a cancel request goes to each server first): for
// the program's exit, which must not hang on a server that does not answer.
void CutArchiveWaits(int ms);
