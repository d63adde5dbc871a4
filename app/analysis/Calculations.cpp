/*
 * Works out the exposure figures of single measurements and gathers the terms of the daily totals.
 * PartialA8, ExposurePoints and ShiftVdv each compute one figure and, for an included measurement,
 * add its term to the GroupTotals they are given; TotalA8 and TotalShiftVdv take the roots of
 * those sums afterwards. The totals therefore have to be reset before a build, and a second call
 * for the same measurement counts it twice. MaxDurationText goes the other way, from a criterion
 * to a time. The conversion functions at the end prepare values for display.
 */
#include "analysis/Calculations.h"

#include "core/Format.h"
#include "instruments/ModelCatalogue.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <cmath>
#include <limits>

GroupTotals gGroupTotals;

Criteria Criteria::FromPreferences(const Preferences& p) {
    Criteria c;
    c.action = p.gActionValue;
    c.limit = p.gLimitValue;
    c.wbvExpPointsFromVectorSum = p.gWbvExpPoints != 0;
    // A number outside 0..2 is pulled to the nearer end before the cast, so 7 gives rule 2 and -1
    // gives rule 0.
    c.rule = DecisionRule(std::clamp<int>(p.gDecisionRule, 0, 2));
    // Slot 0 holds the magnitude, the slots from 1 on the time sources and slot 5 the instrument,
    // so a fifth time source would collide with the instrument.
    c.uncertainty.magnitude = p.gUncertainty[0] / 100;
    for (int i = 0; i < kTimeSourceCount; ++i)
        c.uncertainty.time[size_t(i)] = p.gUncertainty[size_t(1 + i)] / 100;
    c.uncertainty.instrument = p.gUncertainty[5] / 100;
    return c;
}

bool IsIncluded(const Measurement& m) { return m.sInclude == QLatin1String("Y"); }

double DominantValue(double a, double b, double c) { return std::max({a, b, c}); }

double VectorSum(const Measurement& m) { return std::sqrt(m.dX * m.dX + m.dY * m.dY + m.dZ * m.dZ); }

double DominantRms(const Measurement& m) { return DominantValue(m.dX, m.dY, m.dZ); }

double DominantVdv(const Measurement& m) { return DominantValue(m.dVdvX, m.dVdvY, m.dVdvZ); }

double ExposureMagnitude(const Measurement& m, int mode) {
    return mode == ModeHAV ? VectorSum(m) : DominantRms(m);
}

namespace {
double ExposureHours(const Measurement& m) { return m.lExpHours + m.lExpMinutes / 60.0; }
} // namespace

float PartialA8(Measurement& m, int mode, GroupTotals* totals) {
    const float t = static_cast<float>(ExposureHours(m));
    // 5 m/s² for 2 h gives 5 × √(2 / 8) = 2.5 and adds 6.25 to the sum of squares; a second such
    // log makes 12.5, and TotalA8 returns about 3.54.
    const float a8 = static_cast<float>(ExposureMagnitude(m, mode) * std::sqrt(std::fabs(t) / 8.0));
    m.sngPartialA8 = a8;
    // A value beyond the float range has no Ai(8); it must not turn the total into "inf".
    if (totals && IsIncluded(m) && std::isfinite(a8))
        totals->gSumA8Squares += static_cast<double>(a8) * static_cast<double>(a8);
    return a8;
}

int64_t RoundPointsUp(double p) {
    // The negated comparison also catches NaN, which compares false with everything.
    if (!(p > 0))
        return 0;
    // 100.0000000001 becomes 100 here and stays 100, while 100.2 still goes up to 101.
    const double rounded = std::round(p * 1e9) / 1e9;
    const double up = std::ceil(rounded);
    // Casting a double beyond the int64_t range is undefined, so the result saturates just below
    // 2^63; infinity ends here too.
    if (!(up < 9.2e18))
        return INT64_MAX;
    return static_cast<int64_t>(up);
}

double ExactPoints(double magnitude, double reference, double hours) {
    // Keeps 0 / 0 from producing NaN. The infinity turns into INT64_MAX in PointsFor, while
    // ExposurePoints rejects that case before it calls.
    if (reference == 0)
        return magnitude == 0 ? 0 : std::numeric_limits<double>::infinity();
    const double ratio = magnitude / reference;
    // Twice the reference for 2 h gives 4 × 0.25 × 100 = 100 points, the same as the reference
    // itself held for 8 h.
    return ratio * ratio * (hours / 8.0) * 100.0;
}

int64_t PointsFor(double magnitude, double reference, double hours) {
    return RoundPointsUp(ExactPoints(magnitude, reference, hours));
}

double HoursForPoints(double magnitude, double reference, double points) {
    if (magnitude == 0)
        return std::numeric_limits<double>::infinity();
    const double ratio = reference / magnitude;
    return points / 100.0 * 8.0 * ratio * ratio;
}

double HoursToReach(double magnitude, double criterion) {
    if (magnitude == 0)
        return std::numeric_limits<double>::infinity();
    // With a criterion of 2.5 and a magnitude of 5 this is 8 × 0.5 × 0.5 = 2 h.
    return 8.0 * (criterion / magnitude) * (criterion / magnitude);
}

// Needs hours above 0: zero gives infinity and a negative time NaN.
double MagnitudeReachingIn(double criterion, double hours) { return criterion * std::sqrt(8.0 / hours); }

std::optional<int64_t> ExposurePoints(const Measurement& m, int mode, PointsSpan span, const Criteria& c,
                                      GroupTotals* totals) {
    if (mode != ModeHAV && mode != ModeWBV)
        return std::nullopt;
    // Hour1 keeps this value; only the Exposure span reads the measurement's own time.
    double hours = 1;
    if (span == PointsSpan::Exposure)
        hours = ExposureHours(m);
    else if (span == PointsSpan::Minutes15)
        hours = 0.25;
    double magnitude;
    double reference;
    if (mode == ModeHAV) {
        magnitude = VectorSum(m);
        reference = c.action[CritHav];
    } else {
        // The preference affects points only. PartialA8 still takes the dominant axis for WBV, so
        // the two figures of one log can rest on different magnitudes.
        magnitude = c.wbvExpPointsFromVectorSum ? VectorSum(m) : DominantRms(m);
        reference = c.action[CritWbvRms];
    }
    // A zero action value leaves the points of any vibration undefined: no figure, nothing
    // totalled. So does a negative exposure time (points of negative hours mean nothing) and
    // a magnitude beyond the range of numbers.
    if ((reference == 0 && magnitude != 0) || hours < 0 || !std::isfinite(magnitude) || !std::isfinite(hours))
        return std::nullopt;
    const double exact = ExactPoints(magnitude, reference, hours);
    if (span == PointsSpan::Exposure && totals && IsIncluded(m))
        totals->gSumPoints += exact;
    return RoundPointsUp(exact);
}

double ExtrapolateVdv(double vdv, double measuredSeconds, double exposureSeconds) {
    // The dose grows with the fourth root of time: from 30 minutes to 8 hours is 16 times as long,
    // so a VDV of 5 becomes 10.
    return vdv * std::pow(exposureSeconds / measuredSeconds, 0.25);
}

std::optional<float> ShiftVdv(Measurement& m, GroupTotals* totals, bool* undefined) {
    // Cleared first, so that after a nullopt the flag separates an undefined value from a missing
    // measured duration.
    if (undefined)
        *undefined = false;
    const double d = m.iDurHours * 3600.0 + m.iDurMinutes * 60.0 + m.iDurSeconds;
    if (d <= 0)
        return std::nullopt;
    const double exposure = m.lExpHours * 3600.0 + m.lExpMinutes * 60.0;
    const float vdv = static_cast<float>(ExtrapolateVdv(DominantVdv(m), d, exposure));
    // A negative exposure time has no fourth root: the value is undefined, not a number to
    // show or to add (a NaN would also wipe out the total of the valid logs).
    if (exposure < 0 || !std::isfinite(vdv)) {
        if (undefined)
            *undefined = true;
        return std::nullopt;
    }
    m.sngShiftVdv = vdv;
    if (totals && IsIncluded(m)) {
        // Widened before multiplying, because the fourth power of a float above about 4.3e9 would
        // overflow single precision.
        const double v2 = static_cast<double>(vdv) * static_cast<double>(vdv);
        totals->gSumVdv4 += v2 * v2;
    }
    return vdv;
}

double TotalA8(const GroupTotals& t) { return std::sqrt(t.gSumA8Squares); }

// Two logs with a VDV of 10 sum to 20000, which gives about 11.9.
double TotalShiftVdv(const GroupTotals& t) { return std::sqrt(std::sqrt(t.gSumVdv4)); }

QString DurationHoursText(double hours) {
    static const QString kOver = QStringLiteral(">24 hrs");
    // Infinity has to leave here, since subtracting its whole part below would give NaN minutes.
    if (std::isnan(hours) || hours >= 1e9)
        return kOver;
    if (hours < 0) // only a damaged duration gets here: no time is left
        return QStringLiteral("00:00");
    double h = std::trunc(hours);
    double minutes = std::nearbyint(60.0 * (hours - h)); // ties to even in the default mode
    // 1.9999 h splits into 1 h and 59.994 min, which rounds to 60 and must read 02:00, not 01:60.
    if (minutes == 60) {
        h += 1;
        minutes = 0;
    }
    if (h > 24)
        return kOver;
    return FormatHoursMinutes(static_cast<int32_t>(h), static_cast<int32_t>(minutes));
}

QString MaxDurationText(const Measurement& m, int mode, QChar level, const QString& metric, const Criteria& c) {
    const bool vdv = metric == QLatin1String("vdv");
    double a = 0;
    int k = CritHav;
    switch (mode) {
    case ModeHAV:
        a = VectorSum(m);
        k = CritHav;
        break;
    case ModeWBV:
        a = vdv ? DominantVdv(m) : DominantRms(m);
        k = vdv ? CritWbvVdv : CritWbvRms;
        break;
    case ModeCustom:
        a = vdv ? DominantVdv(m) : DominantRms(m);
        k = vdv ? CritCustomVdv : CritCustomRms;
        break;
    default:
        // An unknown mode ends as "00:00" through the zero magnitude; k keeps a valid index for
        // the lookup before that.
        a = 0;
        break;
    }
    const double v = level == QLatin1Char('A') ? c.action[static_cast<size_t>(k)] : c.limit[static_cast<size_t>(k)];
    if (a <= 0)
        return QStringLiteral("00:00");
    double t;
    // Decided by the criterion and not by the metric text, so HAV stays on the RMS formula even
    // when the metric is "vdv".
    const bool vdvCriterion = k == CritWbvVdv || k == CritCustomVdv;
    if (vdvCriterion) {
        const double measuredHours = m.iDurHours + (m.iDurMinutes * 60.0 + m.iDurSeconds) / 3600.0;
        // Solves the fourth-root law of ExtrapolateVdv for time: half the criterion reached in 1 h
        // leaves 2⁴ = 16 h in total.
        t = std::pow(v, 4) * measuredHours / std::pow(a, 4);
    } else {
        t = HoursToReach(a, v);
    }
    return DurationHoursText(t);
}

double ConvertValue(double value, int& decimals, int integration, int units, const QString& instrument) {
    double v = value;
    if (units >= 0 && units <= 2) {
        if (integration == 2) {
            if (units == 1)
                v = value * 3.280839895;
            else if (units == 2)
                v = value / 9.807;
        } else {
            // decimals is an in-out argument: the caller's count is replaced, and ShownValue hands
            // the new one back to its own caller.
            if (units == 0)
                decimals = 3;
            // Velocity and displacement of other families arrive in m/s or m.
            if (v < 1 && !IsQuivraFamilyInstrument(instrument))
                v = v * 1000;
        }
    } else if (units == 3 || units == 4) {
        // The unit code only matters where integration is neither 1 nor 0, as those replace the
        // reference. For integration 2 a value of 1 gives 120 dB with unit 3 and 100 dB with unit
        // 4.
        double ref = units == 3 ? 1e-6 : 1e-5;
        if (integration == 1)
            ref = 1e-9;
        else if (integration == 0)
            ref = 1e-12;
        v = 20 * Log10Safe(value / ref);
    }
    return v;
}

double ShownValue(double value, int& decimals, int integration, int units, const QString& instrument) {
    return RoundAsText(ConvertValue(value, decimals, integration, units, instrument), decimals);
}

double RoundAsText(double v, int decimals) {
    if (!std::isfinite(v))
        return std::numeric_limits<double>::quiet_NaN();
    // Rounded as a text of that many decimals is (from the exact binary value), then read back.
    char buf[400];
    // 2.675 with 2 decimals gives 2.67, because the stored binary value lies just below the half.
    // The largest double has 309 whole digits, so the buffer leaves room for 89 decimals with sign
    // and point; if the text does not fit, v is returned unrounded.
    const auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, std::max(0, decimals));
    double shown = v;
    if (written.ec == std::errc())
        std::from_chars(buf, written.ptr, shown);
    return shown;
}

QString FormatValue(double value, int decimals, int integration, int units, const QString& instrument,
                    const QLocale& locale) {
    const double v = ConvertValue(value, decimals, integration, units, instrument);
    if (!std::isfinite(v)) // never "nan" or "inf" on screen; FieldValue reports such a field
        return {};
    return locale.toString(v, 'f', std::max(0, decimals));
}
