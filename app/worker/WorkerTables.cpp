#include "worker/WorkerTables.h"

#include "core/Identity.h"
#include "export/FieldCells.h"
#include "worker/WorkerList.h"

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

std::pair<QString, QVariant> Reach(const DayVerdict& v) {
    return {VerdictText(v), StoredVerdict(v)};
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
        row.append(Reach(d.verdict));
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
                   Reach(VerdictOfA8(w.reached))});
    return t;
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
                   Reach(r.verdict)});
    return t;
}

QStringList LeftOutNotes(const ExposureNotes& notes) {
    QStringList out;
    if (notes.undated > 0)
        out << QStringLiteral("%1 log(s) without a date left out").arg(notes.undated);
    if (notes.unusable > 0)
        out << QStringLiteral("%1 log(s) with unusable values (a magnitude not a number, negative or above %2 "
                              "m/s\u00B2, or a negative exposure time) left out")
                   .arg(notes.unusable)
                   .arg(kMaxUsableMagnitude);
    if (const QString merged = MergedSpellingsNote(notes.spellings); !merged.isEmpty())
        out << merged;
    if (const QString none = NoEmployeeNote(notes.noEmployee); !none.isEmpty())
        out << none + QStringLiteral(" (not counted as anyone's)");
    return out;
}

QString NoteLine(const ExposureNotes& notes, const QString& rule) {
    QStringList sentences{rule};
    for (const QString& s : LeftOutNotes(notes))
        sentences << s + QLatin1Char('.');
    return sentences.join(QLatin1Char(' ')).trimmed();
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
