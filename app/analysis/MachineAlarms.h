#pragma once
// Machine-vibration alarm classes of single-axis machine logs: which kind of alarm a
// measurement gets, the table of captions and status cells for a value, and colours.

#include "model/Records.h"

#include <QRgb>
#include <QString>
#include <vector>

enum AlarmKind : int {
    AlarmNone = 0,
    AlarmMachine = 1,
    AlarmPumpVelocity = 2,
    AlarmPumpDisplacement = 3,
    AlarmBearingVelocity = 4,
    AlarmBearingAcceleration = 5,
};

enum AlarmStatus : int { StatusNormal = 0, StatusAlert = 1, StatusWarning = 2, StatusDanger = 3 };

struct AlarmCell {
    QString caption; // caption cells
    int status = -1; // status cells: 0..3; -1 for a caption cell
    bool isStatus() const { return status >= 0; }
};

// Cells addressed from 1, row by row.
struct AlarmTable {
    int rows = 0;
    int cols = 0;
    std::vector<AlarmCell> cells;
    const AlarmCell& at(int row, int col) const { return cells.at(static_cast<size_t>((row - 1) * cols + (col - 1))); }
    bool hasFixedRow() const { return fixedRow; }
    bool fixedRow = true; // kinds 3 and 4 have no fixed row
};

AlarmKind AlarmKindOf(const QString& application, int integration);
AlarmKind AlarmKindOf(const Measurement& m);
QString AlarmCaption(AlarmKind kind); // "Machine Alarm", ...; empty for none

// The table for a kind and the judged value (mm/s, µm or g as stored); empty for none.
AlarmTable MachineAlarmTable(int kind, double value);
// The value judged: the first of the second parameter's values, as stored.
inline double AlarmValue(const Measurement& m) { return m.adSecondB[0]; }

// Status from zone boundaries; each boundary belongs to the higher zone.
int ZoneStatus(double value, double b1, double b2, double b3);

// The zone boundaries of one status cell of a kind's table: A/B, B/C and C/D (alert,
// warning and danger limits). Rows count the kind's status rows from 1, columns are the
// table's (2, or 3 for the second mounting or power class).
struct AlarmZoneBoundaries {
    double b1 = 0, b2 = 0, b3 = 0;
    int status(double value) const { return ZoneStatus(value, b1, b2, b3); }
};
// Status rows of a kind (0 for none) and whether it has a column 3.
int AlarmStatusRows(int kind);
int AlarmStatusColumns(int kind); // 1 or 2 status columns; 0 for none
// False when the kind has no such cell.
bool AlarmCellBoundaries(int kind, int row, int col, AlarmZoneBoundaries& out);
// The captions of a status cell's row and column as the table shows them (the column's
// is empty for the one-column kinds).
QString AlarmRowCaption(int kind, int row);
QString AlarmColumnCaption(int kind, int col);

QRgb AlarmStatusColour(int status);
QString AlarmStatusWord(int status); // "OK", "Alert", "Warning", "Danger"
// The symbol a status cell's marker box shows (a ticked box for OK and Alert, a cross for
// Warning, a crossed box for Danger), and the font that has these symbols.
QString AlarmMarkerText(int status);
inline const char* const kAlarmMarkerFont = "DejaVu Sans";
// Colours shared with the results grid's exposure-points band.
constexpr QRgb kColourGreen = 0xFF96FF96;  // RGB(150, 255, 150)
constexpr QRgb kColourYellow = 0xFFFFFF00; // RGB(255, 255, 0)
constexpr QRgb kColourOrange = 0xFFFF8000; // RGB(255, 128, 0)
constexpr QRgb kColourRed = 0xFFFF0000;    // RGB(255, 0, 0)
// The clipboard word of a cell colour, or empty when the colour is none of the four.
QString AlarmWordOfColour(QRgb colour);

// Clipboard text of an alarm table, row by row: captions as they stand, status cells
// as the word of their colour; every cell is followed by TAB, every row ends in CR LF.
QString AlarmClipboardText(const AlarmTable& t);
