// tremora-cli report FILE [--folder F] --pdf OUT [--portrait] and one of
//   --group N --tab TAB [--measurement M]
//   --location N [--chart]
//   --snapshot N [--compare M]
// Writes the report the program prints for that view into a PDF (landscape unless told),
// without a display or a printer. OUT appears only when the whole report was written.
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/OctaveCharts.h"
#include "analysis/ResultTabs.h"
#include "core/AppState.h"
#include "core/ScriptedPrompter.h"
#include "files/SafeSave.h"
#include "print/PdfReport.h"
#include "print/ui/ReportCharts.h"

#include <cstdio>

namespace {
// Turns one choice of view in a data file into a ReportSelection and has it written as a PDF.
// CmdReport checks the combination of options and the output path before it loads the file, then
// lets one of the three selection functions check the numbers against the folder and fill the
// selection. Those functions print their own message and return false, which CmdReport turns into
// exit code 1. Wrong combinations of options end with 2.
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli report FILE --pdf OUT [--portrait] [--folder F]\n"
                         "         (--group N --tab TAB [--measurement M] | --location N [--chart]\n"
                         "          | --snapshot N [--compare M])\n");
    return 2;
}

// Checks from the outside in, because each step needs the one before: the group must exist before
// at(n) is called, and the measurement must exist before the visible tabs are worked out for it. s
// is filled after the last check has passed.
bool GroupSelection(const CliOptions& o, Folder& folder, ReportSelection& s) {
    int n = 0, measurement = 1;
    if (!CliNumber(o, "--group", 1, 1, 32767, n) || !CliNumber(o, "--measurement", 1, 1, 32767, measurement))
        return false;
    // The comma operator drops the exit code of CliFail; the call is there for its message, and
    // the function returns false.
    if (!folder.aGroups.valid(n))
        return CliFail(QStringLiteral("the folder has no group %1").arg(n)), false;
    const MeasurementGroup& g = folder.aGroups.at(n);
    if (!g.aMeasurements.valid(measurement))
        return CliFail(QStringLiteral("group %1 has no measurement %2").arg(n).arg(measurement)), false;
    const QString caption = o.value("--tab");
    const int tab = ResultTabOfCaption(caption);
    // A negative tab must stop here, as it is used below as an index after a cast to size_t.
    if (tab < 0)
        return CliFail(QStringLiteral("unknown tab \"%1\"").arg(caption)), false;
    // A caption can be a known tab and still be refused, because which tabs show depends on the
    // folder, the group and the measurement.
    if (!VisibleResultTabs(folder, g, measurement)[static_cast<size_t>(tab)])
        return CliFail(QStringLiteral("group %1 does not show the tab \"%2\"").arg(n).arg(caption)), false;
    s.view = ViewGroupTable;
    s.index = n;
    s.measurement = measurement;
    s.tab = tab;
    return true;
}

bool LocationSelection(const CliOptions& o, bool chart, Folder& folder, ReportSelection& s) {
    int n = 0;
    if (!CliNumber(o, "--location", 1, 1, 32767, n))
        return false;
    if (!folder.aLocations.valid(n))
        return CliFail(QStringLiteral("the folder has no survey location %1").arg(n)), false;
    // --chart changes the view and nothing else; the location is checked the same way for table
    // and chart.
    s.view = chart ? ViewLocationChart : ViewLocationTable;
    s.index = n;
    return true;
}

bool SnapshotSelection(const CliOptions& o, Folder& folder, ReportSelection& s) {
    int n = 0, other = 0;
    if (!CliNumber(o, "--snapshot", 1, 1, 32767, n) || !CliNumber(o, "--compare", 0, 1, 32767, other))
        return false;
    // other is 0 when --compare was not given, so 0 is skipped here and selects the single chart
    // below. With --snapshot 3 --compare 5 both 3 and 5 must exist.
    for (int i : {n, other})
        if (i != 0 && !folder.aOctaves.valid(i))
            return CliFail(QStringLiteral("the folder has no octave snapshot %1").arg(i)), false;
    s.view = other ? ViewOctaveCompare : ViewOctaveChart;
    s.index = n;
    if (!other)
        return true;
    // The program's checks before a comparison: its questions are answered Yes and told
    // on stderr; snapshots of different quantities are not compared.
    ScriptedPrompter prompts;
    prompts.defaultAnswer = Prompter::Answer::Yes;
    const bool comparable = CompareSnapshots(folder.aOctaves.at(n), folder.aOctaves.at(other), false, prompts).has_value();
    for (const QString& m : prompts.messages())
        std::fprintf(stderr, "%s\n", qPrintable(m));
    // The messages are printed before this test, so what the check had to say reaches the user
    // when the comparison is refused too.
    if (!comparable)
        return false;
    // s borrows the snapshot from the folder, so the folder must outlive the selection.
    s.compare = &folder.aOctaves.at(other);
    return true;
}

int CmdReport(const QStringList& given) {
    QStringList args = given;
    // The two flags take no value, so they are removed before ParseCliOptions, which is given just
    // the options with values. The counts returned by removeAll reveal a repeated flag.
    const qsizetype portraits = args.removeAll(QStringLiteral("--portrait"));
    const qsizetype charts = args.removeAll(QStringLiteral("--chart"));
    if (portraits > 1 || charts > 1) {
        std::fprintf(stderr, "option %s is given more than once\n", portraits > 1 ? "--portrait" : "--chart");
        return Usage();
    }
    const bool portrait = portraits > 0;
    const bool chart = charts > 0;
    CliOptions o;
    if (!ParseCliOptions(args,
                         {QStringLiteral("--group"), QStringLiteral("--tab"), QStringLiteral("--folder"),
                          QStringLiteral("--measurement"), QStringLiteral("--snapshot"), QStringLiteral("--compare"),
                          QStringLiteral("--location"), QStringLiteral("--pdf")},
                         o) ||
        !o.has("--pdf"))
        return Usage();
    // Exactly one kind of view must be chosen: --group 2 --location 1 counts 2 and is refused. The
    // test below also ties --tab to --group in both directions, and --measurement, --compare and
    // --chart to the option they refine.
    const int kinds = int(o.has("--group")) + int(o.has("--snapshot")) + int(o.has("--location"));
    if (kinds != 1 || o.has("--group") != o.has("--tab") || (o.has("--measurement") && !o.has("--group")) ||
        (o.has("--compare") && !o.has("--snapshot")) || (chart && !o.has("--location")))
        return Usage();
    if (const int refused = RefuseOutputOverInput(o.file, o.value("--pdf")))
        return refused;
    // The PDF is saved the safe way, and so never over a device or a pipe.
    if (const QString why = UnsafeSaveTarget(o.value("--pdf")); !why.isEmpty())
        return CliFail(why);
    // contents holds the folders that folder and s point to, so it must stay alive until the PDF
    // is written.
    DataFileContents contents;
    Folder* folder = LoadViewFolder(o, contents);
    if (!folder)
        return 1;
    ReportSelection s;
    s.folder = folder;
    const bool chosen = o.has("--group")      ? GroupSelection(o, *folder, s)
                        : o.has("--location") ? LocationSelection(o, chart, *folder, s)
                                              : SnapshotSelection(o, *folder, s);
    if (!chosen)
        return 1;
    ScriptedPrompter prompts;
    const PdfReportResult r = WriteReportPdf(o.value("--pdf"), s, !portrait, ChartReportPicture, prompts);
    // Messages are shown whether or not the report succeeded, ahead of any error.
    for (const QString& m : prompts.messages())
        std::fprintf(stderr, "%s\n", qPrintable(m));
    if (!r.ok)
        return CliFail(r.error);
    return 0;
}

CliRegistrar reg({"report",
                  "report FILE --pdf OUT [--portrait] (--group N --tab TAB [--measurement M] | --location N [--chart] "
                  "| --snapshot N [--compare M])  writes the printed report into a PDF",
                  &CmdReport, true});
} // namespace
