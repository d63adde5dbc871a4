#include "worker/WorkerTables.h"

#include "core/Identity.h"
#include "export/FieldCells.h"
#include "worker/WorkerCalendar.h"
#include "worker/WorkerList.h"

namespace {
QString DateText(const QDate& d) {
    return d.toString(Qt::ISODate);
}

template <class Row>
ColumnOf<Row> Column(const char* id, const char* header, ColumnKind kind,
                     std::function<QString(const Row&, const QLocale&)> text,
                     std::function<QVariant(const Row&)> sortKey, Qt::Alignment align = Qt::AlignCenter) {
    return {{QString::fromLatin1(id), QString::fromLatin1(header), kind, align},
            std::move(text),
            std::move(sortKey)};
}
} // namespace

TableDescription<ExposureDay> WorkerDayColumns(bool withVdv) {
    using D = ExposureDay;
    TableDescription<D> c{
        Column<D>(
            "date", "Date", ColumnKind::Date, [](const D& d, const QLocale&) { return DateText(d.date); },
            [](const D& d) { return QVariant(d.date); }),
        Column<D>(
            "logs", "Logs", ColumnKind::Number,
            [](const D& d, const QLocale&) { return QString::number(d.logs); },
            [](const D& d) { return QVariant(d.logs); }),
        Column<D>(
            "a8", "A(8)", ColumnKind::Number,
            [](const D& d, const QLocale& l) { return MagnitudeText(d.a8, l); },
            [](const D& d) { return QVariant(d.a8); }),
        Column<D>(
            "points", "Points", ColumnKind::Points,
            [](const D& d, const QLocale&) { return QString::number(d.points); },
            [](const D& d) { return QVariant(qlonglong(d.points)); }),
    };
    if (withVdv)
        c << Column<D>(
            "vdv", "VDV", ColumnKind::Number,
            [](const D& d, const QLocale& l) { return d.vdv ? MagnitudeText(*d.vdv, l) : QString(); },
            [](const D& d) { return QVariant(d.vdv ? *d.vdv : -1.0); });
    c << Column<D>(
        "reached", "Reached", ColumnKind::Verdict,
        [](const D& d, const QLocale&) { return VerdictText(d.verdict); },
        [](const D& d) { return QVariant(StoredVerdict(d.verdict)); });
    return c;
}

TableDescription<ExposureWeek> WorkerWeekColumns() {
    using W = ExposureWeek;
    return {
        Column<W>(
            "start", "Week Start", ColumnKind::Date,
            [](const W& w, const QLocale&) { return DateText(w.start); },
            [](const W& w) { return QVariant(w.start); }),
        Column<W>(
            "days", "Days", ColumnKind::Number,
            [](const W& w, const QLocale&) { return QString::number(w.days); },
            [](const W& w) { return QVariant(w.days); }),
        Column<W>(
            "a8week", "A(8)week", ColumnKind::Number,
            [](const W& w, const QLocale& l) { return MagnitudeText(w.a8, l); },
            [](const W& w) { return QVariant(w.a8); }),
        Column<W>(
            "reached", "Reached", ColumnKind::Verdict,
            [](const W& w, const QLocale&) { return ReachedWord(w.reached); },
            [](const W& w) { return QVariant(int(w.reached)); }),
    };
}

TableDescription<SurveillanceRow> SurveillanceColumns() {
    using S = SurveillanceRow;
    return {
        Column<S>(
            "employee", "Employee", ColumnKind::Text, [](const S& r, const QLocale&) { return r.employee; },
            {}, kAlignName),
        Column<S>(
            "mode", "Mode", ColumnKind::Text, [](const S& r, const QLocale&) { return ModeName(r.mode); },
            [](const S& r) { return QVariant(r.mode); }),
        Column<S>(
            "days", "Days", ColumnKind::Number,
            [](const S& r, const QLocale&) { return QString::number(r.days); },
            [](const S& r) { return QVariant(r.days); }),
        Column<S>(
            "highestA8", "Highest A(8)", ColumnKind::Number,
            [](const S& r, const QLocale& l) { return MagnitudeText(r.highestA8, l); },
            [](const S& r) { return QVariant(r.highestA8); }),
        Column<S>(
            "highestPoints", "Highest Points", ColumnKind::Points,
            [](const S& r, const QLocale&) { return QString::number(r.highestPoints); },
            [](const S& r) { return QVariant(qlonglong(r.highestPoints)); }),
        Column<S>(
            "last", "Last Date", ColumnKind::Date,
            [](const S& r, const QLocale&) { return DateText(r.last); },
            [](const S& r) { return QVariant(r.last); }),
        Column<S>(
            "reached", "Reached", ColumnKind::Verdict,
            [](const S& r, const QLocale&) { return VerdictText(r.verdict); },
            [](const S& r) { return QVariant(StoredVerdict(r.verdict)); }),
    };
}

TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv, const QLocale& locale) {
    TextTable t = DescribedTable(QStringLiteral("Days"), WorkerDayColumns(withVdv), days, locale);
    for (const ExposureDay& d : days)
        t.looks << RowLook{DayBand(d)};
    return t;
}

TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale) {
    return DescribedTable(QStringLiteral("Weeks"), WorkerWeekColumns(), weeks, locale);
}

TextTable SurveillanceTable(const QList<SurveillanceRow>& rows, const QLocale& locale) {
    return DescribedTable(QStringLiteral("Surveillance"), SurveillanceColumns(), rows, locale);
}

QStringList LeftOutNotes(const ExposureNotes& notes) {
    QStringList out;
    if (notes.undated > 0)
        out << QStringLiteral("%1 log(s) without a date left out").arg(notes.undated);
    if (notes.unusable > 0)
        out << QStringLiteral(
                   "%1 log(s) with unusable values (a magnitude not a number, negative or above %2 "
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
    return TypedTableOf(WorkerDaysTable(days, withVdv, ExportLocale()));
}

TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks) {
    return TypedTableOf(WorkerWeeksTable(weeks, ExportLocale()));
}

TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows) {
    return TypedTableOf(SurveillanceTable(rows, ExportLocale()));
}
