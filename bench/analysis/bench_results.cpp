// Building and showing the results tabs of a group of 32767 measurements, against the
// time to compute the group totals alone (Ai(8), shift VDV and exposure points of every
// measurement). Prints the medians and their ratio; target: within 1.1x.
#include "../BenchData.h"
#include "analysis/Calculations.h"
#include "analysis/Judgement.h"
#include "analysis/ui/ResultsTableModel.h"
#include "analysis/ui/ResultsView.h"
#include "core/Preferences.h"
#include "model/FolderTable.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {
// Sorts its own copy, so the caller's rounds stay in order. An even count gives the upper of the
// two middle values (v[2] of four), and v must hold at least one value.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// Dereferences the iterator at once, so v must not be empty.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Replaces the whole global workspace. The reset comes before AppendFolder, as main() then looks
// for the group at folder 1, group 1.
void MakeGroup(int mode, int count) {
    Folder f;
    f.sName = "bench";
    MeasurementGroup g = BenchGroup(mode, count, 1);
    AppendGroup(f, g);
    gWorkspace.reset();
    gWorkspace.gCurFolder = AppendFolder(f);
    gWorkspace.gCurGroup = 1;
    gWorkspace.gCurMeasurement = 1;
}
} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, which is when Qt picks its platform. A value already
    // in the environment wins, so the run can also use a real screen.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // atoi gives 0 for text that is no number, so "abc" runs 3 rounds; the minimum also keeps the
    // medians from getting an empty vector.
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    const int count = argc > 2 ? std::clamp(atoi(argv[2]), 1, 32767) : 32767;
    gPrefs.reset();
    MakeGroup(ModeHAV, count);
    MeasurementGroup& g = gWorkspace.gFolders.at(1).aGroups.at(1);
    const Criteria criteria = Criteria::FromPreferences(gPrefs);

    ResultsView view;
    view.resize(1400, 900);
    view.show();
    // Handles the events queued by show() now, so that they don't count in the first round.
    QApplication::processEvents();

    std::vector<double> baseline, built, painted;
    // Volatile, so the compiler can't drop the baseline's sums as unused.
    volatile double sink = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        // New in each round; otherwise the sums would carry over from the round before.
        GroupTotals totals;
        for (Measurement& m : g.aMeasurements) {
            PartialA8(m, g.iMode, &totals);
            ShiftVdv(m, &totals);
            ExposurePoints(m, g.iMode, PointsSpan::Exposure, criteria, &totals);
        }
        sink = sink + totals.gSumA8Squares + double(TotalPoints(totals));
        baseline.push_back(double(t.nsecsElapsed()) / 1e6);

        // Building: every tab's table, the totals, the models behind the grids.
        t.restart();
        view.SetupMeasurementDisplay(0, false);
        built.push_back(double(t.nsecsElapsed()) / 1e6);
        // Showing: the first paint of the visible rows (their texts are made now).
        t.restart();
        // repaint() paints before it returns, where update() would only queue a paint, and it does
        // nothing on a hidden widget.
        view.gridCalculator[0]->viewport()->repaint();
        QApplication::processEvents();
        painted.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double b = Median(baseline), s = Median(built), p = Median(painted);
    std::printf("group of %d measurements, %d rounds (medians)\n", int(g.iMeasurementCount()), rounds);
    std::printf("group totals alone (baseline):   %8.3f ms\n", b);
    std::printf("build results tabs:              %8.3f ms  ratio %.2fx (target 1.1x)\n", s, s / b);
    std::printf("first paint of the visible rows: %8.3f ms  (does not grow with the group)\n", p);
    // Adds the two medians, which is not the median of each round's build plus paint.
    std::printf("build and show:                  %8.3f ms  ratio %.2fx\n", s + p, (s + p) / b);
    // Each minimum is taken on its own, so the figures may come from different rounds.
    std::printf("fastest round: baseline %.3f ms, build %.3f ms (ratio %.2fx), paint %.3f ms\n", Min(baseline),
                Min(built), Min(built) / Min(baseline), Min(painted));
    std::printf("rows in grid: %d, first cell: %s\n", view.calculatorModel[0]->rowCount(),
                qPrintable(view.calculatorModel[0]->cellText(0, 0)));
    std::fflush(stdout);
    return 0;
}
