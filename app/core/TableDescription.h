#pragma once
// A table described once: for each column an id, its header, what its cells hold and how
// they stand. The screen's table model, the TAB text of Copy, the printed report, the
// workbook and CSV export and the command line's TSV all take their columns from it, so no
// code finds a column by its position: a new column is one more entry of a description.

#include <QLocale>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

// What a column's cells hold: the export writes them as numbers, durations, clock times or
// dates (a text that does not read as its kind stays text); the printed table sets figures
// against the column's right edge.
enum class ColumnKind : uint8_t {
    Text,
    Number,   // a figure with the decimals shown
    Duration, // hh:mm
    Clock,    // a time of day
    Date,     // year first
    Points,   // exposure points: a whole number, the column a row's band colours
    Verdict,  // the value reached: "", "action", "limit"
    Zone,     // a machine's zone, "A" to "D": the column a row's band colours
};

// Figures (numbers, durations, clock times, points) rather than words.
bool IsFigure(ColumnKind kind);

struct TableColumn {
    QString id;     // the column's name in code and tests ("a8")
    QString header; // shown, copied, printed, exported
    ColumnKind kind = ColumnKind::Text;
    Qt::Alignment align = Qt::AlignCenter;
};

// Left-aligned, for names.
constexpr Qt::Alignment kAlignName = Qt::AlignLeft | Qt::AlignVCenter;

// How a row stands out on the screen.
struct RowLook {
    std::optional<QRgb> band; // background of the row's Points (or Zone) cells
    bool muted = false;       // grey text
    bool bold = false;        // a totals row
    QString tip;              // the row's tooltip
};

// A table as texts: its columns, each row's texts and what each cell sorts by.
struct TextTable {
    QString name; // the sheet's name and the suggested file name of an export
    QVector<TableColumn> columns;
    QVector<QStringList> cells;
    QVector<QVariantList> sortKeys;
    QVector<RowLook> looks; // per row; a row without one is plain

    QStringList headers() const;
    QVector<ColumnKind> kinds() const;
    // The column of an id, or -1.
    int column(const QString& id) const;
    RowLook look(int row) const { return looks.value(row); }
};

// A table as text: the header line, then one line per row, cells joined by TAB, every line
// ended by eol.
QString TabText(const QStringList& headers, const QVector<QStringList>& rows, const QString& eol);
QString TabText(const TextTable& table, const QString& eol);

// One column of a table over rows of type Row: the column, its cell's text and what the cell
// sorts by (numbers by value, dates by date; unset: the text, ignoring case).
template <class Row> struct ColumnOf {
    TableColumn column;
    std::function<QString(const Row&, const QLocale&)> text;
    std::function<QVariant(const Row&)> sortKey;
};

template <class Row> using TableDescription = QVector<ColumnOf<Row>>;

// The table of rows under a description, its texts in locale.
template <class Row, class Rows>
TextTable DescribedTable(const QString& name, const TableDescription<Row>& description, const Rows& rows,
                         const QLocale& locale) {
    TextTable t;
    t.name = name;
    for (const ColumnOf<Row>& c : description)
        t.columns << c.column;
    t.cells.reserve(rows.size());
    t.sortKeys.reserve(rows.size());
    for (const Row& row : rows) {
        QStringList cells;
        QVariantList keys;
        for (const ColumnOf<Row>& c : description) {
            const QString text = c.text(row, locale);
            cells << text;
            keys << (c.sortKey ? c.sortKey(row) : QVariant(text.toLower()));
        }
        t.cells << cells;
        t.sortKeys << keys;
    }
    return t;
}
