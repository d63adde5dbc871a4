// tremora-cli summary FILE --group N [--folder F] [--measurement M]: the plain text of
// the log information box (TABs and CR LF) for that measurement.
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/SummaryText.h"

#include <cstdio>

namespace {
// Prints the log information text of one measurement, checking that the group and then the
// measurement exist before either is read.
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli summary FILE --group N [--folder F] [--measurement M]\n");
    return 2;
}

int CmdSummary(const QStringList& args) {
    CliOptions o;
    if (!ParseCliOptions(args, {QStringLiteral("--group"), QStringLiteral("--folder"), QStringLiteral("--measurement")},
                         o) ||
        !o.has("--group"))
        return Usage();
    DataFileContents contents;
    Folder* folder = LoadViewFolder(o, contents);
    if (!folder)
        return 1;
    // The numbers are read after the file is loaded, and a bad one ends with 1, not with the 2 of
    // Usage. Without --measurement the first one is shown.
    int n = 0, measurement = 1;
    if (!CliNumber(o, "--group", 1, 1, 32767, n) || !CliNumber(o, "--measurement", 1, 1, 32767, measurement))
        return 1;
    if (!folder->aGroups.valid(n))
        return CliFail(QStringLiteral("the folder has no group %1").arg(n));
    const MeasurementGroup& g = folder->aGroups.at(n);
    if (!g.aMeasurements.valid(measurement))
        return CliFail(QStringLiteral("group %1 has no measurement %2").arg(n).arg(measurement));
    // SummaryText gives no value when there is no text for the folder; that is reported as a
    // failure, so a script does not take it for an empty summary.
    const auto text = SummaryText(*folder, g, measurement);
    if (!text)
        return CliFail(QStringLiteral("the log information box is not filled for folders of the older instrument"));
    WriteOut(*text);
    return 0;
}

CliRegistrar reg({"summary", "summary FILE --group N [--folder F] [--measurement M]  the log information text",
                  &CmdSummary});
} // namespace
