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
