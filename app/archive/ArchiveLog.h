#pragma once
// One measurement log as the archive keeps it, and what a query asks for. The archive
// keeps what the instrument and the user gave; every derived number (vector sum, Ai(8),
// exposure points, shift VDV, maximum durations) comes from the analysis code over
// toMeasurement(), under the criteria in force when it is asked.

#include "model/Records.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

struct ArchiveLog {
    qint64 id = 0; // the archive's row; stable while the log stays in the archive

    // Where the log was last seen: the file (or download) and its position there, 1-based.
    QString file;
    int folderNo = 0;
    QString folderName;
    int groupNo = 0;
    QString groupName;
    int logNo = 0;

    // Identity and values as the instrument gave them.
    QString instrument;
    QString serialNo;
    QString record;
    QString logLabel;
    QDate startDate; // four-digit year; null when the log has no valid date
    QTime startTime; // null with startDate
    int durHours = 0, durMinutes = 0, durSeconds = 0;
    int mode = 0; // MeasurementMode
    int units = 0;
    int integration = 0;
    std::array<double, 3> rms{};    // dX, dY, dZ
    std::array<double, 3> vdv{};    // dVdvX, dVdvY, dVdvZ
    std::array<bool, 3> overload{}; // "Y" marks of X, Y, Z
    QString version;                // firmware version

    // The user's fields: a later import of the same log replaces them.
    QString employee;
    QString tool;
    QString location;
    QString note;
    QString include = QStringLiteral("Y");                          // sInclude as the file gave it
    bool included() const { return include == QLatin1String("Y"); } // counts in totals
    int expHours = 0, expMinutes = 0;
    // Where the exposure time comes from, as the user set it in the archive ("measured",
    // "observed", "estimated", "questionnaire"), or empty to let the program tell. Kept by
    // the archive alone: the data files have no such field, and adding a file again keeps it.
    QString timeSource;

    // A measurement with these values, for the analysis code (FieldValueOf, PartialA8, ...).
    Measurement toMeasurement() const;
};

// What archive queries select; empty or unset members select everything.
struct ArchiveFilter {
    QString employee, tool, location;
    QStringList employees;         // any of these exact names (the spellings of one worker), when given
    std::vector<std::pair<QString, QDate>> employeeDates; // any of these (exact name, start date), when given
    bool like = false;             // case-insensitive SQL patterns (% and _) instead of exact text
    std::optional<QDate> from, to; // start dates, both ends included
    int mode = 0;                  // 0: every mode
    bool includedOnly = false;     // only logs that count in totals (sInclude "Y")
    bool noEmployee = false;       // only logs without an employee
    bool undatedOnly = false;      // only logs without a valid start date
    qint64 id = 0;                 // only the log of that row (ArchiveLog::id); 0: any
};

// One file (or download) the archive has read, with the number of logs seen in it.
struct ArchiveFile {
    QString path;
    QString added; // ISO date and time of its first addition
    int logs = 0;
};

// Counts of one addition.
struct ArchiveAddCounts {
    int added = 0, updated = 0, unchanged = 0;
    ArchiveAddCounts& operator+=(const ArchiveAddCounts& o) {
        added += o.added, updated += o.updated, unchanged += o.unchanged;
        return *this;
    }
};
