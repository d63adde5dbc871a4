/*
 * Makes typed cells from plain values, and tables from rows that already exist. Times, spans and
 * dates all become day counts, so both writers can share one number form. Input that has no proper
 * cell, such as an empty text or an impossible date, gives an Empty cell.
 */
#include "export/ExportTable.h"

#include <QDate>
#include <memory>

namespace {
constexpr double kSecondsPerDay = 86400.0;
} // namespace

ExportCell ExportCell::Number(double v, int decimals) {
    ExportCell c;
    c.kind = CellKind::Number;
    c.value = v;
    c.decimals = static_cast<int8_t>(decimals < -1 ? -1 : (decimals > 15 ? 15 : decimals));
    return c;
}

ExportCell ExportCell::Text(const QString& s) {
    ExportCell c;
    if (s.isEmpty())
        return c;
    c.kind = CellKind::Text;
    c.text = s;
    return c;
}

ExportCell ExportCell::TimeOfDay(int64_t seconds, bool showSeconds) {
    // The remainder keeps the sign of the input: -60 stays -60 and becomes 86340, which is 23:59.
    int64_t s = seconds % 86400;
    if (s < 0)
        s += 86400;
    ExportCell c = Span(s, showSeconds);
    c.kind = CellKind::Time;
    return c;
}

ExportCell ExportCell::Span(int64_t seconds, bool showSeconds) {
    ExportCell c;
    c.kind = CellKind::Duration;
    // 5400 seconds become 0.0625 days.
    c.value = double(seconds) / kSecondsPerDay;
    c.seconds = showSeconds;
    return c;
}

ExportCell ExportCell::Date(int year, int month, int day) {
    const QDate d(year, month, day);
    ExportCell c;
    // The day count is only one calendar from March 1900 on (it counts a 29 February 1900).
    if (!d.isValid() || d < QDate(1900, 3, 1))
        return c;
    c.kind = CellKind::Date;
    c.value = double(QDate(1899, 12, 30).daysTo(d));
    return c;
}

ExportTable ExportTable::FromRows(const QString& name, const QVector<ExportColumn>& columns,
                                  QVector<ExportRow> rows) {
    ExportTable t;
    t.name = name;
    t.columns = columns;
    t.rowCount = rows.size();
    // std::function needs a copyable callable; the shared pointer lets copies of the table use one
    // set of rows.
    auto held = std::make_shared<QVector<ExportRow>>(std::move(rows));
    t.fillRow = [held](int64_t r, ExportRow& cells) {
        const ExportRow& row = held->at(static_cast<qsizetype>(r));
        // A row shorter than the columns leaves its last cells as the writer passed them, and
        // surplus cells are dropped.
        for (qsizetype c = 0; c < cells.size() && c < row.size(); ++c)
            cells[c] = row[c];
    };
    return t;
}
