/*
 * Answers questions about a table from its column list, rebuilt on each call with nothing cached,
 * and turns headers and cells into TAB text.
 */
#include "core/TableDescription.h"

bool IsFigure(ColumnKind kind) {
    // With no default case, compilers that check enum switches can warn when a new kind is not
    // placed here.
    switch (kind) {
    case ColumnKind::Number:
    case ColumnKind::Duration:
    case ColumnKind::Clock:
    case ColumnKind::Points:
        return true;
    case ColumnKind::Text:
    case ColumnKind::Date:
    case ColumnKind::Verdict:
    case ColumnKind::Zone:
        break;
    }
    return false;
}

QStringList TextTable::headers() const {
    QStringList h;
    for (const TableColumn& c : columns)
        h << c.header;
    return h;
}

QVector<ColumnKind> TextTable::kinds() const {
    QVector<ColumnKind> k;
    for (const TableColumn& c : columns)
        k << c.kind;
    return k;
}

int TextTable::column(const QString& id) const {
    // Ids compare case-sensitively, and the first match wins if one repeats.
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].id == id)
            return c;
    return -1;
}

QString TabText(const QStringList& headers, const QVector<QStringList>& rows, const QString& eol) {
    const QChar tab(QLatin1Char('\t'));
    // The header line is written even when there are no rows.
    QString out = headers.join(tab) + eol;
    for (const QStringList& row : rows)
        out += row.join(tab) + eol;
    return out;
}

QString TabText(const TextTable& table, const QString& eol) {
    return TabText(table.headers(), table.cells, eol);
}
