#pragma once
// The machines of the exposure archive: the readings of its machine logs grouped by
// measuring point (tool and location, or the machine name the user gave them), and the
// settings kept per machine (zone class, baseline date).

#include "machines/MachineTrend.h"

#include <QVector>

class Archive;

// Every machine with its readings in date order, by name (ignoring case).
bool ReadMachines(Archive& archive, QVector<MachineSeries>& out, QString& error);
// The machine of that name; false with "no machine NAME" when there is none.
bool FindMachine(const QVector<MachineSeries>& machines, const QString& name, MachineSeries& out,
                 QString& error);

// Stores a machine's zone class (a row 0 forgets it) or baseline date (none: from the
// first reading on). False with a message when the archive cannot be written.
bool StoreZoneClass(Archive& archive, const QString& machine, ZoneClass zone, QString& error);
bool StoreBaselineFrom(Archive& archive, const QString& machine, std::optional<QDate> from, QString& error);
// Gives the tool and location pair a machine name (empty: back to the default name); the
// machine's settings go with it when the new name has none of its own.
bool StoreMachineName(Archive& archive, const QString& tool, const QString& location, const QString& oldName,
                      const QString& newName, QString& error);

struct ArchiveLog;
// The archive's log of a reading, to open it where it lives; false with a message when it
// is gone.
bool MachineReadingLog(Archive& archive, qint64 logId, ArchiveLog& out, QString& error);
