/*
 * Reads the archive's logs as exposure rows and hands them one at a time to a callback.
 * ForEachExposureRow builds a single SELECT and runs it by one of three routes: straight through
 * sqlite3, through a PostgreSQL COPY when no values are bound, or through Qt SQL otherwise. The
 * routes fill the row by column position, so a change to kColumns must be made in each scan as
 * well. One row object is reused for a whole scan and its employee text can go with the row, so a
 * callback must copy what it keeps.
 */
#include "archive/ArchiveExposureRows.h"

#include "archive/Archive.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchivePgHandle.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveSqliteHandle.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <charconv>
#include <sqlite3.h>

namespace {
// In this order in both scans.
const char* const kColumns = "l.employee, l.mode, l.start_date, l.x, l.y, l.z, l.vdv_x, l.vdv_y, l.vdv_z, "
                             "l.dur_hours, l.dur_minutes, l.dur_seconds, l.exp_hours, l.exp_minutes, l.inc, "
                             "l.start_time, %1";

// Minutes of the day of an "HH:MM[:SS]" time; -1 for anything else.
int MinuteOf(QByteArrayView text) {
    const char* p = text.data();
    // The length is tested first, so the fixed positions below lie inside the text. Seconds are
    // not looked at: "07:45:30" gives 7 * 60 + 45 = 465.
    if (text.size() < 5 || p[2] != ':')
        return -1;
    for (int i : {0, 1, 3, 4})
        if (p[i] < '0' || p[i] > '9')
            return -1;
    const int h = (p[0] - '0') * 10 + (p[1] - '0'), m = (p[3] - '0') * 10 + (p[4] - '0');
    // "24:00" and "12:60" have the right form but are no time of day, so they give -1 too.
    return h < 24 && m < 60 ? h * 60 + m : -1;
}

// Reads the exposure and duration times from r, so a scan must set those for the current row
// before calling this; otherwise the previous row's times would decide.
TimeSource SourceOf(QByteArrayView stored, const ArchiveExposureRow& r) {
    // Most logs have none set: tell it from the times without making a string.
    return EffectiveTimeSource(stored.isEmpty() ? QString() : QString::fromUtf8(stored), r.expHours, r.expMinutes,
                               r.durHours, r.durMinutes, r.durSeconds);
}

bool ScanSqlite(sqlite3* db, const QString& sql, const QVariantList& values,
                const std::function<void(const ArchiveExposureRow&)>& each, QString& error) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
        // st is still null when preparing failed, and finalizing null does nothing.
        sqlite3_finalize(st);
        return false;
    }
    // SQLite numbers its parameters from 1, the list from 0.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values[i];
        if (v.typeId() == QMetaType::QString) {
            const QByteArray utf8 = v.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because utf8 is gone before
            // the first step.
            sqlite3_bind_text(st, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
        } else {
            // Whatever is not a string is bound as a whole number, so a filter value with a
            // fraction would lose it here.
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
        }
    }
    // A NULL column becomes an empty view. The size is asked for after the text, so that it counts
    // the UTF-8 bytes; the view holds only until the next step.
    const auto textOf = [st](int c) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
        return QByteArrayView(p, p ? sqlite3_column_bytes(st, c) : 0);
    };
    ArchiveExposureRow r;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        r.employee = textOf(0);
        r.mode = sqlite3_column_int(st, 1);
        r.startDate = ArchiveDateOfText(textOf(2));
        for (int i = 0; i < 3; ++i) {
            r.rms[size_t(i)] = sqlite3_column_double(st, 3 + i);
            r.vdv[size_t(i)] = sqlite3_column_double(st, 6 + i);
        }
        r.durHours = sqlite3_column_int(st, 9);
        r.durMinutes = sqlite3_column_int(st, 10);
        r.durSeconds = sqlite3_column_int(st, 11);
        r.expHours = sqlite3_column_int(st, 12);
        r.expMinutes = sqlite3_column_int(st, 13);
        r.included = textOf(14) == QByteArrayView("Y");
        r.startMinute = MinuteOf(textOf(15));
        r.timeSource = SourceOf(textOf(16), r);
        each(r);
    }
    // Any end other than SQLITE_DONE is a failure, even after rows were handed out. The message is
    // fetched before further calls on the connection can replace it.
    if (rc != SQLITE_DONE)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return rc == SQLITE_DONE;
}

// A scan without bound values through one COPY of its rows: the scans that compute every
// day read every log, and most of their time through Qt SQL went to a QVariant of each value.
bool ScanCopy(const QSqlDatabase& db, pg_conn* conn, const QString& sql,
              const std::function<void(const ArchiveExposureRow&)>& each, QString& error) {
    const ArchiveWait wait(db, kArchiveAnswerLimitMs);
    // The server writes numbers with '.' and as the shortest text that reads back the same.
    const auto number = [](QByteArrayView t) {
        // from_chars leaves v alone when it finds no number, so empty text counts as 0.
        double v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    };
    // Stops at the first character that is no digit: "7.5" gives 7.
    const auto whole = [](QByteArrayView t) {
        int v = 0;
        std::from_chars(t.data(), t.data() + t.size(), v);
        return v;
    };
    ArchiveExposureRow r;
    bool complete = true;
    const bool ok = PgCopyOut(
        conn, QStringLiteral("COPY (%1) TO STDOUT").arg(sql).toUtf8(),
        [&](const PgCopyRow& f) {
            // The 17 columns of kColumns, the time source included. Checked before indexing up to
            // f[16]; a row of another size is skipped and fails the scan once the copy has ended.
            if (f.size() != 17) {
                complete = false;
                return;
            }
            r.employee = f[0];
            r.mode = whole(f[1]);
            r.startDate = ArchiveDateOfText(f[2]);
            for (int i = 0; i < 3; ++i) {
                r.rms[size_t(i)] = number(f[size_t(3 + i)]);
                r.vdv[size_t(i)] = number(f[size_t(6 + i)]);
            }
            r.durHours = whole(f[9]);
            r.durMinutes = whole(f[10]);
            r.durSeconds = whole(f[11]);
            r.expHours = whole(f[12]);
            r.expMinutes = whole(f[13]);
            r.included = f[14] == QByteArrayView("Y");
            r.startMinute = MinuteOf(f[15]);
            r.timeSource = SourceOf(f[16], r);
            each(r);
        },
        error);
    if (!ok)
        return ArchiveQueryFailed(wait, error);
    if (!complete) {
        error = QStringLiteral("The archive server sent rows of another shape than asked for.");
        return false;
    }
    return true;
}

bool ScanQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values,
               const std::function<void(const ArchiveExposureRow&)>& each, QString& error) {
    const ArchiveWait wait(db, kArchiveAnswerLimitMs);
    QSqlQuery q(db);
    if (!ExecArchiveQuery(q, sql, values, error))
        return ArchiveQueryFailed(wait, error);
    ArchiveExposureRow r;
    while (q.next()) {
        // Held in a local because the row only refers to the text, which must last until each()
        // returns.
        const QByteArray employee = q.value(0).toString().toUtf8();
        r.employee = employee;
        r.mode = q.value(1).toInt();
        r.startDate = ArchiveDateOfText(q.value(2).toString().toUtf8());
        for (int i = 0; i < 3; ++i) {
            r.rms[size_t(i)] = q.value(3 + i).toDouble();
            r.vdv[size_t(i)] = q.value(6 + i).toDouble();
        }
        r.durHours = q.value(9).toInt();
        r.durMinutes = q.value(10).toInt();
        r.durSeconds = q.value(11).toInt();
        r.expHours = q.value(12).toInt();
        r.expMinutes = q.value(13).toInt();
        r.included = q.value(14).toString() == QLatin1String("Y");
        r.startMinute = MinuteOf(q.value(15).toString().toUtf8());
        r.timeSource = SourceOf(q.value(16).toString().toUtf8(), r);
        each(r);
    }
    return ArchiveRowsEnded(wait, q, error);
}
} // namespace

// The archive writes dates as YYYY-MM-DD; anything else goes through the general parser.
QDate ArchiveDateOfText(QByteArrayView text) {
    const char* p = text.data();
    // Reads n digits from a position, or gives -1 if one is not a digit: "2024" builds up as 2,
    // 20, 202, 2024.
    const auto digits = [p](int from, int n) {
        int v = 0;
        for (int i = from; i < from + n; ++i) {
            if (p[i] < '0' || p[i] > '9')
                return -1;
            v = v * 10 + (p[i] - '0');
        }
        return v;
    };
    // Ten characters with both dashes in place make the reads by position valid. Digits that form
    // no real day, as in 2023-02-30, give an invalid date without trying the general parser.
    if (text.size() == 10 && p[4] == '-' && p[7] == '-') {
        const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
        if (y >= 0 && m >= 0 && d >= 0)
            return QDate(y, m, d);
    }
    return text.isEmpty() ? QDate() : QDate::fromString(QString::fromUtf8(text), Qt::ISODate);
}

// Sets only the vibration values, the times and the inclusion flag; the other fields of m stay as
// the caller left them. Durations are narrowed to 16 bits, so they must not exceed 32767.
void ArchiveExposureRow::fill(Measurement& m) const {
    static const QString yes = QStringLiteral("Y"), no = QStringLiteral("N");
    m.dX = rms[0], m.dY = rms[1], m.dZ = rms[2];
    m.dVdvX = vdv[0], m.dVdvY = vdv[1], m.dVdvZ = vdv[2];
    m.iDurHours = int16_t(durHours);
    m.iDurMinutes = int16_t(durMinutes);
    m.iDurSeconds = int16_t(durSeconds);
    m.lExpHours = expHours;
    m.lExpMinutes = expMinutes;
    m.sInclude = included ? yes : no;
}

// On false, error is set and each() may already have had some rows, so the caller must drop what
// it added up.
bool ForEachExposureRow(Archive& archive, const ArchiveFilter& filter,
                        const std::function<void(const ArchiveExposureRow&)>& each, QString& error) {
    QStringList where;
    QVariantList values;
    ArchiveFilterTerms(*archive.dialect(), filter, where, values, archive.searchesNameTrigrams());
    // The time source column goes into kColumns first, then the list into the SELECT. The
    // conditions are appended after that, so a percent sign in them is not taken for a
    // placeholder.
    const QString sql = QStringLiteral("SELECT %1 FROM archive_logs l")
                            .arg(QString::fromLatin1(kColumns).arg(TimeSourceColumn(archive))) +
                        ArchiveWhereClause(where);
    const QSqlDatabase db = archive.database();
    if (sqlite3* handle = SqliteHandle(db))
        return ScanSqlite(handle, sql, values, each, error);
    // COPY takes no bound parameters, so a filter that yields values goes through the query below.
    if (pg_conn* conn = PgHandle(db); conn && values.isEmpty())
        return ScanCopy(db, conn, sql, each, error);
    return ScanQuery(db, sql, values, each, error);
}
