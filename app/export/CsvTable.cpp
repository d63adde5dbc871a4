/*
 * Turns typed cells into CSV bytes and streams a table to a device. WriteCsvTable asks the table
 * for one row at a time, takes each cell through CsvCellText for its text and CsvField for its
 * quotes, and gathers the bytes in a buffer that it empties in blocks. The caller's done count
 * runs on from table to table, and ExportProgress can end the work between rows.
 */
#include "export/CsvTable.h"

#include "core/Format.h"

#include <QDate>
#include <QIODevice>

#include <charconv>
#include <cmath>

namespace {
// Negative decimals give the shortest text that reads back as the same double. The largest double
// has 309 digits before the point, so 400 bytes leave room for 89 decimals beside sign and point;
// a text that does not fit comes back empty.
QByteArray NumberText(double v, int decimals) {
    char buf[400];
    const auto r = decimals < 0 ? std::to_chars(buf, buf + sizeof buf, v)
                                : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? QByteArray(buf, int(r.ptr - buf)) : QByteArray();
}

// Rounds to whole seconds first, because most fractions of a day are inexact in binary. Hours are
// not wrapped: 1.25 days is 108000 s and gives 30:00.
QByteArray ClockText(double days, bool seconds) {
    const int64_t total = std::llround(days * 86400.0);
    const int64_t h = total / 3600, m = total / 60 % 60, s = total % 60;
    return FormatClock(static_cast<int>(h), static_cast<int>(m), static_cast<int>(s), seconds).toUtf8();
}
} // namespace

QString SpreadsheetSafeText(const QString& text) {
    if (text.isEmpty() || !QStringLiteral("=+-@\t\r").contains(text.front()))
        return text;
    return QLatin1Char('\'') + text;
}

QByteArray CsvCellText(const ExportCell& c) {
    if (c.kind != CellKind::Text && c.kind != CellKind::Empty && !std::isfinite(c.value))
        return {};
    switch (c.kind) {
    case CellKind::Empty:
        return {};
    case CellKind::Text:
        return SpreadsheetSafeText(c.text).toUtf8();
    case CellKind::Number:
        return NumberText(c.value, c.decimals);
    case CellKind::Date:
        // Day 46088 becomes 2026-03-07.
        return QDate(1899, 12, 30).addDays(std::llround(c.value)).toString(Qt::ISODate).toUtf8();
    case CellKind::Time:
    case CellKind::Duration:
        return ClockText(c.value, c.seconds);
    }
    return {};
}

QByteArray CsvField(const QByteArray& text) {
    if (!text.contains(',') && !text.contains('"') && !text.contains('\r') && !text.contains('\n'))
        return text;
    QByteArray quoted = text;
    // Inner quotes are doubled before the outer pair goes on: 5" pipe becomes "5"" pipe".
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

bool WriteCsvTable(QIODevice& out, const ExportTable& t, const ExportProgress& progress, int64_t& done,
                   QString& error) {
    if (progress.stopped(error))
        return false;
    QByteArray buffer;
    auto flush = [&]() {
        if (out.write(buffer) != buffer.size()) {
            error = out.errorString();
            return false;
        }
        buffer.clear();
        return true;
    };
    for (int c = 0; c < t.columns.size(); ++c) {
        if (c)
            buffer += ',';
        buffer += CsvField(t.columns[c].heading().toUtf8());
    }
    buffer += "\r\n";
    ExportRow cells(t.columns.size());
    for (int64_t r = 0; r < t.rowCount; ++r) {
        // The row is reused, so a cell that fillRow leaves alone must not keep the previous row's
        // value.
        for (ExportCell& c : cells)
            c = ExportCell();
        t.fillRow(r, cells);
        for (int c = 0; c < cells.size(); ++c) {
            if (c)
                buffer += ',';
            buffer += CsvField(CsvCellText(cells[c]));
        }
        buffer += "\r\n";
        if (buffer.size() > (1 << 16) && !flush())
            return false;
        if (!progress.rowWritten(done, error))
            return false;
    }
    return flush();
}
