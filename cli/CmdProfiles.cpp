// tremora-cli profiles [show NAME]: the criteria profiles the program knows (the shipped
// ones and the user's), and one profile's rules with the values it applies.
#include "CliArchive.h"
#include "CliCommand.h"
#include "CliSelection.h"

#include "core/Preferences.h"
#include "analysis/ExposureFigures.h"
#include "profiles/ProfileCatalogue.h"
#include "worker/ProfileDay.h"

#include <QLocale>
#include <cstdio>

namespace {
const char* const kUsage = "usage: tremora-cli profiles\n"
                           "       tremora-cli profiles show NAME\n";

int Usage() {
    std::fprintf(stderr, "%s", kUsage);
    return kExitUsage;
}

// Problems go to stderr, so that the table on standard output holds nothing but its rows.
void Notes(const ProfileCatalogue& c) {
    for (const QString& problem : c.problems)
        std::fprintf(stderr, "note: %s\n", qPrintable(problem));
}

QString Where(const CriteriaProfile& p) {
    return p.shipped ? QStringLiteral("(shipped)") : p.file;
}

QString Line(const QString& a, const QString& b) {
    return a + QLatin1Char('\t') + b + QLatin1Char('\n');
}

// The cells of each row must keep the order of the header line. Problems met while loading the
// catalogue are noted after the table and do not change the exit code.
int List() {
    const ProfileCatalogue c = LoadProfiles();
    QString out = QStringLiteral("Name\tTitle\tWBV Method\tSources\tFile\n");
    for (const CriteriaProfile& p : c.profiles)
        out += QStringList{p.name, p.title, WbvMethodCode(p.wbvMethod), p.sources.join(QStringLiteral("; ")), Where(p)}
                   .join(QLatin1Char('\t')) +
               QLatin1Char('\n');
    WriteOut(out);
    Notes(c);
    return kExitOk;
}

int Show(const QString& name) {
    const ProfileCatalogue c = LoadProfiles();
    const CriteriaProfile* p = c.find(name);
    if (!p) {
        // The loading problems are told only on this path, where they may explain why the name is
        // not known; a profile that is found is shown without them.
        Notes(c);
        std::fprintf(stderr, "unknown profile \"%s\" (known: %s)\n", qPrintable(name),
                     qPrintable(c.names().join(QStringLiteral(", "))));
        return kExitUsage;
    }
    LoadCliPreferences();
    const Criteria settings = Criteria::FromPreferences(gPrefs);
    // A value as it applies now; one taken from the settings says so.
    const auto value = [](const ProfileValue& v, double resolved) {
        // The C locale keeps the decimal point whatever the user's language. The format drops
        // trailing zeros, so a resolved 5.0 prints as "5", or as "5 (settings)" when the profile
        // has no number of its own.
        const QString n = QLocale::c().toString(resolved, 'g', 12);
        return v.number ? n : n + QStringLiteral(" (settings)");
    };
    // These values have no fallback in the settings: one that is not set gives an empty cell, and
    // its row stays.
    const auto optional = [](const std::optional<double>& v) {
        return v ? QLocale::c().toString(*v, 'g', 12) : QString();
    };
    QString out = QStringLiteral("Setting\tValue\n");
    out += Line(QStringLiteral("Name"), p->name) + Line(QStringLiteral("Title"), p->title);
    for (const QString& s : p->sources)
        out += Line(QStringLiteral("Source"), s);
    out += Line(QStringLiteral("File"), Where(*p));
    // ProfileCriteria merges the profile with the settings for one mode and axis. Each row then
    // pairs the profile's own value, which decides the "(settings)" mark, with the merged one,
    // which gives the number; both must name the same quantity.
    const Criteria hav = ProfileCriteria(*p, settings, ModeHAV, 0, false);
    out += Line(QStringLiteral("HAV action"), value(p->hav.action, hav.action[CritHav]));
    out += Line(QStringLiteral("HAV limit"), value(p->hav.limit, hav.limit[CritHav]));
    out += Line(QStringLiteral("HAV short-period limit"), optional(p->havShortPeriod));
    out += Line(QStringLiteral("HAV protected"), p->havProtected.text());
    out += Line(QStringLiteral("WBV method"), WbvMethodCode(p->wbvMethod));
    // Limits are held per axis, so the criteria are resolved anew for each. The same index has to
    // pick the axis here and the entry of p->wbv.
    for (int a = 0; a < 3; ++a) {
        const Criteria c = ProfileCriteria(*p, settings, ModeWBV, a, false);
        out += Line(QStringLiteral("WBV action ") + AxisName(a),
                    value(p->wbv[size_t(a)].action, c.action[CritWbvRms]));
        out += Line(QStringLiteral("WBV limit ") + AxisName(a), value(p->wbv[size_t(a)].limit, c.limit[CritWbvRms]));
    }
    // The profile holds one pair of VDV values for all axes, so resolving axis 0 is enough; only
    // the VDV entries of this result are read.
    const Criteria wbv = ProfileCriteria(*p, settings, ModeWBV, 0, false);
    out += Line(QStringLiteral("VDV judged"), p->vdvJudged ? QStringLiteral("yes") : QStringLiteral("no"));
    // The two value rows are left out when VDV is not judged, and the number of Source rows varies
    // too, so a row is found by its setting name, not by its position.
    if (p->vdvJudged) {
        out += Line(QStringLiteral("VDV action"), value(p->vdv.action, wbv.action[CritWbvVdv]));
        out += Line(QStringLiteral("VDV limit"), value(p->vdv.limit, wbv.limit[CritWbvVdv]));
    }
    out += Line(QStringLiteral("WBV short-period limit"), optional(p->wbvShortPeriod));
    out += Line(QStringLiteral("WBV protected"), p->wbvProtected.text());
    WriteOut(out);
    return kExitOk;
}

int CmdProfiles(const QStringList& args) {
    if (args.isEmpty())
        return List();
    // Exactly one name is taken: "show" alone, or with two names, ends in the usage text.
    if (args.size() == 2 && args[0] == QLatin1String("show"))
        return Show(args[1]);
    return Usage();
}

CliRegistrar reg({"profiles", "profiles [show NAME]  the criteria profiles: each with its sources, or one's rules",
                  &CmdProfiles});
} // namespace
