#include "archive/ArchiveTable.h"

#include "analysis/FieldValue.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"

namespace {
// Grid fields in list order, between Mode and File, with what their cells hold.
const struct {
    const char* field;
    const char* id;
    ColumnKind kind;
} kGridFields[] = {{"X", "x", ColumnKind::Number},
                   {"Y", "y", ColumnKind::Number},
                   {"Z", "z", ColumnKind::Number},
                   {"Vector Sum", "vectorSum", ColumnKind::Number},
                   {"Exp", "exp", ColumnKind::Duration},
                   {"Ai(8)", "a8", ColumnKind::Number},
                   {"Exposure Points", "points", ColumnKind::Points},
                   {"Inc", "included", ColumnKind::Text}};

TableColumn Named(const char* id, const char* header, ColumnKind kind) {
    return {QString::fromLatin1(id), QString::fromLatin1(header), kind, kAlignName};
}
} // namespace

QVector<TableColumn> ArchiveListColumns() {
    QVector<TableColumn> c{
        Named("date", "Date", ColumnKind::Date),         Named("time", "Time", ColumnKind::Clock),
        Named("employee", "Employee", ColumnKind::Text), Named("tool", "Tool", ColumnKind::Text),
        Named("location", "Location", ColumnKind::Text), Named("mode", "Mode", ColumnKind::Text)};
    for (const auto& f : kGridFields)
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

QStringList ArchiveListRow(const ArchiveLog& log, const Criteria& criteria, const QLocale& locale) {
    QStringList row;
    const bool dated = log.startDate.isValid();
    row << (dated ? log.startDate.toString(Qt::ISODate) : QString())
        << (dated ? log.startTime.toString(QStringLiteral("HH:mm:ss")) : QString()) << log.employee
        << log.tool << log.location << ModeName(log.mode);
    FieldContext ctx;
    ctx.set = FieldSetOfMode(log.mode);
    ctx.mode = log.mode;
    ctx.units = log.units;
    ctx.criteria = criteria;
    ctx.locale = locale;
    Measurement m = log.toMeasurement();
    for (const auto& f : kGridFields)
        row << FieldValueOf(ctx, QString::fromLatin1(f.field), m).text;
    row << log.file;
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
