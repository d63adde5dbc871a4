// tremora-cli exposure and surveillance: a worker's days and weeks, and the employees whose
// daily A(8) reached the action or limit value, over the exposure archive (TSV).
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliProfiles.h"
#include "CliSelection.h"
#include "CliTable.h"
#include "CliUncertainty.h"

#include "analysis/Calculations.h"
#include "analysis/Judgement.h"
#include "archive/Archive.h"
#include "core/Identity.h"
#include "core/Preferences.h"
#include "export/TypedTable.h"
#include "worker/ProfileExposure.h"
#include "worker/ProfileTables.h"
#include "worker/WorkerExposure.h"
#include "worker/WorkerTables.h"

#include <QHash>
#include <QTime>
#include <cstdio>

namespace {
const char* const kExposureUsage =
    "usage: tremora-cli exposure --employee NAME [--from YYYY-MM-DD] [--to YYYY-MM-DD] [--mode hav|wbv]\n"
    "                            [--weekly [--week-start monday..sunday] | --logs [--date YYYY-MM-DD]]\n"
    "                            [--day-start HH:MM] [--archive URL|PATH]\n"
    "                            [--uncertainty] [--rule simple|protect|prove] [--u-magnitude PCT]\n"
    "                            [--u-time PCT] [--u-instrument PCT] [--profile NAME[,NAME...]]\n"
    "                            [--xlsx OUT] [--csv OUT]\n";
const char* const kSurveillanceUsage =
    "usage: tremora-cli surveillance [--from YYYY-MM-DD] [--to "
    "YYYY-MM-DD] [--mode hav|wbv] [--day-start HH:MM] [--archive URL|PATH]\n"
    "                                 [--rule simple|protect|prove] [--u-magnitude PCT]\n"
    "                                 [--u-time PCT] [--u-instrument PCT] [--profile NAME]\n"
    "                                 [--xlsx OUT] [--csv OUT]\n";

struct Options {
    QHash<QString, QString> values;
    bool weekly = false;
    bool logs = false;
    bool uncertainty = false;
    Criteria criteria; // the preferences', with the options over them
    TableOutputs outputs;
};

bool Parse(QStringList args, const QStringList& valued, bool weeklyAllowed, Options& out) {
    LoadCliPreferences();
    out.criteria = Criteria::FromPreferences(gPrefs);
    if (!TakeTableOutputs(args, out.outputs) ||
        !TakeUncertaintyOptions(args, out.criteria, weeklyAllowed ? &out.uncertainty : nullptr))
        return false;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--weekly") && weeklyAllowed) {
            if (!once.first(args[i]))
                return false;
            out.weekly = true;
        } else if (args[i] == QLatin1String("--logs") && weeklyAllowed) {
            if (!once.first(args[i]))
                return false;
            out.logs = true;
        } else if (valued.contains(args[i]) && i + 1 < args.size()) {
            if (!once.first(args[i]))
                return false;
            out.values.insert(args[i], args[i + 1]);
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// --day-start HH:MM, when given; false on a bad value (message on stderr).
bool DayStart(const Options& o, ExposurePeriod& p) {
    const QString key = QStringLiteral("--day-start");
    if (!o.values.contains(key))
        return true;
    const QTime t = QTime::fromString(o.values.value(key).trimmed(), QStringLiteral("H:mm"));
    if (!t.isValid()) {
        std::fprintf(stderr, "--day-start must be a time of day, HH:MM\n");
        return false;
    }
    p.dayStart = t.hour() * 60 + t.minute();
    return true;
}

// The period, mode and day-start options; false on a bad value (message on stderr).
bool Period(const Options& o, ExposurePeriod& p) {
    for (const char* name : {"--from", "--to"}) {
        const QString key = QString::fromLatin1(name);
        if (o.values.contains(key) &&
            !ParseCliDate(o.values.value(key), name, name[2] == 'f' ? p.from : p.to))
            return false;
    }
    if (!CliPeriodInOrder(p.from, p.to))
        return false;
    const QString mode = o.values.value(QStringLiteral("--mode"));
    if (mode.isEmpty() && !o.values.contains(QStringLiteral("--mode")))
        return DayStart(o, p);
    p.mode = mode == QLatin1String("hav") ? ModeHAV : mode == QLatin1String("wbv") ? ModeWBV : -1;
    if (p.mode > 0 && !DayStart(o, p))
        return false;
    if (p.mode < 0)
        std::fprintf(stderr, "--mode must be hav or wbv\n");
    return p.mode > 0;
}

std::optional<QString> ArchiveOption(const Options& o) {
    const QString key = QStringLiteral("--archive");
    return o.values.contains(key) ? std::optional<QString>(o.values.value(key)) : std::nullopt;
}

void Note(const ExposureNotes& notes, const ExposurePeriod& period) {
    if (period.dayStart > 0)
        std::fprintf(stderr, "note: %s\n", qPrintable(WorkingDayRule(period.dayStart)));
    for (const QString& note : LeftOutNotes(notes))
        std::fprintf(stderr, "note: %s\n", qPrintable(note));
}

// The profiles of --profile (none without it); false after a usage message naming an
// unknown one.
bool Profiles(const Options& o, bool oneOnly, QList<CriteriaProfile>& out) {
    const QString key = QStringLiteral("--profile");
    return !o.values.contains(key) || ProfilesOfOption(o.values.value(key), oneOnly, out);
}

int CmdExposure(const QStringList& args) {
    Options o;
    if (!Parse(args,
               {QStringLiteral("--employee"), QStringLiteral("--from"), QStringLiteral("--to"),
                QStringLiteral("--mode"), QStringLiteral("--week-start"), QStringLiteral("--day-start"),
                QStringLiteral("--archive"), QStringLiteral("--profile"), QStringLiteral("--date")},
               true, o) ||
        !o.values.contains(QStringLiteral("--employee")) || (o.weekly && o.logs) ||
        (o.values.contains(QStringLiteral("--date")) &&
         (!o.logs || o.values.contains(QStringLiteral("--from")) || o.values.contains(QStringLiteral("--to"))))) {
        std::fprintf(stderr, "%s", kExposureUsage);
        return 2;
    }
    ExposurePeriod period;
    if (!Period(o, period))
        return 2;
    if (period.mode == 0)
        period.mode = ModeHAV;
    if (o.values.contains(QStringLiteral("--date"))) {
        if (!ParseCliDate(o.values.value(QStringLiteral("--date")), "--date", period.from))
            return 2;
        period.to = period.from;
    }
    int weekStart = 1;
    if (o.values.contains(QStringLiteral("--week-start")) && !o.weekly) {
        std::fprintf(stderr, "--week-start is for --weekly\n");
        return 2;
    }
    if (o.values.contains(QStringLiteral("--week-start"))) {
        weekStart = 0;
        const QString name = o.values.value(QStringLiteral("--week-start")).toLower();
        for (int d = 1; d <= 7; ++d)
            if (QLocale::c().dayName(d).toLower() == name)
                weekStart = d;
        if (weekStart == 0) {
            std::fprintf(stderr, "--week-start must be a weekday (monday .. sunday)\n");
            return 2;
        }
    }
    QList<CriteriaProfile> profiles;
    if (!Profiles(o, false, profiles))
        return 2;
    if (!profiles.isEmpty() && o.uncertainty) {
        std::fprintf(stderr, "--uncertainty does not go with --profile\n");
        return 2;
    }
    Archive archive;
    if (!OpenCliArchive(ArchiveOption(o), archive))
        return 1;
    const Criteria& criteria = o.criteria;
    const QString employee = o.values.value(QStringLiteral("--employee"));
    ExposureNotes notes;
    QString error;
    if (o.logs) {
        QList<ArchiveLog> logs;
        if (!WorkerLogs(archive, employee, period, logs, notes, error))
            return CliFail(error);
        TypedTable table = WorkerLogsTypedTable(logs, criteria);
        table.about = WorkerAbout(employee, period, criteria);
        const int code = EmitTable(table, o.outputs, {}, &archive);
        Note(notes, period);
        return code;
    }
    QList<ExposureDay> days;
    if (!WorkerDays(archive, employee, period, criteria, days, notes, error))
        return CliFail(error);
    const Criteria* shown = o.uncertainty ? &criteria : nullptr;
    TypedTable table;
    if (profiles.isEmpty()) {
        // The files name whose days they hold; a workbook of days has the weeks on a second sheet.
        const QList<ExposureWeek> weeks = WorkerWeeks(days, weekStart, criteria);
        table = o.weekly ? WorkerWeeksTypedTable(weeks, shown) : WorkerDaysTypedTable(days, true, shown);
        if (!o.weekly)
            table.more << WorkerWeeksTypedTable(weeks, shown);
    } else {
        // One column group per profile, each judged from the logs' stored axis values.
        QList<QList<ProfileDay>> byProfile;
        if (!WorkerProfileDays(archive, employee, period, profiles, criteria, byProfile, error))
            return CliFail(error);
        if (o.weekly) {
            QList<QList<ProfileWeek>> weeks;
            for (int i = 0; i < profiles.size(); ++i)
                weeks << ProfileWeeks(byProfile[i], weekStart, profiles[i], criteria);
            table = ProfileWeeksTypedTable(profiles, weeks);
        } else {
            table = ProfileDaysTypedTable(profiles, byProfile);
        }
    }
    table.about = WorkerAbout(employee, period, criteria);
    const bool judged = o.uncertainty || criteria.rule != DecisionRule::Simple;
    if (judged)
        table.notes = JudgementLines(criteria, o.uncertainty);
    const int code = EmitTable(table, o.outputs, {}, &archive);
    Note(notes, period);
    if (judged)
        NoteJudgement(table.notes);
    return code;
}

int CmdSurveillance(const QStringList& args) {
    Options o;
    ExposurePeriod period;
    if (!Parse(args,
               {QStringLiteral("--from"), QStringLiteral("--to"), QStringLiteral("--mode"),
                QStringLiteral("--day-start"), QStringLiteral("--archive"), QStringLiteral("--profile")},
               false, o)) {
        std::fprintf(stderr, "%s", kSurveillanceUsage);
        return 2;
    }
    if (!Period(o, period))
        return 2;
    QList<CriteriaProfile> profiles;
    if (!Profiles(o, true, profiles))
        return 2;
    Archive archive;
    if (!OpenCliArchive(ArchiveOption(o), archive))
        return 1;
    QList<SurveillanceRow> rows;
    ExposureNotes notes;
    QString error;
    if (!SurveillanceList(archive, period, o.criteria, rows, notes, error) ||
        (!profiles.isEmpty() && !ProfileSurveillanceList(archive, period, profiles[0], o.criteria, rows, error)))
        return CliFail(error);
    TypedTable table = SurveillanceTypedTable(rows);
    table.about = WorkerAbout({}, period, o.criteria);
    if (!profiles.isEmpty())
        table.subject = ProfileLegend(profiles).value(0);
    const int code = EmitTable(table, o.outputs, {}, &archive);
    Note(notes, period);
    if (o.criteria.rule != DecisionRule::Simple)
        NoteJudgement(JudgementLines(o.criteria, false));
    return code;
}

CliRegistrar
    regExposure({"exposure",
                 "exposure --employee NAME [--from D] [--to D] [--mode hav|wbv] [--weekly | --logs [--date D]] "
                 "[--profile P,...] [--archive A]  a worker's daily or weekly A(8), or the logs behind them, from the "
                 "archive",
                 &CmdExposure});
CliRegistrar regSurveillance({"surveillance",
                              "surveillance [--from D] [--to D] [--mode hav|wbv] [--profile P] [--archive A]  "
                              "employees whose daily A(8) reached the action or limit value",
                              &CmdSurveillance});
} // namespace
