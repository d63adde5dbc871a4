/*
 * Builds a survey's tables from the model's records: time histories, location readings and octave
 * snapshots. The history table is filled on demand: it holds a row count and a fillRow function
 * that works out one row when asked, so it reads the group while the table is being written. The
 * other two collect their rows first and hand them to ExportTable::FromRows. Locations, readings
 * and snapshots marked deleted are left out, and the two Has functions apply the same marks, so
 * they tell beforehand whether a table would have rows.
 */
#include "export/SurveyTables.h"

#include "analysis/Calculations.h"
#include "analysis/HistoryCharts.h"
#include "analysis/LocationView.h"
#include "analysis/OctaveCharts.h"
#include "analysis/RangeTables.h"
#include "core/Format.h"
#include "export/FieldCells.h"

#include <algorithm>
#include <memory>

namespace {
bool Deleted(const QString& mark) {
    return mark == QLatin1String("D");
}

// The history's numbers: what its table shows, as numbers.
ExportCell HistoryValue(double v, const Measurement& m) {
    int decimals = 2;
    const double shown = ShownValue(v, decimals, m.iIntegration, m.iUnits, m.sInstrument);
    // A value that is not finite gives an empty cell. The decimals are held at 0 or more because a
    // negative count makes the workbook fall back to its General format.
    return std::isfinite(shown) ? ExportCell::Number(shown, std::max(0, decimals)) : ExportCell();
}
} // namespace

// Gives the same sum that GroupHistoryExport sets as its rowCount, without building the table.
// Measurements with no history add nothing.
int64_t GroupHistoryRows(const MeasurementGroup& g) {
    int64_t rows = 0;
    for (const Measurement& m : g.aMeasurements)
        rows += m.aHistory.size();
    return rows;
}

ExportTable GroupHistoryExport(const MeasurementGroup& g, const QString& name) {
    ExportTable out;
    out.name = name;
    const QStringList headers = HistoryHeaders(g.iMode, 0);
    // The unit in the headings comes from the first measurement that has samples; when none has,
    // the headings carry no unit.
    const Measurement* first = nullptr;
    for (const Measurement& m : g.aMeasurements)
        if (!first && !m.aHistory.isEmpty())
            first = &m;
    const QString unit = first ? UnitLabel(first->iUnits, first->iIntegration) : QString();
    out.columns << ExportColumn{QStringLiteral("No"), {}, 6};
    for (const QString& h : headers)
        out.columns << ExportColumn{h, h == QLatin1String("Time") ? QString() : unit, 12};
    // Where each measurement's rows begin, to find a row's sample.
    auto starts = std::make_shared<std::vector<int64_t>>();
    // Histories of 3, 0 and 2 samples give the starts 0, 3, 3 and a row count of 5.
    int64_t rows = 0;
    for (const Measurement& m : g.aMeasurements) {
        starts->push_back(rows);
        rows += m.aHistory.size();
    }
    out.rowCount = rows;
    const MeasurementGroup* group = &g;
    const int axes = g.iMode == ModeSingle ? 1 : 3;
    const bool vsum = HistoryHasVectorSum(g.iMode, 0);
    // The function outlives this call, so it shares ownership of starts and keeps a plain pointer
    // to the group. The cells it sets must stay in step with the columns: number, time, one or
    // three axes, then the vector sum in cell 3 or 5 when there is one.
    out.fillRow = [group, starts, axes, vsum](int64_t r, ExportRow& cells) {
        // Finds the last measurement that starts at or before row r. With starts 0, 3, 3, row 2
        // gives index 1 and sample 3, while row 3 gives index 3 and sample 1: the empty second
        // measurement is passed over because its start equals the next one's.
        const auto it = std::upper_bound(starts->begin(), starts->end(), r);
        const int index = static_cast<int>(it - starts->begin()); // 1-based measurement
        const Measurement& m = group->aMeasurements.at(index);
        // Both index and sample count from 1, so starts and aHistory are read at one less.
        const int sample = static_cast<int>(r - (*starts)[static_cast<size_t>(index - 1)]) + 1;
        const TimeHistorySample& s = m.aHistory[sample - 1];
        cells[0] = ExportCell::Number(m.iNo, 0);
        cells[1] = ExportCell::TimeOfDay(HistoryRowSeconds(m, sample), true);
        for (int a = 0; a < axes; ++a)
            cells[2 + a] = HistoryValue(s.at(a, 0), m);
        if (vsum)
            cells[2 + axes] = HistoryValue(HistoryVectorSum(s), m);
    };
    return out;
}

// A reading counts only if its location is not deleted either, which is also how LocationsExport
// picks its rows.
bool HasLocationReadings(const Folder& f) {
    for (const SurveyLocation& loc : f.aLocations)
        if (!Deleted(loc.sDeleted))
            for (const LocationReading& r : loc.aReadings)
                if (!Deleted(r.sDeleted))
                    return true;
    return false;
}

bool HasSnapshots(const Folder& f) {
    return std::any_of(f.aOctaves.begin(), f.aOctaves.end(),
                       [](const OctaveSnapshot& s) { return !Deleted(s.sDeleted); });
}

ExportTable LocationsExport(const Folder& f, const QString& name) {
    // The cells of each row below follow this order, so a column added or moved here needs the
    // same change there.
    const QVector<ExportColumn> columns = {
        {QStringLiteral("Location"), {}, 20},
        {QStringLiteral("No"), {}, 6},
        {QStringLiteral("Date"), {}, 10},
        {QStringLiteral("Time"), {}, 8},
        {QStringLiteral("Value"), QStringLiteral("um"), 12},
        {QStringLiteral("Detector"), {}, 10},
        {QStringLiteral("Filter"), {}, 12},
        {QStringLiteral("Type"), {}, 8},
        {QStringLiteral("Inc"), {}, 6},
    };
    QVector<ExportRow> rows;
    for (const SurveyLocation& loc : f.aLocations) {
        if (Deleted(loc.sDeleted))
            continue;
        for (const LocationReading& r : loc.aReadings) {
            if (Deleted(r.sDeleted))
                continue;
            // The location table's cells; its value as the number "##0.00" shows.
            const QStringList cells = LocationReadingCells(r);
            // Taken from the reading itself and not from its text, which is why cells[3] is passed
            // over below. A value that is not finite leaves the cell empty.
            const double value = RoundAsText(r.sngValue, 2);
            rows << ExportRow{ExportCell::Text(loc.sName),
                              FieldCell(FieldKind::Number, cells[0]),
                              FieldCell(FieldKind::Date, cells[1]),
                              FieldCell(FieldKind::Clock, cells[2]),
                              std::isfinite(value) ? ExportCell::Number(value, 2) : ExportCell(),
                              ExportCell::Text(cells[4]),
                              ExportCell::Text(cells[5]),
                              ExportCell::Text(cells[6]),
                              ExportCell::Text(cells[7])};
        }
    }
    return ExportTable::FromRows(name, columns, std::move(rows));
}

ExportTable SnapshotsExport(const Folder& f, const QString& name) {
    QVector<ExportColumn> columns = {
        {QStringLiteral("Name"), {}, 20},   {QStringLiteral("Date"), {}, 10},
        {QStringLiteral("Time"), {}, 8},    {QStringLiteral("Type"), {}, 6},
        {QStringLiteral("Filter"), {}, 12}, {QStringLiteral("Range"), {}, 8},
    };
    // The headings come from the labels and the cells from asngBand; the two must have the same
    // length, or the note would no longer stand under its heading.
    for (const QString& band : OctaveBandLabels())
        columns << ExportColumn{band, {}, 8};
    columns << ExportColumn{QStringLiteral("Note"), {}, 30};
    QVector<ExportRow> rows;
    for (const OctaveSnapshot& s : f.aOctaves) {
        if (Deleted(s.sDeleted))
            continue;
        // Date and time are first formatted as text and then read back by FieldCell, which turns
        // them into typed cells.
        ExportRow row{ExportCell::Text(s.sName),
                      FieldCell(FieldKind::Date, FormatShortDate(s.iDay, s.iMonth, s.iYear)),
                      FieldCell(FieldKind::Clock, FormatClock(s.lHour, s.lMinute, 0, false)),
                      ExportCell::Text(s.sQuantity.trimmed()),
                      ExportCell::Text(s.sFilter),
                      ExportCell::Text(s.sRange)};
        for (float band : s.asngBand) {
            // Bands are rounded to one decimal. One that is not finite still adds an empty cell,
            // so the bands after it keep their columns.
            const double v = RoundAsText(band, 1);
            row << (std::isfinite(v) ? ExportCell::Number(v, 1) : ExportCell());
        }
        row << ExportCell::Text(s.sNote);
        rows << row;
    }
    return ExportTable::FromRows(name, columns, std::move(rows));
}
