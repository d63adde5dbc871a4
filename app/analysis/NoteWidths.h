#pragma once
// The width the Note column of a results table needs: that of the widest note among its
// rows. Finding it walks every note, which in a large group costs more than the group's
// results, so the answer for a whole group is kept until the records change (RecordsStamp):
// every edit goes through the edit commands, which move the stamp.

#include <QFont>
#include <QHash>
#include <cstdint>

struct MeasurementGroup;
struct ResultsTable;

class NoteWidths {
public:
    // Pixels of the widest note among the table's rows in the font; 0 when no row has a
    // note. folderNode and groupIndex name the group (the folder's node number and the
    // group's position) for the memory; only tables that show every row of it are kept.
    int widest(const QFont& font, const ResultsTable& table, const MeasurementGroup& g, int folderNode,
               int groupIndex);

private:
    struct Kept {
        QFont font;
        int rows = 0;
        int width = 0;
    };
    QHash<uint32_t, Kept> kept_;
    uint64_t stamp_ = 0;
};
