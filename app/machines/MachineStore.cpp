/*
 * Reads machines out of the archive's log rows and keeps the user's names and settings for them. A
 * machine is not stored as such: reading maps each tool and location pair to a name, gathers the
 * rows under that name, and adds the settings row of the same name at the end. The name is
 * therefore the key that ties the tables together, and renaming has to carry the settings row
 * along. The writing functions first check that the archive has the machine tables, then change
 * them inside one transaction.
 */
#include "machines/MachineStore.h"

#include "archive/Archive.h"
#include "archive/ArchiveMachineRows.h"
#include "archive/ArchiveSchema.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <numeric>

namespace {
using Point = std::pair<QString, QString>; // tool, location

bool Run(QSqlQuery& q, QString& error) {
    if (q.exec())
        return true;
    error = SqlErrorText(q.lastError());
    return false;
}

// Holds just the points the user has named; for a point missing here the caller falls back to
// MachineDefaultName.
bool ReadNames(QSqlDatabase db, QHash<Point, QString>& names, QString& error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT tool, location, machine FROM archive_machine_names"));
    if (!Run(q, error))
        return false;
    while (q.next())
        names.insert({q.value(0).toString(), q.value(1).toString()}, q.value(2).toString());
    return true;
}

// Keeps pointers into machines while it runs, so the vector must already be complete and sorted.
// Settings rows whose machine has no readings are skipped.
bool ReadSettings(QSqlDatabase db, QVector<MachineSeries>& machines, QString& error) {
    QHash<QString, MachineSeries*> byName;
    for (MachineSeries& m : machines)
        byName.insert(m.name, &m);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT machine, zone_row, zone_col, baseline_from FROM archive_machines"));
    if (!Run(q, error))
        return false;
    while (q.next()) {
        MachineSeries* m = byName.value(q.value(0).toString());
        if (!m)
            continue;
        m->zone = {q.value(1).toInt(), q.value(2).toInt()};
        // A NULL date reads as an empty text, which parses to an invalid date and leaves
        // baselineFrom as it was.
        const QDate from = QDate::fromString(q.value(3).toString(), Qt::ISODate);
        if (from.isValid())
            m->baselineFrom = from;
    }
    return true;
}

// The column text goes into the SQL as it stands, so it must be a fixed literal and never user
// input. value is a list with one entry for each question mark in column, in the same order; the
// machine name is bound after them.
bool Upsert(Archive& archive, const QString& machine, const char* column, const QVariant& value,
            QString& error) {
    return archive.inTransaction(
        [&](QString& err) {
            QSqlQuery q(archive.database());
            // Makes sure there is a row to update. An existing row is left alone, so storing a
            // baseline date does not reset the zone class, and the other way round.
            q.prepare(
                QStringLiteral("INSERT INTO archive_machines (machine, zone_row, zone_col, baseline_from) "
                               "VALUES (?, 0, 0, NULL) ON CONFLICT (machine) DO NOTHING"));
            q.addBindValue(machine);
            if (!Run(q, err))
                return false;
            q.prepare(QStringLiteral("UPDATE archive_machines SET %1 WHERE machine = ?")
                          .arg(QString::fromLatin1(column)));
            for (const QVariant& v : value.toList())
                q.addBindValue(v);
            q.addBindValue(machine);
            return Run(q, err);
        },
        error);
}

bool NeedsMachines(Archive& archive, QString& error) {
    if (ArchiveHasMachines(archive.database()))
        return true;
    error = QStringLiteral("The archive %1 is of an older version and keeps no machines; open it once "
                           "with write access to upgrade it.")
                .arg(archive.description());
    return false;
}
} // namespace

bool ReadMachines(Archive& archive, QVector<MachineSeries>& out, QString& error) {
    out.clear();
    // An archive without the tables counts as one with no machines: the list is empty and the call
    // succeeds, whereas the storing functions refuse with a message.
    if (!ArchiveHasMachines(archive.database()))
        return true;
    return archive.inReadTransaction(
        [&](QString& err) {
            QHash<Point, QString> names;
            if (!ReadNames(archive.database(), names, err))
                return false;
            // Positions rather than pointers, because appending to out can move its elements.
            QHash<QString, int> index; // machine name -> out
            struct Kinded {
                int kind, units, integration;
            };
            // Runs parallel to out: kinds[i][j] belongs to out[i].readings[j], so both must be
            // appended together.
            QVector<QVector<Kinded>> kinds;
            QByteArray lastTool, lastLocation, lastApplication;
            int current = -1, lastIntegration = -1, kind = AlarmNone;
            const bool ok = ForEachMachineRow(
                archive,
                [&](const ArchiveMachineRow& r) {
                    // The name is looked up again just when the point changes. A point that comes
                    // back later still finds its machine through index, so the grouping does not
                    // depend on the row order. The test for current < 0 makes the first row do the
                    // lookup even if its tool and location are both empty.
                    if (current < 0 || lastTool != r.tool || lastLocation != r.location) {
                        lastTool = r.tool.toByteArray();
                        lastLocation = r.location.toByteArray();
                        const Point last{QString::fromUtf8(lastTool), QString::fromUtf8(lastLocation)};
                        const QString name = names.value(last, MachineDefaultName(last.first, last.second));
                        auto it = index.find(name);
                        if (it == index.end()) {
                            it = index.insert(name, int(out.size()));
                            // When several points share a name, the machine carries the tool and
                            // location of the first one met.
                            MachineSeries m;
                            m.name = name;
                            m.tool = last.first;
                            m.location = last.second;
                            out.append(m);
                            kinds.append(QVector<Kinded>());
                        }
                        current = *it;
                    }
                    // The kind depends on application and integration alone, so it stays valid
                    // across a change of point.
                    if (lastApplication != r.application || lastIntegration != r.integration) {
                        lastApplication = r.application.toByteArray();
                        lastIntegration = r.integration;
                        kind = AlarmKindOf(QString::fromUtf8(lastApplication), r.integration);
                    }
                    out[current].readings.append({r.date, r.seconds, r.value, r.logId});
                    kinds[current].append({kind, r.units, r.integration});
                },
                err);
            if (!ok)
                return false;
            for (int i = 0; i < out.size(); ++i) {
                MachineSeries& m = out[i];
                QVector<Kinded>& k = kinds[i];
                // Points merged under one name: their readings in date order.
                QVector<int> order(m.readings.size());
                // Sorts positions instead of the readings themselves, so that the same position
                // still finds the entry in kinds. Readings with equal date and seconds keep their
                // row order.
                std::iota(order.begin(), order.end(), 0);
                std::stable_sort(order.begin(), order.end(), [&m](int a, int b) {
                    const MachineReading &x = m.readings[a], &y = m.readings[b];
                    return x.date != y.date ? x.date < y.date : x.seconds < y.seconds;
                });
                // There is a last entry because a machine is created together with its first
                // reading. The newest reading decides the kind: with kinds 1, 1, 2 in date order,
                // one reading is kept and otherKind becomes 2.
                const Kinded latest = k[order.last()];
                m.kind = latest.kind, m.units = latest.units, m.integration = latest.integration;
                QVector<MachineReading> kept;
                kept.reserve(order.size());
                for (int j : order) {
                    if (k[j].kind == latest.kind)
                        kept.append(m.readings[j]);
                    else
                        ++m.otherKind;
                }
                m.readings = kept;
            }
            std::sort(out.begin(), out.end(), [](const MachineSeries& a, const MachineSeries& b) {
                return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
            });
            return ReadSettings(archive.database(), out, err);
        },
        error);
}

// The name must match exactly, including case, although the list is sorted ignoring case. On
// failure out is left unchanged.
bool FindMachine(const QVector<MachineSeries>& machines, const QString& name, MachineSeries& out,
                 QString& error) {
    for (const MachineSeries& m : machines)
        if (m.name == name) {
            out = m;
            return true;
        }
    error =
        QStringLiteral("The archive holds no machine \"%1\" (tremora-cli machines lists them).").arg(name);
    return false;
}

bool StoreZoneClass(Archive& archive, const QString& machine, ZoneClass zone, QString& error) {
    return NeedsMachines(archive, error) &&
           Upsert(archive, machine, "zone_row = ?, zone_col = ?", QVariantList{zone.row, zone.col}, error);
}

bool StoreBaselineFrom(Archive& archive, const QString& machine, std::optional<QDate> from, QString& error) {
    // A null text variant is stored as SQL NULL, which ReadSettings takes as no baseline date.
    const QVariant v =
        from ? QVariant(from->toString(Qt::ISODate)) : QVariant(QMetaType::fromType<QString>());
    return NeedsMachines(archive, error) &&
           Upsert(archive, machine, "baseline_from = ?", QVariantList{v}, error);
}

bool StoreMachineName(Archive& archive, const QString& tool, const QString& location, const QString& oldName,
                      const QString& newName, QString& error) {
    if (!NeedsMachines(archive, error))
        return false;
    // A name of blanks counts as empty and gives the default name back.
    const QString name = newName.trimmed().isEmpty() ? MachineDefaultName(tool, location) : newName.trimmed();
    return archive.inTransaction(
        [&](QString& err) {
            QSqlQuery q(archive.database());
            q.prepare(QStringLiteral("DELETE FROM archive_machine_names WHERE tool = ? AND location = ?"));
            q.addBindValue(tool);
            q.addBindValue(location);
            if (!Run(q, err))
                return false;
            // The default name is not stored: having no row already means it. Deleting first lets
            // the same steps serve for naming, renaming and going back to the default.
            if (name != MachineDefaultName(tool, location)) {
                q.prepare(QStringLiteral(
                    "INSERT INTO archive_machine_names (tool, location, machine) VALUES (?, ?, ?)"));
                q.addBindValue(tool);
                q.addBindValue(location);
                q.addBindValue(name);
                if (!Run(q, err))
                    return false;
            }
            // Moves the settings to the new name. If that name already has a settings row, or
            // equals oldName, the subquery finds a row, nothing is changed and the call still
            // succeeds.
            q.prepare(
                QStringLiteral("UPDATE archive_machines SET machine = ? WHERE machine = ? AND NOT EXISTS "
                               "(SELECT 1 FROM archive_machines o WHERE o.machine = ?)"));
            q.addBindValue(name);
            q.addBindValue(oldName);
            q.addBindValue(name);
            return Run(q, err);
        },
        error);
}

// Tells a failed query, which keeps the archive's own error, from an empty result, which means the
// log is gone.
bool MachineReadingLog(Archive& archive, qint64 logId, ArchiveLog& out, QString& error) {
    ArchiveFilter f;
    f.id = logId;
    QList<ArchiveLog> logs;
    if (!archive.logs(f, logs, error))
        return false;
    if (logs.isEmpty()) {
        error = QStringLiteral("The archive no longer holds this reading's log.");
        return false;
    }
    out = logs.first();
    return true;
}
