// tremora-cli archive add|list|files|forget|time-source: the exposure archive from the command line.
// Every subcommand takes --archive URL|PATH; without it the preferences' "ArchiveUrl", or
// the default file in the user's data folder.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"
#include "CliTable.h"

#include "archive/Archive.h"
#include "analysis/Uncertainty.h"
#include "archive/ArchiveTable.h"
#include "archive/ArchiveTimeSource.h"
#include "archive/ArchiveWorkers.h"
#include "files/FileManager.h"
#include "core/Preferences.h"
#include "export/TypedTable.h"

#include <cstdio>

namespace {
const char* const kUsage =
    "usage: tremora-cli archive add FILE... [--archive URL|PATH]\n"
    "       tremora-cli archive list [--employee E] [--tool T] [--location L] [--like] [--from YYYY-MM-DD]\n"
    "                                [--to YYYY-MM-DD] [--mode hav|wbv|single|custom] [--archive URL|PATH]\n"
    "                                [--xlsx OUT] [--csv OUT]\n"
    "       tremora-cli archive files [--archive URL|PATH]\n"
    "       tremora-cli archive forget FILE [--archive URL|PATH]\n"
    "       tremora-cli archive time-source FILE [--log N] measured|observed|estimated|questionnaire\n"
    "                                       [--archive URL|PATH]\n"
    "       tremora-cli archive worker NAME [--protected FROM[:TO]] [--clear-protected] [--archive URL|PATH]\n";

int Usage() {
    std::fprintf(stderr, "%s", kUsage);
    return 2;
}

struct ArchiveArgs {
    QString archive;
    bool archiveGiven = false;
    QStringList files;
    QHash<QString, QString> values;
    bool like = false;
};

// Options with a value among valued; --like alone; anything else is a file.
// Each option once.
bool Parse(const QStringList& args, const QStringList& valued, bool likeAllowed, ArchiveArgs& out) {
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--like") && likeAllowed) {
            if (!once.first(a))
                return false;
            out.like = true;
        } else if (a == QLatin1String("--archive") || valued.contains(a)) {
            if (++i >= args.size() || !once.first(a))
                return false;
            if (a == QLatin1String("--archive"))
                out.archive = args[i], out.archiveGiven = true;
            else
                out.values.insert(a, args[i]);
        } else if (a.startsWith(QLatin1String("--"))) {
            return false;
        } else {
            out.files << a;
        }
    }
    return true;
}

bool OpenArchive(const ArchiveArgs& a, Archive& archive, Archive::Access access = Archive::Access::MustExist) {
    return OpenCliArchive(a.archiveGiven ? std::optional<QString>(a.archive) : std::nullopt, archive, access);
}

int Add(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {}, false, a) || a.files.isEmpty())
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive, Archive::Access::CreateIfMissing))
        return 1;
    int code = 0;
    for (const QString& file : a.files) {
        ArchiveAddCounts n;
        QString error;
        if (!archive.addFile(file, n, error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            code = 1;
            continue;
        }
        WriteOut(QStringLiteral("%1: added %2, updated %3, unchanged %4\n")
                     .arg(file)
                     .arg(n.added)
                     .arg(n.updated)
                     .arg(n.unchanged));
    }
    return code;
}

bool ParseDate(const ArchiveArgs& a, const char* name, std::optional<QDate>& out) {
    const QString key = QString::fromLatin1(name);
    return !a.values.contains(key) || ParseCliDate(a.values.value(key), name, out);
}

int List(QStringList args) {
    ArchiveArgs a;
    TableOutputs outputs;
    if (!TakeTableOutputs(args, outputs) ||
        !Parse(args,
               {QStringLiteral("--employee"), QStringLiteral("--tool"), QStringLiteral("--location"),
                QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--mode")},
               true, a) ||
        !a.files.isEmpty())
        return Usage();
    ArchiveFilter f;
    f.employee = a.values.value(QStringLiteral("--employee"));
    f.tool = a.values.value(QStringLiteral("--tool"));
    f.location = a.values.value(QStringLiteral("--location"));
    f.like = a.like;
    if (!ParseDate(a, "--from", f.from) || !ParseDate(a, "--to", f.to) || !CliPeriodInOrder(f.from, f.to))
        return 2;
    if (a.values.contains(QStringLiteral("--mode"))) {
        const QStringList modes{QStringLiteral("hav"), QStringLiteral("wbv"), QStringLiteral("single"),
                                QStringLiteral("custom")};
        f.mode = int(modes.indexOf(a.values.value(QStringLiteral("--mode")))) + 1;
        if (f.mode == 0)
            return Usage();
    }
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    QList<ArchiveLog> logs;
    QString error;
    if (!archive.logs(f, logs, error))
        return CliFail(error);
    const Criteria criteria = Criteria::FromPreferences(gPrefs);
    const QLocale locale = DisplayNumberLocale(QLocale::c());
    return EmitTable(TypedTableOf(ArchiveListTable(logs, criteria, locale)), outputs, {}, &archive);
}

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

int Forget(const QStringList& args) {
    ArchiveArgs a;
    if (!Parse(args, {}, false, a) || a.files.size() != 1)
        return Usage();
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    int removed = 0;
    QString error;
    if (!archive.forget(a.files[0], removed, error))
        return CliFail(error);
    WriteOut(QStringLiteral("%1: removed %2\n").arg(a.files[0]).arg(removed));
    return 0;
}

// The place of the file's log n (from 1, in the order dump lists them); false with a message.
bool PlaceOfLog(const QString& file, int n, ArchiveLogPlace& place) {
    DataFileContents contents;
    if (!LoadDataFileForCli(file, contents))
        return false;
    int seen = 0;
    for (size_t fi = 0; fi < contents.folders.size(); ++fi) {
        const Folder& f = contents.folders[fi];
        for (int gi = 1; gi <= f.iGroupCount(); ++gi) {
            const MeasurementGroup& g = f.aGroups.at(gi);
            for (int mi = 1; mi <= g.iMeasurementCount(); ++mi)
                if (++seen == n) {
                    place = {int(fi) + 1, gi, mi};
                    return true;
                }
        }
    }
    std::fprintf(stderr, "%s holds %d log(s); there is no log %d\n", qPrintable(file), seen, n);
    return false;
}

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
    QList<ArchiveLogPlace> places;
    if (a.values.contains(QStringLiteral("--log"))) {
        bool ok = false;
        const int n = a.values.value(QStringLiteral("--log")).toInt(&ok);
        if (!ok || n < 1) {
            std::fprintf(stderr, "--log must be a log number from 1\n");
            return Usage();
        }
        ArchiveLogPlace place;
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
    const bool clear = args.removeAll(QStringLiteral("--clear-protected")) > 0;
    ArchiveArgs a;
    if (!Parse(args, {QStringLiteral("--protected")}, false, a) || a.files.size() != 1 ||
        args.count(QStringLiteral("--protected")) > 1)
        return Usage();
    const QString employee = a.files[0];
    ProtectedPeriod period;
    period.employee = employee;
    QString error;
    const bool adding = a.values.contains(QStringLiteral("--protected"));
    if (adding && !ParseProtectedPeriod(a.values.value(QStringLiteral("--protected")), period, error)) {
        std::fprintf(stderr, "--protected: %s\n", qPrintable(error));
        return kExitUsage;
    }
    Archive archive;
    if (!OpenArchive(a, archive))
        return 1;
    int removed = 0;
    if ((clear && !ClearProtectedPeriods(archive, employee, removed, error)) ||
        (adding && !SetProtectedPeriod(archive, period, error)))
        return CliFail(error);
    QList<ProtectedPeriod> periods;
    if (!ProtectedPeriods(archive, employee, periods, error))
        return CliFail(error);
    QString out = QStringLiteral("Employee\tProtected\n");
    for (const ProtectedPeriod& p : periods)
        out += p.employee + QLatin1Char('\t') + ProtectedPeriodText(p) + QLatin1Char('\n');
    WriteOut(out);
    return 0;
}

int CmdArchive(const QStringList& args) {
    if (args.isEmpty())
        return Usage();
    const QString sub = args[0];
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
    return Usage();
}

CliRegistrar reg({"archive",
                  "archive add|list|files|forget|time-source|worker ... [--archive URL|PATH]  the exposure archive",
                  &CmdArchive});
} // namespace
