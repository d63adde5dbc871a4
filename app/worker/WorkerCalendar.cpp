/*
 * Lays a worker's days out as a grid of months by days and gives each cell its date and colour.
 */
#include "worker/WorkerCalendar.h"

#include "analysis/ResultsTable.h"

QRgb DayBand(const ExposureDay& day) {
    return VerdictColour(day.verdict.level);
}

QDate WorkerCalendar::dateAt(int row, int column) const {
    // Column 30 is the 31st, so a month of 30 days yields no date there instead of running into
    // the next month.
    if (row < 0 || row >= months.size() || column < 0 || column >= months[row].daysInMonth())
        return {};
    const QDate d = months[row].addDays(column);
    return d < from || d > to ? QDate() : d;
}

std::optional<QRgb> WorkerCalendar::bandOf(const QDate& date) const {
    const auto it = days.constFind(date);
    if (it == days.cend())
        return std::nullopt;
    return DayBand(it.value());
}

WorkerCalendar BuildWorkerCalendar(const QList<ExposureDay>& days, int mode, const QDate& from,
                                   const QDate& to) {
    WorkerCalendar c;
    c.from = from;
    c.to = to;
    // An invalid or reversed period leaves months and days empty, so dateAt returns null for every
    // cell.
    if (!from.isValid() || !to.isValid() || to < from)
        return c;
    for (QDate m(from.year(), from.month(), 1); m <= to; m = m.addMonths(1))
        c.months << m;
    for (const ExposureDay& d : days)
        if (d.mode == mode && d.date >= from && d.date <= to)
            c.days.insert(d.date, d);
    return c;
}
