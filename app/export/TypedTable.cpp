/*
 * Turns a table of printed texts into typed cells and saves it as a workbook or as one CSV file.
 * TypedTable::cells() pairs each text with its column's kind and passes it through TypedCell, and
 * WriteTypedTable builds the sheets or the CSV file from the result. The writing itself happens
 * inside a callback given to the safe save, which gets back success or the reason for a failure.
 * TypedTableTarget settles the file name and the format beforehand, so that the format is one
 * WriteTypedTable takes.
 */
#include "export/TypedTable.h"

#include "core/Identity.h"
#include "core/Preferences.h"
#include "export/CsvTable.h"
#include "export/XlsxWorkbook.h"
#include "files/SafeSave.h"

#include <QIODevice>

namespace {
// What a number prints as when it is none: std::to_chars' and QString::number's texts.
bool NotANumberText(const QString& text) {
    // " -Inf " becomes "-inf", loses its one sign and matches "inf"; a second sign would stay and
    // prevent the match.
    QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return t == QLatin1String("nan") || t == QLatin1String("inf") || t == QLatin1String("infinity");
}
} // namespace

QVector<FieldKind> TypedTable::KindsOfFields(const QStringList& headers) {
    QVector<FieldKind> kinds;
    for (const QString& h : headers)
        kinds << FieldKindOf(h);
    return kinds;
}

QVector<bool> FigureColumns(const QVector<FieldKind>& kinds) {
    QVector<bool> out;
    for (FieldKind k : kinds)
        out << (k == FieldKind::Number || k == FieldKind::Clock || k == FieldKind::Duration);
    return out;
}

FieldKind FieldKindOfColumn(ColumnKind kind) {
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Points:
        return FieldKind::Number;
    case ColumnKind::Duration:
        return FieldKind::Duration;
    case ColumnKind::Clock:
        return FieldKind::Clock;
    case ColumnKind::Date:
        return FieldKind::Date;
    // The text-like kinds are listed instead of a default label, so a compiler that checks enum
    // switches can point out a kind added later.
    case ColumnKind::Text:
    case ColumnKind::Verdict:
    case ColumnKind::Zone:
        break;
    }
    return FieldKind::Text;
}

TypedTable TypedTableOf(const TextTable& table) {
    TypedTable t;
    t.name = table.name;
    t.headers = table.headers();
    for (const TableColumn& c : table.columns)
        t.kinds << FieldKindOfColumn(c.kind);
    t.rows = table.cells;
    return t;
}

ExportCell TypedCell(FieldKind kind, const QString& text) {
    if (kind == FieldKind::Number && NotANumberText(text))
        return {};
    return FieldCell(kind, text);
}

ExportTable TypedTable::cells() const {
    QVector<ExportColumn> columns;
    for (const QString& h : headers)
        columns << ExportColumn{h, {}, 0};
    QVector<ExportRow> typed;
    typed.reserve(rows.size());
    for (const QStringList& row : rows) {
        ExportRow cells;
        // The headers set the width of every row: under three headers a row of two texts gets an
        // empty third cell, and a fourth text is dropped.
        for (int c = 0; c < headers.size(); ++c)
            cells << (c < row.size() ? TypedCell(c < kinds.size() ? kinds[c] : FieldKind::Text, row[c])
                                     : ExportCell());
        typed << cells;
    }
    return ExportTable::FromRows(name, columns, std::move(typed));
}

namespace {
// The header block as a sheet of two columns, "Report" and the texts.
ExportTable AboutSheet(const TypedTable& table) {
    QVector<ExportRow> rows;
    for (const auto& [label, text] : table.about)
        rows << ExportRow{ExportCell::Text(label), ExportCell::Text(text)};
    return ExportTable::FromRows(QStringLiteral("Report"),
                                 {ExportColumn{QStringLiteral("Report"), {}, 0}, ExportColumn{table.name, {}, 0}},
                                 std::move(rows));
}

// The header block's lines of a CSV file, with the blank line that ends it.
QByteArray AboutLines(const TypedTable& table) {
    QByteArray lines;
    for (const auto& [label, text] : table.about)
        lines += CsvField(label.toUtf8()) + ',' + CsvField(text.toUtf8()) + "\r\n";
    // Each line already ends in "\r\n", so one more makes the blank line. Without a header block
    // nothing is added and the file begins with the table's own header.
    return lines.isEmpty() ? lines : lines + "\r\n";
}
} // namespace

bool WriteTypedTable(const TypedTable& table, ExportFormat format, const QString& out, QString& error) {
    const ExportTable t = table.cells();
    if (format == ExportFormat::Xlsx) {
        WorkbookProperties p;
        p.title = table.name;
        p.subject = table.subject;
        p.program = gAppName;
        p.version = ProgramVersion();
        QVector<ExportTable> sheets;
        if (!table.about.isEmpty())
            sheets << AboutSheet(table);
        sheets << t;
        // Only the cells of a further table are taken; its own header block, notes and further
        // tables are not followed.
        for (const TypedTable& further : table.more)
            sheets << further.cells();
        if (!table.notes.isEmpty()) {
            QVector<ExportRow> lines;
            for (const QString& note : table.notes)
                lines << ExportRow{ExportCell::Text(note)};
            sheets << ExportTable::FromRows(QStringLiteral("Notes"), {ExportColumn{QStringLiteral("Note"), {}, 0}},
                                            std::move(lines));
        }
        // The workbook library writes by file name, so this save hands its callback a path, where
        // the CSV save below hands over an open device.
        return SaveFileSafelyByName(
            out, [&](const QString& temp, QString& why) { return WriteXlsxWorkbook(temp, sheets, p, {}, why); },
            error);
    }
    int64_t done = 0;
    return SaveFileSafely(
        out,
        [&](QIODevice& device, QString& why) {
            // write() returns -1 or a smaller count when it fails, and both differ from the size.
            // An empty header block writes 0 bytes and passes.
            const QByteArray about = AboutLines(table);
            if (device.write(about) != about.size()) {
                why = device.errorString();
                return false;
            }
            return WriteCsvTable(device, t, {}, done, why);
        },
        error);
}

QString TypedTableTarget(const QString& chosen, ExportFormat& format) {
    format = ExportFormatOf(chosen);
    if (format == ExportFormat::CsvFolder) {
        // "days" names no file format, so it becomes the workbook "days.xlsx"; the caller never
        // gets CsvFolder back.
        format = ExportFormat::Xlsx;
        return chosen + QStringLiteral(".xlsx");
    }
    return chosen;
}
