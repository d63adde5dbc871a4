// tremora-cli chart FILE --png OUT [--size WxH] [--folder F] and one of
//   --group N --tab "History (Graph)"|"Trend Analysis" [--measurement M] [--param K]
//   --snapshot N [--compare M]
//   --location N
// Draws the chart the program would show into a PNG, offscreen (always in 2D).
#include "CliCommand.h"
#include "CliSelection.h"

#include "analysis/HistoryCharts.h"
#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "analysis/ResultTabs.h"
#include "analysis/ui/ChartPlot.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "files/SafeSave.h"

#include <QBuffer>
#include <QRegularExpression>
#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr,
                 "usage: tremora-cli chart FILE --png OUT [--size WxH] [--folder F]\n"
                 "         (--group N --tab \"History (Graph)\"|\"Trend Analysis\" [--measurement M] [--param K]\n"
                 "          | --snapshot N [--compare M] | --location N)\n");
    return 2;
}

// Returns nullopt after any refusal, which CmdChart turns into exit code 1. The checks build on
// each other: the group must exist before its measurement is looked up, and both must be valid
// before the visible tabs are asked for.
std::optional<ChartData> GroupChart(const CliOptions& o, const Folder& folder) {
    // Without --measurement the first measurement is used, and without --param the value 0.
    int n = 0, measurement = 1, param = 0;
    if (!CliNumber(o, "--group", 1, 1, 32767, n) || !CliNumber(o, "--measurement", 1, 1, 32767, measurement) ||
        !CliNumber(o, "--param", 0, 0, 2, param))
        return std::nullopt;
    if (!folder.aGroups.valid(n)) {
        CliFail(QStringLiteral("the folder has no group %1").arg(n));
        return std::nullopt;
    }
    const MeasurementGroup& g = folder.aGroups.at(n);
    if (!g.aMeasurements.valid(measurement)) {
        CliFail(QStringLiteral("group %1 has no measurement %2").arg(n).arg(measurement));
        return std::nullopt;
    }
    const QString caption = o.value("--tab");
    const int tab = ResultTabOfCaption(caption);
    // An unknown caption gives a negative tab number. It equals neither chart tab, so it is turned
    // away here, before the number is used as an index below; the message then tells an unknown
    // tab from one that is not a chart.
    if (tab != TabHistoryGraph && tab != TabTrendAnalysis) {
        CliFail(tab < 0 ? QStringLiteral("unknown tab \"%1\"").arg(caption)
                        : QStringLiteral("the tab \"%1\" is not a chart").arg(caption));
        return std::nullopt;
    }
    // A tab can be a chart and still not be on show for this group and measurement, so the command
    // refuses what the visible tabs do not include.
    if (!VisibleResultTabs(folder, g, measurement)[static_cast<size_t>(tab)]) {
        CliFail(QStringLiteral("group %1 does not show the tab \"%2\"").arg(n).arg(caption));
        return std::nullopt;
    }
    // The trend chart is drawn from the whole group; the measurement number has only served the
    // visibility check. The history chart is drawn from that one measurement and the chosen
    // parameter.
    if (tab == TabTrendAnalysis)
        return TrendChart(g, gPrefs.gLineWidth);
    return HistoryChart(g.aMeasurements.at(measurement), g.iMode, param, gPrefs.gLineWidth);
}

std::optional<ChartData> SnapshotChartOf(const CliOptions& o, const Folder& folder) {
    int n = 0, other = 0;
    // 0 in other means that no --compare was given. The allowed range starts at 1, so a user
    // cannot type that value.
    if (!CliNumber(o, "--snapshot", 1, 1, 32767, n) || !CliNumber(o, "--compare", 0, 1, 32767, other))
        return std::nullopt;
    // Both numbers go through the same check, and the message names the one that is missing. A 0
    // is skipped, as there is no second snapshot to look for.
    for (int i : {n, other})
        if (i != 0 && !folder.aOctaves.valid(i)) {
            CliFail(QStringLiteral("the folder has no octave snapshot %1").arg(i));
            return std::nullopt;
        }
    if (!other)
        return SnapshotChart(folder.aOctaves.at(n), false);
    // The program's questions are answered Yes and told on stderr.
    ScriptedPrompter prompts;
    prompts.defaultAnswer = Prompter::Answer::Yes;
    auto chart = CompareSnapshots(folder.aOctaves.at(n), folder.aOctaves.at(other), false, prompts);
    // The collected messages are printed before the chart is returned, so they also appear when
    // the comparison yields none.
    for (const QString& m : prompts.messages())
        std::fprintf(stderr, "%s\n", qPrintable(m));
    return chart;
}

std::optional<ChartData> LocationChartOf(const CliOptions& o, const Folder& folder) {
    int n = 0;
    if (!CliNumber(o, "--location", 1, 1, 32767, n))
        return std::nullopt;
    if (!folder.aLocations.valid(n)) {
        CliFail(QStringLiteral("the folder has no survey location %1").arg(n));
        return std::nullopt;
    }
    const SurveyLocation& loc = folder.aLocations.at(n);
    // A location that exists but has no readings is refused with its own message instead of being
    // handed to the chart code.
    if (loc.iReadingCount() == 0) {
        CliFail(QStringLiteral("survey location %1 contains no measurements").arg(n));
        return std::nullopt;
    }
    return LocationChart(loc, false, gPrefs.gLineWidth);
}

int CmdChart(const QStringList& args) {
    CliOptions o;
    if (!ParseCliOptions(args,
                         {QStringLiteral("--group"), QStringLiteral("--tab"), QStringLiteral("--folder"),
                          QStringLiteral("--measurement"), QStringLiteral("--param"), QStringLiteral("--snapshot"),
                          QStringLiteral("--compare"), QStringLiteral("--location"), QStringLiteral("--png"),
                          QStringLiteral("--size")},
                         o) ||
        !o.has("--png"))
        return Usage();
    // Counts which of the three chart kinds were asked for; exactly one is allowed. "--group 1
    // --location 2" counts 2 and "--png x.png" alone counts 0, and both get the usage text.
    const int kinds = int(o.has("--group")) + int(o.has("--snapshot")) + int(o.has("--location"));
    if (kinds != 1 || (o.has("--group") && !o.has("--tab")) || (o.has("--compare") && !o.has("--snapshot")))
        return Usage();
    QSize size(1000, 600);
    if (o.has("--size")) {
        // Each side must have two to five digits, so toInt cannot overflow. "1000x600" gives 1000
        // and 600, "9x600" does not match, and "99999x600" matches but fails the limit below.
        const auto match = QRegularExpression(QStringLiteral("^(\\d{2,5})x(\\d{2,5})$")).match(o.value("--size"));
        // The comma expression prints the message through CliFail and then returns kExitUsage in
        // place of CliFail's own result.
        if (!match.hasMatch())
            return CliFail(QStringLiteral("--size must be WIDTHxHEIGHT in pixels, e.g. 1000x600")), kExitUsage;
        size = QSize(match.captured(1).toInt(), match.captured(2).toInt());
        if (size.width() > 10000 || size.height() > 10000)
            return CliFail(QStringLiteral("--size is at most 10000x10000")), kExitUsage;
    }
    // Checked before anything is loaded or drawn, so a refused output name costs no work. A
    // non-zero result is itself the exit code.
    if (const int refused = RefuseOutputOverInput(o.file, o.value("--png")))
        return refused;
    // Declared at this level so that the loaded data lives until the chart has been built from the
    // folder pointer.
    DataFileContents contents;
    const Folder* folder = LoadViewFolder(o, contents);
    if (!folder)
        return 1;
    // The count above guarantees exactly one kind, so the last branch needs no test of its own. An
    // empty chart means that no picture is made and no file is written.
    std::optional<ChartData> chart;
    if (o.has("--group"))
        chart = GroupChart(o, *folder);
    else if (o.has("--snapshot"))
        chart = SnapshotChartOf(o, *folder);
    else
        chart = LocationChartOf(o, *folder);
    if (!chart)
        return 1;
    const QImage image = RenderChartImage(*chart, size);
    // Encoded in memory, then saved safely: a failed write leaves an old picture as it was.
    QByteArray png;
    QBuffer buffer(&png);
    // QImage::save needs a device that is open for writing. If opening or encoding fails, the
    // command ends before the output file is touched.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return CliFail(QStringLiteral("could not write %1: the picture could not be encoded").arg(o.value("--png")));
    QString error;
    if (!SaveFileSafely(o.value("--png"), png, error))
        return CliFail(error);
    return 0;
}

CliRegistrar reg({"chart",
                  "chart FILE --png OUT [--size WxH] (--group N --tab TAB [--measurement M] [--param K] | --snapshot N "
                  "[--compare M] | --location N)  draws a chart into a PNG",
                  &CmdChart, true});
} // namespace
