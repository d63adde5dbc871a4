#include "worker/GroupStatistics.h"

#include "archive/Archive.h"
#include "export/FieldCells.h"

#include <QHash>
#include <QSet>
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
                any = true;
                if (l.employee.trimmed().isEmpty()) {
                    ++none.logs;
                    if (!none.files.contains(l.file))
                        none.files << l.file;
                } else {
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
    out.sort();
    return true;
}

QString Figure(double v, const QLocale& locale) {
    return std::isfinite(v) ? MagnitudeText(v, locale) : QString();
}
} // namespace

bool ValueReaches(double value, double criterion) {
    return ReachedLevel(value, criterion, criterion) != Reached::None;
}

bool GroupStatisticsOf(Archive& archive, const ExposureGroup& group, const ExposurePeriod& period,
                       const Criteria& criteria, GroupStatistics& out, ExposureNotes& notes, QString& error) {
    out = GroupStatistics{};
    ExposurePeriod p = period;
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
            named.insert(NormalisedName(e));
            employees << e;
        }
    for (const QString& employee : employees) {
        QList<ExposureDay> days;
        ExposureNotes theirs;
        if (!WorkerDays(archive, employee, p, criteria, days, theirs, error))
            return false;
        notes.undated += theirs.undated;
        notes.unusable += theirs.unusable;
        bool counted = false;
        for (const ExposureDay& d : days)
            if (d.mode == p.mode && d.a8 > 0) {
                out.days << d.a8;
                counted = true;
            }
        out.workers += counted ? 1 : 0;
    }
    const int k = p.mode == ModeWBV ? CritWbvRms : CritHav;
    out.figures = ComplianceOf(out.days, criteria.action[size_t(k)], criteria.limit[size_t(k)], ValueReaches);
    return true;
}

QString ExceedanceText(double share, const QLocale& locale) {
    const double pct = share * 100;
    if (!std::isfinite(pct))
        return {};
    if (pct < 0.05)
        return QStringLiteral("<0.1");
    return locale.toString(pct, 'f', pct >= 10 ? 0 : 1);
}

KindedTable GroupStatisticsTable(const GroupStatistics& s, const QLocale& locale) {
    KindedTable t;
    t.headers = QStringList{QStringLiteral("Mode"),
                            QStringLiteral("Workers"),
                            QStringLiteral("Days"),
                            QStringLiteral("GM"),
                            QStringLiteral("GSD"),
                            QStringLiteral("P95"),
                            QStringLiteral("UTL95,70"),
                            QStringLiteral("K"),
                            QStringLiteral("Exceedance AV %"),
                            QStringLiteral("Exceedance LV %"),
                            QStringLiteral("Compliance AV"),
                            QStringLiteral("Compliance LV")};
    t.kinds = {FieldKind::Text, FieldKind::Number, FieldKind::Number, FieldKind::Number,
               FieldKind::Number, FieldKind::Number, FieldKind::Number, FieldKind::Number,
               FieldKind::Number, FieldKind::Number, FieldKind::Text, FieldKind::Text};
    const ComplianceFigures& f = s.figures;
    const bool any = f.n > 0;
    const double k = ToleranceFactor(f.n);
    t.cells << QStringList{ModeCode(s.mode),
                           QString::number(s.workers),
                           QString::number(f.n),
                           any ? Figure(f.gm, locale) : QString(),
                           any ? locale.toString(f.gsd, 'f', 2) : QString(),
                           any ? Figure(f.p95, locale) : QString(),
                           f.n >= 2 ? Figure(f.utl, locale) : QString(),
                           std::isfinite(k) ? locale.toString(k, 'f', 3) : QString(),
                           any ? ExceedanceText(f.exceedAction, locale) : QString(),
                           any ? ExceedanceText(f.exceedLimit, locale) : QString(),
                           ComplianceText(f.action),
                           ComplianceText(f.limit)};
    t.sortKeys << QVariantList{};
    return t;
}

TypedTable GroupStatisticsTypedTable(const GroupStatistics& s) {
    return TypedTableOf(GroupStatisticsTable(s, ExportLocale()), QStringLiteral("Statistics"));
}
