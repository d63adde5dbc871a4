#include "archive/ArchiveTable.h"

#include "analysis/FieldValue.h"
#include "analysis/RangeTables.h"
#include "core/FieldCatalogue.h"
#include "core/Identity.h"

namespace {
// Grid fields in list order, between Mode and File; the unit of X, Y and Z follows them, as
// logs of one list come in different units (a USB instrument's velocity in mms-1 beside a
// serial meter's acceleration in ms-2).
const QStringList& AxisFields() {
    static const QStringList f{QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Z")};
    return f;
}
const QStringList& FigureFields() {
    static const QStringList f{QStringLiteral("Vector Sum"), QStringLiteral("Exp"), QStringLiteral("Ai(8)"),
                               QStringLiteral("Exposure Points"), QStringLiteral("Inc")};
    return f;
}
} // namespace

QStringList ArchiveListHeader() {
    return QStringList{QStringLiteral("Date"), QStringLiteral("Time"),     QStringLiteral("Employee"),
                       QStringLiteral("Tool"), QStringLiteral("Location"), QStringLiteral("Mode")} +
           AxisFields() + QStringList{QStringLiteral("Unit")} + FigureFields() + QStringList{QStringLiteral("File")};
}

QStringList ArchiveLogFields(const ArchiveLog& log, const QStringList& fields, const Criteria& criteria,
                             const QLocale& locale) {
    FieldContext ctx;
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
    const bool dated = log.startDate.isValid();
    QStringList row{dated ? log.startDate.toString(Qt::ISODate) : QString(),
                    dated ? log.startTime.toString(QStringLiteral("HH:mm:ss")) : QString(),
                    log.employee,
                    log.tool,
                    log.location,
                    ModeName(log.mode)};
    row << ArchiveLogFields(log, AxisFields(), criteria, locale) << UnitLabel(log.units, log.integration)
        << ArchiveLogFields(log, FigureFields(), criteria, locale) << log.file;
    return row;
}
