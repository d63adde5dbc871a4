/*
 * Answers every question about the results fields from one table, kFields, with a row per field
 * and an id per set. RowOf() searches it for a set and slot; names, widths and default lists are
 * built on that lookup, and FieldSlot() reverses it by trying each name. Slots count from 0 and
 * ids from 1, so the code keeps converting between them.
 */
#include "core/FieldCatalogue.h"

#include <array>

namespace {
// One row per field; ids per set HARM, WBV, SingleAxis, Custom, VDV: positive shown by
// default, negative available but hidden, 0 not in that set.
struct FieldRow {
    const char* name;
    int width;
    std::array<int, kFieldSetCount> ids;
};

// Signs aside, the ids in a column must run from 1 to that set's count without gap or repeat.
// FieldCount() counts the non-zero ones and the loops take that count as the highest id; a gap
// would make RowOf() return null where DefaultFieldList() uses the row unchecked.
constexpr std::array<FieldRow, 38> kFields{{
    {"No", 500, {1, 1, 1, 1, 1}},
    {"Time", 550, {2, 2, 2, 2, 2}},
    {"Date", 800, {3, 3, 3, 3, 3}},
    {"Duration", 1100, {4, 4, 4, 4, 4}},
    {"Note", 2400, {5, 5, 5, 5, 5}},
    {"X", 900, {6, 6, 6, 6, 0}},
    {"Y", 900, {7, 7, 0, 7, 0}},
    {"Z", 900, {8, 8, 0, 8, 0}},
    {"X (vdv)", 900, {0, 0, 0, 0, 6}},
    {"Y (vdv)", 900, {0, 0, 0, 0, 7}},
    {"Z (vdv)", 900, {0, 0, 0, 0, 8}},
    {"OL", 500, {9, 9, 7, 9, 9}},
    {"Vector Sum", 1000, {10, 0, 0, 10, 0}},
    {"Max Dur(AV)(rms)", 1400, {11, 10, 0, 11, 0}},
    {"Max Dur(LV)(rms)", 1400, {12, 11, 0, 12, 0}},
    {"Max Dur(AV)(vdv)", 1400, {0, 0, 0, 0, 10}},
    {"Max Dur(LV)(vdv)", 1400, {0, 0, 0, 0, 11}},
    {"Exp", 500, {13, 12, 0, 13, 12}},
    {"Ai(8)", 1000, {14, 13, 0, 14, 0}},
    {"Shift VDV", 1500, {0, 0, 0, 0, 13}},
    {"Inc", 500, {15, 14, 8, 15, 14}},
    {"Points [15m]", 1000, {-16, -15, 0, 0, 0}},
    {"Points [1h]", 1000, {-17, -16, 0, 0, 0}},
    {"Dominant", 1000, {-18, 17, 0, 16, 15}},
    {"Exposure Points", 1500, {19, 18, 0, 0, 0}},
    {"Employee", 2400, {-20, -19, -9, -17, -16}},
    {"Location", 2400, {-21, -20, -10, -18, -17}},
    {"Record", 800, {-22, -21, -11, -19, -18}},
    {"Tool", 3000, {-23, -22, -12, -20, -19}},
    {"Serial No.", 1200, {-24, -23, -13, -21, -20}},
    {"Instrument", 1200, {-25, -24, -14, -22, -21}},
    {"Version", 1200, {-26, -25, -15, -23, -22}},
    {"Fac Cal Due", 1200, {-27, -26, -16, -24, -23}},
    {"Units", 1200, {-28, -27, -17, -25, -24}},
    {"Mode", 2400, {-29, -28, -18, -26, -25}},
    {"Integration", 1200, {-30, -29, -19, -27, -26}},
    {"Range", 1700, {-31, -30, -20, -28, -27}},
    {"Sensitivity", 1200, {-32, -31, -21, -29, -28}},
}};

// Both lists are indexed by the enum values and must keep their order. The texts become preference
// value names in FieldListKey(), so a list stored under an old name would not be found after a
// change here.
const char* const kSetKeyNames[kFieldSetCount] = {"HARM", "WBV", "SingleAxis", "Custom", "VDV"};
const char* const kOutputKeyNames[kFieldOutputCount] = {"Screen", "Clipboard", "Print"};

bool ValidSet(int set) { return set >= 0 && set < kFieldSetCount; }

// The catalogue row holding a set's slot, or nullptr.
const FieldRow* RowOf(int set, int slot) {
    if (!ValidSet(set))
        return nullptr;
    for (const FieldRow& r : kFields) {
        const int id = r.ids[static_cast<size_t>(set)];
        // The sign only tells shown from hidden, so slot 15 of HARM finds id -16, "Points [15m]".
        // Without the zero test, slot -1 would match a field the set does not have.
        if (id != 0 && (id < 0 ? -id : id) == slot + 1)
            return &r;
    }
    return nullptr;
}
} // namespace

int FieldCount(int set) {
    // An unknown set counts as empty, so loops over its slots end at once.
    if (!ValidSet(set))
        return 0;
    int n = 0;
    for (const FieldRow& r : kFields)
        n += r.ids[static_cast<size_t>(set)] != 0;
    return n;
}

QString FieldName(int set, int slot) {
    const FieldRow* r = RowOf(set, slot);
    return r ? QString::fromLatin1(r->name) : QString();
}

int FieldSlot(int set, const QString& header) {
    // The match is exact, and the same quantity can have another header elsewhere: "X" is slot 5
    // in HARM but gives -1 in VDV, which has "X (vdv)".
    for (int slot = 0; slot < FieldCount(set); ++slot)
        if (FieldName(set, slot) == header)
            return slot;
    return -1;
}

int DefaultFieldWidth(int set, int slot) {
    const FieldRow* r = RowOf(set, slot);
    return r ? r->width : 0;
}

FieldIdList DefaultFieldList(int set) {
    // Starts as all zeros, so the entries behind the last id end the list for ShownSlots().
    FieldIdList list{};
    if (!ValidSet(set))
        return list;
    size_t n = 0;
    const int count = FieldCount(set);
    // Shown ids first, then hidden ones, each ascending.
    for (int pass = 0; pass < 2; ++pass) {
        // For WBV the first pass writes 1 to 14, 17 and 18, the second -15, -16 and -19 to -31.
        // Each id is written in exactly one pass, so FieldIdList must have room for the whole
        // catalogue.
        for (int id = 1; id <= count; ++id) {
            const FieldRow* r = RowOf(set, id - 1);
            const bool shown = r->ids[static_cast<size_t>(set)] > 0;
            if (shown == (pass == 0))
                list[n++] = static_cast<int16_t>(shown ? id : -id);
        }
    }
    return list;
}

QString FieldListKey(int set, int output) {
    if (!ValidSet(set) || output < 0 || output >= kFieldOutputCount)
        return {};
    return QString::fromLatin1(kSetKeyNames[set]) + QLatin1Char('_') + QString::fromLatin1(kOutputKeyNames[output]);
}

// No mode leads to SetVDV here; that set has to be chosen by other means.
int FieldSetOfMode(int mode) {
    switch (mode) {
    case 2: return SetWBV;
    case 3: return SetSingleAxis;
    case 4: return SetCustom;
    default: return SetHARM;
    }
}

void DefaultFieldLists(Preferences& prefs) {
    for (int set = 0; set < kFieldSetCount; ++set) {
        const FieldIdList list = DefaultFieldList(set);
        for (int output = 0; output < kFieldOutputCount; ++output)
            prefs.gFieldIds[static_cast<size_t>(set)][static_cast<size_t>(output)] = list;
        auto& widths = prefs.gFieldWidths[static_cast<size_t>(set)];
        // Cleared first, so that slots beyond this set's catalogue hold 0 and no earlier width.
        widths.fill(0);
        for (int slot = 0; slot < FieldCount(set); ++slot)
            widths[static_cast<size_t>(slot)] = DefaultFieldWidth(set, slot);
    }
}

QVector<int> ShownSlots(int set, const FieldIdList& list) {
    QVector<int> shown;
    const int count = FieldCount(set);
    for (int16_t id : list) {
        // A positive id behind a hidden one is not reached: 3, 1, -2, 4 gives slots 2 and 0, in
        // the list's own order.
        if (id <= 0)
            break;
        if (id <= count)
            shown << id - 1;
    }
    return shown;
}
