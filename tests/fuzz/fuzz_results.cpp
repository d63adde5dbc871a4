// Any data file that reads: every field of every set, the totals, the cumulative and
// alarm tables of each measurement must be made without fault (absurd values included).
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
            for (const Measurement& m : g.aMeasurements) {
                BuildCumulativeTable(m, set, GroupDisplayUnits(g), locale);
                const AlarmTable t = MachineAlarmTable(AlarmKindOf(m), AlarmValue(m));
                if (t.cells.size() != size_t(t.rows * t.cols))
                    std::abort();
            }
        }
    }
    return 0;
}
