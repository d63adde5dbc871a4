#pragma once
// The per-tool sums the tool statistics are made of, kept in the archive by mode, tool and
// location as stored (archive_tool_sums): brought up to date from the recorded changes of
// the logs, so that a change adds or takes away only the logs it touches, and computed in
// full only when the archive has no record of what changed. What a log adds (which logs
// count, the magnitude) is the layer above's: it is handed in as a function.

#include <QString>
#include <functional>
#include <vector>

class Archive;

// A sum of doubles kept to the last bit of each term (Neumaier's compensation): sums over
// the same logs agree whatever order they were added or taken away in.
struct ArchiveExactSum {
    double high = 0, low = 0;
    void add(double v);
    double value() const { return high + low; }
};

struct ArchiveToolSum {
    int mode = 0;
    QString tool, location; // as stored
    qint64 logs = 0;        // logs counted (those with no magnitude too)
    qint64 n = 0;           // logs with a magnitude
    qint64 unusable = 0;    // logs of a magnitude that cannot be judged (left out)
    ArchiveExactSum sumA, sumA2;
    double minA = 0, maxA = 0;
    QString first, last; // ISO dates of the logs with a magnitude and a date; empty when none
};

// A log, or a change of one, as the tool sums see it.
struct ArchiveToolRow {
    int mode = 0;
    QString tool, location;
    bool included = false;
    double x = 0, y = 0, z = 0;
    QString date; // ISO; empty when the log has none
};

// Adds the row to its sum (sign +1) or takes it away (-1). False when taking it away
// leaves a minimum, maximum or date the sum cannot know without its other logs: the sum is
// then computed again from them.
using ArchiveToolCount = std::function<bool(const ArchiveToolRow& row, int sign, ArchiveToolSum& sum)>;

enum class StoredToolSums {
    Read,      // the sums are fresh and in out
    NotStored, // the archive keeps none or cannot store them now (old, read-only, locked)
    Failed,    // error says why
};

// Every tool sum of the archive, brought up to date first when the logs changed.
StoredToolSums UseToolSums(Archive& archive, const ArchiveToolCount& count, std::vector<ArchiveToolSum>& out,
                           QString& error);

// Calls each for every log of the archive (one scan), for an archive that keeps no sums.
bool ForEachToolRow(Archive& archive, const std::function<void(const ArchiveToolRow&)>& each, QString& error);
