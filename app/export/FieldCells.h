#pragma once
// The results grid's field texts as spreadsheet cells: numbers as numbers with the
// grid's decimals, dates, clock times and durations as the spreadsheet's own values,
// anything that does not read as its field's kind (">24 hrs", a damaged date) as text.
// The texts come from FieldValue with a locale of '.' and no grouping, so the numbers
// are exactly the grid's.

#include "export/ExportTable.h"

#include <QLocale>
#include <QString>

enum class FieldKind : uint8_t { Text, Number, Clock, Date, Duration };

// The kind of a field by its header ("X" a number, "Time" a clock time, "Exp" a duration).
FieldKind FieldKindOf(const QString& header);

// The cell of a field's text; text that does not read as the kind stays text.
ExportCell FieldCell(FieldKind kind, const QString& text);
// A number as FieldValue writes it ("-12.50"): its value and decimals; false otherwise.
bool ReadShownNumber(const QString& text, double& value, int& decimals);

// The unit a field's numbers are in for a group of this display unit and integration
// (its first measurement's); empty for fields without one.
QString FieldUnit(const QString& header, int set, int units, int integration);
// The unit of vibration dose values in a display unit ("ms-1.75").
QString VdvUnitLabel(int units);

// The locale the exported texts are made in: '.' decimals, no digit grouping.
QLocale ExportLocale();

// A column width in characters for a screen width in twips.
double WidthOfTwips(int twips);
