/*
 * Describes the lists of days, weeks, surveillance rows and logs as columns, each with a cell text
 * and mostly a sort key, and builds tables from them. A column function gives the description,
 * DescribedTable fills it with rows in a locale, and TypedTableOf converts the table written in
 * ExportLocale for the typed variants. Days and weeks share one set of uncertainty columns, added
 * only on request. The remaining functions word the notes and headings around the tables, and
 * WorkerReportTypedTable joins days, weeks and heading into one report.
 */
#include "worker/WorkerTables.h"

#include "archive/ArchiveTable.h"
#include "core/Identity.h"
#include "export/FieldCells.h"
#include "worker/WorkerCalendar.h"
#include "worker/WorkerList.h"

namespace {
// An invalid date gives an empty text.
QString DateText(const QDate& d) {
    return d.toString(Qt::ISODate);
}

// Row has to be named in each call, because it cannot be deduced from a lambda passed as
// std::function. The id and header are read as Latin-1, so a header with other characters would
// come out wrong. Columns of plain text may pass an empty sortKey.
template <class Row>
ColumnOf<Row> Column(const char* id, const char* header, ColumnKind kind,
                     std::function<QString(const Row&, const QLocale&)> text,
                     std::function<QVariant(const Row&)> sortKey, Qt::Alignment align = Qt::AlignCenter) {
    return {{QString::fromLatin1(id), QString::fromLatin1(header), kind, align},
            std::move(text),
            std::move(sortKey)};
}

// A probability as a whole number of percent; "<1" and ">99" at the ends, as shown.
QString PercentCell(double p) {
    // The column header already carries the percent sign, so "12 %" becomes "12" and "<1 %"
    // becomes "<1".
    return ProbabilityText(p).remove(QStringLiteral(" %"));
}

// The uncertainty columns of rows whose A(8) is value(row), in mode(row).
template <class Row>
TableDescription<Row> UncertaintyOf(const Criteria& c, UncertaintyColumns u,
                                    std::function<UncertainValue(const Row&)> value,
                                    std::function<int(const Row&)> mode) {
    TableDescription<Row> out;
    // An empty description adds nothing when it is appended to the caller's columns.
    if (u == UncertaintyColumns::None)
        return out;
    // These lambdas outlive the call inside the returned columns, so they capture by copy, the
    // criteria included; a reference would dangle. The threshold follows the mode of each row, so
    // rows of both modes can stand in one table.
    const auto pAction = [=](const Row& r) { return ProbabilityReached(value(r), ActionValue(mode(r), c)); };
    const auto pLimit = [=](const Row& r) { return ProbabilityReached(value(r), LimitValue(mode(r), c)); };
    if (u == UncertaintyColumns::Compact) {
        // Both bounds share one cell, which has to sort by a single number: a row with bounds 2.1
        // and 2.9 sorts by 2.9.
        out << Column<Row>(
            "bounds", "bounds", ColumnKind::Text,
            [=](const Row& r, const QLocale& l) {
                const UncertainValue v = value(r);
                return MagnitudeText(v.lower(), l) + QStringLiteral("\u2013") + MagnitudeText(v.upper(), l);
            },
            [=](const Row& r) { return QVariant(value(r).upper()); });
    } else {
        // The uncertainty is held as a fraction and shown as a percentage: 0.125 appears as 12.5,
        // while the sort key stays 0.125, which gives the same order.
        out << Column<Row>(
                   "lower", "lower", ColumnKind::Number,
                   [=](const Row& r, const QLocale& l) { return MagnitudeText(value(r).lower(), l); },
                   [=](const Row& r) { return QVariant(value(r).lower()); })
            << Column<Row>(
                   "upper", "upper", ColumnKind::Number,
                   [=](const Row& r, const QLocale& l) { return MagnitudeText(value(r).upper(), l); },
                   [=](const Row& r) { return QVariant(value(r).upper()); })
            << Column<Row>(
                   "ur", "u_r %", ColumnKind::Number,
                   [=](const Row& r, const QLocale& l) { return l.toString(value(r).u * 100, 'f', 1); },
                   [=](const Row& r) { return QVariant(value(r).u); });
    }
    // Added for the compact and the full form alike. The sort key is the unrounded probability, so
    // rows that all show "<1" are still ordered among themselves.
    out << Column<Row>(
               "pAction", "P(AV) %", ColumnKind::Number,
               [=](const Row& r, const QLocale&) { return PercentCell(pAction(r)); },
               [=](const Row& r) { return QVariant(pAction(r)); })
        << Column<Row>(
               "pLimit", "P(LV) %", ColumnKind::Number,
               [=](const Row& r, const QLocale&) { return PercentCell(pLimit(r)); },
               [=](const Row& r) { return QVariant(pLimit(r)); });
    return out;
}
} // namespace

QStringList UncertaintyHeaders() {
    QStringList out;
    // Read from the column description itself, so the headers cannot drift from the tables. No row
    // is involved: neither lambda is called, and default criteria will do because they affect
    // cells only.
    for (const auto& c : UncertaintyOf<ExposureDay>(
             {}, UncertaintyColumns::Full, [](const ExposureDay& d) { return d.a8Uncertain(); },
             [](const ExposureDay& d) { return d.mode; }))
        out << c.column.header;
    return out;
}

TableDescription<ExposureDay> WorkerDayColumns(bool withVdv, const Criteria& criteria, UncertaintyColumns u) {
    using D = ExposureDay;
    // Sort keys are typed values rather than the cell texts, so 10 logs sort above 9, where text
    // would put them below.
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
    };
    // Placed directly after A(8), the figure these columns qualify; the order of appending is the
    // order of the columns.
    c << UncertaintyOf<D>(
        criteria, u, [](const D& d) { return d.a8Uncertain(); }, [](const D& d) { return d.mode; });
    // The cast is needed because int64_t is long on some platforms, a type QVariant has no
    // constructor for.
    c << Column<D>(
        "points", "Points", ColumnKind::Points,
        [](const D& d, const QLocale&) { return QString::number(d.points); },
        [](const D& d) { return QVariant(qlonglong(d.points)); });
    // A day without a VDV shows an empty cell and sorts as -1, below every real VDV, since a
    // fourth root is never negative.
    if (withVdv)
        c << Column<D>(
            "vdv", "VDV", ColumnKind::Number,
            [](const D& d, const QLocale& l) { return d.vdv ? MagnitudeText(*d.vdv, l) : QString(); },
            [](const D& d) { return QVariant(d.vdv ? *d.vdv : -1.0); });
    // StoredVerdict makes one number of the level and of what reached it, so days at the same
    // level still sort by whether A(8) or only the VDV got there.
    c << Column<D>(
        "reached", "Reached", ColumnKind::Verdict,
        [](const D& d, const QLocale&) { return VerdictText(d.verdict); },
        [](const D& d) { return QVariant(StoredVerdict(d.verdict)); });
    return c;
}

TableDescription<ExposureWeek> WorkerWeekColumns(const Criteria& criteria, UncertaintyColumns u) {
    using W = ExposureWeek;
    // A week has neither points nor a VDV, so it takes no option for them as the days do.
    TableDescription<W> c{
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
    };
    c << UncertaintyOf<W>(
        criteria, u, [](const W& w) { return w.a8Uncertain(); }, [](const W& w) { return w.mode; });
    // A week is judged on A(8) alone, hence VerdictOfA8 for the text. The sort key is the enum's
    // number, so reordering the values of Reached would change the sort.
    c << Column<W>(
        "reached", "Reached", ColumnKind::Verdict,
        [](const W& w, const QLocale&) { return VerdictText(VerdictOfA8(w.reached)); },
        [](const W& w) { return QVariant(int(w.reached)); });
    return c;
}

TableDescription<SurveillanceRow> SurveillanceColumns() {
    using S = SurveillanceRow;
    // No criteria are needed: the verdicts and highest figures are already in the rows. The
    // employee column passes no sort key, unlike the rest.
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
            [](const S& r, const QLocale&) { return VerdictText(r.verdict); },
            [](const S& r) { return QVariant(StoredVerdict(r.verdict)); }),
    };
}

TextTable WorkerDaysTable(const QList<ExposureDay>& days, bool withVdv, const QLocale& locale,
                          const Criteria* uncertainty, UncertaintyColumns u) {
    // Without uncertainty criteria u is ignored and no uncertainty columns are added. The default
    // Criteria only fills the parameter then, as no other day column reads it.
    TextTable t = DescribedTable(
        QStringLiteral("Days"),
        WorkerDayColumns(withVdv, uncertainty ? *uncertainty : Criteria{},
                         uncertainty ? u : UncertaintyColumns::None),
        days, locale);
    // One look per day, in the order of the days given, so that looks and rows stay in step.
    for (const ExposureDay& d : days)
        t.looks << RowLook{.band = DayBand(d)};
    return t;
}

TextTable WorkerWeeksTable(const QList<ExposureWeek>& weeks, const QLocale& locale, const Criteria* uncertainty) {
    // Weeks have no compact form: they get the full set of uncertainty columns or none.
    return DescribedTable(QStringLiteral("Weeks"),
                          WorkerWeekColumns(uncertainty ? *uncertainty : Criteria{},
                                            uncertainty ? UncertaintyColumns::Full : UncertaintyColumns::None),
                          weeks, locale);
}

TableDescription<ArchiveLog> WorkerLogColumns(const Criteria& criteria) {
    using L = ArchiveLog;
    // A figure as the results grid shows it for the log, sorted by its value.
    const auto grid = [criteria](const char* id, const char* field, ColumnKind kind) {
        // The header doubles as the field name asked of ArchiveLogFields, so rewording a header
        // such as "Exposure Points" would also change which figure is looked up. One field is
        // asked for, so the answer is its first element.
        const QString name = QString::fromLatin1(field);
        return Column<L>(
            id, field, kind,
            [criteria, name](const L& l, const QLocale& loc) { return ArchiveLogFields(l, {name}, criteria, loc)[0]; },
            [criteria, name](const L& l) {
                // The figure is available only as text, so the key writes it in the C locale and
                // reads it back; a decimal comma from the display locale would not parse. Text
                // that is not a number gives 0, and figures that differ only beyond the digits
                // shown sort as equal.
                const QLocale c = QLocale::c();
                return QVariant(c.toDouble(ArchiveLogFields(l, {name}, criteria, c)[0]));
            });
    };
    // Worked out from the log's values under the log's own mode, once for the cell and again for
    // the sort key.
    const auto magnitude = [](const L& l) { return ExposureMagnitude(l.toMeasurement(), l.mode); };
    // Columns with a mixed or localised text sort by a plain value instead: an exposure time of 1
    // h 30 min by 90 minutes, and Inc by its flag, with excluded logs below included ones. The
    // criteria are captured by copy, since the columns may be used after the caller's are gone.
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
    // The criteria reach the exposure time, Ai(8) and points cells only; the greying below depends
    // on the included flag alone.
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

QStringList LeftOutNotes(const ExposureNotes& notes) {
    // The notes come in a fixed order, and each appears only if there is something to tell, so an
    // empty list means nothing was left out or merged.
    QStringList out;
    if (notes.undated > 0)
        out << QStringLiteral("%1 log(s) without a date left out").arg(notes.undated);
    // The limit is taken from kMaxUsableMagnitude, so the sentence follows the constant if that
    // changes.
    if (notes.unusable > 0)
        out << QStringLiteral(
                   "%1 log(s) with unusable values (a magnitude not a number, negative or above %2 "
                   "m/s\u00B2, or a negative exposure time) left out")
                   .arg(notes.unusable)
                   .arg(kMaxUsableMagnitude);
    if (const QString merged = MergedSpellingsNote(notes.spellings); !merged.isEmpty())
        out << merged;
    // The suffix is added here and not in NoEmployeeNote, whose text can so be used without it.
    if (const QString none = NoEmployeeNote(notes.noEmployee); !none.isEmpty())
        out << none + QStringLiteral(" (not counted as anyone's)");
    return out;
}

QString NoteLine(const ExposureNotes& notes, const QString& rule) {
    // The rule goes in as it stands and must bring its own full stop, while each note gets one
    // here. "Days start at midnight." with two undated logs gives "Days start at midnight. 2
    // log(s) without a date left out."
    QStringList sentences{rule};
    for (const QString& s : LeftOutNotes(notes))
        sentences << s + QLatin1Char('.');
    // An empty rule would leave a space at the front, which trimmed() removes.
    return sentences.join(QLatin1Char(' ')).trimmed();
}

TypedTable WorkerDaysTypedTable(const QList<ExposureDay>& days, bool withVdv, const Criteria* uncertainty) {
    // The cells are written in ExportLocale and not in a locale chosen by the caller, so the typed
    // table does not depend on how the screen shows numbers.
    return TypedTableOf(WorkerDaysTable(days, withVdv, ExportLocale(), uncertainty));
}

TypedTable WorkerWeeksTypedTable(const QList<ExposureWeek>& weeks, const Criteria* uncertainty) {
    return TypedTableOf(WorkerWeeksTable(weeks, ExportLocale(), uncertainty));
}

TypedTable SurveillanceTypedTable(const QList<SurveillanceRow>& rows) {
    return TypedTableOf(SurveillanceTable(rows, ExportLocale()));
}

TypedTable WorkerLogsTypedTable(const QList<ArchiveLog>& logs, const Criteria& criteria) {
    return TypedTableOf(WorkerLogsTable(logs, criteria, ExportLocale()));
}

QVector<std::pair<QString, QString>> WorkerAbout(const QString& employee, const ExposurePeriod& period,
                                                 const Criteria& criteria) {
    // A missing or invalid end is put into words, so a period without limits reads "the first log
    // to the last log".
    const auto date = [](const std::optional<QDate>& d, const char* open) {
        return d && d->isValid() ? DateText(*d) : QString::fromLatin1(open);
    };
    QString mode = ModeLongName(period.mode).trimmed();
    // Any value other than the two modes, such as the period's default 0, stands for both. The
    // loop below makes the same test, so the mode line and the criteria lines agree.
    if (period.mode != ModeHAV && period.mode != ModeWBV)
        mode = QStringLiteral("Hand-arm and whole-body");
    QVector<std::pair<QString, QString>> about;
    // An empty name adds no line, which suits a table that is not about one employee.
    if (!employee.isEmpty())
        about.append({QStringLiteral("Employee"), employee});
    about.append({QStringLiteral("Mode"), mode});
    about.append({QStringLiteral("Period"),
                  date(period.from, "the first log") + QStringLiteral(" to ") + date(period.to, "the last log")});
    // A period of one mode gives one line labelled "Criteria"; a period of both gives two, each
    // with its mode's name after that word. AboutHeading looks for labels that begin with
    // "Criteria", so the word must stay at the front.
    for (const int m : {ModeHAV, ModeWBV}) {
        if (period.mode != m && (period.mode == ModeHAV || period.mode == ModeWBV))
            continue;
        // The values are written with a decimal point whatever the user's locale.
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
    // The extra line end leaves an empty line between this block and what is written after it.
    // Without pairs the text stays empty, with no stray blank line.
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
    // No uncertainty criteria are passed, so neither the days nor the weeks of the report have
    // uncertainty columns. The days already carry their verdicts; the criteria here go into the
    // weeks and the heading, so they should be the ones the days were judged under, or the two
    // tables will not match.
    TypedTable t = WorkerDaysTypedTable(days, withVdv);
    t.about = WorkerAbout(employee, period, criteria);
    // The weeks follow the days as a further table, each starting on a Monday (1).
    t.more << WorkerWeeksTypedTable(WorkerWeeks(days, 1, criteria));
    return t;
}
