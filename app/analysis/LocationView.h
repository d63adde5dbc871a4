#pragma once
// The readings of a survey location as a table, as clipboard text ("LOGTABLE") and as a
// chart, and the question that offers to delete a location without readings.

#include "analysis/ChartData.h"
#include "model/Records.h"

#include <QStringList>
#include <QVector>

class Prompter;
class TreeControl;

struct LocationTable {
    QStringList headers;     // No, Date, Time, Value, Detector, Filter, Type, Include
    QString alignments;      // one code per column: '<' left, '>' right, '^' centre
    QVector<int> widths;     // twips
    QVector<QStringList> rows; // readings not marked deleted, in order
};

// The cells of one reading: number, date, time, value "##0.00um", detector, filter,
// quantity, "No"/"Yes".
QStringList LocationReadingCells(const LocationReading& r);
LocationTable BuildLocationTable(const SurveyLocation& loc);
// The readings as the location menu copies them.
QString LocationClipboardText(const SurveyLocation& loc);

// The location chart: one category per reading neither deleted nor excluded.
ChartData LocationChart(const SurveyLocation& loc, bool use3D, int lineWidth);

// A 3D chart of more than 200 readings first asks whether to go on; false: draw nothing.
bool ConfirmLocationChart(const SurveyLocation& loc, bool use3D, Prompter& prompts);

// A location without readings: asks whether to delete it. Yes removes its tree node (and
// the Locations node when it was the only child), marks it deleted and the folder
// unsaved, and returns true (the caller shows the home page, view 9).
bool OfferEmptyLocationDeletion(Folder& folder, int locationIndex, TreeControl* tree, Prompter& prompts);

inline const char* const kEmptyLocationQuestion =
    "This location contains no measurements. Would you like to delete it?";
