#include "worker/WorkerTables.h"

#include "archive/ArchiveTable.h"
#include "core/Identity.h"
#include "export/FieldCells.h"

namespace {
QString DateText(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// Appends one row of cells and the keys they sort by.
void AddRow(TextTable& t, const QList<std::pair<QString, QVariant>>& row) {
    QStringList cells;
    QVariantList keys;
    for (const auto& [text, key] : row) {
        cells << text;
        keys << key;
    }
    t.cells << cells;
    t.sortKeys << keys;
}

TypedTable Typed(const TextTable& t, const QString& name, const QVector<FieldKind>& kinds) {
    TypedTable typed;
    typed.name = name;
    typed.headers = t.headers;
    typed.kinds = kinds;
    typed.rows = t.cells;
    return typed;
}

std::pair<QString, QVariant> Reach(Reached r) {
    return {ReachedWord(r), int(r)};
}
} // namespace

TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv, const QLocale& locale) {
    TextTable t;
    t.headers = QStringList{QStringLiteral("Date"), QStringLiteral("Logs"), QStringLiteral("A(8)"),
                            QStringLiteral("Points")};
    if (withVdv)
        t.headers << QStringLiteral("VDV");
    t.headers << QStringLiteral("Reached");
    for (const ExposureDay& d : days) {
        QList<std::pair<QString, QVariant>> row{{DateText(d.date), d.date},
                                                {QString::number(d.logs), d.logs},
                                                {MagnitudeText(d.a8, locale), d.a8},
                                                {QString::number(d.points), qlonglong(d.points)}};
        if (withVdv)
            row.append({d.vdv ? MagnitudeText(*d.vdv, locale) : QString(), d.vdv ? *d.vdv : -1.0});
        row.append(Reach(d.reached));
        AddRow(t, row);
    }
    return t;
}

TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale) {
    TextTable t;
    t.headers = QStringList{QStringLiteral("Week Start"), QStringLiteral("Days"), QStringLiteral("A(8)week"),
                            QStringLiteral("Reached")};
    for (const ExposureWeek& w : weeks)
        AddRow(t, {{DateText(w.start), w.start},
                   {QString::number(w.days), w.days},
                   {MagnitudeText(w.a8, locale), w.a8},
                   Reach(w.reached)});
    return t;
}

TextTable WorkerLogsTable(const QList<ArchiveLog>& logs, const Criteria& criteria, const QLocale& locale) {
    TextTable t;
    const QStringList figures{QStringLiteral("Exp"), QStringLiteral("Ai(8)"), QStringLiteral("Exposure Points")};
    t.headers = QStringList{QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Tool"),
                            QStringLiteral("Location"), QStringLiteral("Magnitude")} +
                figures +
                QStringList{QStringLiteral("Inc"), QStringLiteral("File"), QStringLiteral("Folder")};
    for (const ArchiveLog& l : logs) {
        const double magnitude = ExposureMagnitude(l.toMeasurement(), l.mode);
        const QStringList texts = ArchiveLogFields(l, figures, criteria, locale);
        QList<std::pair<QString, QVariant>> row{{DateText(l.startDate), l.startDate},
                                                {l.startTime.toString(QStringLiteral("HH:mm:ss")), l.startTime},
                                                {l.tool, l.tool.toLower()},
                                                {l.location, l.location.toLower()},
                                                {MagnitudeText(magnitude, locale), magnitude},
                                                {texts[0], l.expHours * 60 + l.expMinutes}};
        for (const QString& figure : texts.mid(1))
            row.append({figure, locale.toDouble(figure)});
        row.append({l.included() ? QStringLiteral("Yes") : QStringLiteral("No"), l.included()});
        row.append({l.file, l.file});
        row.append({l.folderName, l.folderName.toLower()});
        AddRow(t, row);
    }
    return t;
}

QVector<bool> ExcludedRows(const QList<ArchiveLog>& logs) {
    QVector<bool> out;
    for (const ArchiveLog& l : logs)
        out << !l.included();
    return out;
}

TextTable SurveillanceTable(const QList<SurveillanceRow>& rows, const QLocale& locale) {
    TextTable t;
    t.headers = QStringList{QStringLiteral("Employee"),       QStringLiteral("Mode"),
                            QStringLiteral("Days"),           QStringLiteral("Highest A(8)"),
                            QStringLiteral("Highest Points"), QStringLiteral("Last Date"),
                            QStringLiteral("Reached")};
    for (const SurveillanceRow& r : rows)
        AddRow(t, {{r.employee, r.employee.toLower()},
                   {ModeName(r.mode), r.mode},
                   {QString::number(r.days), r.days},
                   {MagnitudeText(r.highestA8, locale), r.highestA8},
                   {QString::number(r.highestPoints), qlonglong(r.highestPoints)},
                   {DateText(r.last), r.last},
                   Reach(r.reached)});
    return t;
}

QString UndatedNote(const ExposureNotes& notes) {
    if (notes.undated <= 0)
        return {};
    return QStringLiteral("%1 log(s) without a date left out").arg(notes.undated);
}

QString NoteLine(const ExposureNotes& notes, const QString& otherwise) {
    const QString undated = UndatedNote(notes);
    return undated.isEmpty() ? otherwise : undated + QLatin1Char('.');
}

TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv) {
    QVector<FieldKind> kinds{FieldKind::Date, FieldKind::Number, FieldKind::Number, FieldKind::Number};
    if (withVdv)
        kinds << FieldKind::Number;
    kinds << FieldKind::Text;
    return Typed(WorkerDaysTable(days, withVdv, ExportLocale()), QStringLiteral("Days"), kinds);
}

TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks) {
    return Typed(WorkerWeeksTable(weeks, ExportLocale()), QStringLiteral("Weeks"),
                 {FieldKind::Date, FieldKind::Number, FieldKind::Number, FieldKind::Text});
}

TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows) {
    return Typed(SurveillanceTable(rows, ExportLocale()), QStringLiteral("Surveillance"),
                 {FieldKind::Text, FieldKind::Text, FieldKind::Number, FieldKind::Number, FieldKind::Number,
                  FieldKind::Date, FieldKind::Text});
}

TypedTable WorkerLogsTypedTable(const QList<ArchiveLog>& logs, const Criteria& criteria) {
    const TextTable t = WorkerLogsTable(logs, criteria, ExportLocale());
    QVector<FieldKind> kinds = TypedTable::KindsOfFields(t.headers);
    kinds[int(t.headers.indexOf(QStringLiteral("Magnitude")))] = FieldKind::Number;
    return Typed(t, QStringLiteral("Logs"), kinds);
}
