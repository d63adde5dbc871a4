// Any data file that reads: every field of every set, the totals, the cumulative and
// alarm tables of each measurement must be made without fault (absurd values included),
// and no number cell may show "nan" or "inf".
#include "analysis/CumulativeTable.h"
#include "analysis/MachineAlarms.h"
#include "analysis/ResultsTable.h"
#include "files/DataFileFormat.h"

#include <cstdint>
#include <cstdlib>

namespace {
// Every field of a set shown, in catalogue order.
FieldIdList AllFields(int set) {
    FieldIdList list{};
    for (int id = 1; id <= FieldCount(set); ++id)
        list[size_t(id - 1)] = int16_t(id);
    return list;
}

// Fields whose text comes from the file as it is: they may hold any word.
bool IsFreeText(const QString& header) {
    static const QStringList kText = {"Note",       "Employee",   "Record",  "Tool",       "Location",
                                      "Serial No.", "Instrument", "Version", "Fac Cal Due"};
    return kText.contains(header);
}

bool ShowsNonNumber(const QString& cell) {
    return cell.contains(QLatin1String("nan"), Qt::CaseInsensitive) ||
           cell.contains(QLatin1String("inf"), Qt::CaseInsensitive);
}

void CheckNumberCells(MeasurementGroup& g, int set, const QLocale& locale) {
    const ResultsTable t = BuildResultsTable(g, set, AllFields(set), {}, true, locale);
    for (int row = 0; row < t.rowCount(); ++row) {
        const QStringList cells = ResultsRowTexts(t, g, row);
        for (int c = 0; c < cells.size(); ++c)
            if (!IsFreeText(t.headers.value(c)) && ShowsNonNumber(cells[c]))
                std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool older = (data[0] & 1) != 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    DataFileContents contents;
    DataFileError error;
    if (!ParseDataFile(bytes, older, contents, error))
        return 0;
    static const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    for (Folder& f : contents.folders) {
        for (MeasurementGroup& g : f.aGroups) {
            if (g.iMeasurementCount() == 0)
                continue;
            const int set = FieldSetOfMode(g.iMode);
            const QString text = GroupTableClipboardText(g, set, AllFields(set), locale);
            const QString vdv = GroupTableClipboardText(g, SetVDV, AllFields(SetVDV), locale);
            if (!text.startsWith(g.sName) || !vdv.startsWith(g.sName))
                std::abort();
            CheckNumberCells(g, set, locale);
            CheckNumberCells(g, SetVDV, locale);
            for (const Measurement& m : g.aMeasurements) {
                const CumulativeTable cumulative = BuildCumulativeTable(m, set, GroupDisplayUnits(g), locale);
                for (const QStringList& row : cumulative.rows)
                    for (int c = 1; c < row.size(); ++c)
                        if (ShowsNonNumber(row[c]))
                            std::abort();
                const AlarmTable t = MachineAlarmTable(AlarmKindOf(m), AlarmValue(m));
                if (t.cells.size() != size_t(t.rows * t.cols))
                    std::abort();
            }
        }
    }
    return 0;
}
