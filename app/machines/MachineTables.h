#pragma once
// The tables of the machines, each described once (core/TableDescription.h): the list (one
// row per machine), a machine's readings and its two forecasts. The screen, Copy, Print, the
// export and tremora-cli's TSV all come from these descriptions.

#include "machines/MachineTrend.h"

#include "core/Format.h"
#include "core/TableDescription.h"

#include <QLocale>

// A machine with its trend as the list shows it.
struct MachineRow {
    MachineSeries series;
    MachineTrend trend;
};
QVector<MachineRow> MachineRows(const QVector<MachineSeries>& machines);

// Machine, Tool, Location, Kind, Class, Readings, Last Date, Last Reading, Unit, Zone,
// Baseline, Alarm, Trip, Days Since (to today), Next Zone, Forecast (the earliest date either
// fit gives for the next zone), Fit (which one).
TableDescription<MachineRow> MachineColumns(const QDate& today);
// The list, each row's Zone cell in the alarm tables' colour of its last reading's status.
TextTable MachinesTable(const QVector<MachineRow>& rows, const QDate& today,
                        const QLocale& locale = DisplayNumberLocale());

// One reading of a trend.
struct ReadingRow {
    const MachineTrend* trend;
    int index;
    const TrendReading& reading() const { return trend->readings[index]; }
};
// Date, Time, Reading, Zone, Change ("rise", "fall"), Level ("alarm", "trip"), Fitted (Y, N).
TableDescription<ReadingRow> ReadingColumns();
TextTable ReadingsTable(const MachineTrend& trend, const QLocale& locale = DisplayNumberLocale());

// One fit of a trend.
struct ForecastRow {
    const MachineTrend* trend;
    const TrendForecast* forecast;
};
// Fit, Readings, Per Day, Residual SE, Zone C, C Earliest, C Latest, Zone D, D Earliest,
// D Latest, Better, Note.
TableDescription<ForecastRow> ForecastColumns();
TextTable ForecastsTable(const MachineTrend& trend, const QLocale& locale = DisplayNumberLocale());

// The levels of a trend as "name TAB value" lines: Machine, Kind, Class, Unit, Zones,
// Baseline, Baseline From, Alarm, Trip.
QVector<QStringList> TrendLevelLines(const MachineSeries& series, const MachineTrend& trend,
                                     const QLocale& locale = DisplayNumberLocale());
// What tremora-cli trend prints: the readings table, an empty line, the levels, an empty
// line, then the forecasts table (or "Forecast TAB none: why"). Lines end in eol.
QString TrendText(const MachineSeries& series, const MachineTrend& trend, const QString& eol,
                  const QLocale& locale = DisplayNumberLocale());
// The trend's levels and forecasts in a few lines of words, for the page and its report.
QStringList TrendSummaryLines(const MachineRow& row, const QLocale& locale = DisplayNumberLocale());
