#pragma once
// The one way a measurement becomes the text of a table field, for the results grid,
// the clipboard and the printed report alike.

#include "analysis/Calculations.h"
#include "core/FieldCatalogue.h"
#include "model/Records.h"

#include <QLocale>
#include <QString>

// What a field needs beyond the measurement: the group's mode and display unit, the
// criteria, the totals accumulator (null: add nothing) and the locale of numbers.
struct FieldContext {
    int set = SetHARM;
    int mode = ModeHAV;
    int units = 0; // the group's display unit: iUnits of its first measurement
    Criteria criteria;
    GroupTotals* totals = nullptr;
    QLocale locale = DisplayNumberLocale();

    // The context of a group with the program's preferences and the given totals.
    static FieldContext ForGroup(const MeasurementGroup& g, int set, GroupTotals* totals);
};

struct FieldText {
    QString text;
    bool error = false; // the field could not be produced; text is empty
};

// The text of the field with this header for one measurement. Fields that compute
// Ai(8) or the shift VDV write them back into the measurement.
FieldText FieldValueOf(const FieldContext& ctx, const QString& header, Measurement& m);

// The display unit of a group: its first measurement's unit code, 0 when empty.
int GroupDisplayUnits(const MeasurementGroup& g);

// Caption of the third cumulative parameter: "Peak"/"Pk-Pk" for the serial families.
QString PeakParameterName(int integration, const Measurement& m);

// The texts of the totals row under "Ai(8)", "Shift VDV" and "Exposure Points";
// empty for any other header or when that total is not shown.
QString TotalText(const FieldContext& ctx, const QString& header, const GroupTotals& totals);

// The message shown when one field fails.
QString FieldErrorMessage(const QString& header);

// Global form: field of the current folder's current group, measurement index 1-based,
// added to gGroupTotals; a failing field is reported and gives an empty text.
QString FieldValue(int set, int output, int slot, int measurementIndex);
// Global form of MaxDurationText over the current group.
QString MaxDurationText(int measurementIndex, const QString& level, const QString& metric);
