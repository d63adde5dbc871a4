/*
 * Maps numeric measurement codes to fixed display texts. Reads end in Lookup, which checks the
 * index against the table's own size; for the two-dimensional tables the row is checked before
 * that. RangeLabel does the one real calculation, turning units, integration and range into a
 * column of kRangeLabels. The tables are constants, so no call affects another.
 */
#include "analysis/RangeTables.h"

#include <array>

namespace {
constexpr std::array<const char*, kIntegrationCount> kIntegrationNames{"Displacement", "Velocity", "Acceleration"};
// Codes 0 and 3 share a text, as do 1 and 4, so a name can not be turned back into its code. Their
// rows in kRangeLabels do differ.
constexpr std::array<const char*, kSensitivityCount> kSensitivityNames{"10  mV/g", "100 mV/g", "1000 mV/g", "10  mV/g",
                                                                       "100 mV/g"};
constexpr std::array<const char*, kWeightingCount> kWeightingNames{"Wb", "Wc", "Wd", "We", "Wh", "Wj", "Wk", "Wm", "Ws",
                                                                   "Fa", "Fb", "Fc", "F1", "Fk", "Wfl", "Wlp", "Whp"};
constexpr std::array<const char*, kUnitCount> kUnitNames{"Metric", "Imperial", "g", "dB Reference 10-6",
                                                         "dB Reference 10-5"};
// Unit code × integration (displacement, velocity, acceleration).
constexpr std::array<std::array<const char*, kIntegrationCount>, kUnitCount> kUnitLabels{{
    {"mm", "mms-1", "ms-2"},
    {"mm", "mms-1", "fts-2"},
    {"mm", "mms-1", "g"},
    {"dB", "dB", "dB"},
    {"dB", "dB", "dB"},
}};

// Sensitivity × column; column = base + range, bases: 0 dB ref 10-5, 4 dB ref 10-6,
// 8 imperial, 12 metric, 16 g, 20 velocity/displacement.
using RangeRow = std::array<const char*, kRangeColumns>;
// Columns come in groups of four, one per range 0 to 3, and an empty text marks a combination
// without a label. Keep 24 entries in every row: a shorter row still compiles but leaves null
// pointers at its end.
constexpr std::array<RangeRow, kSensitivityCount> kRangeLabels{{
    {"66 - 140 dB", "80 - 154 dB", "86 - 160 dB", "100- 174 dB",
     "86  - 160 dB", "100 - 175 dB", "106 - 180 dB", "120 - 194 dB",
     "0.06 -  328 fts-2", "0.30 - 1640 fts-2", "0.60 - 3280 fts-2", "3.00 -16400 fts-2",
     "0.020 -  100 ms-2", "0.10  -  500 ms-2", "0.20  - 1000 ms-2", "1.00  - 5000 ms-2",
     "0.002 -   10 g", "0.01  -   50 g", "0.02  -  100 g", "0.10  -  500 g",
     "Low", "Medium Low", "Medium High", "High"},
    {"46 - 120 dB", "60 - 134 dB", "66 - 140 dB", "80 - 154 dB",
     "66 - 140 dB", "80 - 154 dB", "86 - 160 dB", "100- 174 dB",
     "0.006 -  33 fts-2", "0.03 -  164 fts-2", "0.06 - 328 fts-2", "0.3 - 1640 fts-2",
     "0.002 -  10 ms-2", "0.01  -  50 ms-2", "0.02  - 100 ms-2", "0.10  - 500 ms-2",
     "0.0002 -   1 g", "0.001  -   5 g", "0.002  -  10 g", "0.010  -  50 g",
     "Low", "Medium Low", "Medium High", "High"},
    {"60 - 131 dB", "", "", "",
     "80 - 151 dB", "", "", "",
     "0.03 -  115 fts-2", "", "", "",
     "0.01 -  35 ms-2", "", "", "",
     "0.001 -   3.5 g", "", "", "",
     "Low", "", "", ""},
    {"", "", "", "", "", "", "", "", "", "", "", "",
     "Low", "", "", "High", "Low", "", "", "High", "Low", "", "", "High"},
    {"", "", "", "", "", "", "", "", "", "", "", "",
     "Low", "", "", "High", "Low", "", "", "High", "Low", "", "", "High"},
}};

// The size is cast to int so that a negative index is compared as a signed number.
template <typename Table> QString Lookup(const Table& t, int i) {
    if (i < 0 || i >= static_cast<int>(t.size()))
        return {};
    return QString::fromLatin1(t[static_cast<size_t>(i)]);
}
} // namespace

QString IntegrationName(int integration) { return Lookup(kIntegrationNames, integration); }
QString SensitivityName(int sensitivity) { return Lookup(kSensitivityNames, sensitivity); }
QString WeightingName(int weighting) { return Lookup(kWeightingNames, weighting); }
QString UnitName(int units) { return Lookup(kUnitNames, units); }

QString UnitLabel(int units, int integration) {
    // Checked here because indexing the outer array does no check itself, and Lookup sees only the
    // row it is given.
    if (units < 0 || units >= kUnitCount)
        return {};
    return Lookup(kUnitLabels[static_cast<size_t>(units)], integration);
}

QString RangeLabelAt(int sensitivity, int column) {
    if (sensitivity < 0 || sensitivity >= kSensitivityCount)
        return {};
    return Lookup(kRangeLabels[static_cast<size_t>(sensitivity)], column);
}

QString RangeLabel(int sensitivity, int units, int integration, int range) {
    // Indexed by unit code in the order of kUnitNames. Sensitivity 1, metric (0), acceleration (2)
    // and range 2 give column 12 + 2 = 14, "0.02  - 100 ms-2".
    static constexpr int kBaseOfUnits[kUnitCount] = {12, 8, 16, 4, 0};
    int base = (units >= 0 && units < kUnitCount) ? kBaseOfUnits[units] : -1;
    // Velocity and displacement use the Low to High columns whatever the units. This replaces the
    // -1 too, so an unknown unit code matters only for acceleration.
    if (integration != 2)
        base = 20;
    // RangeLabelAt would accept a range above 3 and read the next group: metric with range 4 would
    // land in column 16, a g label.
    if (base < 0 || range < 0 || range > 3)
        return {};
    return RangeLabelAt(sensitivity, base + range);
}

QString RangeLabel(const Measurement& m) { return RangeLabel(m.iSensitivity, m.iUnits, m.iIntegration, m.iRange); }
