#pragma once
// The days stored in the archive: per employee (as stored), mode and day, the sums the
// exposure lists add a day's logs into, computed by the layer above under a set of
// criteria. They count only while the logs are at the revision and the criteria have the
// stamp they were computed at; a query at any other finds them stale and computes them
// again first (UseStoredDays), so nothing shown is ever stale.

#include "analysis/Uncertainty.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class Archive;

struct ArchiveDay {
    QString employee; // the employee's NormalisedName: empty for logs without one
    QDate date;
    int mode = 0;
    int logs = 0;
    double a8Squares = 0; // Σ Ai(8)²
    double vdv4 = 0;      // Σ shift VDV⁴
    double points = 0; // Σ exact (unrounded) exposure points
    int reached = 0;   // the day's verdict under the stamp's criteria (StoredVerdict)
    int unusable = 0;  // logs left out as unusable
    SpreadSums a8Spread, vdvSpread; // per time source: Σ Ai(8)⁴, Σ VDV⁸ (Uncertainty.h)
};

struct ArchiveDayFilter {
    std::optional<QString> employee; // as ArchiveDay::employee
    std::optional<QDate> from, to;
    int mode = 0; // 0: any
};

enum class StoredDays {
    Read,      // read reads fresh stored days
    NotStored, // the archive has none and cannot store them now (old, read-only, locked)
    Failed,    // read failed; error says why
};

// A log a change of the logs touched, as it was or is now: its employee as stored and its
// start date (null when undated).
struct ArchiveTouchedLog {
    QString employee;
    QDate date;
};
// The days to replace after such changes: every stored day (any mode) of each key's
// employee (by NormalisedName) and date, and the days those keys have now.
struct ArchiveTouchedDays {
    std::vector<std::pair<QString, QDate>> keys; // each once
    std::vector<ArchiveDay> days;                // of the keys only; a key may have none left
};
// Works out the touched days of the logs (every change of the logs since the days were
// computed at revision `since`); sets whole when computing every day is quicker.
using ComputeTouchedDays = std::function<bool(const std::vector<ArchiveTouchedLog>&, qint64 since,
                                              ArchiveTouchedDays&, bool& whole, QString&)>;

// Has read() read the stored days computed under stamp, computing and storing them first
// when they are stale, all in one transaction: read() sees days and logs as they were
// together. When only the logs changed since, under the same stamp, and the archive
// recorded every change, only the days they touch are computed again (touched()); else
// every day (compute()). The days are computed and stored at most once per change of the
// logs or the criteria. Without compute() only the touched days are brought up to date
// (NotStored, nothing changed, when every day would be computed).
StoredDays UseStoredDays(Archive& archive, const QString& stamp,
                         const std::function<bool(std::vector<ArchiveDay>&, QString&)>& compute,
                         const ComputeTouchedDays& touched, const std::function<bool(QString&)>& read,
                         QString& error);

// The stored days the filter selects, by date, mode and employee (inside read()).
bool ForEachArchiveDay(Archive& archive, const ArchiveDayFilter& filter,
                       const std::function<void(const ArchiveDay&)>& each, QString& error);

// Per employee and mode, over the stored days of the filter that reached a level (its
// employee is ignored), leaving out the employees named in skip.
struct ArchiveReachedDays {
    QString employee;
    int mode = 0;
    int days = 0;
    double highestA8Squares = 0;
    double highestPoints = 0; // exact
    QDate last;
    int highestReached = 0;
};
bool ForEachReachedEmployee(Archive& archive, const ArchiveDayFilter& filter, const QStringList& skip,
                            const std::function<void(const ArchiveReachedDays&)>& each, QString& error);

// The unusable logs of the stored days the filter selects (its employee is ignored).
bool SumStoredUnusable(Archive& archive, const ArchiveDayFilter& filter, int& unusable, QString& error);
