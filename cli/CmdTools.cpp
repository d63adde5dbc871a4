// tremora-cli tools [--archive URL|PATH] [--mode hav|wbv] [--by-location] [FILE...]: the
// tool statistics of the logs of the data files, or without files of the exposure archive,
// as TSV (header line, one line per tool), under the program's criteria.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliProfiles.h"
#include "CliSelection.h"
#include "CliTable.h"

#include "analysis/Calculations.h"
#include "archive/Archive.h"
#include "core/Preferences.h"
#include "export/FieldCells.h"
#include "analysis/ExposureFigures.h"
#include "tools/ToolStatistics.h"
#include "files/FileManager.h"
#include "profiles/ProfileCatalogue.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli tools [--archive URL|PATH] [--mode hav|wbv] [--by-location] "
                         "[--profile NAME] [--xlsx OUT] [--csv OUT] [FILE...]\n");
    return 2;
}

// The logs of the files; false when none could be read. failed counts the unreadable ones.
bool FileLogs(const QStringList& files, QVector<ToolLog>& logs, int& failed) {
    // Also serves the caller, which builds its criteria from gPrefs after this returns and loads
    // no preferences itself when files are given.
    LoadCliPreferences();
    failed = 0;
    for (const QString& file : files) {
        DataFileContents contents;
        if (!LoadDataFileForCli(file, contents)) {
            ++failed;
            continue;
        }
        for (const Folder& f : contents.folders)
            AppendToolLogs(f, logs);
    }
    // One readable file is enough: with three files, two failures give 2 < 3 and the run goes on,
    // three give 3 < 3 and it stops. An empty list would count as failure too, but the caller
    // comes here only with files.
    return failed < files.size();
}

int CmdTools(QStringList args) {
    // Zero means that no --mode was given. It cannot be mistaken for a chosen mode, since a code
    // for which ModeFromCode returns 0 is refused below.
    int mode = 0;
    bool byLocation = false;
    std::optional<QString> archivePath;
    std::optional<QString> profileName;
    QStringList files;
    TableOutputs outputs;
    if (!TakeTableOutputs(args, outputs))
        return Usage();
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--")) && !once.first(a))
            return Usage();
        if (a == QLatin1String("--by-location")) {
            byLocation = true;
        } else if (a == QLatin1String("--mode")) {
            // The bounds test must stay first, as it also steps on to the value that the
            // assignment then reads.
            if (++i >= args.size() || (mode = ModeFromCode(args[i])) == 0)
                return Usage();
        } else if (a == QLatin1String("--archive")) {
            if (++i >= args.size())
                return Usage();
            archivePath = args[i];
        } else if (a == QLatin1String("--profile")) {
            if (++i >= args.size())
                return Usage();
            profileName = args[i];
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage();
        } else {
            files << a;
        }
    }
    // Tests whether the option was given, not its text, so an empty --archive value clashes with
    // files too.
    if (archivePath && !files.isEmpty()) {
        std::fprintf(stderr, "--archive reads the archive: give it without data files\n");
        return Usage();
    }

    QList<CriteriaProfile> profile;
    // An unknown profile ends the command before the archive or any data file is opened.
    if (profileName && !ProfilesOfOption(*profileName, true, profile))
        return kExitUsage;
    QVector<ToolStats> rows;
    int failed = 0, unusable = 0;
    // Declared outside the branch because EmitTable is handed the open archive further down.
    Archive archive;
    if (files.isEmpty()) {
        if (!OpenCliArchive(archivePath, archive))
            return kExitFailed;
        QString error;
        std::vector<ArchiveToolSum> sums;
        if (!ArchiveToolSumsOf(archive, sums, error))
            return CliFail(error);
        rows = ToolStatisticsOfSums(sums, mode, byLocation);
        // Counted from the same input and mode as the rows, so that the note below matches the
        // table.
        unusable = UnusableToolSums(sums, mode);
    } else {
        QVector<ToolLog> logs;
        if (!FileLogs(files, logs, failed))
            return kExitFailed;
        rows = ComputeToolStatistics(logs, mode, byLocation);
        unusable = UnusableToolLogs(logs, mode);
    }
    // A profile's values as the Tools page takes them (a tool's magnitude has no axis).
    const Criteria criteria = PlanningCriteria(
        profile.isEmpty() ? std::nullopt : std::optional(profile.first()), Criteria::FromPreferences(gPrefs));
    // Files get '.' decimals whatever the locale, so that numbers stay numbers.
    const QLocale locale = outputs.any() ? ExportLocale() : DisplayNumberLocale();
    // The archive is passed on only when it was opened; a run over files passes a null pointer and
    // the file names instead.
    const int code = EmitTable(ToolStatisticsTable(rows, byLocation, criteria, locale), outputs, files,
                               archive.isOpen() ? &archive : nullptr);
    if (unusable > 0)
        std::fprintf(stderr, "note: %d log(s) with unusable values left out\n", unusable);
    for (const QString& merged : MergedToolNotes(rows))
        std::fprintf(stderr, "note: spellings merged: %s\n", qPrintable(merged));
    // A failure to write the table comes first. Otherwise unreadable files still make the run
    // fail: with one bad file of three, the table of the other two is written and the exit code is
    // kExitFailed. Logs with unusable values only cause a note.
    return code ? code : failed ? kExitFailed : kExitOk;
}

CliRegistrar reg({"tools",
                  "tools [--archive A] [--mode hav|wbv] [--by-location] [FILE...] [--profile P]  tool statistics of the "
                  "files' logs, or of the archive without files (TSV)",
                  &CmdTools});
} // namespace
