/*
 * Keeps sums of the archived logs per mode, tool and location in the table archive_tool_sums, so
 * that callers need not scan every log. UseToolSums reads the table when its revision matches the
 * archive's; otherwise it brings the table up to date in a write transaction, from the recorded
 * changes or by a full scan. What a log adds to a sum is decided by the caller's count function,
 * while this code supplies the rows, their sign and the storage. Between reading and writing, the
 * sums live in a map ordered by key.
 */
#include "archive/ArchiveToolSums.h"

#include "archive/Archive.h"
#include "archive/ArchiveChanges.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {
using Key = std::tuple<int, QString, QString>; // mode, tool, location as stored
using Sums = std::map<Key, ArchiveToolSum>;

// Both branches of ScanRows read these columns by position, 0 to 7, so a change of order here must
// be made in both.
const char* const kRowColumns = "mode, tool, location, inc, x, y, z, start_date";

// A NULL column gives a null pointer and becomes an empty string. The length is asked for after
// the text, because fetching the text may convert the value and change its size.
QString Text(sqlite3_stmt* st, int c) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(st, c)) : QString();
}

// The rows of archive_logs the where clause selects (values bound as texts and integers).
bool ScanRows(const QSqlDatabase& db, const QString& where, const QVariantList& values,
              const std::function<void(const ArchiveToolRow&)>& each, QString& error) {
    const QString sql =
        QStringLiteral("SELECT %1 FROM archive_logs%2").arg(QLatin1String(kRowColumns), where);
    // One row object serves the whole scan, so the callback must copy whatever it wants to keep.
    ArchiveToolRow r;
    if (sqlite3* handle = SqliteHandle(db)) {
        // Straight through SQLite: the full scan reads every log.
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &st, nullptr);
        std::vector<QByteArray> texts;
        for (int i = 0; rc == SQLITE_OK && i < values.size(); ++i) {
            // Only an int is bound as an integer; any other type goes in as text. A failed prepare
            // or bind leaves its code in rc, which skips the remaining binds and the stepping and
            // leads to the error text below.
            if (values[i].typeId() == QMetaType::Int) {
                rc = sqlite3_bind_int(st, i + 1, values[i].toInt());
            } else {
                texts.push_back(values[i].toString().toUtf8());
                rc = sqlite3_bind_text(st, i + 1, texts.back().constData(), int(texts.back().size()),
                                       SQLITE_TRANSIENT);
            }
        }
        QString tool, location; // most rows repeat the last row's names
        QByteArray lastTool, lastLocation;
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            r.mode = sqlite3_column_int(st, 0);
            // The view points into SQLite's own buffer, which the next step invalidates, hence the
            // copy in lastTool. Comparing raw bytes saves decoding UTF-8 for repeated names. An
            // empty name in the first row equals the empty lastTool, and r.tool is then rightly
            // still empty.
            const QByteArrayView t(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                   sqlite3_column_bytes(st, 1));
            if (t != QByteArrayView(lastTool)) {
                lastTool = t.toByteArray();
                r.tool = QString::fromUtf8(lastTool);
            }
            const QByteArrayView l(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                   sqlite3_column_bytes(st, 2));
            if (l != QByteArrayView(lastLocation)) {
                lastLocation = l.toByteArray();
                r.location = QString::fromUtf8(lastLocation);
            }
            r.included = Text(st, 3) == QLatin1String("Y");
            r.x = sqlite3_column_double(st, 4);
            r.y = sqlite3_column_double(st, 5);
            r.z = sqlite3_column_double(st, 6);
            r.date = Text(st, 7);
            // Turns SQLITE_ROW back into SQLITE_OK so that the loop goes on. After the last row rc
            // is SQLITE_DONE, the one value that counts as success.
            rc = SQLITE_OK;
            each(r);
        }
        const bool ok = rc == SQLITE_DONE;
        if (!ok)
            error = QString::fromUtf8(sqlite3_errmsg(handle));
        sqlite3_finalize(st);
        return ok;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return SqlFailed(q, error);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        return SqlFailed(q, error);
    while (q.next()) {
        r.mode = q.value(0).toInt();
        r.tool = q.value(1).toString();
        r.location = q.value(2).toString();
        r.included = q.value(3).toString() == QLatin1String("Y");
        r.x = q.value(4).toDouble();
        r.y = q.value(5).toDouble();
        r.z = q.value(6).toDouble();
        r.date = q.value(7).toString();
        each(r);
    }
    // next() returns false at the end of the rows and on an error alike; only lastError tells a
    // complete scan from a broken one.
    return q.lastError().type() == QSqlError::NoError || SqlFailed(q, error);
}

// Creates the sum if the key is new and fills in its key fields, which a fresh entry lacks. The
// reference stays valid while other keys are added, as std::map doesn't move its elements.
ArchiveToolSum& SumOf(Sums& sums, int mode, const QString& tool, const QString& location) {
    ArchiveToolSum& s = sums[Key{mode, tool, location}];
    s.mode = mode, s.tool = tool, s.location = location;
    return s;
}

// Fills the map without clearing it, so callers pass an empty one.
bool ReadSums(const QSqlDatabase& db, Sums& sums, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT mode, tool, location, logs, n, sum_a, sum_a_low, sum_a2, sum_a2_low, "
                               "min_a, max_a, first_day, last_day, unusable FROM archive_tool_sums")))
        return SqlFailed(q, error);
    while (q.next()) {
        ArchiveToolSum& s = SumOf(sums, q.value(0).toInt(), q.value(1).toString(), q.value(2).toString());
        s.logs = q.value(3).toLongLong();
        s.n = q.value(4).toLongLong();
        // The high and low parts are stored and read as a pair; without the low part, later
        // additions would resume from a sum that has lost its correction.
        s.sumA = {q.value(5).toDouble(), q.value(6).toDouble()};
        s.sumA2 = {q.value(7).toDouble(), q.value(8).toDouble()};
        s.minA = q.value(9).toDouble();
        s.maxA = q.value(10).toDouble();
        s.first = q.value(11).toString();
        s.last = q.value(12).toString();
        s.unusable = q.value(13).toLongLong();
    }
    return q.lastError().type() == QSqlError::NoError || SqlFailed(q, error);
}

// Replaces the stored sums of the keys (all of them when keys is null) by those in sums.
bool WriteSums(const QSqlDatabase& db, const Sums& sums, const std::set<Key>* keys, QString& error) {
    // With keys, each is deleted and then inserted again if it still has logs. A key whose count
    // fell to 0 is therefore deleted and not written back, and rows of other keys stay untouched.
    QSqlQuery remove(db), insert(db);
    if (!keys) {
        if (!remove.exec(QStringLiteral("DELETE FROM archive_tool_sums")))
            return SqlFailed(remove, error);
    } else if (!remove.prepare(QStringLiteral(
                   "DELETE FROM archive_tool_sums WHERE mode = ? AND tool = ? AND location = ?"))) {
        return SqlFailed(remove, error);
    }
    if (!insert.prepare(QStringLiteral(
            "INSERT INTO archive_tool_sums (mode, tool, location, logs, n, sum_a, sum_a_low, sum_a2, "
            "sum_a2_low, "
            "min_a, max_a, first_day, last_day, unusable) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return SqlFailed(insert, error);
    // The values must follow the column list of the INSERT. An empty first or last day is stored
    // as NULL, which ReadSums turns back into an empty string.
    auto write = [&](const ArchiveToolSum& s) {
        if (s.logs <= 0)
            return true;
        for (const QVariant& v :
             {QVariant(s.mode), ArchiveText(s.tool), ArchiveText(s.location), QVariant(s.logs), QVariant(s.n),
              QVariant(s.sumA.high), QVariant(s.sumA.low), QVariant(s.sumA2.high), QVariant(s.sumA2.low),
              QVariant(s.minA), QVariant(s.maxA), s.first.isEmpty() ? QVariant() : QVariant(s.first),
              s.last.isEmpty() ? QVariant() : QVariant(s.last), QVariant(s.unusable)})
            insert.addBindValue(v);
        return insert.exec() || SqlFailed(insert, error);
    };
    if (!keys) {
        for (const auto& [key, s] : sums)
            if (!write(s))
                return false;
        return true;
    }
    for (const Key& key : *keys) {
        remove.addBindValue(std::get<0>(key));
        remove.addBindValue(ArchiveText(std::get<1>(key)));
        remove.addBindValue(ArchiveText(std::get<2>(key)));
        if (!remove.exec())
            return SqlFailed(remove, error);
        const auto it = sums.find(key);
        if (it != sums.end() && !write(it->second))
            return false;
    }
    return true;
}

// The result of count is ignored: in ApplyChanges a false asks for a sum to be computed again from
// its logs, which is what happens here anyway.
bool ComputeAll(const QSqlDatabase& db, const ArchiveToolCount& count, Sums& sums, QString& error) {
    sums.clear();
    return ScanRows(
        db, QString(), {},
        [&](const ArchiveToolRow& r) { count(r, 1, SumOf(sums, r.mode, r.tool, r.location)); }, error);
}

// The changes since the sums were computed, each added or taken away; a sum that cannot
// lose a log without its others is computed again from its logs.
bool ApplyChanges(const QSqlDatabase& db, const ArchiveToolCount& count, Sums& sums, std::set<Key>& touched,
                  QString& error) {
    std::set<Key> again;
    if (!TakeChanges(
            db, ChangeTaker::Tools,
            [&](const ArchiveChange& c) {
                // The key is marked as touched before the early return, so a sum that is computed
                // again is written back too. Once a key is in again, its further changes are
                // skipped: the scan below reads the logs as they now are, with those changes in
                // them.
                const Key key{c.row.mode, c.row.tool, c.row.location};
                touched.insert(key);
                if (again.count(key))
                    return;
                // A minimum or maximum, for instance, can't be undone by subtraction: once the log
                // that held it is gone, only the remaining logs can tell the next one.
                if (!count(c.row, c.sign, SumOf(sums, c.row.mode, c.row.tool, c.row.location)))
                    again.insert(key);
            },
            error))
        return false;
    for (const Key& key : again) {
        ArchiveToolSum& s = SumOf(sums, std::get<0>(key), std::get<1>(key), std::get<2>(key));
        // Starts from zero, since the partly changed figures would otherwise be counted on top of
        // the scan. That wipes the key fields too, so they are set again before the query binds
        // them.
        s = ArchiveToolSum{};
        s.mode = std::get<0>(key), s.tool = std::get<1>(key), s.location = std::get<2>(key);
        if (!ScanRows(
                db, QStringLiteral(" WHERE tool = ? AND location = ? AND mode = ?"),
                {ArchiveText(s.tool), ArchiveText(s.location), QVariant(s.mode)},
                [&](const ArchiveToolRow& r) { count(r, 1, s); }, error))
            return false;
    }
    return true;
}

// Replaces what out held. Sums without logs are left out, and the rest come in the map's order:
// mode, then tool, then location.
void Collect(const Sums& sums, std::vector<ArchiveToolSum>& out) {
    out.clear();
    out.reserve(sums.size());
    for (const auto& [key, s] : sums)
        if (s.logs > 0)
            out.push_back(s);
}
} // namespace

// Compensated addition: low collects what rounding drops from high, and the total is high + low.
// With high = 1e16, adding 1 leaves high at 1e16 and puts 1 into low; adding -1e16 then gives high
// 0 and low 1, where a plain sum would give 0. The larger operand must come first in the
// subtraction for the lost part to be recovered. Compiler options that reorder floating-point
// arithmetic would cancel the correction.
void ArchiveExactSum::add(double v) {
    const double t = high + v;
    if (std::fabs(high) >= std::fabs(v))
        low += (high - t) + v;
    else
        low += (v - t) + high;
    high = t;
}

bool ForEachToolRow(Archive& archive, const std::function<void(const ArchiveToolRow&)>& each,
                    QString& error) {
    return ScanRows(archive.database(), QString(), {}, each, error);
}

// Failed is returned only when the stored sums are current but can't be read. NotStored covers a
// closed archive, one that tracks no changes, and an update that didn't succeed.
StoredToolSums UseToolSums(Archive& archive, const ArchiveToolCount& count, std::vector<ArchiveToolSum>& out,
                           QString& error) {
    const QSqlDatabase db = archive.database();
    if (!archive.isOpen() || !ArchiveTracksChanges(db))
        return StoredToolSums::NotStored;
    bool fresh = false;
    // The revision and the sums are read in one transaction so that they belong together. If the
    // sums are stale, out is left empty here and filled by the write transaction below.
    const bool readOk = archive.inReadTransaction(
        [&](QString& err) {
            ArchiveFiguresState s;
            if (!ReadFiguresState(db, s, err))
                return false;
            fresh = s.toolsRevision == s.revision;
            Sums sums;
            if (fresh && !ReadSums(db, sums, err))
                return false;
            Collect(sums, out);
            return true;
        },
        error);
    if (fresh)
        return readOk ? StoredToolSums::Read : StoredToolSums::Failed;
    // Stale: bring them up to date in one write transaction; anything failing here (a
    // read-only or locked archive) leaves the archive as it was.
    QString why;
    BriefBusyWait brief(db);
    const bool stored = archive.inTransaction(
        [&](QString& err) {
            // Sums change by what is added and taken away, so the changes taken and the
            // logs read must be of one snapshot (SQLite's write transaction is one anyway).
            QSqlQuery q(db);
            // PostgreSQL accepts this only before the first query of a transaction, so it must
            // stay ahead of the lock and the reads.
            if (archive.dialect() == &PostgresDialect() &&
                !q.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ")))
                return SqlFailed(q, err);
            const char* lock = archive.dialect()->lockSchema;
            if (*lock && !q.exec(QString::fromLatin1(lock)))
                return SqlFailed(q, err);
            ArchiveFiguresState s;
            qint64 pending = 0;
            if (!ReadFiguresState(db, s, err) || !CountChanges(db, ChangeTaker::Tools, pending, err))
                return false;
            Sums sums;
            if (!ReadSums(db, sums, err))
                return false;
            // Checked again because another connection may have updated the sums between the two
            // transactions; those just read are then used as they are.
            if (s.toolsRevision != s.revision) {
                // The recorded changes suffice only if they reach back to the sums' revision. With
                // sums at 40 and changes kept since 38 they can be applied; kept since 42, some
                // are missing and all logs are scanned. A negative revision or too many pending
                // changes also leads to the full scan.
                const bool incremental =
                    s.toolsRevision >= 0 && s.toolsRevision >= s.changesSince && pending <= kMostChangesTaken;
                std::set<Key> touched;
                if (incremental) {
                    // Only the touched keys are rewritten here. The full scan replaces the whole
                    // table and marks all pending changes as taken, because its rows already
                    // include them and the next update would count them twice.
                    if (!ApplyChanges(db, count, sums, touched, err) || !WriteSums(db, sums, &touched, err))
                        return false;
                } else if (!ComputeAll(db, count, sums, err) || !WriteSums(db, sums, nullptr, err) ||
                           !TakeAllChanges(db, ChangeTaker::Tools, err)) {
                    return false;
                }
                // Written in the same transaction as the sums, so the table can't claim a revision
                // its figures don't match.
                if (!WriteToolsRevision(db, s.revision, err) || !DropTakenChanges(db, err))
                    return false;
            }
            Collect(sums, out);
            return true;
        },
        why);
    // The reason for a failed update stays in why and isn't passed on; the caller learns only that
    // there are no stored sums to use.
    return stored ? StoredToolSums::Read : StoredToolSums::NotStored;
}
