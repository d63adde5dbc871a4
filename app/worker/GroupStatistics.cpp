/*
 * Computes compliance statistics over the repeated exposure days of a group and puts them into
 * words and tables. GroupStatisticsOf() settles who belongs to the group, gathers their days
 * through WorkerDays() and hands them to StatisticsOfDays(), which keeps the days of one mode with
 * an exposure and computes the figures. The remaining functions only format a finished
 * GroupStatistics, as a text block, a sentence or a one-row table, and leave out figures that too
 * few days cannot support.
 */
#include "worker/GroupStatistics.h"

#include "archive/Archive.h"
#include "export/FieldCells.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {
// The workers of the tool's included logs in the period and mode, one per NormalisedName
// (logs without an employee are no worker, and are counted apart).
bool ToolEmployees(Archive& archive, const QString& tool, const ExposurePeriod& period, QStringList& out,
                   LogsWithoutEmployee& none, QString& error) {
    ArchiveFilter f;
    f.tool = tool;
    f.from = period.from;
    f.to = period.to;
    f.mode = period.mode;
    f.includedOnly = true;
    QHash<QString, QString> byName;
    bool any = false;
    if (!archive.forEachLog(
            f,
            [&](const ArchiveLog& l) {
                // Set for logs without an employee as well. If a tool has only such logs, the
                // result is an empty list and success, with the logs counted in none; the error
                // below is for no matching log at all.
                any = true;
                if (l.employee.trimmed().isEmpty()) {
                    ++none.logs;
                    if (!none.files.contains(l.file))
                        none.files << l.file;
                } else {
                    // A later spelling replaces an earlier one, so the last one read stands for
                    // the worker.
                    byName.insert(NormalisedName(l.employee), l.employee);
                }
            },
            error))
        return false;
    if (!any) {
        error = QStringLiteral("The archive holds no included log of tool \"%1\" in the period.").arg(tool);
        return false;
    }
    out = byName.values();
    // A QHash gives its values in no fixed order; sorting makes the result repeatable.
    out.sort();
    return true;
}

QString Figure(double v, const QLocale& locale) {
    // A figure that could not be computed leaves its cell blank instead of printing "nan" or
    // "inf".
    return std::isfinite(v) ? MagnitudeText(v, locale) : QString();
}
} // namespace

bool ValueReaches(double value, double criterion) {
    // One criterion serves as both levels, so any result but None means it was reached. Going
    // through ReachedLevel() keeps the statistics on the same comparison as the verdicts.
    return ReachedLevel(value, criterion, criterion) != Reached::None;
}

bool GroupStatisticsOf(Archive& archive, const ExposureGroup& group, const ExposurePeriod& period,
                       const Criteria& criteria, GroupStatistics& out, ExposureNotes& notes, QString& error) {
    out = GroupStatistics{};
    ExposurePeriod p = period;
    // The statistics cover a single mode, so a period for any mode (0) is narrowed to HAV before
    // the logs are read.
    if (p.mode == 0)
        p.mode = ModeHAV;
    out.mode = p.mode;
    notes = ExposureNotes{};
    QStringList employees;
    if (!group.tool.isEmpty() && !ToolEmployees(archive, group.tool, p, employees, notes.noEmployee, error))
        return false;
    // A worker named twice, in two spellings, is one worker.
    QSet<QString> named;
    for (const QString& e : group.employees)
        if (!named.contains(NormalisedName(e))) {
            // The first spelling given is the one looked up.
            named.insert(NormalisedName(e));
            employees << e;
        }
    QList<ExposureDay> all;
    for (const QString& employee : employees) {
        QList<ExposureDay> days;
        // A fresh set of notes per worker, added up below, keeps the counts of earlier workers and
        // the noEmployee note of the tool scan.
        ExposureNotes theirs;
        if (!WorkerDays(archive, employee, p, criteria, days, theirs, error))
            return false;
        notes.undated += theirs.undated;
        notes.unusable += theirs.unusable;
        // Counts a worker only for at least one day that the statistics will use, by the same test
        // as in StatisticsOfDays(). Someone with days only in the other mode adds 0.
        out.workers += std::any_of(days.cbegin(), days.cend(),
                                   [&](const ExposureDay& d) { return d.mode == p.mode && d.a8 > 0; });
        all << days;
    }
    // StatisticsOfDays() returns a whole new result that knows no workers and sets 0 or 1. For 12
    // days of 3 workers it would say 1, so the count is carried across the assignment.
    const int workers = out.workers;
    out = StatisticsOfDays(all, p.mode, criteria);
    out.workers = workers;
    return true;
}

GroupStatistics StatisticsOfDays(const QList<ExposureDay>& days, int mode, const Criteria& criteria) {
    GroupStatistics s;
    s.mode = mode;
    for (const ExposureDay& d : days)
        if (d.mode == mode && d.a8 > 0)
            s.days << d.a8;
    // Right for days of a single worker; a caller with several must set the number itself.
    s.workers = s.days.isEmpty() ? 0 : 1;
    s.figures = ComplianceOf(s.days, ActionValue(mode, criteria), LimitValue(mode, criteria), ValueReaches);
    return s;
}

QString StatisticsBlock(const GroupStatistics& s, const Criteria& criteria, const QLocale& locale) {
    const ComplianceFigures& f = s.figures;
    QStringList lines{QStringLiteral("Repeated days: %1").arg(f.n)};
    if (f.n >= 3)
        lines << QStringLiteral("GM %1, GSD %2").arg(MagnitudeText(f.gm, locale), locale.toString(f.gsd, 'f', 2))
              << QStringLiteral("P95 %1").arg(MagnitudeText(f.p95, locale))
              << QStringLiteral("UTL95,70 %1").arg(MagnitudeText(f.utl, locale))
              << QStringLiteral("Days \u2265 AV %1 %").arg(ExceedanceText(f.exceedAction, locale))
              << QStringLiteral("Days \u2265 LV %1 %").arg(ExceedanceText(f.exceedLimit, locale))
              << QStringLiteral("AV: %1").arg(ComplianceText(f.action))
              << QStringLiteral("LV: %1").arg(ComplianceText(f.limit));
    else
        lines << QStringLiteral("(statistics from 3 days)");
    const UncertaintyInputs& u = criteria.uncertainty;
    // Takes a fraction and shows three significant digits: 0.125 becomes "12.5 %" and 0.05 becomes
    // "5 %".
    const auto pct = [&](double v) { return locale.toString(v * 100, 'g', 3) + QStringLiteral(" %"); };
    lines << QString() << QStringLiteral("Decision rule: %1").arg(DecisionRuleText(criteria.rule))
          << QStringLiteral("u magnitude %1").arg(pct(u.magnitude))
          << (u.timeForAll ? QStringLiteral("u time %1").arg(pct(*u.timeForAll))
                           : QStringLiteral("u time by source"))
          << QStringLiteral("u instrument %1").arg(pct(u.instrument));
    return lines.join(QLatin1Char('\n'));
}

QString StatisticsSentence(const GroupStatistics& s, const QLocale& locale) {
    const ComplianceFigures& f = s.figures;
    if (f.n < 3)
        return QStringLiteral("Repeated days (n = %1): too few for statistics (3 or more).").arg(f.n);
    // arg() fills the lowest markers left. n takes %1, the eight strings passed together take %2
    // to %9, and the last call takes %10, so a new figure must be added at the matching place in
    // both text and arguments.
    return QStringLiteral("Repeated days (n = %1): GM %2, GSD %3, P95 %4, UTL95,70 %5 (K %6); days expected at or "
                          "above the action value %7 %, the limit value %8 %; action value: %9, limit value: %10.")
        .arg(f.n)
        .arg(MagnitudeText(f.gm, locale), locale.toString(f.gsd, 'f', 2), MagnitudeText(f.p95, locale),
             MagnitudeText(f.utl, locale), locale.toString(ToleranceFactor(f.n), 'f', 3),
             ExceedanceText(f.exceedAction, locale), ExceedanceText(f.exceedLimit, locale),
             ComplianceText(f.action))
        .arg(ComplianceText(f.limit));
}

QString ExceedanceText(double share, const QLocale& locale) {
    const double pct = share * 100;
    if (!std::isfinite(pct))
        return {};
    // Would otherwise round to "0.0" and read as no exceedance at all.
    if (pct < 0.05)
        return QStringLiteral("<0.1");
    // Whole percents from 10 up, one decimal below: a share of 0.1234 gives "12" and 0.0432 gives
    // "4.3". The choice is made before rounding, so 9.96 still prints as "10.0".
    return locale.toString(pct, 'f', pct >= 10 ? 0 : 1);
}

TextTable GroupStatisticsTable(const GroupStatistics& s, const QLocale& locale) {
    const ComplianceFigures& f = s.figures;
    // The table starts earlier than the text forms, which wait for 3 days: most figures appear
    // from one day and the UTL from two. K is blank while the factor is not finite.
    const bool any = f.n > 0;
    const double k = ToleranceFactor(f.n);
    const struct {
        const char* id;
        const char* header;
        ColumnKind kind;
        QString text;
    } cells[] = {
        {"mode", "Mode", ColumnKind::Text, ModeCode(s.mode)},
        {"workers", "Workers", ColumnKind::Number, QString::number(s.workers)},
        {"days", "Days", ColumnKind::Number, QString::number(f.n)},
        {"gm", "GM", ColumnKind::Number, any ? Figure(f.gm, locale) : QString()},
        {"gsd", "GSD", ColumnKind::Number, any ? locale.toString(f.gsd, 'f', 2) : QString()},
        {"p95", "P95", ColumnKind::Number, any ? Figure(f.p95, locale) : QString()},
        {"utl", "UTL95,70", ColumnKind::Number, f.n >= 2 ? Figure(f.utl, locale) : QString()},
        {"k", "K", ColumnKind::Number, std::isfinite(k) ? locale.toString(k, 'f', 3) : QString()},
        {"exceedAction", "Exceedance AV %", ColumnKind::Number, any ? ExceedanceText(f.exceedAction, locale) : QString()},
        {"exceedLimit", "Exceedance LV %", ColumnKind::Number, any ? ExceedanceText(f.exceedLimit, locale) : QString()},
        {"complianceAction", "Compliance AV", ColumnKind::Text, ComplianceText(f.action)},
        {"complianceLimit", "Compliance LV", ColumnKind::Text, ComplianceText(f.limit)},
    };
    TextTable t;
    t.name = QStringLiteral("Statistics");
    QStringList row;
    // Header and text come from the same entry, so columns and cells cannot get out of step.
    for (const auto& c : cells) {
        t.columns << TableColumn{QString::fromLatin1(c.id), QString::fromLatin1(c.header), c.kind, Qt::AlignCenter};
        row << c.text;
    }
    t.cells << row;
    t.sortKeys << QVariantList{};
    return t;
}

TypedTable GroupStatisticsTypedTable(const GroupStatistics& s) {
    return TypedTableOf(GroupStatisticsTable(s, ExportLocale()));
}
