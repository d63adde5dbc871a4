/*
 * Builds the export tables of measurement groups from the same results tables and texts that the
 * grid uses. GroupResultsExport keeps its results table and makes cells only when a writer asks
 * for a row, so it depends on the group staying in place. SummaryExport computes its rows at once,
 * reading each total from a results table built for that purpose. Both turn texts into cells with
 * FieldCell, so numbers keep the decimals shown.
 */
#include "export/GroupTables.h"

#include "analysis/RangeTables.h"
#include "analysis/ResultsTable.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"
#include "export/FieldCells.h"

#include <memory>

namespace {
int FirstIntegration(const MeasurementGroup& g) {
    // Measurements count from 1. A group without any falls back to integration 2.
    return g.aMeasurements.empty() ? 2 : g.aMeasurements.at(1).iIntegration;
}

// The totals text a group's table shows under a header, from the set's default list
// (which holds every total the set has), for a summary that does not hang on the
// user's clipboard list.
QString GroupTotal(MeasurementGroup& g, int set, const QString& header) {
    // A whole results table is built for a single total, and SummaryExport does this two or three
    // times per group.
    const ResultsTable t = MakeResultsTable(g, set, DefaultFieldList(set), {}, false, ExportLocale());
    return TotalText(t.ctx, header, t.totals);
}
} // namespace

bool GroupDeleted(const MeasurementGroup& g) {
    return g.sDeleted == QLatin1String("D");
}

QString VdvTableName(const MeasurementGroup& g) {
    return g.sName + QStringLiteral(" VDV");
}
QString HistoryTableName(const MeasurementGroup& g) {
    return g.sName + QStringLiteral(" History");
}

ExportTable GroupResultsExport(MeasurementGroup& g, int set, const QString& name) {
    // Shared because fillRow runs long after this function has returned and each copy of the
    // std::function needs the same table.
    auto t = std::make_shared<ResultsTable>(MakeResultsTable(
        g, set, gPrefs.gFieldIds[static_cast<size_t>(set)][OutputClipboard], {}, true, ExportLocale()));
    ExportTable out;
    out.name = name;
    const int units = GroupDisplayUnits(g), integration = FirstIntegration(g);
    QVector<FieldKind> kinds;
    for (int c = 0; c < t->columnCount(); ++c) {
        const QString& h = t->headers[c];
        out.columns << ExportColumn{h, FieldUnit(h, set, units, integration),
                                    WidthOfTwips(t->widths.value(c))};
        // Kept in step with the columns: fillRow looks up the kind by column number.
        kinds << FieldKindOf(h);
    }
    out.rowCount = t->rowCount();
    out.lastRowIsTotals = t->hasTotalsRow;
    // Only the address is kept. The group must neither move nor be destroyed while the table is in
    // use, so the vector of folders that holds it must not be resized.
    MeasurementGroup* group = &g;
    out.fillRow = [t, group, kinds](int64_t r, ExportRow& cells) {
        const int row = static_cast<int>(r);
        for (int c = 0; c < t->columnCount(); ++c) {
            // A field that cannot be produced has an empty text: an empty cell.
            const QString text = ResultsCellText(*t, *group, row, c).text;
            cells[c] = FieldCell(kinds[c], text);
            // The band is taken from the shown text, not from the typed cell, so the colour agrees
            // with the text even when that text does not read as a number.
            if (c == t->pointsColumn) {
                cells[c].filled = true;
                cells[c].fill = ExposurePointsBandOfText(text, t->limitThreshold);
            }
        }
    };
    return out;
}

ExportTable SummaryExport(std::vector<Folder>& folders, int onlyGroup) {
    const QVector<ExportColumn> columns = {
        {QStringLiteral("Folder"), {}, 20},       {QStringLiteral("File"), {}, 30},
        {QStringLiteral("Group"), {}, 24},        {QStringLiteral("Mode"), {}, 20},
        {QStringLiteral("Measurements"), {}, 14}, {QStringLiteral("Units"), {}, 18},
        {QStringLiteral("Total A(8)"), {}, 12},   {QStringLiteral("Total Shift VDV"), {}, 16},
        {QStringLiteral("Total Points"), {}, 13},
    };
    QVector<ExportRow> rows;
    for (Folder& f : folders) {
        for (int i = 1; i <= f.aGroups.count(); ++i) {
            MeasurementGroup& g = f.aGroups.at(i);
            // i is the group's position in its folder and counts deleted groups too, so onlyGroup
            // keeps its meaning when some are skipped. Asking for a deleted group gives a summary
            // without rows.
            if ((onlyGroup > 0 && i != onlyGroup) || GroupDeleted(g))
                continue;
            const int set = FieldSetOfMode(g.iMode);
            ExportRow row(columns.size());
            row[0] = ExportCell::Text(f.sName);
            row[1] = ExportCell::Text(f.sFileName);
            row[2] = ExportCell::Text(g.sName);
            row[3] = ExportCell::Text(ModeLongName(g.iMode).trimmed());
            row[4] = ExportCell::Number(g.iMeasurementCount(), 0);
            row[5] = ExportCell::Text(UnitName(GroupDisplayUnits(g)));
            // The total arrives as text: an empty one leaves the cell Empty, and one that is no
            // plain number stays text.
            row[6] = FieldCell(FieldKind::Number, GroupTotal(g, set, QStringLiteral("Ai(8)")));
            // Without a VDV tab the cell stays Empty, which tells "not shown" from a total of
            // zero.
            if (VdvTabVisible(g))
                row[7] = FieldCell(FieldKind::Number, GroupTotal(g, SetVDV, QStringLiteral("Shift VDV")));
            row[8] = FieldCell(FieldKind::Number, GroupTotal(g, set, QStringLiteral("Exposure Points")));
            rows << row;
        }
        // A group number has meaning within one folder only, so the other folders are not
        // searched.
        if (onlyGroup > 0)
            break;
    }
    return ExportTable::FromRows(QStringLiteral("Summary"), columns, std::move(rows));
}
