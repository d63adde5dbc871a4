// tremora-cli archive add|list|files|forget|time-source|init|grant|revoke|history|erase: the
// exposure archive from the command line.
// Every subcommand takes --archive URL|PATH; without it the preferences' "ArchiveUrl", or
// the default file in the user's data folder.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"
#include "CliTable.h"

#include "analysis/Uncertainty.h"
#include "archive/Archive.h"
#include "archive/ArchiveAudit.h"
#include "archive/ArchivePseudonym.h"
#include "archive/ArchiveTable.h"
#include "archive/ArchiveTeams.h"
#include "archive/ArchiveTimeSource.h"
#include "archive/ArchiveWorkers.h"
#include "core/Preferences.h"
#include "export/TypedTable.h"
#include "files/FileManager.h"
#include "worker/StoredExposureDays.h"

#include <cstdio>

namespace {
const char* const kUsage =
    "usage: tremora-cli archive add FILE... [--team TEAM] [--archive URL|PATH]\n"
    "       tremora-cli archive list [--employee E] [--tool T] [--location L] [--like] [--from YYYY-MM-DD]\n"
    "                                [--to YYYY-MM-DD] [--mode hav|wbv|single|custom] [--archive URL|PATH]\n"
    "                                [--xlsx OUT] [--csv OUT] [--pseudonymise]\n"
    "       tremora-cli archive files [--archive URL|PATH]\n"
    "       tremora-cli archive forget FILE [--archive URL|PATH]\n"
    "       tremora-cli archive time-source FILE [--log N] measured|observed|estimated|questionnaire\n"
    "                                       [--archive URL|PATH]\n"
    "       tremora-cli archive worker NAME [--protected FROM[:TO]] [--clear-protected] [--team TEAM]\n"
    "                                  [--archive URL|PATH]\n"
    "       tremora-cli archive init [--teams] [--archive URL|PATH]\n"
    "       tremora-cli archive grant USER --team TEAM --role viewer|hygienist|admin [--archive URL]\n"
    "       tremora-cli archive revoke USER --team TEAM [--archive URL]\n"
    "       tremora-cli archive history [--since YYYY-MM-DD] [--file PATH] [--employee NAME] [--archive "
    "URL|PATH]\n"
    "       tremora-cli archive erase --employee NAME [--team TEAM] [--archive URL|PATH]\n";

// Prints the usage of all the subcommands and returns 2, so that a subcommand can end with its
// result in one statement.
int Usage() {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

// What Parse found. values holds only options the subcommand allowed, and a lookup of a missing
// one gives an empty string, so contains() is used where absence matters. files takes every
// argument that is not an option: for grant and revoke it is the user, for worker the name, and
// for time-source the file followed by the source.
struct ArchiveArgs {
    QString archive;
    // Tells an --archive given with an empty value from one left out; only the latter falls back
    // to the default archive.
    bool archiveGiven = false;
    QStringList files;
    QHash<QString, QString> values;
    bool like = false;
    QStringList flags; // the options without a value that were given
};

// Options with a value among valued; --like alone; flags alone; anything else is a file.
// Each option once.
bool Parse(const QStringList& args, const QStringList& valued, bool likeAllowed, ArchiveArgs& out,
           const QStringList& flags = {}) {
    // A false result covers an unknown option, a repeated one and a missing value alike; the
    // subcommands answer it with Usage(). The content of values is not checked here, so each
    // subcommand tests its own dates, numbers and names afterwards.
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (flags.contains(a)) {
            if (!once.first(a))
                return false;
            out.flags << a;
        } else if (a == QLatin1String("--like") && likeAllowed) {
            if (!once.first(a))
                return false;
            out.like = true;
        } else if (a == QLatin1String("--archive") || valued.contains(a)) {
            // i moves on to the value while a still refers to the option's name. The next argument
            // is taken as the value whatever it looks like, even when it starts with two dashes.
            if (++i >= args.size() || !once.first(a))
                return false;
            if (a == QLatin1String("--archive"))
                out.archive = args[i], out.archiveGiven = true;
            else
                out.values.insert(a, args[i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            // Only a double dash marks an option, so a mistyped one is refused instead of being
            // taken for a file. A name with a single dash in front still counts as a file.
            return false;
        } else {
            out.files << a;
        }
    }
    return true;
}

// add and init ask for CreateIfMissing. The other subcommands keep the default MustExist, since
// they work on what an archive already holds. Callers return 1 on failure and print nothing more
// themselves.
bool OpenArchive(const ArchiveArgs& a, Archive& archive, Archive::Access access = Archive::Access::MustExist) {
    return OpenCliArchive(a.archiveGiven ? std::optional<QString>(a.archive) : std::nullopt, archive, access);
}

// Adds the files one by one. A file that fails is reported and skipped, the others are still
// added, and the exit code is then 1: with three files of which the second fails, two count lines
// are printed and the result is 1.
int Add(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--team")}, false, a) || a.files.isEmpty())
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive, Archive::Access::CreateIfMissing))
        return 1;
    // The team has to be set before the first addFile, as it belongs to the archive object and is
    // not passed with each file.
    archive.setTeam(a.values.value(QStringLiteral("--team")));
    int code = 0;
    // Lets the stored days be brought up to date once after the loop, and not at all when no file
    // got in.
    bool added = false; // any file
    for (const QString& file : a.files) {
        ArchiveAddCounts n;
        QString error;
        if (!archive.addFile(file, n, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            code = 1;
            continue;
        }
        added = true;
        WriteOut(QStringLiteral("%1: added %2, updated %3, unchanged %4\n")
                     .arg(file)
                     .arg(n.added)
                     .arg(n.updated)
                     .arg(n.unchanged));
    }
    // The days the files touch, now (logs may also have left a file, which the counts do not
    // show): the next list reads them as stored.
    if (added)
        UpdateTouchedStoredDays(archive, Criteria::FromPreferences(gPrefs), 0);
    return code;
}

// True with out left unset when the option is absent, so an open-ended period needs no special
// case. False only when a given date does not parse.
bool ParseDate(const ArchiveArgs& a, const char* name, std::optional<QDate>& out) {
    const QString key = QString::fromLatin1(name);
    return !a.values.contains(key) || ParseCliDate(a.values.value(key), name, out);
}

// Lists the logs that match the filter. The output options are taken out first, because Parse
// refuses any option it is not told about and would stop at --xlsx or --csv.
int List(QStringList args) {
    ArchiveArgs a;
    TableOutputs outputs;
    if (!TakeTableOutputs(args, outputs) ||
        !Parse(args,
               {QStringLiteral("--employee"), QStringLiteral("--tool"), QStringLiteral("--location"),
                QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--mode")},
               true, a, {QStringLiteral("--pseudonymise")}) ||
        !a.files.isEmpty())
        return Usage();
    ArchiveFilter f;
    f.employee = a.values.value(QStringLiteral("--employee"));
    f.tool = a.values.value(QStringLiteral("--tool"));
    f.location = a.values.value(QStringLiteral("--location"));
    f.like = a.like;
    // A bad date or a period in the wrong order returns 2 at once, without the long usage text and
    // before the archive is opened.
    if (!ParseDate(a, "--from", f.from) || !ParseDate(a, "--to", f.to) || !CliPeriodInOrder(f.from, f.to))
        return 2;
    if (a.values.contains(QStringLiteral("--mode"))) {
        const QStringList modes{QStringLiteral("hav"), QStringLiteral("wbv"), QStringLiteral("single"),
                                QStringLiteral("custom")};
        // indexOf gives -1 for an unknown word, so adding 1 makes 0 the mark of a bad mode and
        // numbers the known ones from 1: hav is 1, wbv 2, single 3 and custom 4. The order of the
        // list therefore fixes the numbers the filter gets and must not change.
        f.mode = int(modes.indexOf(a.values.value(QStringLiteral("--mode")))) + 1;
        if (f.mode == 0)
            return Usage();
    }
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    QList<ArchiveLog> logs;
    QString error;
    ArchivePseudonyms pseudonyms;
    // The pseudonyms are loaded before any log is read. If that fails the command ends here, so a
    // list asked for with codes is never printed with names.
    if (a.flags.contains(QStringLiteral("--pseudonymise")) && !pseudonyms.load(archive, error))
        return CliFail(error);
    if (!archive.logs(f, logs, error))
        return CliFail(error);
    // Names are replaced after the query and before the table is built. The --employee filter
    // therefore still works on the real name, while stdout, the workbook and the CSV file all show
    // the code.
    if (pseudonyms.loaded())
        for (ArchiveLog& log : logs)
            log.employee = pseudonyms.code(log.employee);
    const Criteria criteria = Criteria::FromPreferences(gPrefs);
    const QLocale locale = DisplayNumberLocale(QLocale::c());
    // No data files are read here, so that list is empty. The archive is passed so that EmitTable
    // can refuse an output that would replace one of its files.
    return EmitTable(TypedTableOf(ArchiveListTable(logs, criteria, locale)), outputs, {}, &archive);
}

// Prints each file the archive knows with its number of logs. The text is built completely before
// it is written, and an archive without files gives the header line alone.
int Files(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {}, false, a) || !a.files.isEmpty())
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    QList<ArchiveFile> files;
    QString error;
    if (!archive.files(files, error))
        return CliFail(error);
    QString out = QStringLiteral("File\tLogs\n");
    for (const ArchiveFile& f : files)
        out += QStringLiteral("%1\t%2\n").arg(f.path).arg(f.logs);
    WriteOut(out);
    return 0;
}

// Removes one file's logs from the archive. Exactly one file is required, so a pattern that the
// shell expands to several names ends in the usage text and removes nothing.
int Forget(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {}, false, a) || a.files.size() != 1)
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    archive.setTeam(a.values.value(QStringLiteral("--team")));
    int removed = 0;
    QString error;
    if (!archive.forget(a.files[0], removed, error))
        return CliFail(error);
    WriteOut(QStringLiteral("%1: removed %2\n").arg(a.files[0]).arg(removed));
    // Runs after the removal, so that the stored days no longer count the logs just taken out. It
    // also runs when nothing was removed.
    UpdateTouchedStoredDays(archive, Criteria::FromPreferences(gPrefs), 0);
    return 0;
}

// The place of the file's log n (from 1, in the order dump lists them); false with a message.
bool PlaceOfLog(const QString& file, int n, ArchiveLogPlace& place) {
    DataFileContents contents;
    if (!LoadDataFileForCli(file, contents))
        return false;
    // seen counts across all folders and groups, without starting again at each. If the first
    // folder has groups of 2 and 3 logs, log 4 is the second log of its second group, so the place
    // is {1, 2, 2}. When no log matches, seen has become the total that the message gives.
    int seen = 0;
    for (size_t fi = 0; fi < contents.folders.size(); ++fi) {
        const Folder& f = contents.folders[fi];
        for (int gi = 1; gi <= f.iGroupCount(); ++gi) {
            const MeasurementGroup& g = f.aGroups.at(gi);
            for (int mi = 1; mi <= g.iMeasurementCount(); ++mi)
                if (++seen == n) {
                    // Folders are indexed from 0 here while groups and measurements already run
                    // from 1, so only the folder number is shifted.
                    place = {int(fi) + 1, gi, mi};
                    return true;
                }
        }
    }
    std::fprintf(stderr, "%s holds %d log(s); there is no log %d\n", qPrintable(file), seen, n);
    return false;
}

// Sets how the exposure time of a file's logs was obtained. Both arguments without an option are
// needed, the file first and the source second, and the source is checked before any file or
// archive is opened.
int SetTimeSource(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--log")}, false, a) || a.files.size() != 2)
        return Usage();
    const QString& file = a.files[0];
    const QString& source = a.files[1];
    if (!TimeSourceFromText(source)) {
        std::fprintf(stderr, "the time source must be one of %s\n",
                     qPrintable(TimeSourceTexts().join(QStringLiteral(", "))));
        return Usage();
    }
    // Stays empty without --log, so no single log is picked out. With --log it holds exactly one
    // place.
    QList<ArchiveLogPlace> places;
    if (a.values.contains(QStringLiteral("--log"))) {
        bool ok = false;
        const int n = a.values.value(QStringLiteral("--log")).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "--log must be a log number from 1\n");
            return Usage();
        }
        ArchiveLogPlace place;
        // The number is turned into a place by reading the data file itself, so with --log that
        // file must still be readable, not just known to the archive.
        if (!PlaceOfLog(file, n, place))
            return 1;
        places << place;
    }
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    int changed = 0;
    QString error;
    if (!SetArchiveTimeSource(archive, file, places, source, changed, error))
        return CliFail(error);
    WriteOut(QStringLiteral("%1: time source %2, changed %3\n").arg(file, source.toLower()).arg(changed));
    return 0;
}

// Marks a worker protected (young or pregnant) from FROM to TO (both YYYY-MM-DD, TO left
// out: with no end), or clears the marks; then lists the worker's protected periods.
int Worker(QStringList args) {
    // Taken out before Parse, which is given no flags here and would refuse it as an unknown
    // option.
    const bool clear = args.removeAll(QStringLiteral("--clear-protected")) > 0;
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--protected"), QStringLiteral("--team")}, false, a) ||
        a.files.size() != 1 || args.count(QStringLiteral("--protected")) > 1)
        return Usage();
    const QString employee = a.files[0];
    ProtectedPeriod period;
    period.employee = employee;
    QString error;
    // With neither --protected nor --clear-protected nothing is changed, and the command only
    // lists the periods.
    const bool adding = a.values.contains(QStringLiteral("--protected"));
    if (adding && !ParseProtectedPeriod(a.values.value(QStringLiteral("--protected")), period, error)) {
        std::fprintf(stderr, "--protected: %s\n", qPrintable(error));
        return kExitUsage;
    }
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    archive.setTeam(a.values.value(QStringLiteral("--team")));
    int removed = 0;
    // Clearing comes before adding, so giving both options replaces the old periods with the new
    // one; the other way round the new period would be cleared as well. If clearing fails, nothing
    // is added.
    if ((clear && !ClearProtectedPeriods(archive, employee, removed, error)) ||
        (adding && !SetProtectedPeriod(archive, period, error)))
        return CliFail(error);
    // Read back from the archive after the changes, so the output shows what is stored and not
    // merely what was asked for.
    QList<ProtectedPeriod> periods;
    if (!ProtectedPeriods(archive, employee, periods, error))
        return CliFail(error);
    QString out = QStringLiteral("Employee\tProtected\n");
    for (const ProtectedPeriod& p : periods)
        out += p.employee + QLatin1Char('\t') + ProtectedPeriodText(p) + QLatin1Char('\n');
    WriteOut(out);
    return 0;
}

// Makes sure an archive exists and, with --teams, installs the team support in it. The ready line
// is printed only after both have succeeded.
int Init(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {}, false, a, {QStringLiteral("--teams")}) || !a.files.isEmpty())
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive, Archive::Access::CreateIfMissing))
        return 1;
    QString error;
    const bool teams = a.flags.contains(QStringLiteral("--teams"));
    if (teams && !InstallArchiveTeams(archive, error))
        return CliFail(error);
    WriteOut(QStringLiteral("%1: archive ready%2\n")
                 .arg(archive.description(), teams ? QStringLiteral(", with teams") : QString()));
    return 0;
}

// Serves both grant and revoke, which differ in the --role option, the call made and the line
// printed.
int Grant(const QStringList& args, bool grant) {
    ArchiveArgs a;
    // --role is allowed only for grant; given with revoke it makes Parse fail, so it is not
    // silently ignored.
    const QStringList valued = grant ? QStringList{QStringLiteral("--team"), QStringLiteral("--role")}
                                     : QStringList{QStringLiteral("--team")};
    if (!Parse(args, valued, false, a) || a.files.size() != 1 || !a.values.contains(QStringLiteral("--team")))
        return Usage();
    const QString user = a.files[0];
    const QString team = a.values.value(QStringLiteral("--team"));
    const ArchiveRole role = ArchiveRoleNamed(a.values.value(QStringLiteral("--role")));
    // Revoke takes no role, so role is tested only when granting. A missing or unknown role must
    // stop here, before the archive is opened.
    if (grant && role == ArchiveRole::None)
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    QString error;
    if (grant ? !GrantArchiveRole(archive, user, team, role, error)
              : !RevokeArchiveRole(archive, user, team, error))
        return CliFail(error);
    WriteOut(grant ? QStringLiteral("%1: %2 of team %3\n").arg(user, ArchiveRoleName(role), team)
                   : QStringLiteral("%1: no role in team %2\n").arg(user, team));
    return 0;
}

// Prints the archive's audit entries, narrowed by date, file or employee. Options that are absent
// leave their filter fields empty.
int History(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--since"), QStringLiteral("--file"), QStringLiteral("--employee")},
               false, a) ||
        !a.files.isEmpty())
        return Usage();
    ArchiveHistoryFilter f;
    if (!ParseDate(a, "--since", f.since))
        return 2;
    f.file = a.values.value(QStringLiteral("--file"));
    f.employee = a.values.value(QStringLiteral("--employee"));
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    QList<ArchiveAuditEntry> entries;
    QString error;
    if (!ReadArchiveHistory(archive, f, entries, error))
        return CliFail(error);
    // The empty TableOutputs makes EmitTable print TSV on stdout. With no output file there is
    // nothing to compare, so neither data files nor the archive are passed.
    return EmitTable(TypedTableOf(ArchiveHistoryTable(entries)), {}, {});
}

// Erases one person's data from the archive. There is no question before it, so the name must be
// given through --employee; a bare name counts as a file and is refused, as is a name of blanks
// only.
int Erase(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--employee"), QStringLiteral("--team")}, false, a) ||
        !a.files.isEmpty() || a.values.value(QStringLiteral("--employee")).trimmed().isEmpty())
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    int logs = 0;
    QString error;
    if (!EraseArchivePerson(archive, a.values.value(QStringLiteral("--employee")),
                            a.values.value(QStringLiteral("--team")), logs, error))
        return CliFail(error);
    // Reports only the number of logs, so the erased name does not appear again in the output.
    WriteOut(QStringLiteral("erased: 1 person, %1 logs\n").arg(logs));
    return 0;
}

int CmdArchive(const QStringList& args) {
    if (args.isEmpty())
        return Usage();
    const QString sub = args[0];
    // The subcommand's name is dropped, since Parse would otherwise count it as a file and upset
    // the checks on the number of files.
    const QStringList rest = args.mid(1);
    if (sub == QLatin1String("add"))
        return Add(rest);
    if (sub == QLatin1String("list"))
        return List(rest);
    if (sub == QLatin1String("files"))
        return Files(rest);
    if (sub == QLatin1String("forget"))
        return Forget(rest);
    if (sub == QLatin1String("time-source"))
        return SetTimeSource(rest);
    if (sub == QLatin1String("worker"))
        return Worker(rest);
    if (sub == QLatin1String("init"))
        return Init(rest);
    if (sub == QLatin1String("grant") || sub == QLatin1String("revoke"))
        return Grant(rest, sub == QLatin1String("grant"));
    if (sub == QLatin1String("history"))
        return History(rest);
    if (sub == QLatin1String("erase"))
        return Erase(rest);
    return Usage();
}

// An object at namespace scope, so its constructor runs at program start and receives the
// command's name, its help line and its handler.
CliRegistrar reg({"archive",
                  "archive add|list|files|forget|time-source|worker|init|grant|revoke|history|erase ... "
                  "[--archive URL|PATH]  the exposure archive",
                  &CmdArchive});
} // namespace
