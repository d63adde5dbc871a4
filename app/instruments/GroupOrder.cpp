#include "instruments/GroupOrder.h"

#include <tuple>

namespace {
// sName compares by UTF-16 code units, which is QString's default ordering.
auto Key(const MeasurementGroup& g) { return std::make_tuple(g.sName, g.iMode, g.iIntegration, g.iUnits); }
} // namespace

void SortGroups(Folder& folder) {
    // A stable sort gives exactly what repeated neighbour exchanges give, without their
    // quadratic cost on large folders.
    folder.aGroups.stableSort([](const MeasurementGroup& a, const MeasurementGroup& b) { return Key(b) < Key(a); });
}

bool CombineGroups(Folder& folder) {
    auto& groups = folder.aGroups;
    int i = 1;
    while (i < groups.count()) {
        if (Key(groups.at(i)) != Key(groups.at(i + 1))) {
            ++i;
            continue;
        }
        MeasurementGroup& first = groups.at(i);
        if (!first.aMeasurements.hasRoomFor(groups.at(i + 1).iMeasurementCount()))
            return false;
        for (Measurement m : groups.at(i + 1).aMeasurements) {
            m.iNo = static_cast<int16_t>(first.iMeasurementCount() + 1);
            first.aMeasurements.append(std::move(m));
        }
        groups.removeAt(i + 1);
        // Earlier neighbours are unchanged by the merge, so scanning on from i finds
        // the same pairs as starting again from the first group.
    }
    return true;
}
