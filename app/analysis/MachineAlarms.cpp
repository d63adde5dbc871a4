/*
 * Grades a vibration reading against fixed zone limits and lays the result out as a small table of
 * captions and statuses. AlarmKindOf picks the kind from the application and integration,
 * MachineAlarmTable grades the value in each cell of that kind, and the functions after it turn a
 * status into a colour, a word, a marker or clipboard text. The lookups by row and column read the
 * same limits, with both counted from 1 and the caption row left out.
 */
#include "analysis/MachineAlarms.h"

#include <algorithm>
#include <array>

namespace {
// Every alarm limit in one place. Machine and pump velocity limits are the evaluation
// zone boundaries A/B, B/C, C/D (mm/s) of ISO 10816-3 and ISO 10816-7; a kind without
// an alert zone repeats its warning limit as alert limit.
struct ZoneRow {
    int kind;
    const char* rowCaption; // caption in column 1 (empty for the one-cell kinds)
    int col;                // status column (2 or 3)
    // Must not fall from b1 to b3, because ZoneStatus tests them from the top down.
    double b1, b2, b3;
};

// Entries of one kind with the same caption have to stay next to each other, since a change of
// caption is what starts a new table row. The array size must follow the number of entries: a size
// too large would leave zeroed entries with a null caption at the end.
constexpr std::array<ZoneRow, 15> kZones{{
    {AlarmMachine, "Group 1", 2, 2.3, 4.5, 7.1},
    {AlarmMachine, "Group 1", 3, 3.5, 7.1, 11},
    {AlarmMachine, "Group 2", 2, 1.4, 2.8, 4.5},
    {AlarmMachine, "Group 2", 3, 2.3, 4.5, 7.1},
    {AlarmPumpVelocity, "Category 1", 2, 2.5, 4.0, 6.6},
    {AlarmPumpVelocity, "Category 1", 3, 3.5, 5.0, 7.6},
    {AlarmPumpVelocity, "Category 2", 2, 3.2, 5.1, 8.5},
    {AlarmPumpVelocity, "Category 2", 3, 4.2, 6.1, 9.5},
    {AlarmPumpDisplacement, "Alarm Status", 2, 50, 80, 130},
    {AlarmBearingVelocity, "Alarm Status", 2, 1, 1, 2},
    {AlarmBearingAcceleration, "<500", 2, 0.2, 0.5, 1.5},
    {AlarmBearingAcceleration, "500-1000", 2, 0.4, 1, 3},
    {AlarmBearingAcceleration, "1000-2000", 2, 0.8, 2, 6},
    {AlarmBearingAcceleration, "2000-5000", 2, 2, 5, 15},
    {AlarmBearingAcceleration, "5000-10000", 2, 4, 10, 30},
}};

// The caption row of the kinds that have one.
std::array<const char*, 3> HeaderRow(int kind) {
    // A null first entry means the kind has no caption row, whereas an empty string is a real but
    // blank corner cell. A null third entry marks a table of two columns.
    switch (kind) {
    case AlarmMachine: return {"", "Mounting = Rigid", "Mounting = Flexible"};
    case AlarmPumpVelocity: return {"", "Power < 200kW", "Power > 200kW"};
    case AlarmBearingAcceleration: return {"rpm", "Alarm Status", nullptr};
    default: return {nullptr, nullptr, nullptr};
    }
}
} // namespace

AlarmKind AlarmKindOf(const QString& application, int integration) {
    // Machines get their alarm whatever the integration; pumps and bearings need a matching one,
    // so a pump with integration 2 ends at AlarmNone.
    if (application == QLatin1String("Machine"))
        return AlarmMachine;
    if (application == QLatin1String("Pump")) {
        if (integration == 1)
            return AlarmPumpVelocity;
        if (integration == 0)
            return AlarmPumpDisplacement;
    }
    if (application == QLatin1String("Bearing")) {
        if (integration == 1)
            return AlarmBearingVelocity;
        if (integration == 2)
            return AlarmBearingAcceleration;
    }
    return AlarmNone;
}

AlarmKind AlarmKindOf(const Measurement& m) { return AlarmKindOf(m.sApplication, m.iIntegration); }

QString AlarmCaption(AlarmKind kind) {
    switch (kind) {
    case AlarmMachine: return QStringLiteral("Machine Alarm");
    case AlarmPumpVelocity: return QStringLiteral("Pump Velocity Alarm");
    case AlarmPumpDisplacement: return QStringLiteral("Pump Displacement Alarm");
    case AlarmBearingVelocity: return QStringLiteral("Bearings Velocity Alarm");
    case AlarmBearingAcceleration: return QStringLiteral("Bearings Acceleration Alarm");
    default: return {};
    }
}

// A value on a boundary belongs to the higher zone: with 2.3, 4.5 and 7.1, a reading of 4.5 is a
// warning and 4.4 an alert. With the limits 1, 1, 2 a reading of 1 is a warning at once, and the
// alert status cannot occur.
int ZoneStatus(double value, double b1, double b2, double b3) {
    if (value >= b3)
        return StatusDanger;
    if (value >= b2)
        return StatusWarning;
    if (value >= b1)
        return StatusAlert;
    return StatusNormal;
}

namespace {
// The kind's status cells, in table order.
std::vector<const ZoneRow*> CellsOf(int kind) {
    // The pointers lead into kZones, which lives as long as the program, so they stay valid after
    // the vector is gone.
    std::vector<const ZoneRow*> cells;
    for (const ZoneRow& z : kZones)
        if (z.kind == kind)
            cells.push_back(&z);
    return cells;
}

// Finds a cell by counting caption changes. For AlarmMachine, row 2 and column 3 give the "Group
// 2" entry with 2.3, 4.5 and 7.1.
const ZoneRow* CellOf(int kind, int row, int col) {
    int r = 0;
    const char* caption = nullptr;
    for (const ZoneRow* z : CellsOf(kind)) {
        // Compares the texts, because equal literals need not share one address.
        if (caption == nullptr || qstrcmp(caption, z->rowCaption) != 0)
            ++r, caption = z->rowCaption;
        if (r == row && z->col == col)
            return z;
    }
    return nullptr;
}
} // namespace

// Counts rows the same way as CellOf, so each row from 1 to this number can be looked up there.
// AlarmMachine has 2, and a kind without entries has 0.
int AlarmStatusRows(int kind) {
    int rows = 0;
    const char* caption = nullptr;
    for (const ZoneRow* z : CellsOf(kind))
        if (caption == nullptr || qstrcmp(caption, z->rowCaption) != 0)
            ++rows, caption = z->rowCaption;
    return rows;
}

int AlarmStatusColumns(int kind) {
    int cols = 0;
    // Column 1 holds the captions, hence the minus one: a highest column of 3 means two status
    // columns.
    for (const ZoneRow* z : CellsOf(kind))
        cols = std::max(cols, z->col - 1);
    return cols;
}

bool AlarmCellBoundaries(int kind, int row, int col, AlarmZoneBoundaries& out) {
    const ZoneRow* z = CellOf(kind, row, col);
    // When there is no such cell, out is left as the caller passed it.
    if (!z)
        return false;
    out = {z->b1, z->b2, z->b3};
    return true;
}

QString AlarmRowCaption(int kind, int row) {
    // Column 2 is filled in every row of the table, so looking there finds any row that exists.
    const ZoneRow* z = CellOf(kind, row, 2);
    return z ? QString::fromLatin1(z->rowCaption) : QString();
}

QString AlarmColumnCaption(int kind, int col) {
    const auto header = HeaderRow(kind);
    // Kinds with a single status column get no caption here, even if their table prints one. The
    // column bounds are tested before the array is indexed.
    if (AlarmStatusColumns(kind) < 2 || col < 2 || col > 3 || !header[size_t(col - 1)])
        return {};
    return QString::fromLatin1(header[size_t(col - 1)]);
}

AlarmTable MachineAlarmTable(int kind, double value) {
    AlarmTable t;
    if (kind < AlarmMachine || kind > AlarmBearingAcceleration)
        return t;
    const auto header = HeaderRow(kind);
    const bool hasHeader = header[0] != nullptr;
    t.cols = (kind == AlarmMachine || kind == AlarmPumpVelocity) ? 3 : 2;
    // The two kinds excluded here are the ones for which HeaderRow has no captions; the two places
    // have to agree.
    t.fixedRow = kind != AlarmPumpDisplacement && kind != AlarmBearingVelocity;

    std::vector<std::vector<AlarmCell>> rows;
    if (hasHeader) {
        std::vector<AlarmCell> r;
        // Stops at t.cols, which keeps the null third caption of the bearing acceleration kind
        // from being read. The -1 takes the place of a status in caption cells.
        for (int c = 0; c < t.cols; ++c)
            r.push_back({QString::fromLatin1(header[static_cast<size_t>(c)]), -1});
        rows.push_back(r);
    }
    for (const ZoneRow& z : kZones) {
        if (z.kind != kind)
            continue;
        const QString caption = QString::fromLatin1(z.rowCaption);
        // The first cell of the caption row is blank or "rpm" and matches no row caption, so the
        // first zone entry opens a row of its own.
        if (rows.empty() || rows.back().front().caption != caption) {
            std::vector<AlarmCell> r(static_cast<size_t>(t.cols));
            r[0] = {caption, -1};
            rows.push_back(r);
        }
        rows.back()[static_cast<size_t>(z.col - 1)] = {QString(), ZoneStatus(value, z.b1, z.b2, z.b3)};
    }
    // The caption row is included, unlike in AlarmStatusRows: AlarmMachine gives 3 rows of 3
    // columns, stored row by row as 9 cells.
    t.rows = static_cast<int>(rows.size());
    for (const auto& r : rows)
        t.cells.insert(t.cells.end(), r.begin(), r.end());
    return t;
}

QRgb AlarmStatusColour(int status) {
    switch (status) {
    case StatusNormal: return kColourGreen;
    case StatusAlert: return kColourYellow;
    case StatusWarning: return kColourOrange;
    case StatusDanger: return kColourRed;
    default: return 0;
    }
}

QString AlarmStatusWord(int status) {
    switch (status) {
    case StatusNormal: return QStringLiteral("OK");
    case StatusAlert: return QStringLiteral("Alert");
    case StatusWarning: return QStringLiteral("Warning");
    case StatusDanger: return QStringLiteral("Danger");
    default: return {};
    }
}

QString AlarmWordOfColour(QRgb colour) {
    // Sets the alpha bits to opaque, so a colour that lost them on the way still finds its word.
    const QRgb c = colour | 0xFF000000;
    if (c == kColourRed)
        return QStringLiteral("Danger");
    if (c == kColourOrange)
        return QStringLiteral("Warning");
    if (c == kColourYellow)
        return QStringLiteral("Alert");
    if (c == kColourGreen)
        return QStringLiteral("OK");
    return {};
}

QString AlarmClipboardText(const AlarmTable& t) {
    QString out;
    for (int r = 1; r <= t.rows; ++r) {
        for (int c = 1; c <= t.cols; ++c) {
            const AlarmCell& cell = t.at(r, c);
            // A status goes through its colour to its word, so the text agrees with what the
            // coloured cell shows. Each cell is followed by a tab, the last one in a line too.
            out += (cell.isStatus() ? AlarmWordOfColour(AlarmStatusColour(cell.status)) : cell.caption) +
                   QStringLiteral("\t");
        }
        out += QStringLiteral("\r\n");
    }
    return out;
}

QString AlarmMarkerText(int status) {
    switch (status) {
    // Normal and alert share the ticked box. The default covers danger and also any status value
    // not listed.
    case StatusNormal:
    case StatusAlert: return QStringLiteral("\u2611");
    case StatusWarning: return QStringLiteral("\u2717");
    default: return QStringLiteral("\u2612");
    }
}
