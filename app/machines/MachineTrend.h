#pragma once
// A machine's condition over time: its readings judged against its zones, its baseline and
// the alarm and trip levels from it, the significant changes, and a linear and an
// exponential (log-linear) fit of the readings since the baseline with the dates they
// forecast for zones C and D, each with its 90 % prediction interval.

#include "machines/MachineZones.h"
#include "machines/TrendFit.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

struct MachineReading {
    QDate date;
    int seconds = 0; // start time of the day
    double value = 0;
    qint64 logId = 0; // the archive's log
};

// A measuring point's readings, as the archive's logs give them, in date order.
struct MachineSeries {
    QString name;           // the user's name for it, or MachineDefaultName
    QString tool, location; // of its first reading
    int kind = AlarmNone;   // of the latest reading; readings of another kind are left out
    int units = 0, integration = 0;
    QVector<MachineReading> readings;
    int otherKind = 0; // readings left out for being of another kind
    ZoneClass zone;    // as chosen and stored
    std::optional<QDate> baselineFrom;
};

// "Tool / Location", or the one of them that is not empty, or "(no name)".
QString MachineDefaultName(const QString& tool, const QString& location);

enum class FitKind { Linear, Exponential };
QString FitName(FitKind k); // "Linear", "Exponential"

struct TrendForecast {
    FitKind kind = FitKind::Linear;
    LineFit fit;    // of the value (linear) or of its natural logarithm (exponential)
    double rse = 0; // residual standard error on the value's scale
    LevelCrossing bc, cd;
    QString why; // why there is no forecast: empty when there is one
    bool valid() const { return why.isEmpty(); }
    double valueAt(double day) const;
    // The 90 % prediction limits of a new reading at day.
    double lowerAt(double day) const;
    double upperAt(double day) const;
    // Growth per day: the slope (value per day), or for the exponential fit the fraction.
    double perDay() const;
};

struct TrendReading {
    MachineReading reading;
    int status = 0;                   // zone A..D as 0..3, by the alarm table's rule
    int change = 0;                   // +1 a significant rise since the reading before, -1 a fall
    bool fitted = false;              // on or after the baseline date: the baseline and fits use it
    bool alarm = false, trip = false; // at or above the levels
};

constexpr int kTrendMinReadings = 4;

struct MachineTrend {
    int kind = AlarmNone;
    ZoneClass zone;
    AlarmZoneBoundaries bounds;
    QVector<TrendReading> readings;
    std::optional<QDate> baselineFrom;
    std::optional<double> baseline; // none without a reading on or after the baseline date
    double alarm = 0, trip = 0;
    QDate origin; // date of the first fitted reading: forecast days count from it
    int fitted = 0;
    TrendForecast linear, exponential;
    QString noForecast; // why neither fit forecasts (too few readings); empty otherwise

    QDate dateOf(int day) const { return origin.addDays(day); }
    // The fit with the smaller residual standard error on the value's scale; none when
    // neither is valid.
    const TrendForecast* better() const;
    // The zone the last reading is heading for (2 = C, 3 = D), or -1 in zone D or without readings.
    int nextZone() const;
    // The earliest date either fit forecasts for nextZone(), and which fit gives it.
    std::optional<QDate> earliestForecast(FitKind* by = nullptr) const;
};

// zone and baselineFrom override the series' own when given.
MachineTrend ComputeMachineTrend(const MachineSeries& series, std::optional<ZoneClass> zone = std::nullopt,
                                 std::optional<QDate> baselineFrom = std::nullopt);
