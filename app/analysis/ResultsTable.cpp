/*
 * Builds a group's results table and serves its cells and clipboard text. MakeResultsTable fixes
 * columns, rows and totals, and ResultsCellText later reads each measurement through its index.
 * The table holds no copies of measurements, so cells must be read with the group it was built
 * from, and the stored totals stay as built if that group changes. Two globals are shared:
 * BuildResultsTable writes gGroupTotals, and column widths come from gPrefs, where
 * RememberColumnWidth puts them.
 */
#include "analysis/ResultsTable.h"

#include "analysis/MachineAlarms.h"
#include "core/Preferences.h"

ResultsTable BuildResultsTable(MeasurementGroup& g, int set, const FieldIdList& list, QVector<int16_t> rows,
                               bool withTotalsRow, const QLocale& locale) {
    ResultsTable t = MakeResultsTable(g, set, list, std::move(rows), withTotalsRow, locale);
    // GroupTableClipboardText comes through here as well, so copying a table replaces the global
    // totals with those of the clipboard list.
    gGroupTotals = t.totals;
    return t;
}

ResultsTable MakeResultsTable(MeasurementGroup& g, int set, const FieldIdList& list, QVector<int16_t> rows,
                              bool withTotalsRow, const QLocale& locale) {
    ResultsTable t;
    t.set = set;
    t.ctx = FieldContext::ForGroup(g, set, nullptr);
    t.ctx.locale = locale;
    t.limitThreshold = PointsLimitThreshold(g.iMode);
    t.slotsShown = ShownSlots(set, list);
    // Headers and widths get one entry per shown slot, so one column number indexes all three
    // lists.
    for (int slot : t.slotsShown) {
        t.headers << FieldName(set, slot);
        t.widths << gPrefs.gFieldWidths[static_cast<size_t>(set)][static_cast<size_t>(slot)];
    }
    // Searches the headers, so it has to follow the loop that fills them.
    t.pointsColumn = t.columnOf(QStringLiteral("Exposure Points"));
    if (rows.isEmpty()) {
        rows.reserve(g.iMeasurementCount());
        // Measurement indices start at 1. The counter is an int, so the loop still ends when the
        // count is 32767, the largest int16_t.
        for (int i = 1; i <= g.iMeasurementCount(); ++i)
            rows << static_cast<int16_t>(i);
    }
    t.measurementRows = rows;

    // Only the fields that add to the totals are evaluated now, without their texts.
    const bool a8 = t.headers.contains(QStringLiteral("Ai(8)"));
    const bool vdv = t.headers.contains(QStringLiteral("Shift VDV"));
    const bool points = t.pointsColumn >= 0;
    GroupTotals& totals = t.totals;
    // Without one of these fields there is nothing to total, and the walk over the whole group is
    // saved.
    if (a8 || vdv || points) {
        for (int16_t index : t.measurementRows) {
            // An invalid index adds nothing to the totals but keeps its row, whose cells
            // ResultsCellText leaves empty.
            if (!g.aMeasurements.valid(index))
                continue;
            Measurement& m = g.aMeasurements.at(index);
            if (a8)
                PartialA8(m, t.ctx.mode, &totals);
            if (vdv)
                ShiftVdv(m, &totals);
            if (points)
                ExposurePoints(m, t.ctx.mode, PointsSpan::Exposure, t.ctx.criteria, &totals);
        }
    }
    // Totals that are all zero give no row even when one is asked for. Each column gets a text,
    // chosen by its header, so the row stays aligned.
    if (withTotalsRow && t.totals.anyPositive()) {
        t.hasTotalsRow = true;
        for (const QString& h : t.headers)
            t.totalsRow << TotalText(t.ctx, h, t.totals);
    }
    return t;
}

FieldText ResultsCellText(const ResultsTable& t, MeasurementGroup& g, int row, int column) {
    if (column < 0 || column >= t.columnCount() || row < 0 || row >= t.rowCount())
        return {};
    // Must come before the index lookup below: the totals row lies one past the end of
    // measurementRows.
    if (t.isTotalsRow(row))
        return {t.totalsRow.value(column), false};
    const int16_t index = t.measurementRows[row];
    if (!g.aMeasurements.valid(index))
        return {};
    return FieldValueOf(t.ctx, t.headers[column], g.aMeasurements.at(index));
}

QStringList ResultsRowTexts(const ResultsTable& t, MeasurementGroup& g, int row, QStringList* errorHeaders) {
    QStringList texts;
    texts.reserve(t.columnCount());
    for (int c = 0; c < t.columnCount(); ++c) {
        const FieldText ft = ResultsCellText(t, g, row, c);
        // The text is added even for a failing field, so later cells stay under their headers. A
        // field that fails in several rows is listed once for each.
        if (ft.error && errorHeaders)
            *errorHeaders << t.headers[c];
        texts << ft.text;
    }
    return texts;
}

int PointsLimitThreshold(int mode) { return mode == ModeWBV ? 529 : 400; }

QRgb ExposurePointsBand(double points, int limitThreshold) {
    // With a threshold of 400, 99.9 is green, 100 and 399 are orange and 400 is red.
    if (points < 100)
        return kColourGreen;
    if (points < limitThreshold)
        return kColourOrange;
    return kColourRed;
}

QRgb ExposurePointsBandOfText(const QString& text, int limitThreshold) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ExposurePointsBand(ok ? v : 0, limitThreshold);
}

QString GroupTableClipboardText(MeasurementGroup& g, int set, const FieldIdList& list, const QLocale& locale,
                                QStringList* errorHeaders) {
    // The totals come from this list's fields, as the clipboard list may differ from the screen's.
    const ResultsTable t = BuildResultsTable(g, set, list, {}, true, locale);
    QString out = g.sName + kCrLf;
    for (const QString& h : t.headers)
        out += h + kTab;
    out += kCrLf + kCrLf;
    // Row cells are joined, so these lines have no TAB at the end, unlike the header and totals
    // lines. For three columns a row has two TABs and the header line three.
    for (int r = 0; r < t.measurementRowCount(); ++r)
        out += ResultsRowTexts(t, g, r, errorHeaders).join(kTab) + kCrLf;
    if (t.hasTotalsRow)
        for (const QString& cell : t.totalsRow)
            out += cell + kTab;
    return out;
}

bool VdvTabVisible(const MeasurementGroup& g) {
    if (g.iMode != ModeWBV && g.iMode != ModeCustom)
        return false;
    // One matching measurement is enough; integration 2 is acceleration.
    for (const Measurement& m : g.aMeasurements)
        if (m.iHistoryKind == 1 && m.iIntegration == 2)
            return true;
    return false;
}

void RememberColumnWidth(const ResultsTable& t, int column, int twips) {
    if (column < 0 || column >= t.columnCount() || t.set < 0 || t.set >= kFieldSetCount || twips <= 0)
        return;
    // The width is stored by field slot, not by column, so it follows the field into other lists
    // of the same set. The table passed in keeps its old widths; the next build picks up the new
    // one.
    const int slot = t.slotsShown.at(column);
    if (slot >= 0 && slot < kMaxFieldSlots)
        gPrefs.gFieldWidths[static_cast<size_t>(t.set)][static_cast<size_t>(slot)] = twips;
}
