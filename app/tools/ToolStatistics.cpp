#include "tools/ToolStatistics.h"

#include "analysis/ExposureFigures.h"
#include "core/Format.h"

#include <QMap>
#include <algorithm>
#include <cmath>
#include <tuple>

namespace {
const QString kNoTool = QStringLiteral("(no tool)");
const QString kNoLocation = QStringLiteral("(no location)");

// Tools and locations match by NormalisedName: "Saw", "saw " and "SAW" are one tool.
struct Key {
    int mode;
    QString tool, location; // NormalisedName
    bool operator<(const Key& o) const {
        return std::tie(mode, tool, location) < std::tie(o.mode, o.tool, o.location);
    }
};

struct Gathered {
    QVector<double> values;
    QDate first, last;
    QMap<QString, int> tools, locations; // logs by spelling
};

// The spelling of the most logs (ties: the first in name order).
QString MostUsed(const QMap<QString, int>& spellings) {
    QString best;
    int most = -1;
    for (auto it = spellings.cbegin(); it != spellings.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    return best;
}

ToolStats Summarise(const Key& key, const Gathered& g) {
    ToolStats s;
    s.mode = key.mode;
    s.tool = MostUsed(g.tools);
    s.toolSpellings = g.tools.keys();
    s.location = MostUsed(g.locations);
    s.n = static_cast<int>(g.values.size());
    double sum = 0, sumSquares = 0;
    for (double a : g.values) {
        sum += a;
        sumSquares += a * a;
    }
    s.mean = sum / s.n;
    s.energyAverage = std::sqrt(sumSquares / s.n);
    s.min = *std::min_element(g.values.begin(), g.values.end());
    s.max = *std::max_element(g.values.begin(), g.values.end());
    if (s.n >= 2) {
        double deviations = 0;
        for (double a : g.values)
            deviations += (a - s.mean) * (a - s.mean);
        s.sd = std::sqrt(deviations / (s.n - 1));
    }
    s.first = g.first;
    s.last = g.last;
    return s;
}

QString DateText(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString PointsHourText(double magnitude, int mode, const Criteria& c) {
    const auto p = ExposurePoints(LogOfMagnitude(magnitude), mode, PointsSpan::Hour1, c, nullptr);
    return p ? QString::number(*p) : QString();
}

QString TimeText(double magnitude, int mode, char level, const Criteria& c) {
    return MaxDurationText(LogOfMagnitude(magnitude), mode, QLatin1Char(level), QStringLiteral("rms"), c);
}

double TimeHours(double magnitude, int mode, bool action, const Criteria& c) {
    return HoursToReach(magnitude, action ? ActionValue(mode, c) : LimitValue(mode, c));
}
} // namespace

namespace {
bool Counted(const ToolLog& log, int mode) {
    return log.included && (log.mode == ModeHAV || log.mode == ModeWBV) && (mode == 0 || log.mode == mode);
}
} // namespace

int UnusableToolLogs(const QVector<ToolLog>& logs, int mode) {
    int n = 0;
    for (const ToolLog& log : logs)
        n += Counted(log, mode) && !UsableMagnitude(log.magnitude) ? 1 : 0;
    return n;
}

QVector<ToolStats> ComputeToolStatistics(const QVector<ToolLog>& logs, int mode, bool byLocation) {
    QMap<Key, Gathered> groups;
    for (const ToolLog& log : logs) {
        if (!Counted(log, mode) || !(log.magnitude > 0) || !UsableMagnitude(log.magnitude))
            continue;
        const QString tool = log.tool.simplified().isEmpty() ? kNoTool : log.tool.simplified();
        QString location;
        if (byLocation)
            location = log.location.simplified().isEmpty() ? kNoLocation : log.location.simplified();
        Gathered& g = groups[Key{log.mode, NormalisedName(tool), NormalisedName(location)}];
        ++g.tools[tool];
        ++g.locations[location];
        g.values.append(log.magnitude);
        if (log.date.isValid()) {
            if (!g.first.isValid() || log.date < g.first)
                g.first = log.date;
            if (!g.last.isValid() || log.date > g.last)
                g.last = log.date;
        }
    }
    QVector<ToolStats> rows;
    rows.reserve(groups.size());
    for (auto it = groups.cbegin(); it != groups.cend(); ++it)
        rows.append(Summarise(it.key(), it.value()));
    return rows;
}

QVector<ToolColumn> ToolColumns(bool byLocation) {
    QVector<ToolColumn> cols;
    for (int c = static_cast<int>(ToolColumn::Mode); c <= static_cast<int>(ToolColumn::Few); ++c)
        if (byLocation || static_cast<ToolColumn>(c) != ToolColumn::Location)
            cols.append(static_cast<ToolColumn>(c));
    return cols;
}

QString ToolColumnHeader(ToolColumn c) {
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
        return ToolCellText(s, c, criteria).toLower();
    case ToolColumn::Logs:
        return s.n;
    case ToolColumn::EnergyAverage:
        return s.energyAverage;
    case ToolColumn::Mean:
        return s.mean;
    case ToolColumn::Sd:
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
    for (auto it = tools.cbegin(); it != tools.cend(); ++it)
        if (NormalisedName(it.key()) == key)
            return it.value();
    return std::nullopt;
}

QStringList MergedToolNotes(const QVector<ToolStats>& rows) {
    QStringList notes;
    for (const ToolStats& s : rows)
        if (s.toolSpellings.size() > 1)
            notes << QStringLiteral("%1: %2").arg(s.tool, s.toolSpellings.join(QStringLiteral(", ")));
    notes.removeDuplicates();
    return notes;
}

QStringList ToolStatisticsHeaders(bool byLocation) {
    return ToolStatisticsTextTable({}, byLocation, {}).headers();
}

QVector<QStringList> ToolStatisticsCells(const QVector<ToolStats>& rows, bool byLocation,
                                         const Criteria& criteria, const QLocale& locale) {
    return ToolStatisticsTextTable(rows, byLocation, criteria, locale).cells;
}

QString ToolStatisticsText(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                           const QString& eol, const QLocale& locale) {
    return TabText(ToolStatisticsTextTable(rows, byLocation, criteria, locale), eol);
}

TypedTable ToolStatisticsTable(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                               const QLocale& locale) {
    return TypedTableOf(ToolStatisticsTextTable(rows, byLocation, criteria, locale));
}
