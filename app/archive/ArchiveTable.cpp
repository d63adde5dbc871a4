#include "archive/ArchiveTable.h"

#include "analysis/FieldValue.h"
#include "analysis/RangeTables.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"

namespace {
// Grid fields in list order, between Mode and File; the unit of X, Y and Z follows them, as
// logs of one list come in different units (a USB instrument's velocity in mms-1 beside a
// serial meter's acceleration in ms-2).
const char* const kAxisFields[] = {"X", "Y", "Z"};
const char* const kGridFields[] = {"Vector Sum", "Exp", "Ai(8)", "Exposure Points", "Inc"};
const char* const kUnitHeader = "Unit";
} // namespace

QStringList ArchiveListHeader() {
    QStringList h{QStringLiteral("Date"), QStringLiteral("Time"),     QStringLiteral("Employee"),
                  QStringLiteral("Tool"), QStringLiteral("Location"), QStringLiteral("Mode")};
    for (const char* f : kAxisFields)
        h << QString::fromLatin1(f);
    h << QString::fromLatin1(kUnitHeader);
    for (const char* f : kGridFields)
        h << QString::fromLatin1(f);
    h << QStringLiteral("File");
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
    for (const char* f : kAxisFields)
        row << FieldValueOf(ctx, QString::fromLatin1(f), m).text;
    row << UnitLabel(log.units, log.integration);
    for (const char* f : kGridFields)
        row << FieldValueOf(ctx, QString::fromLatin1(f), m).text;
    row << log.file;
    return row;
}
