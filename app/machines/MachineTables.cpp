#include "machines/MachineTables.h"

#include "core/TextTableModel.h"

#include "analysis/RangeTables.h"

#include <array>

namespace {
using K = FieldKind;
constexpr std::array<MachineColumnSpec, size_t(MachineColumn::Count)> kMachineColumns{{
    {"Machine", K::Text, true},
    {"Tool", K::Text, true},
    {"Location", K::Text, true},
    {"Kind", K::Text, true},
    {"Class", K::Text, true},
    {"Readings", K::Number, false},
    {"Last Date", K::Date, false},
    {"Last Reading", K::Number, false},
    {"Unit", K::Text, false},
    {"Zone", K::Text, false},
    {"Baseline", K::Number, false},
    {"Alarm", K::Number, false},
    {"Trip", K::Number, false},
    {"Days Since", K::Number, false},
    {"Next Zone", K::Text, false},
    {"Forecast", K::Date, false},
    {"Fit", K::Text, false},
}};
constexpr std::array<MachineColumnSpec, size_t(ReadingColumn::Count)> kReadingColumns{{
    {"Date", K::Date, false},
    {"Time", K::Clock, false},
    {"Reading", K::Number, false},
    {"Zone", K::Text, false},
    {"Change", K::Text, false},
    {"Level", K::Text, false},
    {"Fitted", K::Text, false},
}};
constexpr std::array<MachineColumnSpec, size_t(ForecastColumn::Count)> kForecastColumns{{
    {"Fit", K::Text, true},
    {"Readings", K::Number, false},
    {"Per Day", K::Text, false},
    {"Residual SE", K::Number, false},
    {"Zone C", K::Date, false},
    {"C Earliest", K::Date, false},
    {"C Latest", K::Date, false},
    {"Zone D", K::Date, false},
    {"D Earliest", K::Date, false},
    {"D Latest", K::Date, false},
    {"Better", K::Text, false},
    {"Note", K::Text, true},
}};

QString DateText(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

QString Value(double v, const QLocale& l) {
    return MachineValueText(v, l);
}

template <typename Column, size_t N>
TypedTable Typed(const QString& name, const std::array<MachineColumnSpec, N>& specs,
                 const std::function<QString(int row, Column c)>& cell, int rows) {
    TypedTable t;
    t.name = name;
    for (const MachineColumnSpec& s : specs) {
        t.headers << QString::fromLatin1(s.header);
        t.kinds << s.kind;
    }
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        for (int c = 0; c < int(N); ++c)
            cells << cell(r, Column(c));
        t.rows << cells;
    }
    return t;
}

QString CrossingDate(const MachineTrend& t, const TrendForecast& f, const LevelCrossing& c,
                     std::optional<int> LevelCrossing::*end) {
    if (!f.valid() || !c.reached)
        return {};
    if (!end)
        return DateText(t.dateOf(c.day));
    const std::optional<int>& d = c.*end;
    return d ? DateText(t.dateOf(*d)) : QString();
}
} // namespace

QVector<MachineRow> MachineRows(const QVector<MachineSeries>& machines) {
    QVector<MachineRow> rows;
    rows.reserve(machines.size());
    for (const MachineSeries& m : machines)
        rows.append({m, ComputeMachineTrend(m)});
    return rows;
}

const MachineColumnSpec& SpecOf(MachineColumn c) {
    return kMachineColumns[size_t(c)];
}
const MachineColumnSpec& SpecOf(ReadingColumn c) {
    return kReadingColumns[size_t(c)];
}
const MachineColumnSpec& SpecOf(ForecastColumn c) {
    return kForecastColumns[size_t(c)];
}

QString MachineCellText(const MachineRow& row, MachineColumn c, const QDate& today, const QLocale& l) {
    const MachineSeries& s = row.series;
    const MachineTrend& t = row.trend;
    const bool any = !t.readings.isEmpty();
    FitKind by = FitKind::Linear;
    switch (c) {
    case MachineColumn::Machine:
        return s.name;
    case MachineColumn::Tool:
        return s.tool;
    case MachineColumn::Location:
        return s.location;
    case MachineColumn::Kind:
        return AlarmCaption(AlarmKind(s.kind));
    case MachineColumn::Class:
        return ZoneClassText(s.kind, t.zone);
    case MachineColumn::Readings:
        return QString::number(s.readings.size());
    case MachineColumn::LastDate:
        return any ? DateText(t.readings.last().reading.date) : QString();
    case MachineColumn::LastReading:
        return any ? Value(t.readings.last().reading.value, l) : QString();
    case MachineColumn::Unit:
        return UnitLabel(s.units, s.integration);
    case MachineColumn::Zone:
        return any ? ZoneLetter(t.readings.last().status) : QString();
    case MachineColumn::Baseline:
        return t.baseline ? Value(*t.baseline, l) : QString();
    case MachineColumn::Alarm:
        return t.baseline ? Value(t.alarm, l) : QString();
    case MachineColumn::Trip:
        return Value(t.trip, l);
    case MachineColumn::Days:
        return any ? QString::number(t.readings.last().reading.date.daysTo(today)) : QString();
    case MachineColumn::NextZone:
        return t.nextZone() < 0 ? QString() : ZoneLetter(t.nextZone());
    case MachineColumn::Forecast:
        return DateText(t.earliestForecast().value_or(QDate()));
    case MachineColumn::Fit:
        return t.earliestForecast(&by) ? FitName(by) : QString();
    case MachineColumn::Count:
        break;
    }
    return {};
}

QVariant MachineCellSortKey(const MachineRow& row, MachineColumn c, const QDate& today) {
    const MachineTrend& t = row.trend;
    const bool any = !t.readings.isEmpty();
    switch (c) {
    case MachineColumn::Readings:
        return int(row.series.readings.size());
    case MachineColumn::LastDate:
        return any ? t.readings.last().reading.date : QDate();
    case MachineColumn::LastReading:
        return any ? t.readings.last().reading.value : -1.0;
    case MachineColumn::Zone:
        return any ? t.readings.last().status : -1;
    case MachineColumn::Baseline:
        return t.baseline.value_or(-1.0);
    case MachineColumn::Alarm:
        return t.baseline ? t.alarm : -1.0;
    case MachineColumn::Trip:
        return t.trip;
    case MachineColumn::Days:
        return any ? int(t.readings.last().reading.date.daysTo(today)) : -1;
    case MachineColumn::NextZone:
        return t.nextZone();
    // Machines without a forecast last.
    case MachineColumn::Forecast:
        return t.earliestForecast().value_or(QDate(9999, 12, 31));
    default:
        return MachineCellText(row, c, today, QLocale::c()).toLower();
    }
}

QString ReadingCellText(const MachineTrend& t, int i, ReadingColumn c, const QLocale& l) {
    const TrendReading& r = t.readings[i];
    switch (c) {
    case ReadingColumn::Date:
        return DateText(r.reading.date);
    case ReadingColumn::Time:
        return QTime(0, 0).addSecs(r.reading.seconds).toString(QStringLiteral("HH:mm:ss"));
    case ReadingColumn::Reading:
        return Value(r.reading.value, l);
    case ReadingColumn::Zone:
        return ZoneLetter(r.status);
    case ReadingColumn::Change:
        return r.change > 0 ? QStringLiteral("rise") : r.change < 0 ? QStringLiteral("fall") : QString();
    case ReadingColumn::Level:
        return r.trip ? QStringLiteral("trip") : r.alarm ? QStringLiteral("alarm") : QString();
    case ReadingColumn::Fitted:
        return r.fitted ? QStringLiteral("Y") : QStringLiteral("N");
    case ReadingColumn::Count:
        break;
    }
    return {};
}

QString ForecastCellText(const MachineTrend& t, const TrendForecast& f, ForecastColumn c, const QLocale& l) {
    const bool exp = f.kind == FitKind::Exponential;
    switch (c) {
    case ForecastColumn::Fit:
        return FitName(f.kind);
    case ForecastColumn::Readings:
        return QString::number(t.fitted);
    case ForecastColumn::PerDay:
        if (!f.fit.valid())
            return {};
        return exp ? l.toString(f.perDay() * 100, 'f', 2) + QStringLiteral(" %")
                   : l.toString(f.perDay(), 'f', 4);
    case ForecastColumn::Rse:
        return f.valid() ? l.toString(f.rse, 'f', 4) : QString();
    case ForecastColumn::ZoneC:
        return CrossingDate(t, f, f.bc, nullptr);
    case ForecastColumn::EarliestC:
        return CrossingDate(t, f, f.bc, &LevelCrossing::earliest);
    case ForecastColumn::LatestC:
        return CrossingDate(t, f, f.bc, &LevelCrossing::latest);
    case ForecastColumn::ZoneD:
        return CrossingDate(t, f, f.cd, nullptr);
    case ForecastColumn::EarliestD:
        return CrossingDate(t, f, f.cd, &LevelCrossing::earliest);
    case ForecastColumn::LatestD:
        return CrossingDate(t, f, f.cd, &LevelCrossing::latest);
    case ForecastColumn::Better:
        return t.better() == &f ? QStringLiteral("Y") : QString();
    case ForecastColumn::Note:
        if (!f.valid())
            return f.why;
        if (!f.bc.reached)
            return QStringLiteral("does not rise");
        if (!f.bc.earliest || !f.cd.earliest)
            return QStringLiteral("interval unbounded");
        return {};
    case ForecastColumn::Count:
        break;
    }
    return {};
}

TypedTable MachinesTypedTable(const QVector<MachineRow>& rows, const QDate& today, const QLocale& locale) {
    return Typed<MachineColumn>(
        QStringLiteral("Machines"), kMachineColumns,
        [&](int r, MachineColumn c) { return MachineCellText(rows[r], c, today, locale); }, int(rows.size()));
}

TypedTable ReadingsTypedTable(const MachineTrend& trend, const QLocale& locale) {
    return Typed<ReadingColumn>(
        QStringLiteral("Readings"), kReadingColumns,
        [&](int r, ReadingColumn c) { return ReadingCellText(trend, r, c, locale); },
        int(trend.readings.size()));
}

TypedTable ForecastsTypedTable(const MachineTrend& trend, const QLocale& locale) {
    const TrendForecast* fits[] = {&trend.linear, &trend.exponential};
    return Typed<ForecastColumn>(
        QStringLiteral("Forecasts"), kForecastColumns,
        [&](int r, ForecastColumn c) { return ForecastCellText(trend, *fits[r], c, locale); }, 2);
}

QVector<QStringList> TrendLevelLines(const MachineSeries& s, const MachineTrend& t, const QLocale& l) {
    const auto v = [&l](double x) { return Value(x, l); };
    return {
        {QStringLiteral("Machine"), s.name},
        {QStringLiteral("Kind"), AlarmCaption(AlarmKind(s.kind))},
        {QStringLiteral("Class"), ZoneClassText(s.kind, t.zone)},
        {QStringLiteral("Unit"), UnitLabel(s.units, s.integration)},
        {QStringLiteral("Zones"), v(t.bounds.b1), v(t.bounds.b2), v(t.bounds.b3)},
        {QStringLiteral("Baseline"), t.baseline ? v(*t.baseline) : QString()},
        {QStringLiteral("Baseline From"), DateText(t.baselineFrom.value_or(t.origin))},
        {QStringLiteral("Alarm"), t.baseline ? v(t.alarm) : QString()},
        {QStringLiteral("Trip"), v(t.trip)},
    };
}

QString TrendText(const MachineSeries& s, const MachineTrend& t, const QString& eol, const QLocale& l) {
    QString out;
    const auto lines = [&](const QStringList& headers, const QVector<QStringList>& rows) {
        out += headers.join(QLatin1Char('\t')) + eol;
        for (const QStringList& r : rows)
            out += r.join(QLatin1Char('\t')) + eol;
    };
    const TypedTable readings = ReadingsTypedTable(t, l);
    lines(readings.headers, readings.rows);
    out += eol;
    for (const QStringList& line : TrendLevelLines(s, t, l))
        out += line.join(QLatin1Char('\t')) + eol;
    out += eol;
    if (!t.noForecast.isEmpty()) {
        out += QStringLiteral("Forecast\tnone: ") + t.noForecast + eol;
    } else {
        const TypedTable forecasts = ForecastsTypedTable(t, l);
        lines(forecasts.headers, forecasts.rows);
    }
    return out;
}

TextTable MachinesTextTable(const QVector<MachineRow>& rows, const QDate& today, const QLocale& locale) {
    TextTable t;
    for (const MachineColumnSpec& s : kMachineColumns)
        t.headers << QString::fromLatin1(s.header);
    for (const MachineRow& r : rows) {
        QStringList cells;
        QVariantList keys;
        for (int c = 0; c < int(MachineColumn::Count); ++c) {
            cells << MachineCellText(r, MachineColumn(c), today, locale);
            keys << MachineCellSortKey(r, MachineColumn(c), today);
        }
        t.cells << cells;
        t.sortKeys << keys;
    }
    return t;
}

QVector<QRgb> MachineZoneColours(const QVector<MachineRow>& rows) {
    QVector<QRgb> colours;
    for (const MachineRow& r : rows)
        colours << (r.trend.readings.isEmpty() ? QRgb(0) : AlarmStatusColour(r.trend.readings.last().status));
    return colours;
}

QList<int> MachineNameColumns() {
    QList<int> names;
    for (int c = 0; c < int(MachineColumn::Count); ++c)
        if (kMachineColumns[size_t(c)].name)
            names << c;
    return names;
}

TextTable ReadingsTextTable(const MachineTrend& trend, const QLocale& locale) {
    TextTable t;
    for (const MachineColumnSpec& s : kReadingColumns)
        t.headers << QString::fromLatin1(s.header);
    for (int i = 0; i < trend.readings.size(); ++i) {
        QStringList cells;
        QVariantList keys;
        for (int c = 0; c < int(ReadingColumn::Count); ++c) {
            cells << ReadingCellText(trend, i, ReadingColumn(c), locale);
            keys << (c == int(ReadingColumn::Reading) ? QVariant(trend.readings[i].reading.value)
                                                      : QVariant(i));
        }
        t.cells << cells;
        t.sortKeys << keys;
    }
    return t;
}
