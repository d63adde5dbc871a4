#pragma once
// Which logs are the same log: the same measurement pasted, merged, re-saved or
// downloaded twice must be one row of the archive.

#include "model/Records.h"

#include <QString>

// Where a log sits in the file or download it was read from (1-based positions).
struct LogPlace {
    QString source; // SourcePath of the file, or the download's name
    int folderNo = 0, groupNo = 0, logNo = 0;
};

// True when the instrument gave the log what identifies it: a serial number and a valid
// start date.
bool HasInstrumentIdentity(const Measurement& m);

// The identity key: from what the instrument gave the log (serial number, start date and
// time, record, mode, per-axis values) when it has them; the user's fields take no part,
// so editing them keeps the log the same log. A log without them is known by its content
// (start date and time, mode, magnitudes, duration, exposure time and the employee, tool and
// location fields), so that the copies of one file hold one log whatever their names.
// The place takes no part either: it is kept for callers that know one.
QString LogIdentityKey(const Measurement& m, int mode, const LogPlace& place = {});

// SQL condition on archive_logs l: the logs LogIdentityKey knows by their content.
extern const char* const kContentKeyedLogs;
