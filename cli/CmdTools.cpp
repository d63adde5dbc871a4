// tremora-cli tools [--mode hav|wbv] [--by-location] FILE...: the tool statistics of the
// logs of the data files as TSV (header line, one line per tool), under the program's
// criteria.
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/Calculations.h"
#include "core/Preferences.h"
#include "exposure/ExposureFigures.h"
#include "exposure/ToolStatistics.h"
#include "files/FileManager.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli tools [--mode hav|wbv] [--by-location] FILE...\n");
    return 2;
}

int CmdTools(const QStringList& args) {
    int mode = 0;
    bool byLocation = false;
    QStringList files;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--by-location")) {
            byLocation = true;
        } else if (a == QLatin1String("--mode")) {
            if (++i >= args.size() || (mode = ModeFromCode(args[i])) == 0)
                return Usage();
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage();
        } else {
            files << a;
        }
    }
    if (files.isEmpty())
        return Usage();

    LoadCliPreferences();
    QVector<ToolLog> logs;
    int failed = 0;
    for (const QString& file : files) {
        DataFileContents contents;
        if (!LoadDataFileForCli(file, contents)) {
            ++failed;
            continue;
        }
        for (const Folder& f : contents.folders)
            AppendToolLogs(f, logs);
    }
    if (failed == files.size())
        return 1;
    const Criteria criteria = Criteria::FromPreferences(gPrefs);
    WriteOut(ToolStatisticsText(ComputeToolStatistics(logs, mode, byLocation), byLocation, criteria,
                                QStringLiteral("\n")));
    return failed ? 1 : 0;
}

CliRegistrar reg({"tools",
                  "tools [--mode hav|wbv] [--by-location] FILE...  tool statistics of the files' logs (TSV)",
                  &CmdTools});
} // namespace
