#include "worker/ProfileTables.h"

#include "export/FieldCells.h"

namespace {
bool ShowsAxis(const CriteriaProfile& p) {
    return p.wbvMethod == WbvMethod::PerAxis;
}

QStringList GroupHeaders(const QList<CriteriaProfile>& profiles, const QString& a8) {
    QStringList h;
    for (const CriteriaProfile& p : profiles) {
        h << a8 + QLatin1Char(' ') + p.name << QStringLiteral("Reached ") + p.name;
        if (ShowsAxis(p))
            h << QStringLiteral("Axis ") + p.name;
    }
    return h;
}

QVector<FieldKind> GroupKinds(const QList<CriteriaProfile>& profiles) {
    QVector<FieldKind> k;
    for (const CriteriaProfile& p : profiles) {
        k << FieldKind::Number << FieldKind::Text;
        if (ShowsAxis(p))
            k << FieldKind::Text;
    }
    return k;
}

// The cells of one profile's group, and what they sort by.
void AddGroup(QStringList& cells, QVariantList& keys, const CriteriaProfile& p, double a8, Reached r,
              const QString& verdict, std::optional<int> axis, int mode, const QLocale& locale) {
    cells << MagnitudeText(a8, locale) << verdict;
    keys << a8 << int(r);
    if (ShowsAxis(p)) {
        const QString name = mode == ModeWBV && axis ? AxisName(*axis) : QString();
        cells << name;
        keys << name;
    }
}

QString Yes(bool b) {
    return b ? QStringLiteral("yes") : QString();
}

TypedTable Typed(const TextTable& t, const QString& name, const QVector<FieldKind>& kinds,
                 const QList<CriteriaProfile>& profiles) {
    TypedTable typed;
    typed.name = name;
    typed.subject = ProfileLegend(profiles).join(QStringLiteral("; "));
    typed.headers = t.headers;
    typed.kinds = kinds;
    typed.rows = t.cells;
    return typed;
}
} // namespace

TextTable ProfileDaysTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days,
                           const QLocale& locale) {
    TextTable t;
    t.headers = QStringList{QStringLiteral("Date"), QStringLiteral("Logs"), QStringLiteral("Protected")} +
                GroupHeaders(profiles, QStringLiteral("A(8)"));
    const int rows = days.isEmpty() ? 0 : int(days[0].size());
    for (int i = 0; i < rows; ++i) {
        const ProfileDay& first = days[0][i];
        QStringList cells{first.date.toString(Qt::ISODate), QString::number(first.logs), Yes(first.protectedDay)};
        QVariantList keys{first.date, first.logs, first.protectedDay};
        for (int p = 0; p < profiles.size(); ++p) {
            const ProfileDay& d = days[p][i];
            AddGroup(cells, keys, profiles[p], d.a8, d.level(), ProfileVerdictText(d), d.axis, d.mode, locale);
        }
        t.cells << cells;
        t.sortKeys << keys;
    }
    return t;
}

TextTable ProfileWeeksTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks,
                            const QLocale& locale) {
    TextTable t;
    t.headers = QStringList{QStringLiteral("Week Start"), QStringLiteral("Days"), QStringLiteral("Protected")} +
                GroupHeaders(profiles, QStringLiteral("A(8)week"));
    const int rows = weeks.isEmpty() ? 0 : int(weeks[0].size());
    for (int i = 0; i < rows; ++i) {
        const ProfileWeek& first = weeks[0][i];
        QStringList cells{first.start.toString(Qt::ISODate), QString::number(first.days), Yes(first.protectedWeek)};
        QVariantList keys{first.start, first.days, first.protectedWeek};
        for (int p = 0; p < profiles.size(); ++p) {
            const ProfileWeek& w = weeks[p][i];
            AddGroup(cells, keys, profiles[p], w.a8, w.reached, ReachedWord(w.reached), w.axis, w.mode, locale);
        }
        t.cells << cells;
        t.sortKeys << keys;
    }
    return t;
}

TypedTable ProfileDaysTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileDay>>& days) {
    return Typed(ProfileDaysTable(profiles, days, ExportLocale()), QStringLiteral("Days by profile"),
                 QVector<FieldKind>{FieldKind::Date, FieldKind::Number, FieldKind::Text} + GroupKinds(profiles),
                 profiles);
}

TypedTable ProfileWeeksTypedTable(const QList<CriteriaProfile>& profiles, const QList<QList<ProfileWeek>>& weeks) {
    return Typed(ProfileWeeksTable(profiles, weeks, ExportLocale()), QStringLiteral("Weeks by profile"),
                 QVector<FieldKind>{FieldKind::Date, FieldKind::Number, FieldKind::Text} + GroupKinds(profiles),
                 profiles);
}

QStringList ProfileLegend(const QList<CriteriaProfile>& profiles) {
    QStringList out;
    for (const CriteriaProfile& p : profiles)
        out << QStringLiteral("%1 (%2): whole-body %3; %4")
                   .arg(p.name, p.title, WbvMethodCode(p.wbvMethod), p.sources.join(QStringLiteral("; ")));
    return out;
}
