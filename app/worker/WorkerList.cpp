/*
 * Turns the employee names stored with the archive's HAV and WBV logs into workers, one per
 * NormalisedName, and sorts and words them for display. There are two routes: ArchiveWorkers
 * groups the logs in one query for counts and dates, while ArchiveWorkerNames and
 * ArchiveWorkerNamed start from the list of stored spellings. That list is kept in the archive
 * under a revision of the logs, filled by StoredSpellings or StoredSpellingsAfter and split into
 * workers and blank names by SpellingsByName. The later functions work only on values already
 * read.
 */
#include "worker/WorkerList.h"

#include "archive/Archive.h"
#include "archive/ArchiveFilterSql.h"
#include "archive/ArchiveSchema.h"

#include <QMap>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

namespace {
// The files the logs of these stored names were last seen in, by path.
bool FilesOf(Archive& archive, const QStringList& names, QStringList& files, QString& error) {
    files.clear();
    // No names means no files, so the query is not run at all.
    if (names.isEmpty())
        return true;
    // One placeholder per name, so the names are bound and never become part of the SQL text;
    // three names give "?, ?, ?".
    QStringList marks;
    for (int i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    if (!q.prepare(
            QStringLiteral("SELECT DISTINCT f.path FROM archive_logs l JOIN archive_files f ON "
                           "f.id = l.file_id WHERE l.mode IN (?, ?) AND l.employee IN (%1) ORDER BY f.path")
                .arg(marks.join(QStringLiteral(", ")))))
        return SqlFailed(q, error);
    // Values are bound by position: the two modes come first, then the names, as the placeholders
    // stand in the query.
    q.addBindValue(int(ModeHAV));
    q.addBindValue(int(ModeWBV));
    for (const QString& n : names)
        q.addBindValue(n);
    if (!q.exec())
        return SqlFailed(q, error);
    while (q.next())
        files << q.value(0).toString();
    return true;
}
} // namespace

bool ArchiveWorkers(Archive& archive, QList<ArchiveWorker>& out, QString& error, LogsWithoutEmployee* none) {
    out.clear();
    const ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    // One pass over the employee index.
    if (!q.prepare(QStringLiteral("SELECT employee, mode, COUNT(*), MIN(start_date), MAX(start_date) "
                                  "FROM archive_logs WHERE mode IN (?, ?) GROUP BY employee, mode "
                                  "ORDER BY employee, mode")))
        return SqlFailed(q, error);
    q.addBindValue(int(ModeHAV));
    q.addBindValue(int(ModeWBV));
    if (!q.exec()) {
        error = SqlErrorText(q.lastError());
        return ArchiveQueryFailed(wait, error);
    }
    // The counts are held per spelling because a spelling can arrive in two rows, one per mode, so
    // the most used one is known only after the last row. "Smith" with 3 HAV and 4 WBV logs counts
    // 7 and wins over "smith" with 6 HAV logs.
    struct Person {
        ArchiveWorker worker;
        QMap<QString, int> logsBySpelling;
    };
    QMap<QString, Person> people; // by NormalisedName
    QStringList unnamed;
    int unnamedLogs = 0;
    while (q.next()) {
        const QString stored = q.value(0).toString();
        const QString key = NormalisedName(stored);
        const int logs = q.value(2).toInt();
        // A name that normalises to nothing belongs to no worker. Its stored form is noted once,
        // though it may come in a HAV and a WBV row, because FilesOf matches names exactly as
        // stored.
        if (key.isEmpty()) {
            if (!unnamed.contains(stored))
                unnamed << stored;
            unnamedLogs += logs;
            continue;
        }
        Person& p = people[key];
        ArchiveWorker& w = p.worker;
        p.logsBySpelling[stored] += logs;
        (q.value(1).toInt() == ModeWBV ? w.wbvLogs : w.havLogs) += logs;
        // A group without a dated log gives an invalid date, which must not replace a range found
        // in another row of the same worker.
        const QDate first = QDate::fromString(q.value(3).toString(), Qt::ISODate);
        const QDate last = QDate::fromString(q.value(4).toString(), Qt::ISODate);
        if (first.isValid() && (!w.first.isValid() || first < w.first))
            w.first = first;
        if (last.isValid() && (!w.last.isValid() || last > w.last))
            w.last = last;
    }
    // next() returns false after an error as well as after the last row, so the end is checked
    // before a possibly partial list is used.
    if (!ArchiveRowsEnded(wait, q, error))
        return false;
    for (Person& p : people) {
        // The map iterates in key order, which puts the spellings in name order without a sort.
        // The shown name is simplified, while spellings keep the stored text that later queries
        // have to match.
        int most = -1;
        for (auto it = p.logsBySpelling.cbegin(); it != p.logsBySpelling.cend(); ++it) {
            p.worker.spellings << it.key();
            if (it.value() > most) { // ties: the first spelling in name order
                most = it.value();
                p.worker.name = it.key().simplified();
            }
        }
        out.append(p.worker);
    }
    SortWorkersByName(out);
    // The files cost a second query, run only for callers that ask for the logs without an
    // employee.
    if (none) {
        none->logs = unnamedLogs;
        if (!FilesOf(archive, unnamed, none->files, error))
            return false;
    }
    return true;
}

namespace {
// The revision of the logs; -1 for an archive that keeps no names.
qint64 LogsRevision(Archive& archive) {
    if (!archive.keepsStoredNames())
        return -1;
    QSqlQuery q(archive.database());
    // A failed read gives -1 too. Callers keep a list only for a revision of 0 or more, so a
    // failure here costs the keeping, not the query.
    return q.exec(QStringLiteral("SELECT revision FROM archive_state")) && q.next() ? q.value(0).toLongLong() : -1;
}

// Every name the logs are stored under, read by stepping along the employee index from one
// name to the next: a moment for a thousand names however many logs they hold, where a
// grouping pass reads every log.
bool ReadSpellings(Archive& archive, QStringList& out, QString& error) {
    const ArchiveWait wait(archive.database(), kArchiveAnswerLimitMs);
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    // Starts at the smallest name and then asks for the smallest one above the last. For A, B and
    // C the rows are A, B, C and NULL; the NULL stops the recursion and is dropped by the outer
    // SELECT. An empty table gives the NULL at once and so an empty list.
    if (!q.exec(QStringLiteral(
            "WITH RECURSIVE names(employee) AS (SELECT MIN(employee) FROM archive_logs "
            "UNION ALL SELECT (SELECT MIN(l.employee) FROM archive_logs l WHERE l.employee > names.employee) "
            "FROM names WHERE names.employee IS NOT NULL) "
            "SELECT employee FROM names WHERE employee IS NOT NULL"))) {
        error = SqlErrorText(q.lastError());
        return ArchiveQueryFailed(wait, error);
    }
    while (q.next())
        out << q.value(0).toString();
    return ArchiveRowsEnded(wait, q, error);
}

// The HAV and WBV logs stored under one name.
bool LogsOf(Archive& archive, const QString& spelling, int& logs, QString& error) {
    QSqlQuery q(archive.database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM archive_logs WHERE employee = ? AND mode IN (?, ?)")))
        return SqlFailed(q, error);
    q.addBindValue(spelling);
    q.addBindValue(int(ModeHAV));
    q.addBindValue(int(ModeWBV));
    // COUNT(*) gives a row even when nothing matches, so a missing row is a failure and not a
    // zero.
    if (!q.exec() || !q.next())
        return SqlFailed(q, error);
    logs = q.value(0).toInt();
    return true;
}
} // namespace

bool StoredSpellings(Archive& archive, QStringList& out, QString& error) {
    out.clear();
    // The revision of the logs, read before and after the list: it is kept only when no
    // change came between.
    const auto revision = [&archive] { return LogsRevision(archive); };
    const qint64 before = revision();
    if (const QStringList* kept = archive.storedNames(before)) {
        out = *kept;
        return true;
    }
    if (!ReadSpellings(archive, out, error))
        return false;
    // If the revision went from 41 to 42 during the read, the list may already hold names of 42.
    // The caller still gets it, but keeping it under 41 would hand it to later queries as exact.
    if (before >= 0 && revision() == before)
        archive.keepStoredNames(before, out);
    return true;
}

bool StoredSpellingsAfter(Archive& archive, const QStringList& kept, const QStringList& changed, QStringList& out,
                          QString& error) {
    const qint64 before = LogsRevision(archive);
    // Every changed name is taken out first and put back below only if some log still has it.
    // After a log is renamed from "Smith" to "Smyth", changed must hold both: the old name may
    // have to go, the new one to come in.
    QSet<QString> names(kept.cbegin(), kept.cend());
    for (const QString& name : changed)
        names.remove(name);
    // Which changed names some log still has, each found by the employee index.
    constexpr qsizetype kAtOnce = 500;
    // Each name is a bound value, and a statement can hold only so many, so they go in batches:
    // 1200 names take three queries of 500, 500 and 200.
    for (qsizetype at = 0; at < changed.size(); at += kAtOnce) {
        const QStringList some = changed.mid(at, kAtOnce);
        QStringList rows;
        QVariantList values;
        for (const QString& name : some) {
            rows << QStringLiteral("(?)");
            values << name;
        }
        QSqlQuery q(archive.database());
        // EXISTS can stop at the first log of a name, so a name with many logs costs no more than
        // one with few. column1 is the database's own name for the single column of the VALUES
        // list.
        if (!ExecArchiveQuery(q,
                              QStringLiteral("SELECT v.column1 FROM (VALUES %1) AS v WHERE EXISTS (SELECT 1 FROM "
                                             "archive_logs l WHERE l.employee = v.column1)")
                                  .arg(rows.join(QStringLiteral(", "))),
                              values, error))
            return false;
        while (q.next())
            names.insert(q.value(0).toString());
    }
    // A set has no order of its own; sorting gives the same list for the same names each time.
    out = QStringList(names.cbegin(), names.cend());
    std::sort(out.begin(), out.end());
    if (before >= 0 && LogsRevision(archive) == before)
        archive.keepStoredNames(before, out);
    return true;
}

namespace {
// The worker of one name's spellings (in name order): those with HAV or WBV logs, shown in the
// spelling of the most. A single spelling is taken uncounted unless `counted`.
bool WorkerOfSpellings(Archive& archive, const QStringList& spellings, bool counted, ArchiveWorker& w,
                       QString& error) {
    w = ArchiveWorker();
    // Saves one count query for each worker with a single spelling, at the price of letting
    // through a name whose logs are all of other modes. The log counts and dates of w stay unset
    // on this path and on the counted one.
    if (spellings.size() == 1 && !counted) {
        w.spellings = spellings;
        w.name = spellings.first().simplified();
        return true;
    }
    // Zero is low enough to start from, since spellings without logs are skipped. If all are
    // skipped, w comes back without spellings and the result is still true; callers read the empty
    // list as no such worker.
    int most = 0;
    for (const QString& s : spellings) {
        int logs = 0;
        if (!LogsOf(archive, s, logs, error))
            return false;
        if (logs == 0)
            continue; // a spelling of single-axis or custom logs only
        w.spellings << s;
        if (logs > most) { // ties: the first spelling in name order
            most = logs;
            w.name = s.simplified();
        }
    }
    return true;
}
} // namespace

bool SpellingsByName(Archive& archive, QMap<QString, QStringList>& byKey, QStringList& blanks, QString& error) {
    QStringList stored;
    if (!StoredSpellings(archive, stored, error))
        return false;
    for (const QString& s : stored) {
        // byKey[key] creates its entry on first use and is evaluated only for a key that is not
        // empty, so the map never holds a worker without a name.
        const QString key = NormalisedName(s);
        (key.isEmpty() ? blanks : byKey[key]) << s;
    }
    // The order the names arrive in need not be QString's own, and WorkerOfSpellings settles equal
    // counts by taking the first in this order.
    for (QStringList& spellings : byKey)
        std::sort(spellings.begin(), spellings.end());
    return true;
}

bool ArchiveWorkerNames(Archive& archive, QList<ArchiveWorker>& out, QString& error, LogsWithoutEmployee* none) {
    QMap<QString, QStringList> byKey;
    QStringList blanks;
    return SpellingsByName(archive, byKey, blanks, error) &&
           ArchiveWorkerNamesOf(archive, byKey, blanks, out, error, none);
}

bool ArchiveWorkerNamesOf(Archive& archive, const QMap<QString, QStringList>& byKey, const QStringList& blanks,
                          QList<ArchiveWorker>& out, QString& error, LogsWithoutEmployee* none) {
    out.clear();
    for (const QStringList& spellings : byKey) {
        ArchiveWorker w;
        if (!WorkerOfSpellings(archive, spellings, false, w, error))
            return false;
        // Empty when a worker has several spellings and none of them has a HAV or WBV log.
        if (!w.spellings.isEmpty())
            out.append(w);
    }
    SortWorkersByName(out);
    if (none) {
        none->logs = 0;
        QStringList unnamed;
        // Blank names are counted even when there is just one, because the note states the number
        // of logs. Those with other modes only are left out of the file lookup too.
        for (const QString& s : blanks) {
            int logs = 0;
            if (!LogsOf(archive, s, logs, error))
                return false;
            if (logs > 0) {
                unnamed << s;
                none->logs += logs;
            }
        }
        if (!FilesOf(archive, unnamed, none->files, error))
            return false;
    }
    return true;
}

bool ArchiveWorkerNamed(Archive& archive, const QString& employee, ArchiveWorker& out, bool& found,
                        QString& error) {
    found = false;
    const QString key = NormalisedName(employee);
    // A blank or unknown name is an answer, not a failure: the result is true, found stays false
    // and out is left as it was.
    if (key.isEmpty())
        return true;
    QMap<QString, QStringList> byKey;
    QStringList blanks;
    if (!SpellingsByName(archive, byKey, blanks, error))
        return false;
    const auto it = byKey.constFind(key);
    if (it == byKey.cend())
        return true;
    // Counting is forced here even for a single spelling, so that found is true only when HAV or
    // WBV logs exist.
    if (!WorkerOfSpellings(archive, *it, true, out, error))
        return false;
    found = !out.spellings.isEmpty();
    return true;
}

namespace {
// Sorts list by the folded text of each item (folded once per item, not per comparison),
// then by less; stable.
template <typename T, typename Text, typename Less>
void SortByFolded(QList<T>& list, Text text, Less less) {
    std::vector<std::pair<QString, qsizetype>> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.push_back({text(list[i]).toCaseFolded(), i});
    // less reads the items through their old positions, so nothing may be moved out of list until
    // the sort is done.
    std::stable_sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        return less(list[a.second], list[b.second]);
    });
    QList<T> sorted;
    sorted.reserve(list.size());
    // Each position occurs once in keys, so no item is moved from twice.
    for (const auto& key : keys)
        sorted.append(std::move(list[key.second]));
    list = std::move(sorted);
}
} // namespace

void SortWorkersByName(QList<ArchiveWorker>& workers) {
    // Comparing the names as written settles those that differ only in case, so their order does
    // not depend on the order they came in.
    SortByFolded(workers, [](const ArchiveWorker& w) { return w.name; },
                 [](const ArchiveWorker& a, const ArchiveWorker& b) { return a.name < b.name; });
}

void SortSurveillanceRows(QList<SurveillanceRow>& rows) {
    SortByFolded(rows, [](const SurveillanceRow& r) { return r.employee; },
                 [](const SurveillanceRow& a, const SurveillanceRow& b) { return a.mode < b.mode; });
}

QHash<QString, QString> WorkerNames(const QList<ArchiveWorker>& workers) {
    QHash<QString, QString> names;
    // Look a name up by its NormalisedName, not as written. Should two workers share a key, the
    // later one replaces the earlier.
    for (const ArchiveWorker& w : workers)
        names.insert(NormalisedName(w.name), w.name);
    return names;
}

QString NoEmployeeNote(const LogsWithoutEmployee& none) {
    if (none.logs <= 0)
        return {};
    // The file names go in last, so a "%1" inside a path is not taken for a placeholder.
    return QStringLiteral("Logs without an employee: %1, in files %2")
        .arg(none.logs)
        .arg(none.files.join(QStringLiteral(", ")));
}

QString MergedSpellingsNote(const QStringList& spellings) {
    if (spellings.size() < 2)
        return {};
    QStringList quoted;
    for (const QString& s : spellings)
        quoted << QLatin1Char('"') + s + QLatin1Char('"');
    return QStringLiteral("Spellings merged: %1").arg(quoted.join(QStringLiteral(", ")));
}

ExposurePeriod DefaultWorkerPeriod(const ArchiveWorker& worker, const QDate& today) {
    const QDate end = worker.last.isValid() ? worker.last : today;
    // Counting from the first of the month avoids the shortening that addMonths applies to a day
    // such as the 31st. A last log on 15 March 2024 gives 1 April 2023 to 31 March 2024, so the
    // period can end after the last log and after today.
    const QDate monthStart(end.year(), end.month(), 1);
    ExposurePeriod p;
    p.from = monthStart.addMonths(-11);
    p.to = monthStart.addMonths(1).addDays(-1);
    p.mode = DefaultWorkerMode(worker);
    return p;
}

int DefaultWorkerMode(const ArchiveWorker& worker) {
    // Workers found by name only have both counts at 0 and so open in HAV.
    return worker.havLogs == 0 && worker.wbvLogs > 0 ? ModeWBV : ModeHAV;
}
