/*
 * Turns logs, or the sums an archive keeps, into one ToolStats row per mode, tool and, when asked,
 * location, then renders the rows as texts, sort keys and tables. Both inputs meet in a map of
 * Gathered rows: logs enter one at a time through CountMagnitude, archive sums through Merge, and
 * RowsOf summarises the map. CountToolRow is the counting rule handed to the archive's sums, and
 * it works in both directions, adding a log or taking it away. The tables are all built from
 * ToolStatisticsColumns, so a column's header, kind, text and sort key stay together.
 */
#include "tools/ToolStatistics.h"

#include "analysis/ExposureFigures.h"
#include "core/Format.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {
// Stand in for blank names before the key is made, so a log whose tool is literally called "(no
// tool)" shares the row of the logs without one.
const QString kNoTool = QStringLiteral("(no tool)");
const QString kNoLocation = QStringLiteral("(no location)");

// Tools and locations match by NormalisedName: "Saw", "saw " and "SAW" are one tool.
struct Key {
    int mode;
    QString tool, location; // NormalisedName
    // This is also the order of the finished rows, since RowsOf walks the map from its first key
    // to its last.
    bool operator<(const Key& o) const {
        return std::tie(mode, tool, location) < std::tie(o.mode, o.tool, o.location);
    }
};

// A row's sums, and its logs by spelling.
struct Gathered {
    ArchiveToolSum sum;
    // Logs per spelling as shown; being maps, they list the spellings in name order.
    QMap<QString, int> tools, locations;
};

// The spelling of the most logs (ties: the first in name order).
QString MostUsed(const QMap<QString, int>& spellings) {
    QString best;
    // Starts below any count, and the strict comparison keeps the earlier key on a tie: SAW 2, Saw
    // 2 gives "SAW". No spellings give an empty text.
    int most = -1;
    for (auto it = spellings.cbegin(); it != spellings.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

// Mode 0 asks for both modes, but a log of any mode other than HAV and WBV is still refused.
bool CountedMode(int logMode, int mode) {
    return (logMode == ModeHAV || logMode == ModeWBV) && (mode == 0 || logMode == mode);
}

bool Counted(const ToolLog& log, int mode) {
    return log.included && CountedMode(log.mode, mode);
}

// Adds a log's magnitude (sign +1) or takes it away (-1); false when what is left needs
// the group's other logs (its minimum, maximum or dates were this log's). A magnitude that
// cannot be judged counts as unusable; none (0) does not count.
bool CountMagnitude(ArchiveToolSum& s, double a, const QString& date, int sign) {
    // Judged before the sums are touched, so an unusable value changes the unusable count alone.
    if (!UsableMagnitude(a)) {
        s.unusable += sign;
        return true;
    }
    if (!(a > 0))
        return true;
    // a² exactly, as the rounded product and its rounding error.
    const double square = a * a, squareError = std::fma(a, a, -square);
    // The square goes in as two parts because one double may not hold it exactly; the removal
    // below takes away the same two parts.
    if (sign > 0) {
        // The first value is taken as it is: compared with an initial 0, the minimum would never
        // leave 0.
        s.minA = s.n == 0 ? a : std::min(s.minA, a);
        s.maxA = s.n == 0 ? a : std::max(s.maxA, a);
        ++s.n;
        s.sumA.add(a);
        s.sumA2.add(square);
        s.sumA2.add(squareError);
        // Dates are ISO texts, year first, so comparing them as text orders them by time. A log
        // without a date leaves the range alone.
        if (!date.isEmpty()) {
            if (s.first.isEmpty() || date < s.first)
                s.first = date;
            if (s.last.isEmpty() || date > s.last)
                s.last = date;
        }
        return true;
    }
    // Counts down before anything else, so the last log's removal empties the sum and needs no
    // other logs to be right.
    if (--s.n <= 0) {
        // None left with a magnitude: nothing of the sums stays, not even a rounding's rest.
        s.n = 0;
        s.sumA = s.sumA2 = ArchiveExactSum{};
        s.minA = s.maxA = 0;
        s.first.clear();
        s.last.clear();
        return true;
    }
    // Cancels what was added only when the magnitude is the very value that went in.
    s.sumA.add(-a);
    s.sumA2.add(-square);
    s.sumA2.add(-squareError);
    // From 2, 3 and 5, taking away 3 leaves 2 and 5 as the extremes: true. Taking away 5 gives
    // false, as the new maximum, 3, is recorded nowhere. A value that merely equals an extreme
    // also gives false, even if a twin of it remains. The count and the sums are already reduced
    // either way.
    return a != s.minA && a != s.maxA && (date.isEmpty() || (date != s.first && date != s.last));
}

void Merge(ArchiveToolSum& into, const ArchiveToolSum& s) {
    into.logs += s.logs;
    into.unusable += s.unusable;
    // The counts above are merged first, so unusable logs are not lost. A sum without magnitudes
    // must stop here, or its minimum of 0 would become the row's minimum.
    if (s.n == 0)
        return;
    into.minA = into.n == 0 ? s.minA : std::min(into.minA, s.minA);
    into.maxA = into.n == 0 ? s.maxA : std::max(into.maxA, s.maxA);
    into.n += s.n;
    // The two halves are added one by one; joined into a single double first, the low half could
    // be rounded away.
    into.sumA.add(s.sumA.high);
    into.sumA.add(s.sumA.low);
    into.sumA2.add(s.sumA2.high);
    into.sumA2.add(s.sumA2.low);
    if (!s.first.isEmpty() && (into.first.isEmpty() || s.first < into.first))
        into.first = s.first;
    if (!s.last.isEmpty() && (into.last.isEmpty() || s.last > into.last))
        into.last = s.last;
}

// The row a log of that tool and location goes to; its spellings as shown.
Gathered& GroupOf(QMap<Key, Gathered>& groups, int mode, const QString& rawTool, const QString& rawLocation,
                  bool byLocation, QString& tool, QString& location) {
    // simplified() trims and closes up inner spaces, so "  Hand   saw " is shown and counted as
    // "Hand saw".
    tool = rawTool.simplified().isEmpty() ? kNoTool : rawTool.simplified();
    // The callers reuse one string for all logs, so the last location must go. Left empty, it puts
    // all locations of a tool under one key.
    location.clear();
    if (byLocation)
        location = rawLocation.simplified().isEmpty() ? kNoLocation : rawLocation.simplified();
    // Makes an empty row the first time a key is seen.
    return groups[Key{mode, NormalisedName(tool), NormalisedName(location)}];
}

// The statistics from a group's sums: mean and energy average from Σa and Σa², the sample
// SD from Σa² - (Σa)²/n, worked out in extended precision so that nothing of the exact
// sums is lost to the difference.
ToolStats Summarise(const Key& key, const Gathered& gathered) {
    // Needs at least one magnitude, as the sums are divided by n; RowsOf lets no other group
    // through.
    const ArchiveToolSum& g = gathered.sum;
    ToolStats s;
    s.mode = key.mode;
    s.tool = MostUsed(gathered.tools);
    s.toolSpellings = gathered.tools.keys();
    s.location = MostUsed(gathered.locations);
    s.n = static_cast<int>(g.n);
    const long double sum = static_cast<long double>(g.sumA.high) + g.sumA.low;
    const long double squares = static_cast<long double>(g.sumA2.high) + g.sumA2.low;
    // Magnitudes 3, 4 and 5 give the sums 12 and 50: the mean is 12 / 3 = 4, and the energy
    // average √(50 / 3), about 4.08, lies a little above it.
    s.mean = static_cast<double>(sum / s.n);
    s.energyAverage = std::sqrt(static_cast<double>(squares / s.n));
    s.min = g.minA;
    s.max = g.maxA;
    if (s.n >= 2) {
        // For 3, 4 and 5 this is 50 - 144 / 3 = 2, and the SD √(2 / 2) = 1. Equal magnitudes can
        // leave a tiny negative rest from rounding, whose root would be NaN, so anything not above
        // 0 counts as an SD of 0.
        const long double deviations = squares - sum * sum / s.n;
        s.sd = deviations > 0 ? static_cast<double>(std::sqrt(deviations / (s.n - 1))) : 0.0;
    }
    // An empty text parses to an invalid QDate, which is how a row without dated logs is marked.
    s.first = QDate::fromString(g.first, Qt::ISODate);
    s.last = QDate::fromString(g.last, Qt::ISODate);
    return s;
}

QVector<ToolStats> RowsOf(const QMap<Key, Gathered>& groups) {
    QVector<ToolStats> rows;
    rows.reserve(groups.size());
    // Groups without a magnitude are dropped here, which keeps Summarise from dividing by zero.
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        if (it.value().sum.n > 0)
            rows.append(Summarise(it.key(), it.value()));
    return rows;
}

QString DateText(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Goes through a log made up from the magnitude alone, so that the ordinary exposure formula
// applies; blank when that formula gives no points.
QString PointsHourText(double magnitude, int mode, const Criteria& c) {
    const auto p = ExposurePoints(LogOfMagnitude(magnitude), mode, PointsSpan::Hour1, c, nullptr);
    return p ? QString::number(*p) : QString();
}

// The level is 'A' for the action value or 'L' for the limit value.
QString TimeText(double magnitude, int mode, char level, const Criteria& c) {
    return MaxDurationText(LogOfMagnitude(magnitude), mode, QLatin1Char(level), QStringLiteral("rms"), c);
}

// The sortable counterpart of TimeText: hours as a number, where the text may be something like
// ">24 hrs".
double TimeHours(double magnitude, int mode, bool action, const Criteria& c) {
    return HoursToReach(magnitude, action ? ActionValue(mode, c) : LimitValue(mode, c));
}
} // namespace

int UnusableToolLogs(const QVector<ToolLog>& logs, int mode) {
    int n = 0;
    // The && binds before the ?:, so a log adds 1 only when it is counted and its magnitude is
    // unusable.
    for (const ToolLog& log : logs)
        n += Counted(log, mode) && !UsableMagnitude(log.magnitude) ? 1 : 0;
    return n;
}

int UnusableToolSums(const std::vector<ArchiveToolSum>& sums, int mode) {
    qint64 n = 0;
    for (const ArchiveToolSum& s : sums)
        n += CountedMode(s.mode, mode) ? s.unusable : 0;
    return static_cast<int>(n);
}

QVector<ToolStats> ComputeToolStatistics(const QVector<ToolLog>& logs, int mode, bool byLocation) {
    QMap<Key, Gathered> groups;
    QString tool, location;
    for (const ToolLog& log : logs) {
        // Tested before GroupOf, so a log that does not count opens no row and has no say in which
        // spelling is shown.
        if (!Counted(log, mode) || !(log.magnitude > 0) || !UsableMagnitude(log.magnitude))
            continue;
        Gathered& g = GroupOf(groups, log.mode, log.tool, log.location, byLocation, tool, location);
        ++g.tools[tool];
        ++g.locations[location];
        // The result can be ignored: adding always succeeds, only taking away can fail. The sum's
        // logs field stays 0 on this path, and the rows are built from n.
        CountMagnitude(g.sum, log.magnitude, log.date.isValid() ? log.date.toString(Qt::ISODate) : QString(), 1);
    }
    return RowsOf(groups);
}

bool CountToolRow(const ArchiveToolRow& row, int sign, ArchiveToolSum& sum) {
    // A row that does not count answers true for either sign, so adding and later removing it both
    // leave the sum alone.
    if (!row.included || !CountedMode(row.mode, 0))
        return true;
    // Counts the log even if its magnitude turns out to be zero or unusable, so logs can be larger
    // than n.
    sum.logs += sign;
    Measurement m; // the magnitude needs the axes only
    m.dX = row.x, m.dY = row.y, m.dZ = row.z;
    // The magnitude is worked out from the axes each time, so a removal must bring the same axes
    // and mode as the addition did.
    return CountMagnitude(sum, ExposureMagnitude(m, row.mode), row.date, sign);
}

QVector<ToolStats> ToolStatisticsOfSums(const std::vector<ArchiveToolSum>& sums, int mode, bool byLocation) {
    QMap<Key, Gathered> groups;
    QString tool, location;
    for (const ArchiveToolSum& s : sums) {
        // A sum with only zero or unusable magnitudes would add an empty row and spellings without
        // weight.
        if (!CountedMode(s.mode, mode) || s.n == 0)
            continue;
        Gathered& g = GroupOf(groups, s.mode, s.tool, s.location, byLocation, tool, location);
        // Weighted by logs, not by sums: "Saw" with 5 logs in one sum beats "SAW" with 2 logs in
        // each of two locations.
        g.tools[tool] += static_cast<int>(s.n);
        g.locations[location] += static_cast<int>(s.n);
        Merge(g.sum, s);
    }
    return RowsOf(groups);
}

bool ArchiveToolSumsOf(Archive& archive, std::vector<ArchiveToolSum>& sums, QString& error) {
    // CountToolRow goes along so that the archive's sums follow the same counting rule as the
    // fallback below.
    switch (UseToolSums(archive, &CountToolRow, sums, error)) {
    case StoredToolSums::Read:
        return true;
    case StoredToolSums::Failed:
        return false;
    case StoredToolSums::NotStored:
        break;
    }
    // An archive that keeps no sums (old and read-only, or locked): summed from its logs.
    std::map<std::tuple<int, QString, QString>, ArchiveToolSum> all;
    if (!ForEachToolRow(
            archive,
            [&](const ArchiveToolRow& r) {
                // Keyed by the names exactly as stored, not normalised, so that the later grouping
                // can still count the spellings.
                ArchiveToolSum& s = all[{r.mode, r.tool, r.location}];
                s.mode = r.mode, s.tool = r.tool, s.location = r.location;
                CountToolRow(r, 1, s);
            },
            error))
        return false;
    // Cleared only after the walk over the logs has succeeded. Rows that were not counted have
    // left entries with no logs, which are skipped; the test is on logs, not n, so that sums
    // holding nothing but unusable logs still reach UnusableToolSums.
    sums.clear();
    for (const auto& [key, s] : all)
        if (s.logs > 0)
            sums.push_back(s);
    return true;
}

QVector<ToolColumn> ToolColumns(bool byLocation) {
    QVector<ToolColumn> cols;
    // Walks the enumerators by value, so Mode must stay the first and Few the last; a column
    // placed outside them would not appear.
    for (int c = static_cast<int>(ToolColumn::Mode); c <= static_cast<int>(ToolColumn::Few); ++c)
        if (byLocation || static_cast<ToolColumn>(c) != ToolColumn::Location)
            cols.append(static_cast<ToolColumn>(c));
    return cols;
}

QString ToolColumnHeader(ToolColumn c) {
    // Indexed by the enumerator's value: a new or moved column needs the same change here and in
    // kIds, or the headers shift against the cells.
    static const char* const kHeaders[] = {"Mode",
                                           "Tool",
                                           "Location",
                                           "Logs",
                                           "Energy Average",
                                           "Mean",
                                           "SD",
                                           "Min",
                                           "Max",
                                           "First",
                                           "Last",
                                           "Points [1h]",
                                           "Max Dur(AV)",
                                           "Max Dur(LV)",
                                           "Highest Points [1h]",
                                           "Highest Max Dur(AV)",
                                           "Highest Max Dur(LV)",
                                           "Few"};
    return QString::fromLatin1(kHeaders[static_cast<int>(c)]);
}

QString ToolCellText(const ToolStats& s, ToolColumn c, const Criteria& criteria, const QLocale& locale) {
    switch (c) {
    case ToolColumn::Mode:
        return ModeCode(s.mode);
    case ToolColumn::Tool:
        return s.tool;
    case ToolColumn::Location:
        return s.location;
    case ToolColumn::Logs:
        return QString::number(s.n);
    case ToolColumn::EnergyAverage:
        return MagnitudeText(s.energyAverage, locale);
    case ToolColumn::Mean:
        return MagnitudeText(s.mean, locale);
    case ToolColumn::Sd:
        // Blank for a single log, whose stored 0 would read as perfect agreement.
        return s.hasSd() ? MagnitudeText(s.sd, locale) : QString();
    case ToolColumn::Min:
        return MagnitudeText(s.min, locale);
    case ToolColumn::Max:
        return MagnitudeText(s.max, locale);
    case ToolColumn::First:
        return DateText(s.first);
    case ToolColumn::Last:
        return DateText(s.last);
    case ToolColumn::PointsHour:
        return PointsHourText(s.energyAverage, s.mode, criteria);
    case ToolColumn::ActionTime:
        return TimeText(s.energyAverage, s.mode, 'A', criteria);
    case ToolColumn::LimitTime:
        return TimeText(s.energyAverage, s.mode, 'L', criteria);
    case ToolColumn::HighestPointsHour:
        return PointsHourText(s.max, s.mode, criteria);
    case ToolColumn::HighestActionTime:
        return TimeText(s.max, s.mode, 'A', criteria);
    case ToolColumn::HighestLimitTime:
        return TimeText(s.max, s.mode, 'L', criteria);
    case ToolColumn::Few:
        return s.few() ? QStringLiteral("Yes") : QString();
    }
    return {};
}

QVariant ToolCellSortKey(const ToolStats& s, ToolColumn c, const Criteria& criteria) {
    switch (c) {
    case ToolColumn::Mode:
    case ToolColumn::Tool:
    case ToolColumn::Location:
    case ToolColumn::Few:
        // Lower case, so that capitals do not split the order of names.
        return ToolCellText(s, c, criteria).toLower();
    case ToolColumn::Logs:
        return s.n;
    case ToolColumn::EnergyAverage:
        return s.energyAverage;
    case ToolColumn::Mean:
        return s.mean;
    case ToolColumn::Sd:
        // Puts rows without an SD below those whose SD is a real 0.
        return s.hasSd() ? s.sd : -1.0;
    case ToolColumn::Min:
        return s.min;
    case ToolColumn::Max:
        return s.max;
    case ToolColumn::First:
        return s.first;
    case ToolColumn::Last:
        return s.last;
    case ToolColumn::PointsHour:
        // Sorts by the magnitude itself, so rows with a blank or equal points text still have an
        // order.
        return s.energyAverage;
    case ToolColumn::ActionTime:
        return TimeHours(s.energyAverage, s.mode, true, criteria);
    case ToolColumn::LimitTime:
        return TimeHours(s.energyAverage, s.mode, false, criteria);
    case ToolColumn::HighestPointsHour:
        return s.max;
    case ToolColumn::HighestActionTime:
        return TimeHours(s.max, s.mode, true, criteria);
    case ToolColumn::HighestLimitTime:
        return TimeHours(s.max, s.mode, false, criteria);
    }
    return {};
}

namespace {
ColumnKind ToolColumnKind(ToolColumn c) {
    switch (c) {
    case ToolColumn::Mode:
    case ToolColumn::Tool:
    case ToolColumn::Location:
    case ToolColumn::Few:
        return ColumnKind::Text;
    case ToolColumn::First:
    case ToolColumn::Last:
        return ColumnKind::Date;
    case ToolColumn::ActionTime:
    case ToolColumn::LimitTime:
    case ToolColumn::HighestActionTime:
    case ToolColumn::HighestLimitTime:
        return ColumnKind::Duration; // ">24 hrs" stays text
    case ToolColumn::PointsHour:
    case ToolColumn::HighestPointsHour:
        return ColumnKind::Points;
    default:
        return ColumnKind::Number;
    }
}

// The column's name in code and tests: its header's words run together ("energyAverage").
QString ToolColumnId(ToolColumn c) {
    // In the order of ToolColumn, like the headers.
    static const char* const kIds[] = {"mode",
                                       "tool",
                                       "location",
                                       "logs",
                                       "energyAverage",
                                       "mean",
                                       "sd",
                                       "min",
                                       "max",
                                       "first",
                                       "last",
                                       "pointsHour",
                                       "actionTime",
                                       "limitTime",
                                       "highestPointsHour",
                                       "highestActionTime",
                                       "highestLimitTime",
                                       "few"};
    return QString::fromLatin1(kIds[static_cast<int>(c)]);
}
} // namespace

TableDescription<ToolStats> ToolStatisticsColumns(bool byLocation, const Criteria& criteria) {
    TableDescription<ToolStats> columns;
    for (ToolColumn c : ToolColumns(byLocation)) {
        const bool name = c == ToolColumn::Tool || c == ToolColumn::Location;
        // The column and the criteria are captured by value, so the description stays usable after
        // the caller's criteria are gone.
        columns.append(
            {{ToolColumnId(c), ToolColumnHeader(c), ToolColumnKind(c), name ? kAlignName : Qt::AlignCenter},
             [c, criteria](const ToolStats& s, const QLocale& l) { return ToolCellText(s, c, criteria, l); },
             [c, criteria](const ToolStats& s) { return ToolCellSortKey(s, c, criteria); }});
    }
    return columns;
}

TextTable ToolStatisticsTextTable(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                                  const QLocale& locale) {
    TextTable t =
        DescribedTable(QStringLiteral("Tools"), ToolStatisticsColumns(byLocation, criteria), rows, locale);
    for (const ToolStats& s : rows) {
        // Each row gets a look, even a plain one, because looks are matched to rows by position.
        RowLook look;
        if (s.few()) {
            look.muted = true;
            look.tip = QStringLiteral("Fewer than %1 logs: measure this tool again before planning with it.")
                           .arg(ToolStats::kEnoughLogs);
        }
        t.looks << look;
    }
    return t;
}

std::optional<double> KnownToolMagnitude(const QMap<QString, double>& tools, const QString& name) {
    const QString key = NormalisedName(name);
    // The map is keyed by spelling as shown, so a direct lookup would miss "saw" for "Saw". If
    // several keys normalise alike, the first in key order wins.
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        if (NormalisedName(it.key()) == key)
            return it.value();
    return std::nullopt;
}

QStringList MergedToolNotes(const QVector<ToolStats>& rows) {
    QStringList notes;
    // Spellings were simplified before they were counted, so names differing only in surplus
    // spaces give no note.
    for (const ToolStats& s : rows)
        if (s.toolSpellings.size() > 1)
            notes << QStringLiteral("%1: %2").arg(s.tool, s.toolSpellings.join(QStringLiteral(", ")));
    // One tool can have several rows, by mode or by location, with the same note.
    notes.removeDuplicates();
    return notes;
}

QStringList ToolStatisticsHeaders(bool byLocation) {
    // No rows and default criteria will do: the headers depend on the columns alone.
    return ToolStatisticsTextTable({}, byLocation, {}).headers();
}

QVector<QStringList> ToolStatisticsCells(const QVector<ToolStats>& rows, bool byLocation,
                                         const Criteria& criteria, const QLocale& locale) {
    return ToolStatisticsTextTable(rows, byLocation, criteria, locale).cells;
}

QString ToolStatisticsText(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                           const QString& eol, const QLocale& locale) {
    // Built from the same text table as the cells and the typed table, so copied and exported
    // values agree for the same locale.
    return TabText(ToolStatisticsTextTable(rows, byLocation, criteria, locale), eol);
}

TypedTable ToolStatisticsTable(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                               const QLocale& locale) {
    return TypedTableOf(ToolStatisticsTextTable(rows, byLocation, criteria, locale));
}
