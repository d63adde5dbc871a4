// tremora-cli plan [--wbv] "NAME=MAG@H:MM"... [--json FILE]: the exposure planner's table
// of tasks, the day's totals, band, value reached and crew line (TSV), under the
// program's criteria. --json reads a saved plan; tasks given on the line are added to it.
#include "CliCommand.h"
#include "CliProfiles.h"
#include "CliSelection.h"

#include "core/Preferences.h"
#include "planner/PlanFile.h"
#include "planner/PlanText.h"
#include "profiles/ProfileCatalogue.h"

#include <cstdio>

namespace {
int Usage() {
    std::fprintf(stderr, "usage: tremora-cli plan [--wbv] \"NAME=MAG@H:MM\"... [--json FILE] [--profile NAME]\n");
    return 2;
}

// "NAME=MAG@H:MM"; the name may hold "=" and "@" itself.
bool ParseTask(const QString& spec, int number, PlanTask& task, QString& error) {
    // Both searches run from the right, so separators inside the name stay there:
    // "Saw=A@2=3.5@1:30" has its last @ at index 11 and the last = before it at 7, which gives the
    // name "Saw=A@2", the magnitude "3.5" and the time "1:30". Without an @ the second search must
    // be skipped, because lastIndexOf takes a start of -1 as the last character.
    const qsizetype at = spec.lastIndexOf(QLatin1Char('@'));
    const qsizetype eq = at < 0 ? -1 : spec.lastIndexOf(QLatin1Char('='), at);
    if (eq < 0) {
        error = QStringLiteral("task %1: \"%2\" is not NAME=MAG@H:MM").arg(number).arg(spec);
        return false;
    }
    const QString magnitude = spec.mid(eq + 1, at - eq - 1);
    const QString time = spec.mid(at + 1);
    const std::optional<double> m = ParseMagnitude(magnitude);
    const std::optional<int> minutes = ParsePlannedTime(time);
    // When both parts are bad, only the magnitude is reported. The task is left untouched on
    // failure.
    if (!m || !minutes) {
        error = QStringLiteral("task %1: ").arg(number) +
                (m ? PlannedTimeError(time) : MagnitudeError(magnitude));
        return false;
    }
    task = {spec.left(eq), *m, *minutes};
    return true;
}

int CmdPlan(const QStringList& args) {
    ExposurePlan plan;
    bool wbv = false;
    QString json, profileName;
    bool profileGiven = false;
    QStringList specs;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--wbv")) {
            if (wbv)
                return Usage();
            wbv = true;
        } else if (a == QLatin1String("--json")) {
            if (++i >= args.size() || !json.isEmpty())
                return Usage();
            json = args[i];
        } else if (a == QLatin1String("--profile")) {
            // A flag marks the option as seen, so an empty name still counts as given and goes to
            // the profile lookup.
            if (++i >= args.size() || profileGiven)
                return Usage();
            profileName = args[i];
            profileGiven = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            return Usage();
        } else {
            specs << a;
        }
    }
    if (specs.isEmpty() && json.isEmpty())
        return Usage();
    QList<CriteriaProfile> profile;
    if (profileGiven && !ProfilesOfOption(profileName, true, profile))
        return kExitUsage;
    QString error;
    if (!json.isEmpty() && !ReadPlanFile(json, plan, error))
        return CliFail(error);
    // Has to come before the mode is overwritten below, since it compares the mode read from the
    // file.
    if (wbv && !json.isEmpty() && plan.mode != ModeWBV)
        std::fprintf(stderr, "note: %s is a hand-arm plan; --wbv reads it as a whole-body plan\n",
                     qPrintable(json));
    if (wbv)
        plan.mode = ModeWBV;
    // Task numbers in error messages count on from the saved plan: with three tasks in the file,
    // the first one on the line is task 4. A bad task ends the command before the table is
    // written.
    for (const QString& spec : specs) {
        PlanTask task;
        if (!ParseTask(spec, static_cast<int>(plan.tasks.size()) + 1, task, error))
            return CliFail(error);
        plan.tasks.append(task);
    }

    // The criteria below are built from the global gPrefs, so the loading has to come first.
    LoadCliPreferences();
    // A profile's values as the Planner page takes them (a planned magnitude has no axis).
    const PlanFigures figures = EvaluatePlan(
        plan, PlanningCriteria(profile.isEmpty() ? std::nullopt : std::optional(profile.first()),
                               Criteria::FromPreferences(gPrefs)));
    WriteOut(PlanText(plan, figures, QStringLiteral("\n")));
    // Too long a day is only remarked on, on stderr: the table is still written and the exit code
    // stays 0.
    if (figures.minutes > kMaxPlannedMinutes)
        std::fprintf(stderr, "note: the tasks add up to %s of exposure, more than the 24 hours of a day\n",
                     qPrintable(PlannedTimeText(figures.minutes)));
    return 0;
}

// Constructed during static initialisation, which puts the command in the registry before main
// looks up its name.
CliRegistrar reg({"plan", "plan [--wbv] \"NAME=MAG@H:MM\"... [--json FILE] [--profile P]  an exposure plan's figures (TSV)",
                  &CmdPlan});
} // namespace
