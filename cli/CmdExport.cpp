// tremora-cli export FILE --out OUT [--folder F] [--group N] [--histories]
// Writes the results tables of a data file as a workbook (OUT ends in .xlsx), one CSV
// file (.csv: one group's results table) or a folder of CSV files (any other OUT).
// Without --folder and --group every folder of the file is exported.
#include "CliCommand.h"
#include "CliSelection.h"

#include "export/SurveyExport.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(
        stderr, "usage: tremora-cli export FILE --out OUT (.xlsx | .csv | a folder) [--folder F] [--group N] "
                "[--histories]\n");
    return 2;
}

int CmdExport(const QStringList& args) {
    QStringList rest = args;
    const qsizetype historiesGiven = rest.removeAll(QStringLiteral("--histories"));
    if (historiesGiven > 1) {
        std::fprintf(stderr, "option --histories is given more than once\n");
        return Usage();
    }
    const bool histories = historiesGiven > 0;
    CliOptions o;
    if (!ParseCliOptions(
            rest, {QStringLiteral("--out"), QStringLiteral("--folder"), QStringLiteral("--group")}, o) ||
        !o.has("--out") || o.value("--out").isEmpty())
        return Usage();
    int group = 0;
    if (!CliNumber(o, "--group", 0, 1, 32767, group))
        return Usage();
    const QString out = o.value("--out");
    if (const int code = RefuseOutputOverInput(o.file, out))
        return code;
    if (ExportFormatOf(out) == ExportFormat::Csv && histories) {
        std::fprintf(stderr, "--histories needs a workbook (.xlsx) or a folder\n");
        return Usage();
    }
    DataFileContents contents;
    Folder* folder = LoadViewFolder(o, contents);
    if (!folder)
        return 1;
    SurveyExportRequest request;
    request.histories = histories;
    request.group = group;
    if (group > 0 && !folder->aGroups.valid(group))
        return CliFail(QStringLiteral("the folder has no group %1").arg(group));
    if (o.has("--folder") || group > 0)
        request.folders.push_back(*folder);
    else
        request.folders = contents.folders;
    SurveyExport job(std::move(request));
    QString error;
    if (!job.write(out, {}, error))
        return CliFail(error);
    return 0;
}

CliRegistrar reg({"export",
                  "export FILE --out OUT (.xlsx | .csv | a folder) [--folder F] [--group N] [--histories]  "
                  "the results tables as a workbook or CSV files",
                  &CmdExport});
} // namespace
