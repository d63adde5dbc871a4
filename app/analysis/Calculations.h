#pragma once
// Vibration exposure arithmetic: vector sum, dominant axis, partial and total daily
// exposure, exposure points, shift VDV, time to the action/limit value, and the unit
// conversion and formatting of every displayed quantity. Pure functions: the caller
// passes the group's mode and display unit, the criteria and a totals accumulator.

#include "analysis/Uncertainty.h"
#include "core/Format.h"
#include "core/Preferences.h"
#include "model/Records.h"

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

// Criterion index into gActionValue / gLimitValue.
enum Criterion : int { CritHav = 0, CritWbvRms = 1, CritWbvVdv = 2, CritCustomRms = 3, CritCustomVdv = 4 };

struct Criteria {
    std::array<double, kCriteriaCount> action{};
    std::array<double, kCriteriaCount> limit{};
    bool wbvExpPointsFromVectorSum = false; // gWbvExpPoints
    // How sure a day's value is, and which of its figures a verdict judges.
    DecisionRule rule = DecisionRule::Simple; // gDecisionRule
    UncertaintyInputs uncertainty;           // gUncertainty
    static Criteria FromPreferences(const Preferences& p);
};

// The group totals a table build resets and the fields add to.
struct GroupTotals {
    double gSumA8Squares = 0; // sum of Ai(8)² over included measurements
    double gSumVdv4 = 0;      // sum of (shift VDV)⁴ over included measurements
    double gSumPoints = 0;    // exact (unrounded) sum of exposure points of included measurements
    void reset() { *this = GroupTotals{}; }
    bool anyPositive() const { return gSumPoints > 0 || gSumA8Squares > 0 || gSumVdv4 > 0; }
};

// The totals of the results table being built (reset by every build).
extern GroupTotals gGroupTotals;

bool IsIncluded(const Measurement& m); // sInclude exactly "Y"

double DominantValue(double a, double b, double c);
double VectorSum(const Measurement& m);
double DominantRms(const Measurement& m);
double DominantVdv(const Measurement& m);
// HAV: vector sum; WBV, Single, Custom: dominant RMS.
double ExposureMagnitude(const Measurement& m, int mode);

// Ai(8) in single precision; stores it in sngPartialA8 and adds it to the totals when
// the measurement is included (totals may be null).
float PartialA8(Measurement& m, int mode, GroupTotals* totals);

enum class PointsSpan { Exposure, Minutes15, Hour1 };
// Exposure points of a measurement; nullopt for modes without points and, in HAV and
// WBV, when they are undefined (a zero action value against non-zero vibration, a
// negative exposure time, a magnitude beyond the range of numbers). Only
// the exposure-time points of an included measurement add to the totals, unrounded: a
// total is rounded up once (SummedPoints).
std::optional<int64_t> ExposurePoints(const Measurement& m, int mode, PointsSpan span, const Criteria& c,
                                      GroupTotals* totals);
// The rounding of points: the smallest whole number not below p, after p is rounded to
// 9 decimal places so that binary noise cannot move a whole result; 0 stays 0.
int64_t RoundPointsUp(double p);
// p = (magnitude / reference)² × hours / 8 × 100, before rounding.
double ExactPoints(double magnitude, double reference, double hours);
// The same rounded up as above.
int64_t PointsFor(double magnitude, double reference, double hours);
// The inverse of the points before rounding: the hours a magnitude takes to gather the
// points against the reference (infinite for no magnitude).
double HoursForPoints(double magnitude, double reference, double points);
// Hours of a magnitude until its daily exposure reaches an RMS criterion: 8 × (V / a)²
// (infinite for no magnitude).
double HoursToReach(double magnitude, double criterion);
// The magnitude that reaches an RMS criterion in the given hours: the inverse of HoursToReach.
double MagnitudeReachingIn(double criterion, double hours);

// Shift VDV in single precision; nullopt when the measured duration is not positive, and
// also when the value is undefined (a negative exposure time, a result beyond the range of
// numbers), which sets *undefined. Stores it in sngShiftVdv and adds its fourth power to
// the totals when included; an undefined value stores and adds nothing.
std::optional<float> ShiftVdv(Measurement& m, GroupTotals* totals, bool* undefined = nullptr);
// VDV extrapolated from a measured duration to an exposure time (both in seconds).
double ExtrapolateVdv(double vdv, double measuredSeconds, double exposureSeconds);

double TotalA8(const GroupTotals& t);      // √ sum of Ai(8)²
double TotalShiftVdv(const GroupTotals& t); // fourth root of the sum of VDV⁴

// Time to the action ('A') or limit (any other) value, "HH:MM" or ">24 hrs".
QString MaxDurationText(const Measurement& m, int mode, QChar level, const QString& metric, const Criteria& c);
// Hours as "HH:MM" (minutes rounded half to even, 60 carries) or ">24 hrs".
QString DurationHoursText(double hours);

// Converts a quantity into the unit code and formats it with the locale; empty when the
// converted value is not a finite number.
QString FormatValue(double value, int decimals, int integration, int units, const QString& instrument,
                    const QLocale& locale = DisplayNumberLocale());
// The number FormatValue shows, as the number its text reads (NaN when it shows nothing),
// and the decimals it shows.
double ShownValue(double value, int& decimals, int integration, int units, const QString& instrument);
// A number as a text with that many decimals shows it, read back; NaN when it is not finite.
double RoundAsText(double v, int decimals);
// The converted number FormatValue shows, and the decimals it uses.
double ConvertValue(double value, int& decimals, int integration, int units, const QString& instrument);
