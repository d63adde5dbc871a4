#include "analysis/NoteWidths.h"

#include "analysis/ResultsTable.h"
#include "model/FolderTable.h"
#include "model/RecordsStamp.h"

#include <QFontMetrics>
#include <array>

namespace {

// Shaping every note of a large group costs far more than its results: the sum of the
// characters' advances (kept per character) picks the widest note, and only that one is
// shaped. Kerning is the only difference between the two, well inside the margin.
int WidestNote(const QFontMetrics& fm, const ResultsTable& table, const MeasurementGroup& g) {
    std::array<int, 256> latin;
    latin.fill(-1);
    QHash<char16_t, int> other;
    int estimate = -1;
    const QString* widest = nullptr;
    for (int16_t index : table.measurementRows) {
        if (!g.aMeasurements.valid(index))
            continue;
        const QString& note = g.aMeasurements.at(index).sNote;
        const char16_t* p = reinterpret_cast<const char16_t*>(note.constData());
        int e = 0;
        for (const char16_t* end = p + note.size(); p != end; ++p) {
            if (*p < 256) {
                int& a = latin[*p];
                if (a < 0)
                    a = fm.horizontalAdvance(QChar(*p));
                e += a;
                continue;
            }
            auto it = other.find(*p);
            if (it == other.end())
                it = other.insert(*p, fm.horizontalAdvance(QChar(*p)));
            e += *it;
        }
        if (e > estimate) {
            estimate = e;
            widest = &note;
        }
    }
    return widest ? std::max(estimate, fm.horizontalAdvance(*widest)) : 0;
}

} // namespace

int NoteWidths::widest(const QFont& font, const ResultsTable& table, const MeasurementGroup& g, int folderNode,
                       int groupIndex) {
    const int rows = table.measurementRowCount();
    if (rows != g.iMeasurementCount()) // a table of some rows only: cheap, and not the group's answer
        return WidestNote(QFontMetrics(font), table, g);
    if (stamp_ != RecordsStamp()) {
        kept_.clear();
        stamp_ = RecordsStamp();
    }
    const uint32_t key = (uint32_t(uint16_t(folderNode)) << 16) | uint16_t(groupIndex);
    const auto it = kept_.constFind(key);
    if (it != kept_.cend() && it->rows == rows && it->font == font)
        return it->width;
    const int width = WidestNote(QFontMetrics(font), table, g);
    kept_.insert(key, Kept{font, rows, width});
    return width;
}
