/*
 * Filters the uncertainty options out of an argument list and turns them into criteria settings,
 * with percentages stored as fractions of 1. Arguments it does not know go back to the caller in
 * their old order. Settings are applied as they are met, so after a failure the criteria may be
 * partly changed while args is untouched.
 */
#include "CliUncertainty.h"
#include "CliCommand.h"

#include <cstdio>

namespace {
bool Percent(const QString& option, const QString& text, double& out) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !(v >= 0 && v <= 100)) {
        std::fprintf(stderr, "%s must be a percentage from 0 to 100\n", qPrintable(option));
        return false;
    }
    out = v / 100;
    return true;
}
} // namespace

bool TakeUncertaintyOptions(QStringList& args, Criteria& c, bool* shown) {
    QStringList rest;
    CliOnce once;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool valued = a == QLatin1String("--rule") || a == QLatin1String("--u-magnitude") ||
                            a == QLatin1String("--u-time") || a == QLatin1String("--u-instrument");
        // Where shown is null, --uncertainty falls through to rest and is left to the command's
        // own parser.
        if (shown && a == QLatin1String("--uncertainty")) {
            if (!once.first(a))
                return false;
            *shown = true;
            continue;
        }
        if (!valued) {
            rest << a;
            continue;
        }
        if (!once.first(a))
            return false;
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "%s needs a value\n", qPrintable(a));
            return false;
        }
        const QString value = args[++i];
        if (a == QLatin1String("--rule")) {
            const auto rule = DecisionRuleFromText(value);
            if (!rule) {
                std::fprintf(stderr, "--rule must be simple, protect or prove\n");
                return false;
            }
            c.rule = *rule;
        } else if (a == QLatin1String("--u-magnitude")) {
            if (!Percent(a, value, c.uncertainty.magnitude))
                return false;
        } else if (a == QLatin1String("--u-instrument")) {
            if (!Percent(a, value, c.uncertainty.instrument))
                return false;
        } else {
            double t = 0;
            if (!Percent(a, value, t))
                return false;
            c.uncertainty.timeForAll = t;
        }
    }
    args = rest;
    return true;
}

void NoteJudgement(const QStringList& lines) {
    for (const QString& line : lines)
        std::fprintf(stderr, "note: %s\n", qPrintable(line));
}
