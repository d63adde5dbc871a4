#pragma once
// Scans over many logs that need only what the exposure figures read (Ai(8), exposure
// points, shift VDV): the worker's days and the surveillance list. Reading these few
// columns straight from the driver is several times faster than whole ArchiveLog rows.

#include "analysis/Uncertainty.h"
#include "archive/ArchiveLog.h"

#include <QByteArrayView>
#include <QDate>
#include <array>
#include <functional>

class Archive;

struct ArchiveExposureRow {
    QByteArrayView employee; // UTF-8; valid only during the call it is handed to
    int mode = 0;
    QDate startDate;      // null when the log has no valid date
    int startMinute = -1; // minutes of the day it started at; -1 when not known
    bool included = false;
    std::array<double, 3> rms{}, vdv{};
    int durHours = 0, durMinutes = 0, durSeconds = 0;
    int expHours = 0, expMinutes = 0;
    TimeSource timeSource = TimeSource::Estimated; // as set, or as the times tell

    // Sets what the exposure calculations read of a measurement (the others stay as they
    // are), so that one scratch measurement serves every row.
    void fill(Measurement& m) const;
};

// A date column's text (YYYY-MM-DD as the archive writes it, read without a parser); null
// when empty.
QDate ArchiveDateOfText(QByteArrayView text);

// The rows the filter selects, in no particular order. False with a message on failure.
bool ForEachExposureRow(Archive& archive, const ArchiveFilter& filter,
                        const std::function<void(const ArchiveExposureRow&)>& each, QString& error);
