#pragma once
// The octave-band chart of one snapshot and the comparison of two, without widgets:
// titles, band values, axis titles and the footnotes with their aligned band lines.

#include "analysis/ChartData.h"
#include "model/Records.h"

#include <QStringList>
#include <optional>

class Prompter;

// "16Hz" .. "8kHz".
const QStringList& OctaveBandLabels();

// A band value as "##0.0": at least one whole digit, one decimal, no grouping.
QString BandValueText(double v);
// Spaces that bring reference + value to width; none when already that long.
QString BandFiller(const QString& reference, const QString& value, int width);

// The vertical axis title for a quantity; empty for another quantity (title unchanged).
QString OctaveAxisTitle(const QString& quantity);

QString SnapshotFootnote(const OctaveSnapshot& s);
// The snapshot chart; title is the snapshot's node text.
ChartData SnapshotChart(const OctaveSnapshot& s, bool use3D);

QString ComparisonFootnote(const OctaveSnapshot& current, const OctaveSnapshot& remembered);
ChartData ComparisonChart(const OctaveSnapshot& current, const OctaveSnapshot& remembered, bool use3D);

// The checks before a comparison is drawn: a warning when the quantities differ, a Yes/No
// question when the filters do. nullopt: nothing is drawn.
std::optional<ChartData> CompareSnapshots(const OctaveSnapshot& current, const OctaveSnapshot& remembered, bool use3D,
                                          Prompter& prompts);

// Texts of the comparison.
inline const char* const kCompareArmText = "Click OK, then select the snapshot you wish to compare with.";
inline const char* const kCompareArmTitle = "Compare Snapshots";
// The status text while a comparison waits for its second snapshot.
inline const char* const kCompareWaitingText =
    "Compare Snapshots: select the snapshot to compare with (Escape or Home cancels).";
inline const char* const kCompareTypeWarning = "These snapshots are not the same type and can not be compared.";
inline const char* const kCompareFilterQuestion =
    "These snapshots do not use the same filter.  Do you wish to compare anyway?";
