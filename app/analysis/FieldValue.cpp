/*
 * Turns one measurement into the text of one table field. A header string is looked up in a table
 * of small functions, each of which gets the group's context and the measurement and returns
 * either a text or an error flag. The fields for points, Ai(8) and shift VDV also pass the
 * context's totals accumulator on to the calculations, and TotalText later reads such totals, so
 * the rows have to be produced before their totals line. FieldValue wraps this for the current
 * group and is the place where a failed field becomes a message.
 */
#include "analysis/FieldValue.h"

#include "analysis/Judgement.h"
#include "analysis/RangeTables.h"
#include "core/Format.h"
#include "core/Identity.h"
#include "core/Prompter.h"
#include "instruments/ModelCatalogue.h"
#include "model/FolderTable.h"

#include <QHash>
#include <cmath>
#include <functional>

namespace {
QString Blank3() { return QStringLiteral("   "); }

// The match is exact: a lower-case "y" or an empty flag counts as no.
bool IsYes(const QString& s) { return s == QLatin1String("Y"); }

using FieldFn = std::function<FieldText(const FieldContext&, Measurement&)>;

FieldText Ok(const QString& s) { return {s, false}; }
FieldText Fail() { return {QString(), true}; }

// A shown number; a value that is not finite after conversion (a NaN, an overflow) is a
// field that cannot be produced, never a "nan" or "inf" cell.
FieldText Num(const FieldContext& ctx, double v, int decimals, int integration, const QString& instrument) {
    // ConvertValue works on a copy, so FormatValue below still gets the decimals the caller asked
    // for.
    int shownDecimals = decimals;
    if (!std::isfinite(ConvertValue(v, shownDecimals, integration, ctx.units, instrument)))
        return Fail();
    return Ok(FormatValue(v, decimals, integration, ctx.units, instrument, ctx.locale));
}

// Missing points mean two things. In HAV and WBV they are an error, while in the other modes
// points do not apply and the cell just stays empty.
FieldText Points(const FieldContext& ctx, Measurement& m, PointsSpan span) {
    const auto p = ExposurePoints(m, ctx.mode, span, ctx.criteria, ctx.totals);
    if (!p && (ctx.mode == ModeHAV || ctx.mode == ModeWBV))
        return Fail(); // undefined (zero action value): reported like any field that cannot be produced
    return Ok(p ? QString::number(*p) : QString());
}

// The table is built once, on the first call, and shared afterwards. Its keys are matched
// character by character, so a header renamed elsewhere without its key here turns into an empty
// column, not an error. The functions take the measurement as non-const because some calculations
// store their result in it.
const QHash<QString, FieldFn>& Fields() {
    static const QHash<QString, FieldFn> table = {
        {QStringLiteral("No"), [](const FieldContext&, Measurement& m) { return Ok(QString::number(m.iNo)); }},
        {QStringLiteral("Date"),
         [](const FieldContext&, Measurement& m) { return Ok(FormatShortDate(m.iStartDay, m.iStartMonth, m.iStartYear)); }},
        {QStringLiteral("Time"),
         [](const FieldContext&, Measurement& m) { return Ok(FormatClock(m.iStartHour, m.iStartMinute, 0, false)); }},
        {QStringLiteral("Duration"),
         [](const FieldContext&, Measurement& m) {
             return Ok(FormatClock(m.iDurHours, m.iDurMinutes, m.iDurSeconds, true));
         }},
        {QStringLiteral("Note"), [](const FieldContext&, Measurement& m) { return Ok(m.sNote); }},
        {QStringLiteral("X"),
         [](const FieldContext& c, Measurement& m) { return Num(c, m.dX, 2, m.iIntegration, m.sInstrument); }},
        {QStringLiteral("Y"),
         [](const FieldContext& c, Measurement& m) { return Num(c, m.dY, 2, m.iIntegration, m.sInstrument); }},
        {QStringLiteral("Z"),
         [](const FieldContext& c, Measurement& m) { return Num(c, m.dZ, 2, m.iIntegration, m.sInstrument); }},
        {QStringLiteral("X (vdv)"), [](const FieldContext& c, Measurement& m) { return Num(c, m.dVdvX, 2, 2, {}); }},
        {QStringLiteral("Y (vdv)"), [](const FieldContext& c, Measurement& m) { return Num(c, m.dVdvY, 2, 2, {}); }},
        {QStringLiteral("Z (vdv)"), [](const FieldContext& c, Measurement& m) { return Num(c, m.dVdvZ, 2, 2, {}); }},
        {QStringLiteral("Dominant"),
         [](const FieldContext& c, Measurement& m) {
             // The field set, not the mode, decides whether the dominant axis is taken from the
             // VDV or the RMS values.
             const double v = c.set == SetVDV ? DominantVdv(m) : DominantRms(m);
             return Num(c, v, 2, m.iIntegration, m.sInstrument);
         }},
        {QStringLiteral("Vector Sum"),
         [](const FieldContext& c, Measurement& m) {
             // HAV sums show two decimals and the other modes one. The integration is fixed at 2
             // here, whatever the measurement's own code says.
             return Num(c, VectorSum(m), c.mode == ModeHAV ? 2 : 1, 2, m.sInstrument);
         }},
        {QStringLiteral("Exposure Points"),
         [](const FieldContext& c, Measurement& m) { return Points(c, m, PointsSpan::Exposure); }},
        {QStringLiteral("Points [15m]"),
         [](const FieldContext& c, Measurement& m) { return Points(c, m, PointsSpan::Minutes15); }},
        {QStringLiteral("Points [1h]"),
         [](const FieldContext& c, Measurement& m) { return Points(c, m, PointsSpan::Hour1); }},
        {QStringLiteral("OL"),
         [](const FieldContext&, Measurement& m) {
             // One overloaded axis is enough to flag the whole measurement.
             const bool any = IsYes(m.sOverloadX) || IsYes(m.sOverloadY) || IsYes(m.sOverloadZ);
             // Without an overload the cell holds three blanks, so a caller testing for an empty
             // text will not find one here.
             return Ok(any ? QStringLiteral("Yes") : Blank3());
         }},
        {QStringLiteral("Max Dur(AV)(rms)"),
         [](const FieldContext& c, Measurement& m) {
             // The four duration fields share one calculation and differ only in the level letter
             // and the metric name they pass.
             return Ok(MaxDurationText(m, c.mode, QLatin1Char('A'), QStringLiteral("rms"), c.criteria));
         }},
        {QStringLiteral("Max Dur(LV)(rms)"),
         [](const FieldContext& c, Measurement& m) {
             return Ok(MaxDurationText(m, c.mode, QLatin1Char('L'), QStringLiteral("rms"), c.criteria));
         }},
        {QStringLiteral("Max Dur(AV)(vdv)"),
         [](const FieldContext& c, Measurement& m) {
             return Ok(MaxDurationText(m, c.mode, QLatin1Char('A'), QStringLiteral("vdv"), c.criteria));
         }},
        {QStringLiteral("Max Dur(LV)(vdv)"),
         [](const FieldContext& c, Measurement& m) {
             return Ok(MaxDurationText(m, c.mode, QLatin1Char('L'), QStringLiteral("vdv"), c.criteria));
         }},
        {QStringLiteral("Exp"),
         [](const FieldContext&, Measurement& m) { return Ok(FormatHoursMinutes(m.lExpHours, m.lExpMinutes)); }},
        {QStringLiteral("Ai(8)"),
         [](const FieldContext& c, Measurement& m) {
             const float a8 = PartialA8(m, c.mode, c.totals);
             return Num(c, a8, 2, 2, m.sInstrument);
         }},
        {QStringLiteral("Shift VDV"),
         [](const FieldContext& c, Measurement& m) {
             bool undefined = false;
             // There are three outcomes: undefined is an error, no value without that flag is an
             // empty cell, and a value is shown as a number. The flag must be tested first, or an
             // undefined VDV would pass for an empty cell.
             const auto vdv = ShiftVdv(m, c.totals, &undefined);
             if (undefined)
                 return Fail();
             return vdv ? Num(c, *vdv, 2, 2, m.sInstrument) : Ok(QString());
         }},
        {QStringLiteral("Employee"), [](const FieldContext&, Measurement& m) { return Ok(m.sEmployee); }},
        {QStringLiteral("Record"), [](const FieldContext&, Measurement& m) { return Ok(m.sRecord); }},
        {QStringLiteral("Tool"), [](const FieldContext&, Measurement& m) { return Ok(m.sTool); }},
        {QStringLiteral("Location"), [](const FieldContext&, Measurement& m) { return Ok(m.sLocation); }},
        {QStringLiteral("Serial No."), [](const FieldContext&, Measurement& m) { return Ok(m.sSerialNo); }},
        {QStringLiteral("Instrument"), [](const FieldContext&, Measurement& m) { return Ok(m.sInstrument); }},
        {QStringLiteral("Version"), [](const FieldContext&, Measurement& m) { return Ok(m.sVersion); }},
        {QStringLiteral("Fac Cal Due"), [](const FieldContext&, Measurement& m) { return Ok(m.sCalDue); }},
        {QStringLiteral("Units"), [](const FieldContext&, Measurement& m) { return Ok(UnitName(m.iUnits)); }},
        {QStringLiteral("Mode"),
         [](const FieldContext& c, Measurement&) {
             // An unknown mode has no name to look up: the old lookup failed there.
             if (c.mode < 1 || c.mode > 4)
                 return Fail();
             // Trailing blanks are cut so that the cell holds the bare name; blanks inside the
             // name stay. The loop also ends on a name of blanks only, since an empty string ends
             // with nothing.
             QString name = ModeLongName(c.mode);
             while (name.endsWith(QLatin1Char(' ')))
                 name.chop(1);
             return Ok(name);
         }},
        {QStringLiteral("Integration"),
         [](const FieldContext&, Measurement& m) {
             // The bounds are checked before the lookup, so a stored code outside the names
             // becomes a field error.
             if (m.iIntegration < 0 || m.iIntegration >= kIntegrationCount)
                 return Fail();
             return Ok(IntegrationName(m.iIntegration));
         }},
        {QStringLiteral("Range"),
         [](const FieldContext&, Measurement& m) {
             // An empty label is normally a plain empty cell. It becomes an error only if the
             // sensitivity is out of bounds and sensitivity 0 does have a label for the same
             // units, integration and range, which shows that the sensitivity alone is to blame.
             const QString label = RangeLabel(m);
             // A label cell exists but the sensitivity lies outside the table.
             if (label.isEmpty() && (m.iSensitivity < 0 || m.iSensitivity >= kSensitivityCount) &&
                 !RangeLabel(0, m.iUnits, m.iIntegration, m.iRange).isEmpty())
                 return Fail();
             return Ok(label);
         }},
        {QStringLiteral("Sensitivity"),
         [](const FieldContext&, Measurement& m) {
             if (m.iSensitivity < 0 || m.iSensitivity >= kSensitivityCount)
                 return Fail();
             return Ok(SensitivityName(m.iSensitivity));
         }},
        {QStringLiteral("Inc"),
         [](const FieldContext&, Measurement& m) {
             // Anything except exactly "N" counts as included, an empty flag too.
             return Ok(m.sInclude == QLatin1String("N") ? QStringLiteral("No") : QStringLiteral("Yes"));
         }},
    };
    return table;
}
} // namespace

// The criteria are taken from the preferences at this moment, so a context kept for longer does
// not follow later changes. The totals pointer is only borrowed and must outlive the context; the
// locale keeps its default.
FieldContext FieldContext::ForGroup(const MeasurementGroup& g, int set, GroupTotals* totals) {
    FieldContext ctx;
    ctx.set = set;
    ctx.mode = g.iMode;
    ctx.units = GroupDisplayUnits(g);
    ctx.criteria = Criteria::FromPreferences(gPrefs);
    ctx.totals = totals;
    return ctx;
}

int GroupDisplayUnits(const MeasurementGroup& g) {
    // Measurements are counted from 1, so at(1) is the first one, and the empty test has to come
    // before it.
    return g.aMeasurements.empty() ? 0 : g.aMeasurements.at(1).iUnits;
}

// May change the measurement and the context's totals, although the context itself is const: it
// holds only a pointer to them.
FieldText FieldValueOf(const FieldContext& ctx, const QString& header, Measurement& m) {
    const auto& table = Fields();
    const auto it = table.constFind(header);
    if (it == table.cend())
        return Ok(QString()); // a header no field answers to shows nothing
    return (*it)(ctx, m);
}

// Within the family tested here only integration 0 is captioned peak to peak; other measurements
// leave the caption to HistoryParamName.
QString PeakParameterName(int integration, const Measurement& m) {
    if (IsQuivraFamilyMeasurement(m))
        return integration == 0 ? QStringLiteral("Pk-Pk") : QStringLiteral("Peak");
    return HistoryParamName(2, integration);
}

// A total of zero gives an empty text instead of "0". The totals span several measurements, so no
// instrument name is passed to the formatting, and the integration is fixed at 2.
QString TotalText(const FieldContext& ctx, const QString& header, const GroupTotals& totals) {
    if (header == QLatin1String("Ai(8)"))
        return totals.gSumA8Squares > 0 ? FormatValue(TotalA8(totals), 2, 2, ctx.units, {}, ctx.locale) : QString();
    if (header == QLatin1String("Shift VDV"))
        return totals.gSumVdv4 > 0 ? FormatValue(TotalShiftVdv(totals), 2, 2, ctx.units, {}, ctx.locale) : QString();
    // The points are rounded up before this test, so a sum of 0.4 points shows as 1.
    if (header == QLatin1String("Exposure Points"))
        return TotalPoints(totals) >= 1 ? QString::number(TotalPoints(totals)) : QString();
    return {};
}

QString FieldErrorMessage(const QString& header) {
    return QStringLiteral("Error. Error Occured displaying field ") + header;
}

// Without a current group, or with an index outside it, the result is empty and no message
// appears.
QString FieldValue(int set, int output, int slot, int measurementIndex) {
    Q_UNUSED(output); // headers are the same for every output
    MeasurementGroup* g = CurrentGroup();
    if (!g || !g->aMeasurements.valid(measurementIndex))
        return {};
    const QString header = FieldName(set, slot);
    // The context is rebuilt for each call, while gGroupTotals carries over from call to call.
    // Nothing here clears it, so a caller starting a new pass over a group has to do that first.
    const FieldContext ctx = FieldContext::ForGroup(*g, set, &gGroupTotals);
    const FieldText t = FieldValueOf(ctx, header, g->aMeasurements.at(measurementIndex));
    // The message is shown per failing cell, so a column that fails in ten rows reports ten times.
    if (t.error)
        ShowMessage(FieldErrorMessage(header));
    return t.text;
}

QString MaxDurationText(int measurementIndex, const QString& level, const QString& metric) {
    MeasurementGroup* g = CurrentGroup();
    if (!g || !g->aMeasurements.valid(measurementIndex))
        return {};
    // Calls the overload that takes a measurement, not itself. Only the first character of the
    // level counts, with its case kept, and an empty level becomes a null character.
    return MaxDurationText(g->aMeasurements.at(measurementIndex), g->iMode, level.isEmpty() ? QChar() : level.at(0),
                           metric, Criteria::FromPreferences(gPrefs));
}
