/*
 * Builds the tables that set several criteria profiles side by side for days, weeks and the logs
 * of one day. A table is a list of columns whose functions take a row index and look it up in
 * lists they hold copies of. Day and week tables take their common columns from the first
 * profile's list and then add a group of columns per profile, so an index must mean the same day
 * or week in every list. The typed tables are made from the text tables under the export locale,
 * with the profile legend as subject.
 */
#include "worker/ProfileTables.h"

#include "export/FieldCells.h"

#include <numeric>

namespace {
// Matches ProfileDayAccumulator and ProfileWeeks, which set an axis under this method only.
bool ShowsAxis(const CriteriaProfile& p) {
    return p.wbvMethod == WbvMethod::PerAxis;
}

// The rows of these tables are the indices of the days (weeks) of the first profile.
using Row = int;

// text gives the cell as shown and key its raw value; columns with no separate value pass an empty
// key.
ColumnOf<Row> Column(const QString& id, const QString& header, ColumnKind kind,
                     std::function<QString(const Row&, const QLocale&)> text, std::function<QVariant(const Row&)> key) {
    return {{id, header, kind, Qt::AlignCenter}, std::move(text), std::move(key)};
}

// What a day and a week share for the columns of one profile's group.
struct Judged {
    // Days and weeks are both reduced to this, so that AddGroup can serve either table.
    double a8;
    Reached level;
    QString verdict;
    std::optional<int> axis;
    int mode;
};

// One profile's group: A(8), Reached and, for per-axis profiles, Axis.
void AddGroup(TableDescription<Row>& d, const CriteriaProfile& p, const QString& a8Header,
              std::function<Judged(const Row&)> judged) {
    // The profile's name is part of both id and header: a profile P1 gives "a8:P1" and "A(8) P1".
    // Ids stay distinct as long as the profile names do. The functions copy judged, since they
    // outlive this call.
    d << Column(QStringLiteral("a8:") + p.name, a8Header + QLatin1Char(' ') + p.name, ColumnKind::Number,
                [judged](const Row& r, const QLocale& l) { return MagnitudeText(judged(r).a8, l); },
                [judged](const Row& r) { return QVariant(judged(r).a8); });
    // The key is the level, not the wording, so "limit" and "limit (short-period)" have the same
    // key.
    d << Column(QStringLiteral("reached:") + p.name, QStringLiteral("Reached ") + p.name, ColumnKind::Verdict,
                [judged](const Row& r, const QLocale&) { return judged(r).verdict; },
                [judged](const Row& r) { return QVariant(int(judged(r).level)); });
    if (ShowsAxis(p))
        d << Column(
            QStringLiteral("axis:") + p.name, QStringLiteral("Axis ") + p.name, ColumnKind::Text,
            [judged](const Row& r, const QLocale&) {
                const Judged j = judged(r);
                // Hand-arm rows share the column with whole-body rows and stay blank in it.
                return j.mode == ModeWBV && j.axis ? AxisName(*j.axis) : QString();
            },
            {});
}

QString Yes(bool b) {
    return b ? QStringLiteral("yes") : QString();
}

// The indices 0 to n - 1: three days give 0, 1, 2, and none gives a table without rows.
QVector<Row> Rows(qsizetype n) {
    QVector<Row> rows(n);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

// The column headers carry only the profile names; the subject explains what each name stands for.
TypedTable WithSubject(TypedTable t, const QList<CriteriaProfile>& profiles) {
    t.subject = ProfileLegend(profiles).join(QStringLiteral("; "));
    return t;
}
} // namespace

// days[p] belongs to profiles[p]. The first list sets the number of rows and the others are
// indexed without a check, so each must hold the same days in the same order, as WorkerProfileDays
// returns them.
TextTable ProfileDaysTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days,
                           const QLocale& locale) {
    // value() gives an empty list when there are no profiles, so the columns can still be
    // described.
    const QList<ProfileDay> first = days.value(0);
    TableDescription<Row> d{
        Column(
            QStringLiteral("date"), QStringLiteral("Date"), ColumnKind::Date,
            [first](const Row& r, const QLocale&) { return first[r].date.toString(Qt::ISODate); },
            [first](const Row& r) { return QVariant(first[r].date); }),
        Column(
            QStringLiteral("logs"), QStringLiteral("Logs"), ColumnKind::Number,
            [first](const Row& r, const QLocale&) { return QString::number(first[r].logs); },
            [first](const Row& r) { return QVariant(first[r].logs); }),
        Column(
            QStringLiteral("protected"), QStringLiteral("Protected"), ColumnKind::Text,
            [first](const Row& r, const QLocale&) { return Yes(first[r].protectedDay); }, {}),
    };
    for (int p = 0; p < profiles.size(); ++p) {
        // Captured by value below: the column functions run after this loop variable is gone.
        const QList<ProfileDay> mine = days.value(p);
        AddGroup(d, profiles[p], QStringLiteral("A(8)"), [mine](const Row& r) {
            const ProfileDay& day = mine[r];
            return Judged{day.a8, day.level(), ProfileVerdictText(day), day.axis, day.mode};
        });
    }
    return DescribedTable(QStringLiteral("Days by profile"), d, Rows(days.isEmpty() ? 0 : first.size()), locale);
}

// Needs the same match between lists as the days table: each profile's weeks must come from the
// same days and the same weekStart, or a row would mix different weeks.
TextTable ProfileWeeksTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks,
                            const QLocale& locale) {
    const QList<ProfileWeek> first = weeks.value(0);
    TableDescription<Row> d{
        Column(
            QStringLiteral("start"), QStringLiteral("Week Start"), ColumnKind::Date,
            [first](const Row& r, const QLocale&) { return first[r].start.toString(Qt::ISODate); },
            [first](const Row& r) { return QVariant(first[r].start); }),
        Column(
            QStringLiteral("days"), QStringLiteral("Days"), ColumnKind::Number,
            [first](const Row& r, const QLocale&) { return QString::number(first[r].days); },
            [first](const Row& r) { return QVariant(first[r].days); }),
        Column(
            QStringLiteral("protected"), QStringLiteral("Protected"), ColumnKind::Text,
            [first](const Row& r, const QLocale&) { return Yes(first[r].protectedWeek); }, {}),
    };
    for (int p = 0; p < profiles.size(); ++p) {
        const QList<ProfileWeek> mine = weeks.value(p);
        AddGroup(d, profiles[p], QStringLiteral("A(8)week"), [mine](const Row& r) {
            const ProfileWeek& w = mine[r];
            // A week has no short-period verdict of its own, so the plain word for its level is
            // enough.
            return Judged{w.a8, w.reached, ReachedWord(w.reached), w.axis, w.mode};
        });
    }
    return DescribedTable(QStringLiteral("Weeks by profile"), d, Rows(weeks.isEmpty() ? 0 : first.size()), locale);
}

TextTable ProfileDayLogsTable(const QList<CriteriaProfile>& profiles, const QList<ArchiveLog>& logs, int mode,
                              const QLocale& locale) {
    // Converted once, in the order of logs, so that one row index serves both lists.
    QList<Measurement> m;
    for (const ArchiveLog& l : logs)
        m << l.toMeasurement();
    // The magnitude is chosen by mode alone and is the same for all profiles, whereas the verdict
    // columns further down use each profile's own magnitude. The key of the exposure time is in
    // minutes: 1 h 30 min gives 90.
    TableDescription<Row> d{
        Column(
            QStringLiteral("time"), QStringLiteral("Time"), ColumnKind::Clock,
            [logs](const Row& r, const QLocale&) { return logs[r].startTime.toString(QStringLiteral("HH:mm:ss")); },
            [logs](const Row& r) { return QVariant(logs[r].startTime); }),
        Column(
            QStringLiteral("tool"), QStringLiteral("Tool"), ColumnKind::Text,
            [logs](const Row& r, const QLocale&) { return logs[r].tool; }, {}),
        Column(
            QStringLiteral("location"), QStringLiteral("Location"), ColumnKind::Text,
            [logs](const Row& r, const QLocale&) { return logs[r].location; }, {}),
        Column(
            QStringLiteral("magnitude"), QStringLiteral("Magnitude"), ColumnKind::Number,
            [m, mode](const Row& r, const QLocale& l) { return MagnitudeText(ExposureMagnitude(m[r], mode), l); },
            [m, mode](const Row& r) { return QVariant(ExposureMagnitude(m[r], mode)); }),
        Column(
            QStringLiteral("exp"), QStringLiteral("Exp"), ColumnKind::Duration,
            [logs](const Row& r, const QLocale&) { return FormatHoursMinutes(logs[r].expHours, logs[r].expMinutes); },
            [logs](const Row& r) { return QVariant(logs[r].expHours * 60 + logs[r].expMinutes); }),
    };
    // Blank unless the log by itself reached the profile's short-period limit; the A(8) verdict
    // belongs to the day and is not repeated per log.
    for (const CriteriaProfile& p : profiles)
        d << Column(
            QStringLiteral("log:") + p.name, QStringLiteral("Log ") + p.name, ColumnKind::Verdict,
            [p, m, mode](const Row& r, const QLocale&) { return ProfileLogVerdict(p, m[r], mode); }, {});
    return DescribedTable(QStringLiteral("Logs of the day"), d, Rows(logs.size()), locale);
}

// Takes no locale from the caller: the cells are always made under ExportLocale, whatever the
// display uses.
TypedTable ProfileDaysTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days) {
    return WithSubject(TypedTableOf(ProfileDaysTable(profiles, days, ExportLocale())), profiles);
}

TypedTable ProfileWeeksTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks) {
    return WithSubject(TypedTableOf(ProfileWeeksTable(profiles, weeks, ExportLocale())), profiles);
}

// One line per profile, in the order given. The four texts go in through a single arg() call, so a
// percent sign followed by a digit in a name or title is not taken for a placeholder.
QStringList ProfileLegend(const QList<CriteriaProfile>& profiles) {
    QStringList out;
    for (const CriteriaProfile& p : profiles)
        out << QStringLiteral("%1 (%2): whole-body %3; %4")
                   .arg(p.name, p.title, WbvMethodCode(p.wbvMethod), p.sources.join(QStringLiteral("; ")));
    return out;
}
