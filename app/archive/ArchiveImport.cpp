// Adding folders to the archive: one transaction per file or download; a log already
// there (same identity) takes the user's fields of the newer import.
#include "analysis/MachineAlarms.h"
#include "archive/Archive.h"
#include "archive/ArchiveAppearances.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchiveColumns.h"
#include "archive/ArchiveSchema.h"
#include "archive/ArchiveTeams.h"
#include "archive/LogIdentity.h"
#include "files/FileManager.h"
#include "model/FolderTable.h"

#include <QDateTime>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <optional>
#include <set>

namespace {
// A file's transaction may take this much longer per log before the server counts as not answering.
constexpr int kMsPerLog = 20;

// The statements of one addition, all made on one connection and reused for every log. machineLog
// is prepared only when machines is true, so nothing may run it otherwise; AddMachineLog tests the
// flag first.
struct Statements {
    QSqlQuery insertLog, findLog, updateUser, updatePlace, appearance, machineLog, source, leaving;
    bool machines = false; // the archive keeps machine readings (schema 3)
    explicit Statements(const QSqlDatabase& db)
        : insertLog(db), findLog(db), updateUser(db), updatePlace(db), appearance(db), machineLog(db), source(db),
          leaving(db),
          machines(ArchiveHasMachines(db)) {}
};

// Prepares what AddLog and AddMachineLog run, stopping at the first statement the database
// refuses. All values are bound by position, so the order of the columns here and the order of the
// binds there must change together.
bool Prepare(Statements& s, QString& error) {
    // One mark for each log column: the first stands alone and the loop adds the rest, so a count
    // of 3 gives "?, ?, ?". In the INSERT, the identity and the six values of BindPlace come
    // before these, and the team comes last.
    const QString columns = QString::fromLatin1(kArchiveLogColumns);
    QString marks = QStringLiteral("?");
    for (int i = 1; i < kArchiveLogColumnCount; ++i)
        marks += QStringLiteral(", ?");
    // The identity key is unique: a log another client added meanwhile is left alone here
    // and found by findLog instead.
    if (!s.insertLog.prepare(
            QStringLiteral("INSERT INTO archive_logs (ident, file_id, folder_no, folder_name, "
                           "group_no, group_name, log_no, %1, team) VALUES (?, ?, ?, ?, ?, ?, ?, %2, ?) "
                           "ON CONFLICT (ident) DO NOTHING RETURNING id")
                .arg(columns, marks)))
        return SqlFailed(s.insertLog, error);
    // AddLog and ChangedFields read this result by column number: 1 to 7 are the user's fields, 8
    // to 11 the file and the position in it. A new column belongs at the end, or those numbers
    // shift.
    if (!s.findLog.prepare(
            QStringLiteral("SELECT id, employee, tool, location, note, inc, exp_hours, exp_minutes, "
                           "file_id, folder_no, group_no, log_no FROM archive_logs WHERE ident = ?")))
        return SqlFailed(s.findLog, error);
    // Takes the seven user fields, then the six values of BindPlace, then the row id. The time
    // source is not among the columns set, which is how a choice made in the archive survives
    // another import.
    if (!s.updateUser.prepare(QStringLiteral(
            "UPDATE archive_logs SET employee = ?, tool = ?, location = ?, note = ?, inc = ?, exp_hours = ?, "
            "exp_minutes = ?, file_id = ?, folder_no = ?, folder_name = ?, group_no = ?, group_name = ?, "
            "log_no = ? "
            "WHERE id = ?")))
        return SqlFailed(s.updateUser, error);
    // For a known log whose user fields are the same but which now stands in another file or
    // position. It takes the six values of BindPlace and the row id.
    if (!s.updatePlace.prepare(
            QStringLiteral("UPDATE archive_logs SET file_id = ?, folder_no = ?, folder_name = ?, "
                           "group_no = ?, group_name = ?, log_no = ? WHERE id = ?")))
        return SqlFailed(s.updatePlace, error);
    // Each appearance keeps the user's fields of its file, for the day that file goes.
    QStringList fields, fieldMarks, fieldSets;
    // Builds three lists in step: for a field named tool they get "tool", "?" and "tool =
    // excluded.tool". AddLog binds the values of these fields after the five of the place, so
    // kAppearanceFields has to keep the order used there.
    for (const char* c : kAppearanceFields) {
        fields << QString::fromLatin1(c);
        fieldMarks << QStringLiteral("?");
        fieldSets << QStringLiteral("%1 = excluded.%1").arg(QString::fromLatin1(c));
    }
    // There is one row per log and file. Adding the file again overwrites its row with the new
    // position and fields, and when a file holds the same log twice, the later one stays.
    if (!s.appearance.prepare(
            QStringLiteral(
                "INSERT INTO archive_appearances (log_id, file_id, folder_no, group_no, log_no, %1) "
                "VALUES (?, ?, ?, ?, ?, %2) "
                "ON CONFLICT (log_id, file_id) DO UPDATE SET folder_no = excluded.folder_no, "
                "group_no = excluded.group_no, log_no = excluded.log_no, %3")
                .arg(fields.join(QStringLiteral(", ")), fieldMarks.join(QStringLiteral(", ")),
                     fieldSets.join(QStringLiteral(", ")))))
        return SqlFailed(s.appearance, error);
    // Every addition writes it again, so that logs added before the archive kept machines
    // come in when their file is added again, and a changed tool or location moves them.
    if (s.machines &&
        !s.machineLog.prepare(QStringLiteral(
            "INSERT INTO archive_machine_logs (log_id, tool, location, start_date, start_time, application, "
            "units, integration, value) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (log_id) DO UPDATE SET tool = excluded.tool, location = excluded.location, "
            "start_date = excluded.start_date, start_time = excluded.start_time, "
            "application = excluded.application, units = excluded.units, integration = excluded.integration, "
            "value = excluded.value")))
        return SqlFailed(s.machineLog, error);
    return true;
}

// A dated single-axis log of a machine application is a reading of the machine its tool
// and location name; its value is the one the alarm table judges.
bool AddMachineLog(Statements& s, qint64 id, const MeasurementGroup& g, const Measurement& m,
                   const ArchiveLog& log, QString& error) {
    // A log that is no machine reading counts as success, so that AddLog can call this for every
    // log. All four conditions have to pass before a row is written.
    if (!s.machines || g.iMode != ModeSingle || AlarmKindOf(m) == AlarmNone || !log.startDate.isValid())
        return true;
    // In the column order of the INSERT. Tool and location are trimmed, so that stray spaces at
    // their ends do not make a second machine of the same one.
    for (const QVariant& v :
         {QVariant(id), QVariant(m.sTool.trimmed()), QVariant(m.sLocation.trimmed()),
          QVariant(log.startDate.toString(Qt::ISODate)),
          QVariant(log.startTime.toString(QStringLiteral("HH:mm:ss"))), ArchiveText(m.sApplication),
          QVariant(int(m.iUnits)), QVariant(int(m.iIntegration)), QVariant(AlarmValue(m))})
        s.machineLog.addBindValue(v);
    return s.machineLog.exec() || SqlFailed(s.machineLog, error);
}

// What an addition writes into the audit trail, per employee.
struct AuditCounts {
    // Both maps are keyed by the employee the log has now: a log that moves from one name to
    // another is listed under the new name.
    QMap<QString, int> added;
    QMap<QString, QStringList> updated; // the changes of each updated log
};

// Finds the row id of a source, adding the source when it is new. The INSERT does nothing for a
// known path, so the date and team of the first addition stay; the SELECT then gives the id in
// either case.
bool SourceFileId(QSqlQuery& q, const QString& source, const QString& team, qint64& id, QString& error) {
    q.prepare(QStringLiteral(
        "INSERT INTO archive_files (path, added, team) VALUES (?, ?, ?) ON CONFLICT (path) DO NOTHING"));
    q.addBindValue(source);
    q.addBindValue(QDateTime::currentDateTime().toString(Qt::ISODate));
    q.addBindValue(ArchiveText(team));
    if (!q.exec())
        return SqlFailed(q, error);
    q.prepare(QStringLiteral("SELECT id FROM archive_files WHERE path = ?"));
    q.addBindValue(source);
    if (!q.exec())
        return SqlFailed(q, error);
    // There, but not to be seen: another team's (row-level security hides it).
    if (!q.next()) {
        error = QStringLiteral("The archive holds this file for another team; nothing was added.");
        return false;
    }
    id = q.value(0).toLongLong();
    return true;
}

// An update's changed user fields, for the audit trail: field "old" -> "new".
QString ChangedFields(const QSqlQuery& found, const ArchiveLog& log, const LogPlace& place) {
    // The old values come from the current row of findLog, by its column numbers, so this must run
    // while that query still stands on the row. The new values pass through ArchiveTextOf, to be
    // compared in the form the archive stores.
    const struct {
        const char* name;
        QString before, after;
    } fields[] = {
        {"employee", found.value(1).toString(), log.employee},
        {"tool", found.value(2).toString(), log.tool},
        {"location", found.value(3).toString(), log.location},
        {"note", found.value(4).toString(), log.note},
        {"include", found.value(5).toString(), log.include},
        {"exposure hours", found.value(6).toString(), QString::number(log.expHours)},
        {"exposure minutes", found.value(7).toString(), QString::number(log.expMinutes)},
    };
    QStringList changed;
    for (const auto& f : fields)
        if (f.before != ArchiveTextOf(f.after))
            changed << QStringLiteral("%1 \"%2\" -> \"%3\"")
                           .arg(QLatin1String(f.name), f.before, ArchiveTextOf(f.after));
    // For folder 1, group 2, log 3 with a new tool, the text reads: log 1.2.3: tool "drill" ->
    // "saw". Further changes follow after a comma.
    return QStringLiteral("log %1.%2.%3: ").arg(place.folderNo).arg(place.groupNo).arg(place.logNo) +
           changed.join(QStringLiteral(", "));
}

// Binds the six place values that insertLog, updateUser and updatePlace share, in the order file,
// folder number and name, group number and name, log number. It only appends to the values already
// bound, so callers must call it exactly where these columns stand in their statement.
void BindPlace(QSqlQuery& q, qint64 file, const Folder& f, const MeasurementGroup& g, const LogPlace& p) {
    q.addBindValue(file);
    q.addBindValue(p.folderNo);
    q.addBindValue(ArchiveText(f.sName));
    q.addBindValue(p.groupNo);
    q.addBindValue(ArchiveText(g.sName));
    q.addBindValue(p.logNo);
}

// Adds or updates one log; counts it and returns its row id in id.
bool AddLog(Statements& s, qint64 file, const QString& team, const Folder& f, const MeasurementGroup& g,
            const Measurement& m, const LogPlace& place, ArchiveAddCounts& counts, AuditCounts& audit,
            qint64& id, QString& error) {
    // The identity key decides whether the log is new or known. It is computed once and used for
    // both the INSERT and the lookup, so that both speak of the same row.
    const QString key = ArchiveTextOf(LogIdentityKey(m, g.iMode, place));
    const ArchiveLog log = ArchiveLogOf(m, g.iMode);
    s.insertLog.addBindValue(key);
    BindPlace(s.insertLog, file, f, g, place);
    BindArchiveLogValues(s.insertLog, log);
    s.insertLog.addBindValue(ArchiveText(team));
    if (!s.insertLog.exec())
        return SqlFailed(s.insertLog, error);
    id = 0;
    // RETURNING gives a row only when the INSERT took place. No row means that the identity was
    // already there, and the log is then looked up and compared.
    if (s.insertLog.next()) {
        id = s.insertLog.value(0).toLongLong();
        ++counts.added;
        ++audit.added[ArchiveTextOf(log.employee)];
    } else {
        s.findLog.addBindValue(key);
        if (!s.findLog.exec())
            return SqlFailed(s.findLog, error);
        if (!s.findLog.next()) {
            error = QStringLiteral("Log %1.%2.%3 is in the archive for another team; nothing was added.")
                        .arg(place.folderNo)
                        .arg(place.groupNo)
                        .arg(place.logNo);
            return false;
        }
        id = s.findLog.value(0).toLongLong();
        // Decides between updated and unchanged by the seven user fields alone. A NULL column
        // reads as an empty string, which equals an empty field of the log, so it does not count
        // as a change.
        const bool sameUser =
            s.findLog.value(1).toString() == log.employee && s.findLog.value(2).toString() == log.tool &&
            s.findLog.value(3).toString() == log.location && s.findLog.value(4).toString() == log.note &&
            s.findLog.value(5).toString() == log.include && s.findLog.value(6).toInt() == log.expHours &&
            s.findLog.value(7).toInt() == log.expMinutes;
        // Has to come before findLog.finish() below, as ChangedFields still reads the old values
        // from that query.
        if (!sameUser)
            audit.updated[ArchiveTextOf(log.employee)] << ChangedFields(s.findLog, log, place);
        // A log that only moved, say from position 3 to 4 after another was inserted before it,
        // gets its new place written but is still counted as unchanged and leaves no audit entry.
        const bool samePlace =
            s.findLog.value(8).toLongLong() == file && s.findLog.value(9).toInt() == place.folderNo &&
            s.findLog.value(10).toInt() == place.groupNo && s.findLog.value(11).toInt() == place.logNo;
        // The old values have been compared and noted by now, so the read is closed before the
        // same row is written.
        s.findLog.finish();
        if (!sameUser) {
            for (const QVariant& v :
                 {ArchiveText(log.employee), ArchiveText(log.tool), ArchiveText(log.location),
                  ArchiveText(log.note), ArchiveText(log.include), QVariant(log.expHours),
                  QVariant(log.expMinutes)})
                s.updateUser.addBindValue(v);
            BindPlace(s.updateUser, file, f, g, place);
            s.updateUser.addBindValue(id);
            if (!s.updateUser.exec())
                return SqlFailed(s.updateUser, error);
            ++counts.updated;
        } else {
            if (!samePlace) {
                BindPlace(s.updatePlace, file, f, g, place);
                s.updatePlace.addBindValue(id);
                if (!s.updatePlace.exec())
                    return SqlFailed(s.updatePlace, error);
            }
            ++counts.unchanged;
        }
    }
    // Closes the RETURNING result, which would otherwise stay open on the connection until the
    // statement runs for the next log.
    s.insertLog.finish();
    // Written for new, updated and unchanged logs alike, so that each file that holds a log has
    // its own row for it. Fourteen values: the log id, the four of the place, then the nine user
    // and name fields.
    for (const QVariant& v :
         {QVariant(id), QVariant(file), QVariant(place.folderNo), QVariant(place.groupNo),
          QVariant(place.logNo), ArchiveText(log.employee), ArchiveText(log.tool), ArchiveText(log.location),
          ArchiveText(log.note), ArchiveText(log.include), QVariant(log.expHours), QVariant(log.expMinutes),
          ArchiveText(f.sName), ArchiveText(g.sName)})
        s.appearance.addBindValue(v);
    if (!s.appearance.exec())
        return SqlFailed(s.appearance, error);
    return AddMachineLog(s, id, g, m, log, error);
}

// The logs known by their content that this file held at its last addition and holds no
// more (a field of one was edited, which makes it another log): they leave the file.
bool LeaveEditedContentLogs(QSqlQuery& q, qint64 file, const std::set<qint64>& seen, int& changed,
                            QString& error) {
    // Compares the rows the archive links to this file with the ids just seen. Only logs matching
    // kContentKeyedLogs are considered; others that are no longer in the file keep their link to
    // it.
    changed = 0;
    q.prepare(QStringLiteral("SELECT a.log_id FROM archive_appearances a JOIN archive_logs l ON l.id = a.log_id "
                             "WHERE a.file_id = ? AND ") +
              QString::fromLatin1(kContentKeyedLogs));
    q.addBindValue(file);
    if (!q.exec())
        return SqlFailed(q, error);
    // The ids are collected before anything is changed, because LeaveFile reuses the same query
    // object and would end this read.
    QStringList gone;
    while (q.next())
        if (!seen.count(q.value(0).toLongLong()))
            gone << QString::number(q.value(0).toLongLong());
    if (gone.isEmpty())
        return true;
    int removed = 0;
    q.finish();
    // The list is made of numbers read from the database, so it can stand in the SQL text without
    // binding: ids 4 and 9 give "l.id IN (4,9)".
    if (!LeaveFile(q, file, QStringLiteral("l.id IN (%1)").arg(gone.join(QLatin1Char(','))), removed,
                   changed, error))
        return false;
    // The caller needs to know only whether anything was altered, so logs removed and logs changed
    // go into one number.
    changed += removed;
    return true;
}

// Logs marked deleted are counted too: addFolders steps its progress for them as well, so done
// reaches the total at the end.
int LogCount(const std::vector<Folder>& folders) {
    int n = 0;
    for (const Folder& f : folders)
        for (const MeasurementGroup& g : f.aGroups)
            n += g.iMeasurementCount();
    return n;
}
} // namespace

// Checks the team first, then does all the work for the source in one transaction: the logs, the
// logs that left the file, the audit entries and the revision are kept together or not at all.
bool Archive::addFolders(const QString& source, const std::vector<Folder>& folders, ArchiveAddCounts& counts,
                         QString& error, const ArchiveProgress& progress) {
    ArchiveAddCounts these;
    AuditCounts audit;
    const int total = LogCount(folders);
    QString team;
    if (!ArchiveTeamFor(*this, m_team, ArchiveRole::Hygienist, QStringLiteral("add to the archive"), team,
                        error))
        return false;
    // The statements outlive the transaction: PostgreSQL cannot free a prepared statement
    // inside a transaction that failed, only after its rollback.
    std::optional<Statements> statements;
    // The time allowed grows with the size of the source: 1000 logs add 20,000 ms to the usual
    // limit.
    const bool ok = inTransaction(
        [&](QString& err) {
            Statements& s = statements.emplace(database());
            qint64 file = 0;
            audit = {};
            if (!Prepare(s, err) || !SourceFileId(s.source, source, team, file, err))
                return false;
            int done = 0;
            std::set<qint64> seen;
            // Folders are counted from 0 here, groups and logs from 1. The place stored counts all
            // three from 1, hence the fi + 1 below.
            for (size_t fi = 0; fi < folders.size(); ++fi) {
                const Folder& f = folders[fi];
                for (int gi = 1; gi <= f.iGroupCount(); ++gi) {
                    const MeasurementGroup& g = f.aGroups.at(gi);
                    for (int mi = 1; mi <= g.iMeasurementCount(); ++mi) {
                        const Measurement& m = g.aMeasurements.at(mi);
                        // Marked deleted: the next save leaves it out, so the archive does too.
                        const bool deleted =
                            g.sDeleted == QLatin1String("D") || m.sDeleted == QLatin1String("D");
                        // Stays 0 for a log marked deleted. Its row is then not among those seen,
                        // so a log known by its content leaves the file further down, just as if
                        // it were no longer there.
                        qint64 id = 0;
                        if (!deleted && !AddLog(s, file, team, f, g, m, {source, int(fi) + 1, gi, mi}, these,
                                                audit, id, err))
                            return false;
                        seen.insert(id);
                        // Looked at after each log, so a cancel takes effect within one log.
                        // Returning false ends the transaction as a failure, with a message that
                        // the caller sees.
                        if (progress.cancel && progress.cancel->load()) {
                            err = QStringLiteral("Adding to the archive was cancelled.");
                            return false;
                        }
                        if (progress.step)
                            progress.step(++done, total);
                    }
                }
            }
            // One entry for each employee and action. They are written in the same transaction as
            // the logs, so the trail does not speak of an addition that was rolled back.
            QList<ArchiveAuditEntry> entries;
            for (auto it = audit.added.cbegin(); it != audit.added.cend(); ++it)
                entries.append({{}, {}, team, QStringLiteral("add"), source, it.key(), it.value(), {}});
            // Three updated logs of one employee make one entry with the count 3 and their changes
            // joined by "; ".
            for (auto it = audit.updated.cbegin(); it != audit.updated.cend(); ++it)
                entries.append({{},
                                {},
                                team,
                                QStringLiteral("update"),
                                source,
                                it.key(),
                                int(it.value().size()),
                                it.value().join(QStringLiteral("; "))});
            QSqlDatabase db = database();
            int left = 0;
            // Must follow the loop over all logs: before its end, seen is incomplete and logs
            // still in the file would be taken for gone.
            if (!LeaveEditedContentLogs(s.leaving, file, seen, left, err))
                return false;
            // Unchanged logs (a file saved again) leave the stored days as they are.
            return WriteArchiveAudit(db, entries, err) &&
                   (these.added + these.updated + left == 0 || BumpArchiveRevision(db, err));
        },
        error, kArchiveAnswerLimitMs + total * kMsPerLog);
    // The caller's counts grow only once the transaction has succeeded; they are added to, not
    // replaced, so that one set can sum up several sources.
    if (ok)
        counts += these;
    return ok;
}

// Errors of reading and of adding both come back with the path in front, so that a caller adding
// several files can tell which one failed.
bool Archive::addFile(const QString& path, ArchiveAddCounts& counts, QString& error,
                      const ArchiveProgress& progress) {
    DataFileContents contents;
    QString why;
    if (!LoadDataFile(path, contents, why)) {
        error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    // Positions as the program shows them once the file is open: each group in time order.
    for (Folder& f : contents.folders)
        for (MeasurementGroup& g : f.aGroups)
            SortGroupByTime(g);
    // addFolders numbers the logs by where they stand in their group, so the sorting above has to
    // be done by now.
    if (!addFolders(SourcePath(path), contents.folders, counts, why, progress)) {
        error = QStringLiteral("%1: %2").arg(path, why);
        return false;
    }
    return true;
}
