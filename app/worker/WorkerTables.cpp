#include "worker/WorkerTables.h"

#include "archive/ArchiveTable.h"
#include "core/Identity.h"
#include "export/FieldCells.h"
#include "worker/WorkerCalendar.h"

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
        [](const D& d, const QLocale&) { return ReachedWord(d.reached); },
        [](const D& d) { return QVariant(int(d.reached)); });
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
            "days", "Days at or above", ColumnKind::Number,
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
            "last", "Last day at or above", ColumnKind::Date,
            [](const S& r, const QLocale&) { return DateText(r.last); },
            [](const S& r) { return QVariant(r.last); }),
        Column<S>(
            "reached", "Reached", ColumnKind::Verdict,
            [](const S& r, const QLocale&) { return ReachedWord(r.reached); },
            [](const S& r) { return QVariant(int(r.reached)); }),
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

TableDescription<ArchiveLog> WorkerLogColumns(const Criteria& criteria) {
    using L = ArchiveLog;
    // A figure as the results grid shows it for the log, sorted by its value.
    const auto grid = [criteria](const char* id, const char* field, ColumnKind kind) {
        const QString name = QString::fromLatin1(field);
        return Column<L>(
            id, field, kind,
            [criteria, name](const L& l, const QLocale& loc) { return ArchiveLogFields(l, {name}, criteria, loc)[0]; },
            [criteria, name](const L& l) {
                const QLocale c = QLocale::c();
                return QVariant(c.toDouble(ArchiveLogFields(l, {name}, criteria, c)[0]));
            });
    };
    const auto magnitude = [](const L& l) { return ExposureMagnitude(l.toMeasurement(), l.mode); };
    return {
        Column<L>("date", "Date", ColumnKind::Date, [](const L& l, const QLocale&) { return DateText(l.startDate); },
                  [](const L& l) { return QVariant(l.startDate); }),
        Column<L>("time", "Time", ColumnKind::Clock,
                  [](const L& l, const QLocale&) { return l.startTime.toString(QStringLiteral("HH:mm:ss")); },
                  [](const L& l) { return QVariant(l.startTime); }),
        Column<L>("tool", "Tool", ColumnKind::Text, [](const L& l, const QLocale&) { return l.tool; }, {}, kAlignName),
        Column<L>("location", "Location", ColumnKind::Text, [](const L& l, const QLocale&) { return l.location; }, {},
                  kAlignName),
        Column<L>("magnitude", "Magnitude", ColumnKind::Number,
                  [magnitude](const L& l, const QLocale& loc) { return MagnitudeText(magnitude(l), loc); },
                  [magnitude](const L& l) { return QVariant(magnitude(l)); }),
        Column<L>("exp", "Exp", ColumnKind::Duration,
                  [criteria](const L& l, const QLocale& loc) { return ArchiveLogFields(l, {"Exp"}, criteria, loc)[0]; },
                  [](const L& l) { return QVariant(l.expHours * 60 + l.expMinutes); }),
        grid("a8", "Ai(8)", ColumnKind::Number),
        grid("points", "Exposure Points", ColumnKind::Points),
        Column<L>("included", "Inc", ColumnKind::Text,
                  [](const L& l, const QLocale&) { return l.included() ? QStringLiteral("Yes") : QStringLiteral("No"); },
                  [](const L& l) { return QVariant(l.included()); }),
        Column<L>("file", "File", ColumnKind::Text, [](const L& l, const QLocale&) { return l.file; }, {}, kAlignName),
        Column<L>("folder", "Folder", ColumnKind::Text, [](const L& l, const QLocale&) { return l.folderName; }, {},
                  kAlignName),
    };
}

TextTable WorkerLogsTable(const QList<ArchiveLog>& logs, const Criteria& criteria, const QLocale& locale) {
    TextTable t = DescribedTable(QStringLiteral("Logs"), WorkerLogColumns(criteria), logs, locale);
    // A log that does not count in its day stays in the list, in grey.
    for (const ArchiveLog& l : logs)
        t.looks << RowLook{std::nullopt, !l.included(), false,
                           l.included() ? QString() : QStringLiteral("Excluded: not counted in the day")};
    return t;
}

TextTable SurveillanceTable(const QList<SurveillanceRow>& rows, const QLocale& locale) {
    return DescribedTable(QStringLiteral("Surveillance"), SurveillanceColumns(), rows, locale);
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
    return TypedTableOf(WorkerDaysTable(days, withVdv, ExportLocale()));
}

TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks) {
    return TypedTableOf(WorkerWeeksTable(weeks, ExportLocale()));
}

TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows) {
    return TypedTableOf(SurveillanceTable(rows, ExportLocale()));
}

TypedTable WorkerLogsTypedTable(const QList<ArchiveLog>& logs, const Criteria& criteria) {
    return TypedTableOf(WorkerLogsTable(logs, criteria, ExportLocale()));
}

QVector<std::pair<QString, QString>> WorkerAbout(const QString& employee, const ExposurePeriod& period,
                                                 const Criteria& criteria) {
    const auto date = [](const std::optional<QDate>& d, const char* open) {
        return d && d->isValid() ? DateText(*d) : QString::fromLatin1(open);
    };
    QString mode = ModeLongName(period.mode).trimmed();
    if (period.mode != ModeHAV && period.mode != ModeWBV)
        mode = QStringLiteral("Hand-arm and whole-body");
    QVector<std::pair<QString, QString>> about;
    if (!employee.isEmpty())
        about.append({QStringLiteral("Employee"), employee});
    about.append({QStringLiteral("Mode"), mode});
    about.append({QStringLiteral("Period"),
                  date(period.from, "the first log") + QStringLiteral(" to ") + date(period.to, "the last log")});
    for (const int m : {ModeHAV, ModeWBV}) {
        if (period.mode != m && (period.mode == ModeHAV || period.mode == ModeWBV))
            continue;
        const QLocale c = QLocale::c();
        about.append({period.mode == m ? QStringLiteral("Criteria") : QStringLiteral("Criteria ") + ModeName(m),
                      QStringLiteral("action value %1 m/s\u00B2, limit value %2 m/s\u00B2 (A(8))")
                          .arg(c.toString(ActionValue(m, criteria)), c.toString(LimitValue(m, criteria)))});
    }
    return about;
}

QString AboutText(const QVector<std::pair<QString, QString>>& about, const QString& eol) {
    QString text;
    for (const auto& [label, value] : about)
        text += label + QLatin1Char('\t') + value + eol;
    return text.isEmpty() ? text : text + eol;
}

QString AboutHeading(const QVector<std::pair<QString, QString>>& about) {
    QStringList parts;
    for (const auto& [label, value] : about)
        parts << (label.startsWith(QLatin1String("Criteria")) ? label + QStringLiteral(": ") + value : value);
    return parts.join(QStringLiteral(" - "));
}

TypedTable WorkerReportTypedTable(const QList<ExposureDay>& days, bool withVdv, const QString& employee,
                                  const ExposurePeriod& period, const Criteria& criteria) {
    TypedTable t = WorkerDaysTypedTable(days, withVdv);
    t.about = WorkerAbout(employee, period, criteria);
    t.more << WorkerWeeksTypedTable(WorkerWeeks(days, 1, criteria));
    return t;
}
