#include "archive/ArchiveDays.h"

#include "analysis/Calculations.h"
#include "archive/Archive.h"
#include "archive/ArchiveChanges.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchivePgHandle.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <charconv>
#include <map>
#include <set>
#include <tuple>

namespace {
// The row of archive_state: the logs' current revision, and the revision and stamp the stored days
// were computed at. With revision 12, days stored at 11 are stale even if the stamp matches; so
// are days at 12 under another stamp.
struct DaysState {
    qint64 revision = 0, daysRevision = -1;
    QString stamp;
    bool fresh(const QString& wanted) const { return daysRevision == revision && stamp == wanted; }
};

bool ReadState(const QSqlDatabase& db, DaysState& s, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT revision, days_revision, days_stamp FROM archive_state")))
        return SqlFailed(q, error);
    if (!q.next()) {
        error = QStringLiteral("The archive's state row is missing.");
        return false;
    }
    s.revision = q.value(0).toLongLong();
    s.daysRevision = q.value(1).toLongLong();
    s.stamp = q.value(2).toString();
    return true;
}

bool WriteStamp(const QSqlDatabase& db, const QString& stamp, qint64 revision, QString& error) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE archive_state SET days_revision = ?, days_stamp = ?"));
    q.addBindValue(revision);
    q.addBindValue(stamp);
    return q.exec() || SqlFailed(q, error);
}

constexpr int kDayColumnCount = 18;
// The uncertainty sums of a day, per time source: Ai(8)⁴ then VDV⁸.
const char* const kSpreadColumns =
    "a8_spread_measured, a8_spread_observed, a8_spread_estimated, a8_spread_questionnaire, vdv_spread_measured,"
    " vdv_spread_observed, vdv_spread_estimated, vdv_spread_questionnaire";
constexpr int kRowsPerInsert = 100; // few statements, well below every bound-value limit
// Keys or short rows per statement: a few thousand bound values at most, below SQLite's
// limit (32766) and PostgreSQL's (65535), in few round trips.
constexpr int kKeysAtOnce = 500;


QString InsertSql(int rows) {
    QString row = QStringLiteral("(?");
    for (int c = 1; c < kDayColumnCount; ++c)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QStringList all;
    for (int r = 0; r < rows; ++r)
        all << row;
    return QStringLiteral("INSERT INTO archive_days (employee, day, mode, logs, a8_squares, vdv4, points, reached, "
                          "points_sum, unusable, %1) VALUES ")
               .arg(QLatin1String(kSpreadColumns)) +
           all.join(QStringLiteral(", "));
}

// The same rows one by one straight through SQLite, several times faster.
bool InsertSqlite(sqlite3* db, const std::vector<ArchiveDay>& days, QString& error) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = InsertSql(1).toUtf8();
    int rc = sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
    QByteArray employee, day;
    const QString* last = nullptr;
    for (size_t i = 0; rc == SQLITE_OK && i < days.size(); ++i) {
        const ArchiveDay& d = days[i];
        if (!last || d.employee != *last) {
            employee = d.employee.toUtf8();
            last = &d.employee;
        }
        day = d.date.toString(Qt::ISODate).toLatin1();
        sqlite3_bind_text(st, 1, employee.constData(), int(employee.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, day.constData(), int(day.size()), SQLITE_STATIC);
        sqlite3_bind_int(st, 3, d.mode);
        sqlite3_bind_int(st, 4, d.logs);
        sqlite3_bind_double(st, 5, d.a8Squares);
        sqlite3_bind_double(st, 6, d.vdv4);
        sqlite3_bind_int64(st, 7, RoundPointsUp(d.points));
        sqlite3_bind_int(st, 8, d.reached);
        sqlite3_bind_double(st, 9, d.points);
        sqlite3_bind_int(st, 10, d.unusable);
        int c = 11;
        for (const SpreadSums* sums : {&d.a8Spread, &d.vdvSpread})
            for (double v : sums->bySource)
                sqlite3_bind_double(st, c++, v);
        rc = sqlite3_step(st) == SQLITE_DONE ? sqlite3_reset(st) : SQLITE_ERROR;
    }
    if (rc != SQLITE_OK)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_OK;
}

// The same rows through one COPY into a PostgreSQL archive.
bool CopyDays(pg_conn* conn, const std::vector<ArchiveDay>& days, QString& error) {
    QByteArray employee;
    const QString* last = nullptr;
    char number[32];
    size_t next = 0;
    constexpr size_t kRowsAtOnce = 4096;
    const auto more = [&](QByteArray& rows) {
        // Doubles as the shortest text that reads back as the same value.
        const auto put = [&](auto v) {
            const auto end = std::to_chars(number, number + sizeof number, v).ptr;
            rows.append(number, end - number);
        };
        for (const size_t end = std::min(days.size(), next + kRowsAtOnce); next < end; ++next) {
            const ArchiveDay& d = days[next];
            if (!last || d.employee != *last) {
                employee.clear();
                AppendCopyText(employee, ArchiveTextOf(d.employee).toUtf8());
                last = &d.employee;
            }
            rows += employee;
            rows += '\t';
            rows += d.date.toString(Qt::ISODate).toLatin1();
            for (const auto v : {qint64(d.mode), qint64(d.logs)})
                rows += '\t', put(v);
            for (const double v : {d.a8Squares, d.vdv4})
                rows += '\t', put(v);
            rows += '\t', put(qint64(RoundPointsUp(d.points)));
            rows += '\t', put(qint64(d.reached));
            rows += '\t', put(d.points);
            rows += '\t', put(qint64(d.unusable));
            for (const SpreadSums* sums : {&d.a8Spread, &d.vdvSpread})
                for (double v : sums->bySource)
                    rows += '\t', put(v);
            rows += '\n';
        }
        return next < days.size();
    };
    return PgCopyIn(conn,
                    QStringLiteral("COPY archive_days (employee, day, mode, logs, a8_squares, vdv4, points, reached, "
                                   "points_sum, unusable, %1) FROM STDIN")
                        .arg(QLatin1String(kSpreadColumns))
                        .toUtf8(),
                    more, error);
}

bool InsertDays(const QSqlDatabase& db, const std::vector<ArchiveDay>& days, QString& error) {
    if (sqlite3* handle = SqliteHandle(db))
        return InsertSqlite(handle, days, error);
    if (pg_conn* conn = PgHandle(db))
        return days.empty() || CopyDays(conn, days, error);
    QSqlQuery insert(db);
    int prepared = 0;
    for (size_t i = 0; i < days.size(); i += kRowsPerInsert) {
        const int rows = int(std::min(days.size() - i, size_t(kRowsPerInsert)));
        if (rows != prepared) {
            if (!insert.prepare(InsertSql(rows)))
                return SqlFailed(insert, error);
            prepared = rows;
        }
        for (size_t k = i; k < i + size_t(rows); ++k) {
            const ArchiveDay& d = days[k];
            insert.addBindValue(ArchiveText(d.employee));
            insert.addBindValue(d.date.toString(Qt::ISODate));
            insert.addBindValue(d.mode);
            insert.addBindValue(d.logs);
            insert.addBindValue(d.a8Squares);
            insert.addBindValue(d.vdv4);
            insert.addBindValue(qint64(RoundPointsUp(d.points)));
            insert.addBindValue(d.reached);
            insert.addBindValue(d.points);
            insert.addBindValue(d.unusable);
            for (const SpreadSums* sums : {&d.a8Spread, &d.vdvSpread})
                for (double v : sums->bySource)
                    insert.addBindValue(v);
        }
        if (!insert.exec())
            return SqlFailed(insert, error);
    }
    return true;
}


// n copies of term joined by sep.
QString Repeated(qsizetype n, const QString& term, const QString& sep) {
    QStringList all;
    for (qsizetype i = 0; i < n; ++i)
        all << term;
    return all.join(sep);
}

// The names as bound values (ArchiveText).
QVariantList ArchiveTexts(const QStringList& names) {
    QVariantList values;
    for (const QString& name : names)
        values << ArchiveText(name);
    return values;
}

// One statement with bound values, each row of its result handed to row (when given): on
// PostgreSQL straight through libpq (PgExec), elsewhere through Qt SQL.
bool RunStatement(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
                  const std::function<void(const std::vector<QVariant>&)>& row, QString& error) {
    if (pg_conn* conn = PgHandle(db))
        return PgExec(conn, sql, values, row, error);
    QSqlQuery q(db);
    if (!ExecArchiveQuery(q, sql, values, error))
        return false;
    std::vector<QVariant> columns;
    while (q.next()) {
        columns.resize(size_t(q.record().count()));
        for (size_t c = 0; c < columns.size(); ++c)
            columns[c] = q.value(int(c));
        if (row)
            row(columns);
    }
    return !q.lastError().isValid() || SqlFailed(q, error);
}


// An employee's reached days of one mode, as archive_reached keeps them.
struct ReachedSum {
    int days = 0;
    double highestA8Squares = 0, highestPoints = 0;
    QDate last;
    int highestReached = 0;
};
using ReachedSums = std::map<std::pair<QString, int>, ReachedSum>; // by (employee, mode)

// Counts a reached day into its employee's sums, as archive_reached keeps them.
void AddReachedDay(ReachedSum& r, const ArchiveDay& d) {
    if (r.days == 0) {
        r.highestA8Squares = d.a8Squares, r.highestPoints = d.points, r.last = d.date, r.highestReached = d.reached;
    } else {
        r.highestA8Squares = std::max(r.highestA8Squares, d.a8Squares);
        r.highestPoints = std::max(r.highestPoints, d.points);
        r.last = std::max(r.last, d.date);
        r.highestReached = std::max(r.highestReached, d.reached);
    }
    ++r.days;
}

// The summed reached days of these employees.
bool ReadReachedOf(const QSqlDatabase& db, const QStringList& employees, ReachedSums& out, QString& error) {
    for (qsizetype at = 0; at < employees.size(); at += kKeysAtOnce) {
        const QStringList some = employees.mid(at, kKeysAtOnce);
        const QVariantList names = ArchiveTexts(some);
        const bool read = RunStatement(
            db,
            QStringLiteral("SELECT employee, mode, days, highest_a8_squares, highest_points, last_day, "
                           "highest_reached FROM archive_reached WHERE employee IN (%1)")
                .arg(Repeated(some.size(), QStringLiteral("?"), QStringLiteral(", "))),
            names,
            [&](const std::vector<QVariant>& v) {
                ReachedSum& r = out[{v[0].toString(), v[1].toInt()}];
                r.days = v[2].toInt();
                r.highestA8Squares = v[3].toDouble();
                r.highestPoints = v[4].toDouble();
                r.last = QDate::fromString(v[5].toString(), Qt::ISODate);
                r.highestReached = v[6].toInt();
            },
            error);
        if (!read)
            return false;
    }
    return true;
}

// Writes the summed reached days of these employees (those without any lose their rows;
// every row is gone already when not replacing).
bool WriteReachedOf(const QSqlDatabase& db, const QStringList& employees, const ReachedSums& sums,
                    QString& error, bool replacing = true) {
    for (qsizetype at = 0; replacing && at < employees.size(); at += kKeysAtOnce) {
        const QStringList some = employees.mid(at, kKeysAtOnce);
        const QVariantList names = ArchiveTexts(some);
        if (!RunStatement(db,
                          QStringLiteral("DELETE FROM archive_reached WHERE employee IN (%1)")
                              .arg(Repeated(some.size(), QStringLiteral("?"), QStringLiteral(", "))),
                          names, {}, error))
            return false;
    }
    const QSet<QString> wanted(employees.cbegin(), employees.cend());
    QVariantList values;
    int rows = 0;
    const auto insert = [&] {
        const bool ok = rows == 0 ||
                        RunStatement(db,
                                     QStringLiteral("INSERT INTO archive_reached (employee, mode, days, "
                                                    "highest_a8_squares, highest_points, last_day, highest_reached) "
                                                    "VALUES ") +
                                         Repeated(rows, QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), QStringLiteral(", ")),
                                     values, {}, error);
        values.clear();
        rows = 0;
        return ok;
    };
    for (const auto& [key, r] : sums) {
        if (r.days <= 0 || !wanted.contains(key.first))
            continue;
        values << ArchiveText(key.first) << key.second << r.days << r.highestA8Squares << r.highestPoints
               << r.last.toString(Qt::ISODate)
               << r.highestReached;
        if (++rows == kKeysAtOnce && !insert())
            return false;
    }
    return insert();
}

// Sums up the reached days of these employees (each once) again from their stored days.
bool SumReachedOf(const QSqlDatabase& db, const QStringList& employees, QString& error) {
    ReachedSums sums;
    for (qsizetype at = 0; at < employees.size(); at += kKeysAtOnce) {
        const QStringList some = employees.mid(at, kKeysAtOnce);
        const QVariantList names = ArchiveTexts(some);
        ArchiveDay d;
        const bool read = RunStatement(
            db,
            QStringLiteral("SELECT employee, mode, day, reached, a8_squares, points_sum FROM archive_days WHERE "
                           "reached > 0 AND employee IN (%1)")
                .arg(Repeated(some.size(), QStringLiteral("?"), QStringLiteral(", "))),
            names,
            [&](const std::vector<QVariant>& v) {
                d.employee = v[0].toString();
                d.mode = v[1].toInt();
                d.date = QDate::fromString(v[2].toString(), Qt::ISODate);
                d.reached = v[3].toInt();
                d.a8Squares = v[4].toDouble();
                d.points = v[5].toDouble();
                AddReachedDay(sums[{d.employee, d.mode}], d);
            },
            error);
        if (!read)
            return false;
    }
    return WriteReachedOf(db, employees, sums, error);
}

// Replaces the touched days (every mode of each key) by their new ones, and sums up their
// employees' reached days again: from the sums kept, less the days removed and plus the
// new ones, unless a removed day held one of the highest figures (those employees' days
// are summed again).
bool ReplaceDays(const QSqlDatabase& db, ArchiveTouchedDays& t, QString& error) {
    QStringList employees;
    for (const auto& key : t.keys)
        employees << key.first;
    employees.removeDuplicates();
    ReachedSums sums;
    if (!ReadReachedOf(db, employees, sums, error))
        return false;
    std::sort(t.days.begin(), t.days.end(), [](const ArchiveDay& a, const ArchiveDay& b) {
        return std::tie(a.employee, a.mode, a.date) < std::tie(b.employee, b.mode, b.date);
    });
    std::set<QString> again; // employees whose reached days are summed from their days
    std::map<std::tuple<QString, int, QString>, const ArchiveDay*> replacing; // the new days by key
    for (const ArchiveDay& d : t.days)
        replacing[{d.employee, d.mode, d.date.toString(Qt::ISODate)}] = &d;
    // Each key's rows of either mode, found by the whole primary key.
    for (size_t at = 0; at < t.keys.size(); at += kKeysAtOnce) {
        const size_t n = std::min(t.keys.size() - at, size_t(kKeysAtOnce));
        QVariantList keys;
        for (size_t k = at; k < at + n; ++k)
            for (const int mode : {int(ModeHAV), int(ModeWBV)})
                keys << ArchiveText(t.keys[k].first) << mode << t.keys[k].second.toString(Qt::ISODate);
        const bool removed = RunStatement(
            db,
            QStringLiteral("DELETE FROM archive_days WHERE ") +
                ArchiveKeysTerm(SqliteHandle(db) != nullptr,
                                {QStringLiteral("employee"), QStringLiteral("mode"), QStringLiteral("day")},
                                {QStringLiteral("mode")}, qsizetype(n) * 2) +
                QStringLiteral(" RETURNING employee, mode, day, reached, a8_squares, points_sum"),
            keys,
            [&](const std::vector<QVariant>& v) {
                const int reached = v[3].toInt();
                if (reached <= 0)
                    return;
                const QString employee = v[0].toString();
                const int mode = v[1].toInt();
                const QString day = v[2].toString();
                const QDate date = QDate::fromString(day, Qt::ISODate);
                const double a8Squares = v[4].toDouble(), points = v[5].toDouble();
                const auto it = sums.find({employee, mode});
                if (it == sums.end()) {
                    again.insert(employee);
                    return;
                }
                const ReachedSum& r = it->second;
                // A day replaced by one at least as high (logs added to it) lowers no highest figure.
                const auto by = replacing.find({employee, mode, day});
                const bool grown = by != replacing.end() && by->second->a8Squares >= a8Squares &&
                                   by->second->points >= points && by->second->reached >= reached;
                if (grown || (a8Squares < r.highestA8Squares && points < r.highestPoints && date < r.last &&
                              reached < r.highestReached && r.days > 1))
                    --it->second.days;
                else
                    again.insert(employee);
            },
            error);
        if (!removed)
            return false;
    }
    if (!InsertDays(db, t.days, error))
        return false;
    for (const ArchiveDay& d : t.days)
        if (d.reached > 0 && !again.count(d.employee))
            AddReachedDay(sums[{d.employee, d.mode}], d);
    QStringList kept, summed;
    for (const QString& e : employees)
        (again.count(e) ? summed : kept) << e;
    return WriteReachedOf(db, kept, sums, error) && SumReachedOf(db, summed, error);
}

bool StoreDays(const QSqlDatabase& db, std::vector<ArchiveDay>& days, QString& error) {
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM archive_days")))
        return SqlFailed(q, error);
    // In key order, each row goes at the end of the table.
    std::sort(days.begin(), days.end(), [](const ArchiveDay& a, const ArchiveDay& b) {
        return std::tie(a.employee, a.mode, a.date) < std::tie(b.employee, b.mode, b.date);
    });
    if (!InsertDays(db, days, error))
        return false;
    if (!ArchiveTracksChanges(db))
        return true;
    // Every employee's reached days summed up from the days in hand (in key order, so each
    // employee and mode is one run of them).
    ReachedSums sums;
    ReachedSum* run = nullptr;
    const ArchiveDay* first = nullptr; // of the run
    for (const ArchiveDay& d : days) {
        if (d.reached <= 0)
            continue;
        if (!first || d.mode != first->mode || d.employee != first->employee) {
            run = &sums[{d.employee, d.mode}];
            first = &d;
        }
        AddReachedDay(*run, d);
    }
    QStringList employees;
    for (const auto& entry : sums)
        if (employees.isEmpty() || employees.last() != entry.first.first)
            employees << entry.first.first;
    return (q.exec(QStringLiteral("DELETE FROM archive_reached")) || SqlFailed(q, error)) &&
           WriteReachedOf(db, employees, sums, error, false);
}

// Drops the changes the days and the tool sums have both taken. Tool sums never computed,
// or due in full anyway, need none of the changes.
bool DropChangesTaken(const QSqlDatabase& db, QString& error) {
    ArchiveFiguresState f;
    if (!ReadFiguresState(db, f, error))
        return false;
    if ((f.toolsRevision < 0 || f.toolsRevision < f.changesSince) &&
        !TakeAllChanges(db, ChangeTaker::Tools, error))
        return false;
    return DropTakenChanges(db, error);
}

// Computes again only the days the changes of the logs touched, when the days were
// computed under the same stamp and every change since is recorded: done false when every
// day is to be computed instead. The changes are taken before the logs are read, so that
// one committed meanwhile is computed now or again next time, never missed.
bool BringTouchedDaysUpToDate(const QSqlDatabase& db, const DaysState& s, const QString& stamp,
                              const ComputeTouchedDays& touched, bool& done, QString& error) {
    done = false;
    if (!touched || !ArchiveTracksChanges(db) || s.stamp != stamp || s.daysRevision < 0)
        return true;
    ArchiveFiguresState f;
    qint64 pending = 0;
    if (!ReadFiguresState(db, f, error) || !CountChanges(db, ChangeTaker::Days, pending, error))
        return false;
    if (s.daysRevision < f.changesSince || pending > kMostChangesTaken)
        return true;
    std::vector<ArchiveTouchedLog> logs;
    std::set<std::pair<QString, QDate>> seen;
    if (!TakeChanges(
            db, ChangeTaker::Days,
            [&](const ArchiveChange& c) {
                const QDate date = QDate::fromString(c.row.date, Qt::ISODate);
                if (seen.insert({c.employee, date}).second)
                    logs.push_back({c.employee, date});
            },
            error))
        return false;
    ArchiveTouchedDays t;
    bool whole = false;
    if (!touched(logs, s.daysRevision, t, whole, error))
        return false;
    if (whole)
        return true;
    done = true;
    return ReplaceDays(db, t, error) && DropChangesTaken(db, error);
}

// Computes every day and stores them; the changes recorded meanwhile are marked taken (the
// tool sums take theirs).
bool BringDaysUpToDate(const QSqlDatabase& db,
                       const std::function<bool(std::vector<ArchiveDay>&, QString&)>& compute,
                       QString& error) {
    std::vector<ArchiveDay> days;
    if (!compute(days, error) || !StoreDays(db, days, error))
        return false;
    if (!ArchiveTracksChanges(db))
        return true;
    return TakeAllChanges(db, ChangeTaker::Days, error) && DropChangesTaken(db, error);
}

// Adds each condition together with its value, so placeholders and values stay in step. Days are
// kept as ISO text, which sorts as the dates do ('2026-01-31' before '2026-02-01'), and both ends
// of the range are included.
void DayTerms(const ArchiveDayFilter& f, QStringList& where, QVariantList& values) {
    if (f.employee) {
        where << QStringLiteral("employee = ?");
        values << ArchiveText(*f.employee);
    }
    if (f.mode) {
        where << QStringLiteral("mode = ?");
        values << f.mode;
    }
    if (f.from) {
        where << QStringLiteral("day >= ?");
        values << f.from->toString(Qt::ISODate);
    }
    if (f.to) {
        where << QStringLiteral("day <= ?");
        values << f.to->toString(Qt::ISODate);
    }
}
} // namespace

namespace {
// Working the days out reads every log: a million take a few seconds, a slow link more.
constexpr int kStoreDaysLimitMs = 5 * kArchiveAnswerLimitMs;
} // namespace

StoredDays UseStoredDays(Archive& archive, const QString& stamp,
                         const std::function<bool(std::vector<ArchiveDay>&, QString&)>& compute,
                         const ComputeTouchedDays& touched, const std::function<bool(QString&)>& read,
                         QString& error) {
    const QSqlDatabase db = archive.database();
    if (!archive.isOpen() || !ArchiveHasStoredDays(db))
        return StoredDays::NotStored;
    bool fresh = false;
    const bool readOk = archive.inReadTransaction(
        [&](QString& err) {
            DaysState s;
            if (!ReadState(db, s, err))
                return false;
            fresh = s.fresh(stamp);
            return !fresh || read(err);
        },
        error);
    if (fresh)
        return readOk ? StoredDays::Read : StoredDays::Failed;
    // Stale: compute and store them, then read, in one write transaction. Anything that
    // fails here (a read-only or locked archive) leaves the archive as it was.
    QString why;
    BriefBusyWait brief(db);
    const bool stored = archive.inTransaction(
        [&](QString& err) {
            const char* lock = archive.dialect()->lockSchema;
            QSqlQuery q(db);
            if (*lock && !q.exec(QString::fromLatin1(lock)))
                return SqlFailed(q, err);
            // Another client may have stored them meanwhile.
            DaysState s;
            if (!ReadState(db, s, err))
                return false;
            if (!s.fresh(stamp)) {
                bool done = false;
                if (!BringTouchedDaysUpToDate(db, s, stamp, touched, done, err))
                    return false;
                if (!done && !compute) {
                    // Only the touched days were asked for: every day is left to the next
                    // list, and the changes taken go back with the rollback.
                    err = QStringLiteral("Every stored day is to be computed again.");
                    return false;
                }
                if ((!done && !BringDaysUpToDate(db, compute, err)) || !WriteStamp(db, stamp, s.revision, err))
                    return false;
            }
            return read(err);
        },
        // Working out every day reads every log.
        why, kStoreDaysLimitMs);
    return stored ? StoredDays::Read : StoredDays::NotStored;
}

bool ForEachArchiveDay(Archive& archive, const ArchiveDayFilter& filter,
                       const std::function<void(const ArchiveDay&)>& each, QString& error) {
    QStringList where;
    QVariantList values;
    DayTerms(filter, where, values);
    const ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
    QSqlQuery q(archive.database());
    if (!ExecArchiveQuery(
            q,
            QStringLiteral("SELECT employee, day, mode, logs, a8_squares, vdv4, points_sum, reached, unusable, %1 "
                           "FROM archive_days")
                    .arg(QLatin1String(kSpreadColumns)) +
                ArchiveWhereClause(where) + QStringLiteral(" ORDER BY day, mode, employee"),
            values, error))
        return ArchiveQueryFailed(wait, error);
    ArchiveDay d;
    while (q.next()) {
        d.employee = q.value(0).toString();
        d.date = QDate::fromString(q.value(1).toString(), Qt::ISODate);
        d.mode = q.value(2).toInt();
        d.logs = q.value(3).toInt();
        d.a8Squares = q.value(4).toDouble();
        d.vdv4 = q.value(5).toDouble();
        d.points = q.value(6).toDouble();
        d.reached = q.value(7).toInt();
        d.unusable = q.value(8).toInt();
        int c = 9;
        for (SpreadSums* sums : {&d.a8Spread, &d.vdvSpread})
            for (double& v : sums->bySource)
                v = q.value(c++).toDouble();
        each(d);
    }
    return ArchiveRowsEnded(wait, q, error);
}

bool ForEachReachedEmployee(Archive& archive, const ArchiveDayFilter& filter, const QStringList& skip,
                            const std::function<void(const ArchiveReachedDays&)>& each, QString& error) {
    ArchiveDayFilter f = filter;
    f.employee.reset();
    QStringList where{QStringLiteral("reached > 0")};
    QVariantList values;
    DayTerms(f, where, values);
    if (!skip.isEmpty()) {
        QStringList marks;
        for (const QString& name : skip) {
            marks << QStringLiteral("?");
            values << ArchiveText(name);
        }
        where << QStringLiteral("employee NOT IN (%1)").arg(marks.join(QStringLiteral(", ")));
    }
    // The whole archive's are summed up already.
    const bool summed = !f.from && !f.to && ArchiveTracksChanges(archive.database());
    if (summed)
        where.removeFirst(); // every row there reached a level
    const ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
    QSqlQuery q(archive.database());
    if (!ExecArchiveQuery(
            q,
            summed
                ? QStringLiteral("SELECT employee, mode, days, highest_a8_squares, highest_points, last_day, "
                                 "highest_reached FROM archive_reached") +
                      ArchiveWhereClause(where)
                : QStringLiteral("SELECT employee, mode, COUNT(*), MAX(a8_squares), MAX(points_sum), MAX(day), "
                                 "MAX(reached) FROM archive_days") +
                      ArchiveWhereClause(where) + QStringLiteral(" GROUP BY employee, mode"),
            values, error))
        return ArchiveQueryFailed(wait, error);
    ArchiveReachedDays r;
    while (q.next()) {
        r.employee = q.value(0).toString();
        r.mode = q.value(1).toInt();
        r.days = q.value(2).toInt();
        r.highestA8Squares = q.value(3).toDouble();
        r.highestPoints = q.value(4).toDouble();
        r.last = QDate::fromString(q.value(5).toString(), Qt::ISODate);
        r.highestReached = q.value(6).toInt();
        each(r);
    }
    return ArchiveRowsEnded(wait, q, error);
}

bool SumStoredUnusable(Archive& archive, const ArchiveDayFilter& filter, int& unusable, QString& error) {
    ArchiveDayFilter f = filter;
    f.employee.reset();
    // Through the index of the few days that have any (a pass over every day otherwise).
    QStringList where{QStringLiteral("unusable > 0")};
    QVariantList values;
    DayTerms(f, where, values);
    QSqlQuery q(archive.database());
    if (!ExecArchiveQuery(
            q, QStringLiteral("SELECT SUM(unusable) FROM archive_days") + ArchiveWhereClause(where), values,
            error))
        return false;
    unusable = q.next() ? q.value(0).toInt() : 0;
    return true;
}
