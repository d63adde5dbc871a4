#pragma once
// Statistics of repeated measurements of a tool: one row per tool name and mode (and,
// when asked, per location) over the included logs with a non-zero magnitude. The energy
// average √(mean a²) is the magnitude to plan with; the rest shows how far the logs agree.
// The table's texts come from the results grid's own formulas and formats.

#include "analysis/Calculations.h"
#include "archive/ArchiveToolSums.h"
#include "analysis/Judgement.h"
#include "core/TableDescription.h"
#include "export/TypedTable.h"
#include "tools/ToolLogs.h"

#include <QLocale>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <vector>
#include <optional>

struct ToolStats {
    int mode = ModeHAV;
    QString tool;              // "(no tool)" for logs without one; the spelling of the most logs
    QStringList toolSpellings; // every spelling of the tool taken as one (by NormalisedName)
    QString location; // per-location rows only ("(no location)" for logs without one)
    int n = 0;
    double energyAverage = 0;
    double mean = 0;
    double sd = 0; // sample standard deviation; only when n >= 2
    double min = 0, max = 0;
    QDate first, last; // dates of the first and the last dated log; invalid when none has one

    // Repeated-measurement practice asks for 3-4 logs of a tool.
    bool few() const { return n < kEnoughLogs; }
    bool hasSd() const { return n >= 2; }
    static constexpr int kEnoughLogs = 4;
};

// mode: ModeHAV, ModeWBV or 0 for both. Tools and locations match by NormalisedName;
// logs of magnitudes that cannot be judged (UsableMagnitude) are left out. Rows by mode,
// then tool and location names.
QVector<ToolStats> ComputeToolStatistics(const QVector<ToolLog>& logs, int mode, bool byLocation);

// The same from the sums the archive keeps (ArchiveToolSumsOf).
QVector<ToolStats> ToolStatisticsOfSums(const std::vector<ArchiveToolSum>& sums, int mode, bool byLocation);
// The archive's tool sums (brought up to date first when its logs changed), every mode;
// summed from its logs when it keeps none. False with the archive's message.
bool ArchiveToolSumsOf(Archive& archive, std::vector<ArchiveToolSum>& sums, QString& error);
// What a log of the archive adds to its sum (the rows the statistics count, the results
// grid's magnitude), as the archive's sums are kept with.
bool CountToolRow(const ArchiveToolRow& row, int sign, ArchiveToolSum& sum);
// The energy average of a tool of the planner's picker, the name matched by NormalisedName.
std::optional<double> KnownToolMagnitude(const QMap<QString, double>& tools, const QString& name);
// The included logs of the mode(s) that ComputeToolStatistics leaves out as unusable.
int UnusableToolLogs(const QVector<ToolLog>& logs, int mode);
// The same of the archive's sums.
int UnusableToolSums(const std::vector<ArchiveToolSum>& sums, int mode);
// "Saw: SAW, Saw, saw" per row whose tool was spelt more than one way.
QStringList MergedToolNotes(const QVector<ToolStats>& rows);

// The columns of the table; Location only in per-location tables.
enum class ToolColumn {
    Mode,
    Tool,
    Location,
    Logs,
    EnergyAverage,
    Mean,
    Sd,
    Min,
    Max,
    First,
    Last,
    PointsHour,
    ActionTime,
    LimitTime,
    HighestPointsHour,
    HighestActionTime,
    HighestLimitTime,
    Few
};
QVector<ToolColumn> ToolColumns(bool byLocation);
QString ToolColumnHeader(ToolColumn c);
QString ToolCellText(const ToolStats& s, ToolColumn c, const Criteria& criteria,
                     const QLocale& locale = DisplayNumberLocale());
// What a column sorts by: numbers by value (a time by its hours), names by text.
QVariant ToolCellSortKey(const ToolStats& s, ToolColumn c, const Criteria& criteria);

// The table's description: one entry per column of ToolColumns.
TableDescription<ToolStats> ToolStatisticsColumns(bool byLocation, const Criteria& criteria);
// The table of texts; rows of fewer than ToolStats::kEnoughLogs logs are grey, with a tooltip.
TextTable ToolStatisticsTextTable(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                                  const QLocale& locale = DisplayNumberLocale());

// The table's header cells, and each row's cells.
QStringList ToolStatisticsHeaders(bool byLocation);
QVector<QStringList> ToolStatisticsCells(const QVector<ToolStats>& rows, bool byLocation,
                                         const Criteria& criteria,
                                         const QLocale& locale = DisplayNumberLocale());

// The table as text: the header line, then a line per row, cells joined by TAB, each line
// ended by eol.
QString ToolStatisticsText(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                           const QString& eol, const QLocale& locale = DisplayNumberLocale());

// The table with the kind of each column, for a workbook or a CSV file (texts in the
// locale given: ExportLocale() for files).
TypedTable ToolStatisticsTable(const QVector<ToolStats>& rows, bool byLocation, const Criteria& criteria,
                               const QLocale& locale);
