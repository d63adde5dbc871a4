#pragma once
// The tables of the machines: the list (one row per machine), a machine's readings and its
// forecasts. Each is described once, column by column (header, kind, whether it holds a
// name), and the screen, Copy, Print, the export and tremora-cli's TSV all come from that.

#include "machines/MachineTrend.h"

#include "core/Format.h"
#include "export/TypedTable.h"

#include <QLocale>
#include <QRgb>
#include <QVariant>

struct MachineColumnSpec {
    const char* header;
    FieldKind kind;
    bool name; // a name: stands left; the others are figures, dates and words
};

// A machine with its trend as the list shows it.
struct MachineRow {
    MachineSeries series;
    MachineTrend trend;
};
QVector<MachineRow> MachineRows(const QVector<MachineSeries>& machines);

enum class MachineColumn {
    Machine,
    Tool,
    Location,
    Kind,
    Class,
    Readings,
    LastDate,
    LastReading,
    Unit,
    Zone,
    Baseline,
    Alarm,
    Trip,
    Days,
    NextZone,
    Forecast,
    Fit,
    Count
};
const MachineColumnSpec& SpecOf(MachineColumn c);
QString MachineCellText(const MachineRow& row, MachineColumn c, const QDate& today,
                        const QLocale& locale = DisplayNumberLocale());
QVariant MachineCellSortKey(const MachineRow& row, MachineColumn c, const QDate& today);

enum class ReadingColumn { Date, Time, Reading, Zone, Change, Level, Fitted, Count };
const MachineColumnSpec& SpecOf(ReadingColumn c);
QString ReadingCellText(const MachineTrend& trend, int reading, ReadingColumn c,
                        const QLocale& locale = DisplayNumberLocale());

enum class ForecastColumn {
    Fit,
    Readings,
    PerDay,
    Rse,
    ZoneC,
    EarliestC,
    LatestC,
    ZoneD,
    EarliestD,
    LatestD,
    Better,
    Note,
    Count
};
const MachineColumnSpec& SpecOf(ForecastColumn c);
QString ForecastCellText(const MachineTrend& trend, const TrendForecast& f, ForecastColumn c,
                         const QLocale& locale = DisplayNumberLocale());

// The tables with their kinds (texts in the locale given: ExportLocale() for files).
TypedTable MachinesTypedTable(const QVector<MachineRow>& rows, const QDate& today, const QLocale& locale);
TypedTable ReadingsTypedTable(const MachineTrend& trend, const QLocale& locale);
TypedTable ForecastsTypedTable(const MachineTrend& trend, const QLocale& locale);

// The levels of a trend as "name TAB value" lines: Machine, Class, Unit, Zones, Baseline,
// Baseline From, Alarm, Trip.
QVector<QStringList> TrendLevelLines(const MachineSeries& series, const MachineTrend& trend,
                                     const QLocale& locale = DisplayNumberLocale());
// What tremora-cli trend prints: the readings table, an empty line, the levels, an empty
// line, then the forecasts table (or "Forecast TAB none: why"). Lines end in eol.
QString TrendText(const MachineSeries& series, const MachineTrend& trend, const QString& eol,
                  const QLocale& locale = DisplayNumberLocale());

// The list as the page shows it: texts, what each cell sorts by, and the zone colour of each
// row (the alarm table's colour of the last reading's status).
struct TextTable;
TextTable MachinesTextTable(const QVector<MachineRow>& rows, const QDate& today,
                            const QLocale& locale = DisplayNumberLocale());
QVector<QRgb> MachineZoneColours(const QVector<MachineRow>& rows);
// The columns of names, which stand left.
QList<int> MachineNameColumns();
// A machine's readings as the page shows them (sorted by date as they come).
TextTable ReadingsTextTable(const MachineTrend& trend, const QLocale& locale = DisplayNumberLocale());
