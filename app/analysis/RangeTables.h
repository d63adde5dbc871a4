#pragma once
// Fixed label tables of the instruments: integration, sensitivity, weighting, unit and
// range labels, and the names of the unit codes. Blanks inside the texts are significant.

#include "model/Records.h"

#include <QString>

// Each lookup gives an empty text for an index outside its table.
QString IntegrationName(int integration);  // gIntegrationNames
QString SensitivityName(int sensitivity);  // gSensitivityNames
QString WeightingName(int weighting);      // gWeightingNames
QString UnitLabel(int units, int integration); // gUnitLabels
QString UnitName(int units);               // "Metric", ..., "dB Reference 10-5"
QString RangeLabelAt(int sensitivity, int column); // gRangeLabels

// The range label of a measurement from its own sensitivity, units, integration and range.
QString RangeLabel(int sensitivity, int units, int integration, int range);
QString RangeLabel(const Measurement& m);

constexpr int kIntegrationCount = 3;
constexpr int kSensitivityCount = 5;
constexpr int kWeightingCount = 17;
constexpr int kUnitCount = 5;
constexpr int kRangeColumns = 24;
