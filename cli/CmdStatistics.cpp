// tremora-cli statistics: compliance statistics of a worker or a similar exposure group
// (named employees, or every worker of a tool) over their daily A(8) in the archive (TSV).
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"
#include "CliTable.h"

#include "archive/Archive.h"
#include "core/Preferences.h"
#include "worker/GroupStatistics.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli statistics (--employee NAME... | --tool NAME) [--from YYYY-MM-DD]\n"
                         "                              [--to YYYY-MM-DD] [--mode hav|wbv] [--archive URL|PATH]\n"
                         "                              [--xlsx OUT] [--csv OUT]\n");
    return 2;
}

// Takes its own copy of the arguments, because TakeTableOutputs has to remove the output options
// first: the loop below would refuse --xlsx and --csv as unknown.
int CmdStatistics(QStringList args) {
    TableOutputs outputs;
    if (!TakeTableOutputs(args, outputs))
        return Usage();
    ExposureGroup group;
    ExposurePeriod period;
    std::optional<QString> archivePath;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = a == QLatin1String("--employee") || a == QLatin1String("--tool") ||
                            a == QLatin1String("--from") || a == QLatin1String("--to") ||
                            a == QLatin1String("--mode") || a == QLatin1String("--archive");
        // Every option left takes a value, so this one test refuses unknown options, stray words
        // and an option with nothing after it.
        if (!valued || i + 1 >= args.size())
            return Usage();
        const QString value = args[++i];
        if (a == QLatin1String("--employee")) {
            // Several employees make a group; each name once.
            if (group.employees.contains(value)) {
                std::fprintf(stderr, "employee %s is named more than once\n", qPrintable(value));
                return 2;
            }
            group.employees << value;
            continue;
        }
        // The employee branch has already moved on to the next argument, so --employee may be
        // repeated while the other options are held to one use.
        if (!once.first(a))
            return 2;
        if (a == QLatin1String("--tool")) {
            group.tool = value;
        } else if (a == QLatin1String("--archive")) {
            archivePath = value;
        } else if (a == QLatin1String("--mode")) {
            period.mode = ModeFromCode(value);
            if (period.mode == 0) {
                std::fprintf(stderr, "--mode must be hav or wbv\n");
                return 2;
            }
        } else if (!ParseCliDate(value, a == QLatin1String("--from") ? "--from" : "--to",
                                 a == QLatin1String("--from") ? period.from : period.to)) {
            return 2;
        }
    }
    // Equal means both empty or both filled, and either is refused: exactly one of the two must
    // define the group. An empty tool name counts as none.
    if (group.employees.isEmpty() == group.tool.isEmpty()) {
        std::fprintf(stderr, "name the employees (--employee) or a tool (--tool), not both\n");
        return Usage();
    }
    Archive archive;
    if (!OpenCliArchive(archivePath, archive))
        return 1;
    // This command does not load the preferences itself, and gPrefs is read only once
    // OpenCliArchive has succeeded; keep that order.
    const Criteria criteria = Criteria::FromPreferences(gPrefs);
    GroupStatistics stats;
    ExposureNotes notes;
    QString error;
    if (!GroupStatisticsOf(archive, group, period, criteria, stats, notes, error))
        return CliFail(error);
    // The result is held back so that the notes on what was left out follow the table, even when
    // writing it failed. They go to stderr and do not alter the exit code.
    const int code = EmitTable(GroupStatisticsTypedTable(stats), outputs, {}, &archive);
    for (const QString& note : LeftOutNotes(notes))
        std::fprintf(stderr, "note: %s\n", qPrintable(note));
    return code;
}

CliRegistrar reg({"statistics",
                  "statistics --employee NAME...|--tool NAME [--from D] [--to D] [--mode hav|wbv]  compliance "
                  "statistics of repeated days",
                  &CmdStatistics});
} // namespace
