/*
 * Turns machine series and their computed trends into display tables and plain text. The column
 * functions pair a cell text with, for some columns, a sort key, and DescribedTable applies them
 * to the rows; row looks are appended afterwards in the same row order. Reading and forecast rows
 * hold pointers into a trend, which has to stay alive and in place while they are used.
 * TrendSummaryLines reads its forecast cells back from ForecastsTable by column id, so those ids
 * must match the ones in ForecastColumns.
 */
#include "machines/MachineTables.h"

#include "analysis/RangeTables.h"

namespace {
// An invalid QDate becomes an empty string, so callers can pass a default date for a missing one
// and get a blank cell.
QString DateText(const QDate& d) {
    return d.isValid() ? d.toString(Qt::ISODate) : QString();
}

// Callers have to name the row type, because Row cannot be deduced from a lambda passed for a
// std::function. Without a sortKey the column holds an empty function.
template <class Row>
ColumnOf<Row> Column(const char* id, const char* header, ColumnKind kind,
                     std::function<QString(const Row&, const QLocale&)> text,
                     std::function<QVariant(const Row&)> sortKey = {},
                     Qt::Alignment align = Qt::AlignCenter) {
    return {{QString::fromLatin1(id), QString::fromLatin1(header), kind, align},
            std::move(text),
            std::move(sortKey)};
}

// The pointer leads into r's own readings and is null when there are none. It must not outlive r
// or a change to that vector. Readings come in date order, so the last element is the latest.
const TrendReading* Last(const MachineRow& r) {
    return r.trend.readings.isEmpty() ? nullptr : &r.trend.readings.last();
}

// A crossing's day, or one end of its interval, as a date; empty without one.
QString CrossingDate(const ForecastRow& r, const LevelCrossing TrendForecast::*level,
                     std::optional<int> LevelCrossing::*end) {
    const TrendForecast& f = *r.forecast;
    const LevelCrossing& c = f.*level;
    // An invalid forecast and a line that does not rise both leave the crossing at its defaults,
    // so its day must not be turned into a date.
    if (!f.valid() || !c.reached)
        return {};
    if (!end)
        return DateText(r.trend->dateOf(c.day));
    // The end can be missing although the level is reached, because CrossingOf leaves both ends
    // unset when the prediction limits never both cross.
    const std::optional<int>& d = c.*end;
    return d ? DateText(r.trend->dateOf(*d)) : QString();
}

// The first check that applies gives the note, starting with a fit that failed. An empty note
// means that both crossings have dates and intervals.
QString ForecastNote(const TrendForecast& f) {
    if (!f.valid())
        return f.why;
    // Testing zone C alone is enough: reached depends on the slope of the shared line, so bc and
    // cd are reached together or not at all.
    if (!f.bc.reached)
        return QStringLiteral("does not rise");
    if (!f.bc.earliest || !f.cd.earliest)
        return QStringLiteral("interval unbounded");
    return {};
}

// The exponential fit gives a fraction, shown as a percentage, and the linear fit a value per day.
// A perDay of 0.0202 reads 2.02 % for the one and 0.0202 for the other, with the locale's decimal
// sign.
QString PerDayText(const TrendForecast& f, const QLocale& l) {
    if (!f.fit.valid())
        return {};
    return f.kind == FitKind::Exponential ? l.toString(f.perDay() * 100, 'f', 2) + QStringLiteral(" %")
                                          : l.toString(f.perDay(), 'f', 4);
}
} // namespace

// No overrides are passed, so each trend uses the zone class and baseline date held by its series.
QVector<MachineRow> MachineRows(const QVector<MachineSeries>& machines) {
    QVector<MachineRow> rows;
    rows.reserve(machines.size());
    for (const MachineSeries& m : machines)
        rows.append({m, ComputeMachineTrend(m)});
    return rows;
}

// Where a sort key is given it is a number or a date, not the shown text, so 10 does not come
// before 9. A machine that lacks the value gets a blank text and, in the numeric columns, the key
// -1, which is below the zone statuses 0 to 3.
TableDescription<MachineRow> MachineColumns(const QDate& today) {
    using R = MachineRow;
    using K = ColumnKind;
    const auto value = [](double v, const QLocale& l) { return MachineValueText(v, l); };
    return {
        Column<R>(
            "machine", "Machine", K::Text, [](const R& r, const QLocale&) { return r.series.name; }, {},
            kAlignName),
        Column<R>(
            "tool", "Tool", K::Text, [](const R& r, const QLocale&) { return r.series.tool; }, {},
            kAlignName),
        Column<R>(
            "location", "Location", K::Text, [](const R& r, const QLocale&) { return r.series.location; }, {},
            kAlignName),
        Column<R>(
            "kind", "Kind", K::Text,
            [](const R& r, const QLocale&) { return AlarmCaption(AlarmKind(r.series.kind)); }, {},
            kAlignName),
        Column<R>(
            "class", "Class", K::Text,
            [](const R& r, const QLocale&) { return ZoneClassText(r.series.kind, r.trend.zone); }, {},
            kAlignName),
        Column<R>(
            "readings", "Readings", K::Number,
            [](const R& r, const QLocale&) { return QString::number(r.series.readings.size()); },
            [](const R& r) { return QVariant(int(r.series.readings.size())); }),
        Column<R>(
            "last_date", "Last Date", K::Date,
            [](const R& r, const QLocale&) { return Last(r) ? DateText(Last(r)->reading.date) : QString(); },
            [](const R& r) { return QVariant(Last(r) ? Last(r)->reading.date : QDate()); }),
        Column<R>(
            "last_reading", "Last Reading", K::Number,
            [value](const R& r, const QLocale& l) {
                return Last(r) ? value(Last(r)->reading.value, l) : QString();
            },
            [](const R& r) { return QVariant(Last(r) ? Last(r)->reading.value : -1.0); }),
        Column<R>("unit", "Unit", K::Text,
                  [](const R& r, const QLocale&) { return UnitLabel(r.series.units, r.series.integration); }),
        Column<R>(
            "zone", "Zone", K::Zone,
            [](const R& r, const QLocale&) { return Last(r) ? ZoneLetter(Last(r)->status) : QString(); },
            [](const R& r) { return QVariant(Last(r) ? Last(r)->status : -1); }),
        Column<R>(
            "baseline", "Baseline", K::Number,
            [value](const R& r, const QLocale& l) {
                return r.trend.baseline ? value(*r.trend.baseline, l) : QString();
            },
            [](const R& r) { return QVariant(r.trend.baseline.value_or(-1.0)); }),
        Column<R>(
            "alarm", "Alarm", K::Number,
            [value](const R& r, const QLocale& l) {
                // The alarm level rests on the baseline; without one the field still holds 0,
                // which must not be shown as a level.
                return r.trend.baseline ? value(r.trend.alarm, l) : QString();
            },
            [](const R& r) { return QVariant(r.trend.baseline ? r.trend.alarm : -1.0); }),
        Column<R>(
            "trip", "Trip", K::Number,
            [value](const R& r, const QLocale& l) { return value(r.trend.trip, l); },
            [](const R& r) { return QVariant(r.trend.trip); }),
        Column<R>(
            "days", "Days Since", K::Number,
            [today](const R& r, const QLocale&) {
                // A last reading ten days before today gives 10. The date is captured by value
                // because the column functions are called after MachineColumns has returned.
                return Last(r) ? QString::number(Last(r)->reading.date.daysTo(today)) : QString();
            },
            [today](const R& r) {
                return QVariant(Last(r) ? int(Last(r)->reading.date.daysTo(today)) : -1);
            }),
        Column<R>(
            "next_zone", "Next Zone", K::Text,
            [](const R& r, const QLocale&) {
                return r.trend.nextZone() < 0 ? QString() : ZoneLetter(r.trend.nextZone());
            },
            [](const R& r) { return QVariant(r.trend.nextZone()); }),
        // Machines without a forecast sort last.
        Column<R>(
            "forecast", "Forecast", K::Date,
            [](const R& r, const QLocale&) { return DateText(r.trend.earliestForecast().value_or(QDate())); },
            [](const R& r) { return QVariant(r.trend.earliestForecast().value_or(QDate(9999, 12, 31))); }),
        Column<R>("fit", "Fit", K::Text,
                  [](const R& r, const QLocale&) {
                      FitKind by = FitKind::Linear;
                      // earliestForecast sets by whenever it returns a date, and the condition is
                      // evaluated before FitName reads it, so the starting value of by never
                      // decides the text.
                      return r.trend.earliestForecast(&by) ? FitName(by) : QString();
                  }),
    };
}

TextTable MachinesTable(const QVector<MachineRow>& rows, const QDate& today, const QLocale& locale) {
    TextTable t = DescribedTable(QStringLiteral("Machines"), MachineColumns(today), rows, locale);
    // One look is added for each row, a default one for a machine without readings, so that looks
    // and rows keep the same index.
    for (const MachineRow& r : rows) {
        RowLook look;
        if (Last(r))
            look.band = AlarmStatusColour(Last(r)->status);
        t.looks << look;
    }
    return t;
}

// The date column sorts by the reading's index instead of its date, which keeps several readings
// of one day in their order within the trend.
TableDescription<ReadingRow> ReadingColumns() {
    using R = ReadingRow;
    using K = ColumnKind;
    return {
        Column<R>(
            "date", "Date", K::Date,
            [](const R& r, const QLocale&) { return DateText(r.reading().reading.date); },
            [](const R& r) { return QVariant(r.index); }),
        Column<R>(
            "time", "Time", K::Clock,
            [](const R& r, const QLocale&) {
                // Seconds count from midnight: 3661 gives 01:01:01. QTime wraps at 24 hours, so
                // 86400 would show 00:00:00 again.
                return QTime(0, 0).addSecs(r.reading().reading.seconds).toString(QStringLiteral("HH:mm:ss"));
            },
            [](const R& r) { return QVariant(r.reading().reading.seconds); }),
        Column<R>(
            "reading", "Reading", K::Number,
            [](const R& r, const QLocale& l) { return MachineValueText(r.reading().reading.value, l); },
            [](const R& r) { return QVariant(r.reading().reading.value); }),
        Column<R>(
            "zone", "Zone", K::Zone,
            [](const R& r, const QLocale&) { return ZoneLetter(r.reading().status); },
            [](const R& r) { return QVariant(r.reading().status); }),
        Column<R>("change", "Change", K::Text,
                  [](const R& r, const QLocale&) {
                      const int c = r.reading().change;
                      return c > 0 ? QStringLiteral("rise") : c < 0 ? QStringLiteral("fall") : QString();
                  }),
        Column<R>("level", "Level", K::Text,
                  [](const R& r, const QLocale&) {
                      // A reading can be at or above both levels, so trip is tested first and
                      // hides alarm.
                      return r.reading().trip    ? QStringLiteral("trip")
                             : r.reading().alarm ? QStringLiteral("alarm")
                                                 : QString();
                  }),
        Column<R>("fitted", "Fitted", K::Text,
                  [](const R& r, const QLocale&) {
                      return r.reading().fitted ? QStringLiteral("Y") : QStringLiteral("N");
                  }),
    };
}

TextTable ReadingsTable(const MachineTrend& trend, const QLocale& locale) {
    QVector<ReadingRow> rows;
    for (int i = 0; i < trend.readings.size(); ++i)
        rows.append({&trend, i});
    TextTable t = DescribedTable(QStringLiteral("Readings"), ReadingColumns(), rows, locale);
    // The second field is set for readings before the baseline date, which the baseline and the
    // fits leave out.
    for (const TrendReading& r : trend.readings)
        t.looks << RowLook{AlarmStatusColour(r.status), !r.fitted, false, {}};
    return t;
}

TableDescription<ForecastRow> ForecastColumns() {
    using R = ForecastRow;
    using K = ColumnKind;
    using F = TrendForecast;
    using C = LevelCrossing;
    // Builds the six crossing columns; a null end asks for the crossing day itself. The member
    // pointers are captured by value, since the column functions outlive this call.
    const auto date = [](const char* id, const char* header, const C F::*level, std::optional<int> C::*end) {
        return Column<R>(id, header, K::Date,
                         [level, end](const R& r, const QLocale&) { return CrossingDate(r, level, end); });
    };
    return {
        Column<R>(
            "fit", "Fit", K::Text, [](const R& r, const QLocale&) { return FitName(r.forecast->kind); }, {},
            kAlignName),
        Column<R>("readings", "Readings", K::Number,
                  [](const R& r, const QLocale&) { return QString::number(r.trend->fitted); }),
        Column<R>("per_day", "Per Day", K::Text,
                  [](const R& r, const QLocale& l) { return PerDayText(*r.forecast, l); }),
        Column<R>("rse", "Residual SE", K::Number,
                  [](const R& r, const QLocale& l) {
                      // rse stays 0 when the fit failed, which would read as a perfect fit, so an
                      // invalid forecast shows a blank.
                      return r.forecast->valid() ? l.toString(r.forecast->rse, 'f', 4) : QString();
                  }),
        date("c", "Zone C", &F::bc, nullptr),
        date("c_earliest", "C Earliest", &F::bc, &C::earliest),
        date("c_latest", "C Latest", &F::bc, &C::latest),
        date("d", "Zone D", &F::cd, nullptr),
        date("d_earliest", "D Earliest", &F::cd, &C::earliest),
        date("d_latest", "D Latest", &F::cd, &C::latest),
        Column<R>("better", "Better", K::Text,
                  [](const R& r, const QLocale&) {
                      // This compares addresses, so the row must point at the trend's own linear
                      // or exponential member; a copy would never match. better() returns null
                      // when neither fit is valid, and then no row is marked.
                      return r.trend->better() == r.forecast ? QStringLiteral("Y") : QString();
                  }),
        Column<R>(
            "note", "Note", K::Text, [](const R& r, const QLocale&) { return ForecastNote(*r.forecast); }, {},
            kAlignName),
    };
}

TextTable ForecastsTable(const MachineTrend& trend, const QLocale& locale) {
    const QVector<ForecastRow> rows{{&trend, &trend.linear}, {&trend, &trend.exponential}};
    return DescribedTable(QStringLiteral("Forecasts"), ForecastColumns(), rows, locale);
}

// Each inner list is a label followed by its values; Zones carries three. Without a baseline the
// Baseline and Alarm values are empty but keep their field.
QVector<QStringList> TrendLevelLines(const MachineSeries& s, const MachineTrend& t, const QLocale& l) {
    const auto v = [&l](double x) { return MachineValueText(x, l); };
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
    QString out = TabText(ReadingsTable(t, l), eol) + eol;
    for (const QStringList& line : TrendLevelLines(s, t, l))
        out += line.join(QLatin1Char('\t')) + eol;
    out += eol;
    // noForecast is set only when there are too few readings, which rules out both fits. If just
    // one fit fails it stays empty, and the forecasts table gives the reason in that fit's row.
    if (!t.noForecast.isEmpty())
        return out + QStringLiteral("Forecast\tnone: ") + t.noForecast + eol;
    return out + TabText(ForecastsTable(t, l), eol);
}

QStringList TrendSummaryLines(const MachineRow& r, const QLocale& l) {
    const MachineTrend& t = r.trend;
    QStringList lines;
    // The strings go into one arg call, which replaces all markers in a single pass; with chained
    // calls a percent sign and digit inside a caption would be taken for a marker.
    lines << QStringLiteral("%1 - %2: zones %3 / %4 / %5 %6")
                 .arg(AlarmCaption(AlarmKind(t.kind)), ZoneClassText(t.kind, t.zone),
                      MachineValueText(t.bounds.b1, l), MachineValueText(t.bounds.b2, l),
                      MachineValueText(t.bounds.b3, l), UnitLabel(r.series.units, r.series.integration));
    // The date here is the trend's origin, the day of the first fitted reading, which can be later
    // than a chosen baseline date.
    lines << QStringLiteral("Baseline %1 (from %2), alarm %3, trip %4")
                 .arg(t.baseline ? MachineValueText(*t.baseline, l) : QStringLiteral("-"),
                      t.origin.isValid() ? t.origin.toString(Qt::ISODate) : QStringLiteral("-"),
                      t.baseline ? MachineValueText(t.alarm, l) : QStringLiteral("-"),
                      MachineValueText(t.trip, l));
    if (!t.noForecast.isEmpty()) {
        lines << QStringLiteral("No forecast: ") + t.noForecast + QLatin1Char('.');
    } else {
        const TextTable f = ForecastsTable(t, l);
        const auto cell = [&f](int row, const char* id) {
            return f.cells[row][f.column(QString::fromLatin1(id))];
        };
        for (int row = 0; row < f.cells.size(); ++row) {
            QString text =
                cell(row, "fit") + QStringLiteral(" (") + cell(row, "per_day") + QStringLiteral(" a day): ");
            const bool dated = !cell(row, "c").isEmpty();
            if (dated)
                text += QStringLiteral("C %1 [%2 to %3], D %4 [%5 to %6]")
                            .arg(cell(row, "c"), cell(row, "c_earliest"), cell(row, "c_latest"),
                                 cell(row, "d"), cell(row, "d_earliest"), cell(row, "d_latest"));
            // After dates the note follows a semicolon; without them it stands alone, so a linear
            // slope of -0.01 gives "Linear (-0.0100 a day): does not rise" where the locale uses a
            // decimal point.
            if (!cell(row, "note").isEmpty())
                text += (dated ? QStringLiteral("; ") : QString()) + cell(row, "note");
            if (!cell(row, "better").isEmpty())
                text += QStringLiteral(" - describes the readings better");
            lines << text;
        }
    }
    if (r.series.otherKind > 0)
        lines << QStringLiteral("%1 reading(s) of another kind left out.").arg(r.series.otherKind);
    return lines;
}
