#pragma once
// A results table of a measurement group, without widgets: its columns from a field
// list, the rows' measurements, the totals row and the exposure-points band. Building
// evaluates only the fields that feed the totals; the other cell texts are made when
// asked for, so a group of 32767 measurements opens at once.

#include "analysis/FieldValue.h"

#include <QRgb>
#include <QStringList>
#include <QVector>
#include <vector>

struct ResultsTable {
    int set = SetHARM;
    FieldContext ctx;                 // mode, display unit, criteria, locale (totals: none)
    QVector<int> slotsShown;          // catalogue slot of each column
    QStringList headers;              // header text of each column
    QVector<int> widths;              // screen width of each column, twips
    QVector<int16_t> measurementRows; // measurement index of each measurement row
    GroupTotals totals;               // totals gathered by the build
    bool hasTotalsRow = false;
    QStringList totalsRow;            // one text per column when hasTotalsRow
    int pointsColumn = -1;            // column of "Exposure Points", or -1
    int limitThreshold = 400;         // red band from here: 400 HAV, 529 WBV

    int columnCount() const { return static_cast<int>(slotsShown.size()); }
    int measurementRowCount() const { return static_cast<int>(measurementRows.size()); }
    int rowCount() const { return measurementRowCount() + (hasTotalsRow ? 1 : 0); }
    bool isTotalsRow(int row) const { return hasTotalsRow && row == measurementRowCount(); }
    int columnOf(const QString& header) const { return static_cast<int>(headers.indexOf(header)); }
};

// Builds the table of a group from a field list. rows: measurement indices (1-based);
// empty means every measurement. The group totals are reset and gathered from the
// listed "Ai(8)", "Shift VDV" and "Exposure Points" fields of every row (which also
// refreshes the measurements' Ai(8) and shift VDV); gGroupTotals is left holding them.
ResultsTable BuildResultsTable(MeasurementGroup& g, int set, const FieldIdList& list, QVector<int16_t> rows,
                               bool withTotalsRow, const QLocale& locale = DisplayNumberLocale());

// The same without touching gGroupTotals, for work away from the user-interface thread.
ResultsTable MakeResultsTable(MeasurementGroup& g, int set, const FieldIdList& list, QVector<int16_t> rows,
                              bool withTotalsRow, const QLocale& locale);

// The text of one cell (row 0-based, measurement rows then the totals row).
FieldText ResultsCellText(const ResultsTable& t, MeasurementGroup& g, int row, int column);
// All texts of one measurement row; failing fields are empty and listed in errors.
QStringList ResultsRowTexts(const ResultsTable& t, MeasurementGroup& g, int row, QStringList* errorHeaders = nullptr);

// The user resized a column of a results table: its field keeps that screen width (twips)
// for the rest of the run. Widths are not stored.
void RememberColumnWidth(const ResultsTable& t, int column, int twips);

// Where the red band of a mode's exposure points begins: 529 in WBV groups, else 400.
int PointsLimitThreshold(int mode);

// Exposure-points band colour of a cell's number: green below 100, orange below the
// limit threshold, red from it.
QRgb ExposurePointsBand(double points, int limitThreshold);
// The band colour of a cell of the points column from its text (empty counts as 0).
QRgb ExposurePointsBandOfText(const QString& text, int limitThreshold);

// The clipboard text of a group table: name line, header line (each header followed
// by TAB), empty line, one line per row, and the totals line without line break.
// errorHeaders receives the header of every field that failed.
QString GroupTableClipboardText(MeasurementGroup& g, int set, const FieldIdList& list,
                                const QLocale& locale = DisplayNumberLocale(), QStringList* errorHeaders = nullptr);

// Visibility of the "VDV Calculator" tab: WBV or Custom group with at least one
// acceleration log of time-history kind 1.
bool VdvTabVisible(const MeasurementGroup& g);

inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kTab = QStringLiteral("\t");
