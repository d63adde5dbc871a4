/*
 * Reads a criteria profile from key = value text and lays it over the user's settings to get the
 * criteria for one mode, axis and kind of day. ParseCriteriaProfile fills a local profile line by
 * line, with Reader turning each value into a typed one or into an error message. Checks that span
 * several lines wait until the whole text is read, because keys may come in any order, and the
 * caller's profile is replaced once they pass. ProfileCriteria later merges such a profile with
 * the settings, and the text methods give values back in the words the parser reads, except that a
 * none rule gives an empty text.
 */
#include "profiles/CriteriaProfile.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <cmath>

namespace {
// The position of a name here is the index into the profile's wbv array and the axis number
// ProfileCriteria takes, so the order matters.
constexpr std::array<const char*, 3> kAxes = {"x", "y", "z"};

// The C locale keeps the '.' whatever the user's locale, so the text can be read back by
// Reader::positive. Values that agree to 12 significant digits give the same text.
QString Number(double v) {
    return QLocale::c().toString(v, 'g', 12);
}

// One file being read: where, and the line being read, for the messages.
struct Reader {
    QString what;
    // Counted from 1; 0 means the message concerns the whole file, and fail then leaves the line
    // number out.
    int line = 0;
    QString error;

    // Returns false in both cases, so a reader can end with "return fail(...)" and pass the
    // refusal straight on.
    bool fail(const QString& why) {
        error = line > 0 ? QStringLiteral("Profile file \"%1\", line %2: %3").arg(what).arg(line).arg(why)
                         : QStringLiteral("Profile file \"%1\": %2").arg(what, why);
        return false;
    }

    // The finite check is needed besides ok, because the conversion also accepts words such as inf
    // and nan. On failure out may already hold the rejected number, so a caller must not use it
    // then.
    bool positive(const QString& key, const QString& text, double& out) {
        bool ok = false;
        out = QLocale::c().toDouble(text, &ok);
        if (!ok || !std::isfinite(out) || out <= 0)
            return fail(QStringLiteral("%1 must be a number above 0 (with a '.' for decimals), not \"%2\"")
                            .arg(key, text));
        return true;
    }

    // An empty number stands for "settings". Values are compared as written, while keys are
    // lower-cased first: "Settings" is taken for a bad number and refused.
    bool value(const QString& key, const QString& text, ProfileValue& out) {
        if (text == QLatin1String("settings")) {
            out.number.reset();
            return true;
        }
        double v = 0;
        if (!positive(key, text, v))
            return false;
        out.number = v;
        return true;
    }

    // numberAllowed is false for the line above any section, whose rule may reach both hav and
    // wbv.
    bool protectedRule(const QString& key, const QString& text, bool numberAllowed, ProtectedRule& out) {
        if (text == QLatin1String("action")) {
            out.kind = ProtectedRule::Action;
            return true;
        }
        if (text == QLatin1String("none")) {
            out.kind = ProtectedRule::None;
            return true;
        }
        if (!numberAllowed)
            return fail(QStringLiteral("%1 must be action or none here (a number goes under [hav] or [wbv]), "
                                       "not \"%2\"")
                            .arg(key, text));
        out.kind = ProtectedRule::Value;
        return positive(key, text, out.value);
    }

    bool yesNo(const QString& key, const QString& text, bool& out) {
        if (text == QLatin1String("yes") || text == QLatin1String("no")) {
            out = text == QLatin1String("yes");
            return true;
        }
        return fail(QStringLiteral("%1 must be yes or no, not \"%2\"").arg(key, text));
    }
};

// An action equal to the limit passes. So does a pair with a side left to the settings, since that
// number is unknown here: action 5 with limit "settings" is accepted.
bool Ordered(const ProfileLevels& l) {
    return !l.action.number || !l.limit.number || *l.action.number <= *l.limit.number;
}
} // namespace

// The codes are the words the method key accepts in [wbv]; change both together.
QString WbvMethodCode(WbvMethod m) {
    switch (m) {
    case WbvMethod::PerAxis:
        return QStringLiteral("per-axis");
    case WbvMethod::Vector:
        return QStringLiteral("vector");
    case WbvMethod::Dominant:
        break;
    }
    return QStringLiteral("dominant");
}

QString ProfileValue::text() const {
    return number ? Number(*number) : QStringLiteral("settings");
}

QString ProtectedRule::text() const {
    switch (kind) {
    case Action:
        return QStringLiteral("action");
    case Value:
        return Number(value);
    case None:
        break;
    }
    return {};
}

// Comparing texts makes two values left to the settings equal, and one left to the settings
// different from any number.
bool CriteriaProfile::wbvPerAxisValues() const {
    for (const ProfileLevels& l : wbv)
        if (l.action.text() != wbv[0].action.text() || l.limit.text() != wbv[0].limit.text())
            return true;
    return false;
}

Criteria ProfileCriteria(const CriteriaProfile& p, const Criteria& settings, int mode, int axis,
                         bool protectedDay) {
    Criteria c = settings;
    // The action is resolved before the rule is looked at, because the Action rule copies it. With
    // a resolved action of 2.5 and limit of 5, a protected day gives a limit of 2.5 under Action,
    // 4 under Value 4, and 5 under None.
    const auto set = [&](Criterion k, const ProfileLevels& l, const ProtectedRule& rule) {
        const size_t i = size_t(k);
        c.action[i] = l.action.resolve(settings.action[i]);
        c.limit[i] = l.limit.resolve(settings.limit[i]);
        if (!protectedDay)
            return;
        if (rule.kind == ProtectedRule::Action)
            c.limit[i] = c.action[i];
        else if (rule.kind == ProtectedRule::Value && k != CritWbvVdv)
            c.limit[i] = rule.value; // an m/s² value: the VDV limit keeps its own
    };
    // Any mode other than ModeWBV is treated as hand-arm. The VDV pair is filled in without
    // looking at vdvJudged, and the points flag is only ever switched on, so for the other methods
    // the setting stays as the user has it.
    if (mode == ModeWBV) {
        set(CritWbvRms, p.wbv[size_t(std::clamp(axis, 0, 2))], p.wbvProtected);
        set(CritWbvVdv, p.vdv, p.wbvProtected);
        // The vector method's points are those of the magnitude it judges.
        if (p.wbvMethod == WbvMethod::Vector)
            c.wbvExpPointsFromVectorSum = true;
    } else {
        set(CritHav, p.hav, p.havProtected);
    }
    return c;
}

// On failure out is left untouched and error says why; on success error is left untouched.
bool ParseCriteriaProfile(const QString& text, const QString& what, CriteriaProfile& out, QString& error) {
    static const QRegularExpression nameRule(QStringLiteral("^[a-z0-9][a-z0-9_-]*$"));
    CriteriaProfile p;
    Reader r;
    r.what = what;
    QString section;
    // Holds keys with their section, as "wbv.x.action", and sections as "[wbv"; the bracket keeps
    // the two kinds apart.
    QSet<QString> seen;
    // Kept aside until the end, when it is known which sections have a rule of their own.
    std::optional<ProtectedRule> topProtected;
    bool ok = true;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; ok && i < lines.size(); ++i) {
        r.line = i + 1;
        QString line = lines[i];
        // A '#' starts a comment anywhere in the line, so no value, not even a title, can contain
        // one.
        const int hash = line.indexOf(QLatin1Char('#'));
        if (hash >= 0)
            line.truncate(hash);
        // Trimming also drops the '\r' that Windows line ends leave after the split.
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                ok = r.fail(QStringLiteral("a section line ends with ']'"));
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            if (ok && section != QLatin1String("hav") && section != QLatin1String("wbv"))
                ok = r.fail(QStringLiteral("unknown section [%1] (known: [hav], [wbv])").arg(section));
            if (ok && seen.contains(QLatin1Char('[') + section))
                ok = r.fail(QStringLiteral("section [%1] given twice").arg(section));
            seen.insert(QLatin1Char('[') + section);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Catches a line without '=' (-1) as well as one with nothing before it (0). The value
        // starts after the first '=', so it may contain further ones.
        if (eq <= 0) {
            ok = r.fail(QStringLiteral("expected key = value, not \"%1\"").arg(line));
            break;
        }
        const QString key = line.left(eq).trimmed().toLower();
        const QString value = line.mid(eq + 1).trimmed();
        const QString full = section.isEmpty() ? key : section + QLatin1Char('.') + key;
        // source may be repeated, each line adding to the list; an empty one is skipped, but the
        // profile needs at least one with text.
        if (key != QLatin1String("source") && seen.contains(full)) {
            ok = r.fail(QStringLiteral("%1 given twice").arg(key));
            break;
        }
        seen.insert(full);
        if (value.isEmpty() && key != QLatin1String("source")) {
            ok = r.fail(QStringLiteral("%1 has no value").arg(key));
            break;
        }
        if (section.isEmpty()) {
            if (key == QLatin1String("name")) {
                p.name = value;
                if (!nameRule.match(value).hasMatch())
                    ok = r.fail(QStringLiteral("name must be lower-case letters, digits, '-' or '_', not \"%1\"")
                                    .arg(value));
            } else if (key == QLatin1String("title")) {
                p.title = value;
            } else if (key == QLatin1String("source")) {
                if (!value.isEmpty())
                    p.sources << value;
            } else if (key == QLatin1String("protected")) {
                ProtectedRule rule;
                ok = r.protectedRule(key, value, false, rule);
                topProtected = rule;
            } else {
                ok = r.fail(QStringLiteral("unknown key %1 (before any section: name, title, source, protected)")
                                .arg(key));
            }
        } else if (section == QLatin1String("hav")) {
            // short-period takes a plain number, not "settings". The assignment after the comma
            // runs even when the number is refused, which does no harm because the whole profile
            // is then dropped.
            double v = 0;
            if (key == QLatin1String("action"))
                ok = r.value(key, value, p.hav.action);
            else if (key == QLatin1String("limit"))
                ok = r.value(key, value, p.hav.limit);
            else if (key == QLatin1String("short-period"))
                ok = r.positive(key, value, v), p.havShortPeriod = v;
            else if (key == QLatin1String("protected"))
                ok = r.protectedRule(key, value, true, p.havProtected);
            else
                ok = r.fail(QStringLiteral("unknown key %1 in [hav] (action, limit, short-period, protected)")
                                .arg(key));
        } else {
            double v = 0;
            const int dot = key.indexOf(QLatin1Char('.'));
            const QString head = dot < 0 ? key : key.left(dot), tail = dot < 0 ? QString() : key.mid(dot + 1);
            // A head that is no axis gives 3, one past the end. "x.action" gives axis 0 and tail
            // "action"; "vdv.action" gives 3 and falls through to its own branch below.
            const int axis = int(std::find(kAxes.begin(), kAxes.end(), head.toStdString()) - kAxes.begin());
            if (key == QLatin1String("method")) {
                if (value == QLatin1String("dominant"))
                    p.wbvMethod = WbvMethod::Dominant;
                else if (value == QLatin1String("per-axis"))
                    p.wbvMethod = WbvMethod::PerAxis;
                else if (value == QLatin1String("vector"))
                    p.wbvMethod = WbvMethod::Vector;
                else
                    ok = r.fail(QStringLiteral("method must be dominant, per-axis or vector, not \"%1\"").arg(value));
            } else if (key == QLatin1String("action") || key == QLatin1String("limit")) {
                // Every axis, unless an axis is given its own below or above.
                ProfileValue pv;
                ok = r.value(key, value, pv);
                // Makes the order of lines irrelevant: with x.action = 0.4 and action = 0.5, x
                // ends at 0.4 and y and z at 0.5, whichever line comes first.
                for (size_t a = 0; a < 3; ++a)
                    if (!seen.contains(QStringLiteral("wbv.%1.%2").arg(QLatin1String(kAxes[a]), key)))
                        (key == QLatin1String("action") ? p.wbv[a].action : p.wbv[a].limit) = pv;
            } else if (axis < 3 && (tail == QLatin1String("action") || tail == QLatin1String("limit"))) {
                ok = r.value(key, value, tail == QLatin1String("action") ? p.wbv[size_t(axis)].action
                                                                          : p.wbv[size_t(axis)].limit);
            } else if (key == QLatin1String("vdv")) {
                ok = r.yesNo(key, value, p.vdvJudged);
            } else if (key == QLatin1String("vdv.action")) {
                ok = r.value(key, value, p.vdv.action);
            } else if (key == QLatin1String("vdv.limit")) {
                ok = r.value(key, value, p.vdv.limit);
            } else if (key == QLatin1String("short-period")) {
                ok = r.positive(key, value, v), p.wbvShortPeriod = v;
            } else if (key == QLatin1String("protected")) {
                ok = r.protectedRule(key, value, true, p.wbvProtected);
            } else {
                ok = r.fail(QStringLiteral("unknown key %1 in [wbv] (method, action, limit, x.action .. z.limit, "
                                           "vdv, vdv.action, vdv.limit, short-period, protected)")
                                .arg(key));
            }
        }
    }
    // From here on the messages concern the file as a whole.
    r.line = 0;
    if (ok && p.name.isEmpty())
        ok = r.fail(QStringLiteral("it has no name = line"));
    if (ok && p.sources.isEmpty())
        ok = r.fail(QStringLiteral("it names no source (source = the regulation and its clause)"));
    if (ok && (!Ordered(p.hav) || !Ordered(p.vdv) || !std::all_of(p.wbv.begin(), p.wbv.end(), Ordered)))
        ok = r.fail(QStringLiteral("an action value is above its limit value"));
    // Tested at the end because vdv = yes may follow the values. Even vdv.limit = settings counts
    // as given.
    if (ok && p.vdvJudged == false && (seen.contains(QStringLiteral("wbv.vdv.action")) ||
                                       seen.contains(QStringLiteral("wbv.vdv.limit"))))
        ok = r.fail(QStringLiteral("VDV values are given but vdv = yes is not"));
    if (!ok) {
        error = r.error;
        return false;
    }
    // A section's own rule wins: with protected = action at the top and protected = 4 in [hav],
    // hand-arm gets 4 and whole-body gets action.
    if (topProtected) {
        if (!seen.contains(QStringLiteral("hav.protected")))
            p.havProtected = *topProtected;
        if (!seen.contains(QStringLiteral("wbv.protected")))
            p.wbvProtected = *topProtected;
    }
    if (p.title.isEmpty())
        p.title = p.name;
    p.file = what;
    out = p;
    return true;
}
