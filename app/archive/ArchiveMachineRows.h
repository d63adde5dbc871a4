#pragma once
// The machines' readings as the archive keeps them: one row per dated single-axis log of a
// machine application, by tool and location, then date and time. Read straight from the
// driver, as the exposure scans are, since the machine list reads every reading.

#include <QByteArrayView>
#include <QDate>
#include <functional>

class Archive;

struct ArchiveMachineRow {
    QByteArrayView tool, location, application; // UTF-8; valid only during the call
    QDate date;
    int seconds = 0; // start time of the day, in seconds
    int units = 0, integration = 0;
    double value = 0; // the value the alarm table judges, as stored
    qint64 logId = 0;
};

// Every row in key order; nothing (and true) in an archive that keeps no machines.
bool ForEachMachineRow(Archive& archive, const std::function<void(const ArchiveMachineRow&)>& each,
                       QString& error);
