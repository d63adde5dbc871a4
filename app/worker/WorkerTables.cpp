#include "worker/WorkerTables.h"

#include "core/Identity.h"
#include "export/FieldCells.h"
#include "worker/WorkerList.h"

namespace {
QString DateText(const QDate& d) {
    return d.toString(Qt::ISODate);
}

using Cells = QList<std::pair<QString, QVariant>>;

// Appends one row of cells and the keys they sort by.
void AddRow(TextTable& t, const Cells& row) {
    QStringList cells;
    QVariantList keys;
    for (const auto& [text, key] : row) {
        cells << text;
        keys << key;
    }
    t.cells << cells;
    t.sortKeys << keys;
}

void AddColumns(KindedTable& t, const QStringList& headers, FieldKind kind) {
    t.headers << headers;
    for (qsizetype i = 0; i < headers.size(); ++i)
        t.kinds << kind;
}

// A probability as a whole number of percent; "<1" and ">99" at the ends, as shown.
QString PercentCell(double p) {
    return ProbabilityText(p).remove(QStringLiteral(" %"));
}

Cells UncertaintyCells(const UncertainValue& v, int mode, const Criteria& c, const QLocale& locale,
                       bool compact = false) {
    const double pAction = ProbabilityReached(v, ActionValue(mode, c));
    const double pLimit = ProbabilityReached(v, LimitValue(mode, c));
    const Cells probabilities{{PercentCell(pAction), pAction}, {PercentCell(pLimit), pLimit}};
    if (compact)
        return Cells{{MagnitudeText(v.lower(), locale) + QStringLiteral("\u2013") + MagnitudeText(v.upper(), locale),
                      v.upper()}} +
               probabilities;
    return Cells{{MagnitudeText(v.lower(), locale), v.lower()},
                 {MagnitudeText(v.upper(), locale), v.upper()},
                 {locale.toString(v.u * 100, 'f', 1), v.u}} +
           probabilities;
}

std::pair<QString, QVariant> Reach(const DayVerdict& v) {
    return {VerdictText(v), StoredVerdict(v)};
}
} // namespace

QStringList UncertaintyHeaders() {
    return {QStringLiteral("lower"), QStringLiteral("upper"), QStringLiteral("u_r %"), QStringLiteral("P(AV) %"),
            QStringLiteral("P(LV) %")};
}

TypedTable TypedTableOf(const KindedTable& t, const QString& name) {
    TypedTable typed;
    typed.name = name;
    typed.headers = t.headers;
    typed.kinds = t.kinds;
    typed.rows = t.cells;
    return typed;
}

QStringList CompactUncertaintyHeaders() {
    return {QStringLiteral("bounds"), QStringLiteral("P(AV) %"), QStringLiteral("P(LV) %")};
}

KindedTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv, const QLocale& locale,
                          const Criteria* uncertainty, bool compact) {
    KindedTable t;
    AddColumns(t, {QStringLiteral("Date")}, FieldKind::Date);
    AddColumns(t, {QStringLiteral("Logs"), QStringLiteral("A(8)")}, FieldKind::Number);
    if (uncertainty && compact) {
        AddColumns(t, {CompactUncertaintyHeaders().first()}, FieldKind::Text);
        AddColumns(t, CompactUncertaintyHeaders().mid(1), FieldKind::Number);
    } else if (uncertainty) {
        AddColumns(t, UncertaintyHeaders(), FieldKind::Number);
    }
    AddColumns(t, {QStringLiteral("Points")}, FieldKind::Number);
    if (withVdv)
        AddColumns(t, {QStringLiteral("VDV")}, FieldKind::Number);
    AddColumns(t, {QStringLiteral("Reached")}, FieldKind::Text);
    for (const ExposureDay& d : days) {
        Cells row{{DateText(d.date), d.date},
                  {QString::number(d.logs), d.logs},
                  {MagnitudeText(d.a8, locale), d.a8}};
        if (uncertainty)
            row << UncertaintyCells(d.a8Uncertain(), d.mode, *uncertainty, locale, compact);
        row.append({QString::number(d.points), qlonglong(d.points)});
        if (withVdv)
            row.append({d.vdv ? MagnitudeText(*d.vdv, locale) : QString(), d.vdv ? *d.vdv : -1.0});
        row.append(Reach(d.verdict));
        AddRow(t, row);
    }
    return t;
}

KindedTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale, const Criteria* uncertainty) {
    KindedTable t;
    AddColumns(t, {QStringLiteral("Week Start")}, FieldKind::Date);
    AddColumns(t, {QStringLiteral("Days"), QStringLiteral("A(8)week")}, FieldKind::Number);
    if (uncertainty)
        AddColumns(t, UncertaintyHeaders(), FieldKind::Number);
    AddColumns(t, {QStringLiteral("Reached")}, FieldKind::Text);
    for (const ExposureWeek& w : weeks) {
        Cells row{{DateText(w.start), w.start},
                  {QString::number(w.days), w.days},
                  {MagnitudeText(w.a8, locale), w.a8}};
        if (uncertainty)
            row << UncertaintyCells(w.a8Uncertain(), w.mode, *uncertainty, locale);
        row.append(Reach(VerdictOfA8(w.reached)));
        AddRow(t, row);
    }
    return t;
}

KindedTable SurveillanceTable(const QList<SurveillanceRow>& rows, const QLocale& locale) {
    KindedTable t;
    AddColumns(t, {QStringLiteral("Employee"), QStringLiteral("Mode")}, FieldKind::Text);
    AddColumns(t, {QStringLiteral("Days"), QStringLiteral("Highest A(8)"), QStringLiteral("Highest Points")},
               FieldKind::Number);
    AddColumns(t, {QStringLiteral("Last Date")}, FieldKind::Date);
    AddColumns(t, {QStringLiteral("Reached")}, FieldKind::Text);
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

TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv, const Criteria* uncertainty) {
    return TypedTableOf(WorkerDaysTable(days, withVdv, ExportLocale(), uncertainty), QStringLiteral("Days"));
}

TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks, const Criteria* uncertainty) {
    return TypedTableOf(WorkerWeeksTable(weeks, ExportLocale(), uncertainty), QStringLiteral("Weeks"));
}

TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows) {
    return TypedTableOf(SurveillanceTable(rows, ExportLocale()), QStringLiteral("Surveillance"));
}

