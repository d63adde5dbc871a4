// tremora-cli copy FILE --group N --tab TAB [--folder F] [--measurement M] [--param K]
// tremora-cli copy FILE --location N [--folder F]
// Prints exactly the clipboard text that copying that result tab (or the readings of a
// survey location, "LOGTABLE") would give.
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/FieldValue.h"
#include "analysis/LocationView.h"
#include "analysis/ResultTabs.h"

#include <cstdio>

namespace {


int Usage() {
    std::fprintf(stderr, "usage: tremora-cli copy FILE --group N --tab TAB [--folder F] [--measurement M] [--param K]\n"
                         "       tremora-cli copy FILE --location N [--folder F]\n");
    return 2;
}

int CmdCopy(const QStringList& args) {
    CliOptions o;
    if (!ParseCliOptions(args,
                         {QStringLiteral("--group"), QStringLiteral("--tab"), QStringLiteral("--folder"),
                          QStringLiteral("--measurement"), QStringLiteral("--param"), QStringLiteral("--location")},
                         o))
        return Usage();
    // The first comparison is true when both options are given and also when neither is, so
    // exactly one of --location and --group gets through. A group also needs its --tab.
    if (o.has("--location") == o.has("--group") || (o.has("--group") && !o.has("--tab")))
        return Usage();
    DataFileContents contents;
    Folder* folder = LoadViewFolder(o, contents);
    if (!folder)
        return 1;

    // The location case is finished inside this block. Everything after it can rely on --group and
    // --tab being present.
    if (o.has("--location")) {
        int n = 0;
        if (!CliNumber(o, "--location", 1, 1, 32767, n))
            return 1;
        if (!folder->aLocations.valid(n))
            return CliFail(QStringLiteral("the folder has no survey location %1").arg(n));
        WriteOut(LocationClipboardText(folder->aLocations.at(n)));
        return 0;
    }

    int n = 0, measurement = 1, param = 0;
    // Measurement and parameter are optional and fall back to 1 and 0.
    if (!CliNumber(o, "--group", 1, 1, 32767, n) || !CliNumber(o, "--measurement", 1, 1, 32767, measurement) ||
        !CliNumber(o, "--param", 0, 0, 2, param))
        return 1;
    if (!folder->aGroups.valid(n))
        return CliFail(QStringLiteral("the folder has no group %1").arg(n));
    MeasurementGroup& g = folder->aGroups.at(n);
    // The group is looked up before its measurement, and both before the tabs, because each step
    // uses the object that the one before it has confirmed.
    if (!g.aMeasurements.valid(measurement))
        return CliFail(QStringLiteral("group %1 has no measurement %2").arg(n).arg(measurement));
    const QString caption = o.value("--tab");
    const int tab = ResultTabOfCaption(caption);
    // A negative number means an unknown caption. It must be refused before the cast below, which
    // would turn it into a huge index.
    if (tab < 0)
        return CliFail(QStringLiteral("unknown tab \"%1\"").arg(caption));
    if (!VisibleResultTabs(*folder, g, measurement)[static_cast<size_t>(tab)])
        return CliFail(QStringLiteral("group %1 does not show the tab \"%2\"").arg(n).arg(caption));
    QStringList failed;
    // An empty optional means that the tab has no text form because it copies a chart. Fields that
    // could not be worked out are gathered in failed, and the text is still delivered.
    const auto text = TabClipboardText(g, tab, measurement, param, QLocale(), &failed);
    if (!text)
        return CliFail(QStringLiteral("the tab \"%1\" copies a chart: use tremora-cli chart").arg(caption));
    // Failed fields are told on stderr, so stdout holds nothing but the clipboard text and can be
    // piped on. They do not change the exit code, which stays 0.
    for (const QString& h : failed)
        std::fprintf(stderr, "%s\n", qPrintable(FieldErrorMessage(h)));
    WriteOut(*text);
    return 0;
}

CliRegistrar reg({"copy", "copy FILE --group N --tab TAB [--folder F] [--measurement M] [--param K] | --location N  "
                          "the clipboard text of a result tab or a location",
                  &CmdCopy});
} // namespace
