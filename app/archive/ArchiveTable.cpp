/*
 * Turns archived logs into a table of texts, one row per log. ArchiveListColumns lays out the
 * columns and ArchiveListRow the cells; both take the calculated part from the same two field
 * lists, while the identity cells, the unit and the file are written out in each and must keep the
 * same order. ArchiveLogFields computes the calculated cells from the log under the caller's
 * criteria, so another set of criteria gives other texts for the same log.
 */
#include "archive/ArchiveTable.h"

#include "analysis/FieldValue.h"
#include "analysis/RangeTables.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"

namespace {
// One entry serves twice: field is the name FieldValueOf looks up and also the column's header,
// while id names the column in the table.
struct GridField {
    const char* field;
    const char* id;
    ColumnKind kind;
};
// Grid fields in list order, between Mode and File, with what their cells hold; the unit of
// X, Y and Z follows them, as logs of one list come in different units (a USB instrument's
// velocity in mms-1 beside a serial meter's acceleration in ms-2).
const GridField kAxisFields[] = {
    {"X", "x", ColumnKind::Number}, {"Y", "y", ColumnKind::Number}, {"Z", "z", ColumnKind::Number}};
const GridField kFigureFields[] = {{"Vector Sum", "vectorSum", ColumnKind::Number},
                                   {"Exp", "exp", ColumnKind::Duration},
                                   {"Ai(8)", "a8", ColumnKind::Number},
                                   {"Exposure Points", "points", ColumnKind::Points},
                                   {"Inc", "included", ColumnKind::Text}};

TableColumn Named(const char* id, const char* header, ColumnKind kind) {
    return {QString::fromLatin1(id), QString::fromLatin1(header), kind, kAlignName};
}

// N comes from the array itself, so an entry added to a list reaches the header and the rows
// together.
template <size_t N> QStringList FieldNames(const GridField (&fields)[N]) {
    QStringList names;
    for (const GridField& f : fields)
        names << QString::fromLatin1(f.field);
    return names;
}
} // namespace

QVector<TableColumn> ArchiveListColumns() {
    // Six identity columns, three axes, the unit, five figures and the file make 16;
    // ArchiveListRow must yield 16 cells in this order.
    QVector<TableColumn> c{Named("date", "Date", ColumnKind::Date),       Named("time", "Time", ColumnKind::Clock),
                           Named("employee", "Employee", ColumnKind::Text), Named("tool", "Tool", ColumnKind::Text),
                           Named("location", "Location", ColumnKind::Text), Named("mode", "Mode", ColumnKind::Text)};
    for (const GridField& f : kAxisFields)
        c.append({QString::fromLatin1(f.id), QString::fromLatin1(f.field), f.kind});
    c << TableColumn{QStringLiteral("unit"), QStringLiteral("Unit"), ColumnKind::Text};
    for (const GridField& f : kFigureFields)
        c.append({QString::fromLatin1(f.id), QString::fromLatin1(f.field), f.kind});
    c << Named("file", "File", ColumnKind::Text);
    return c;
}

QStringList ArchiveListHeader() {
    QStringList h;
    for (const TableColumn& c : ArchiveListColumns())
        h << c.header;
    return h;
}

QStringList ArchiveLogFields(const ArchiveLog& log, const QStringList& fields, const Criteria& criteria,
                             const QLocale& locale) {
    FieldContext ctx;
    // Mode and units are the log's own, so logs of different kinds can stand in one list.
    ctx.set = FieldSetOfMode(log.mode);
    ctx.mode = log.mode;
    ctx.units = log.units;
    ctx.criteria = criteria;
    ctx.locale = locale;
    Measurement m = log.toMeasurement();
    QStringList texts;
    for (const QString& f : fields)
        texts << FieldValueOf(ctx, f, m).text;
    return texts;
}

QStringList ArchiveListRow(const ArchiveLog& log, const Criteria& criteria, const QLocale& locale) {
    // Without a valid date the time stays blank too, even if the log holds one.
    const bool dated = log.startDate.isValid();
    QStringList row{dated ? log.startDate.toString(Qt::ISODate) : QString(),
                    dated ? log.startTime.toString(QStringLiteral("HH:mm:ss")) : QString(),
                    log.employee,
                    log.tool,
                    log.location,
                    ModeName(log.mode)};
    row << ArchiveLogFields(log, FieldNames(kAxisFields), criteria, locale) << UnitLabel(log.units, log.integration)
        << ArchiveLogFields(log, FieldNames(kFigureFields), criteria, locale) << log.file;
    return row;
}

TextTable ArchiveListTable(const QList<ArchiveLog>& logs, const Criteria& criteria, const QLocale& locale) {
    TextTable t;
    t.name = QStringLiteral("Archive");
    t.columns = ArchiveListColumns();
    for (const ArchiveLog& l : logs)
        t.cells << ArchiveListRow(l, criteria, locale);
    return t;
}
