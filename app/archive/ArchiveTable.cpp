/*
 * Turns an archived log into a row of texts that lines up with the header. Both functions walk
 * kGridFields, so the calculated columns cannot drift apart, but the cells before and after them
 * are written out in each function and must be changed in both.
 */
#include "archive/ArchiveTable.h"

#include "analysis/FieldValue.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"

namespace {
// Grid fields in list order, between Mode and File.
const char* const kGridFields[] = {"X", "Y", "Z", "Vector Sum", "Exp", "Ai(8)", "Exposure Points", "Inc"};
} // namespace

QStringList ArchiveListHeader() {
    QStringList h{QStringLiteral("Date"), QStringLiteral("Time"),     QStringLiteral("Employee"),
                  QStringLiteral("Tool"), QStringLiteral("Location"), QStringLiteral("Mode")};
    for (const char* f : kGridFields)
        h << QString::fromLatin1(f);
    h << QStringLiteral("File");
    return h;
}

QStringList ArchiveListRow(const ArchiveLog& log, const Criteria& criteria, const QLocale& locale) {
    QStringList row;
    // One test covers both cells: without a valid date the time stays empty too.
    const bool dated = log.startDate.isValid();
    row << (dated ? log.startDate.toString(Qt::ISODate) : QString())
        << (dated ? log.startTime.toString(QStringLiteral("HH:mm:ss")) : QString()) << log.employee
        << log.tool << log.location << ModeName(log.mode);
    // Mode and units come from the log, criteria and locale from the caller, so one log can give
    // different texts.
    FieldContext ctx;
    ctx.set = FieldSetOfMode(log.mode);
    ctx.mode = log.mode;
    ctx.units = log.units;
    ctx.criteria = criteria;
    ctx.locale = locale;
    Measurement m = log.toMeasurement();
    for (const char* f : kGridFields)
        row << FieldValueOf(ctx, QString::fromLatin1(f), m).text;
    row << log.file;
    return row;
}
