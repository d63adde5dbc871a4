/*
 * Gathers criteria profiles from the program's resources and a user folder into one catalogue,
 * keeps the user's choice in the settings store, and turns a profile into criteria for planning.
 * LoadProfiles passes each listed file through Add, which either appends a parsed profile or
 * records a problem, so one bad file does not stop the rest. The choice is stored as a name only
 * and looked up by exact match on use, so a stored name can outlive its profile.
 */
#include "profiles/ProfileCatalogue.h"

#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Stays outside any namespace because Q_INIT_RESOURCE declares a global function and does not link
// from within one. The static makes repeated calls run the macro once.
static void InitShippedProfiles() {
    // The resources live in a static library: without this call the linker drops them.
    static const bool done = [] {
        Q_INIT_RESOURCE(tremora);
        return true;
    }();
    Q_UNUSED(done);
}

namespace {
const char* const kShippedFolder = ":/tremora/profiles/";

bool ReadText(const QString& path, QString& text, QString& error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("Profile file \"%1\": %2").arg(path, f.errorString());
        return false;
    }
    text = QString::fromUtf8(f.readAll());
    return true;
}

// The first profile to take a name keeps it. As LoadProfiles adds the shipped ones first, a user
// file named like a shipped profile ends up in problems and cannot replace it.
void Add(ProfileCatalogue& c, const QString& path, bool shipped) {
    QString text, error;
    CriteriaProfile p;
    if (!ReadText(path, text, error) || !ParseCriteriaProfile(text, path, p, error)) {
        c.problems << error + QStringLiteral("; the profile is ignored.");
        return;
    }
    if (const CriteriaProfile* other = c.find(p.name)) {
        c.problems << QStringLiteral("Profile file \"%1\": the name \"%2\" is taken by \"%3\"; the profile is "
                                     "ignored.")
                          .arg(path, p.name, other->file);
        return;
    }
    p.shipped = shipped;
    c.profiles << p;
}
} // namespace

const CriteriaProfile* ProfileCatalogue::find(const QString& name) const {
    for (const CriteriaProfile& p : profiles)
        if (p.name == name)
            return &p;
    return nullptr;
}

QStringList ProfileCatalogue::names() const {
    QStringList out;
    for (const CriteriaProfile& p : profiles)
        out << p.name;
    return out;
}

QString UserProfilesFolder() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Only an absolute path counts: a relative value such as "conf" is passed over like an unset
    // one, and HOME is used.
    if (!base.startsWith(QLatin1Char('/'))) {
        const QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty())
            return {};
        base = home + QStringLiteral("/.config");
    }
    return base + QStringLiteral("/Tremora/profiles");
}

ProfileCatalogue LoadProfiles(const QString& userFolder) {
    InitShippedProfiles();
    ProfileCatalogue c;
    QString contents, error;
    if (ReadText(QLatin1String(kShippedFolder) + QStringLiteral("contents.txt"), contents, error)) {
        for (const QString& line : contents.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            Add(c, QLatin1String(kShippedFolder) + line.trimmed(), true);
    } else {
        c.problems << error;
    }
    // QDir("") would mean the current directory, so an empty folder name must end here.
    if (userFolder.isEmpty())
        return c;
    const QDir dir(userFolder);
    // Unreadable files are listed too, so that they are reported rather than missed.
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name))
        Add(c, info.filePath(), false);
    return c;
}

bool ProfilesNamed(const ProfileCatalogue& catalogue, const QString& list, QList<CriteriaProfile>& out,
                   QString& error) {
    out.clear();
    // Empty parts are kept, so "uk,,de" and an empty list both reach the error below. On failure
    // out still holds the profiles found before the bad name.
    for (const QString& part : list.split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        const CriteriaProfile* p = catalogue.find(name);
        if (!p) {
            error = name.isEmpty() ? QStringLiteral("empty profile name in \"%1\"").arg(list)
                                   : QStringLiteral("unknown profile \"%1\" (known: %2)")
                                         .arg(name, catalogue.names().join(QStringLiteral(", ")));
            return false;
        }
        // A repeated name is taken once, at its first place: "uk,de,uk" gives uk, de.
        bool twice = false;
        for (const CriteriaProfile& q : out)
            twice = twice || q.name == name;
        if (!twice)
            out << *p;
    }
    return true;
}

namespace {
const QString kSection = QStringLiteral("Preferences");
} // namespace

QString ChosenProfileName(const SettingsStore& store) {
    return store.text(kSection, QStringLiteral("CriteriaProfile")).trimmed();
}

void SetChosenProfileName(SettingsStore& store, const QString& name) {
    store.setValue(kSection, QStringLiteral("CriteriaProfile"), name);
    store.sync();
}

// Unlike in ProfilesNamed, blank parts are dropped without an error and nothing is checked against
// a catalogue: " uk, ,de" gives uk, de.
QStringList CompareProfileNames(const SettingsStore& store) {
    QStringList names;
    for (const QString& n :
         store.text(kSection, QStringLiteral("CompareProfiles"), QStringLiteral("eu,uk")).split(QLatin1Char(',')))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}

void SetCompareProfileNames(SettingsStore& store, const QStringList& names) {
    store.setValue(kSection, QStringLiteral("CompareProfiles"), names.join(QLatin1Char(',')));
    store.sync();
}

// Returns a copy, not find's pointer into the catalogue; UsersChosenProfile depends on that, since
// its catalogue is a temporary.
std::optional<CriteriaProfile> ChosenProfile(const ProfileCatalogue& catalogue, const SettingsStore& store) {
    const CriteriaProfile* p = catalogue.find(ChosenProfileName(store));
    return p ? std::optional<CriteriaProfile>(*p) : std::nullopt;
}

std::optional<CriteriaProfile> UsersChosenProfile() {
    return ChosenProfile(LoadProfiles(), IniSettingsStore());
}

QString ProfileValuesLine(const std::optional<CriteriaProfile>& profile) {
    if (!profile)
        return {};
    return QStringLiteral("Values of the profile %1 (%2): %3")
        .arg(profile->name, profile->title, profile->sources.join(QStringLiteral("; ")));
}

Criteria PlanningCriteria(const std::optional<CriteriaProfile>& profile, const Criteria& settings) {
    if (!profile)
        return settings;
    Criteria c = ProfileCriteria(*profile, settings, ModeHAV, 0, false);
    for (int a = 0; a < 3; ++a) {
        const Criteria axis = ProfileCriteria(*profile, settings, ModeWBV, a, false);
        for (const Criterion k : {CritWbvRms, CritWbvVdv}) {
            const size_t i = size_t(k);
            // The x axis assigns rather than compares, so the values c got from the hand-arm call
            // cannot take part in the minimum. With actions of 0.5, 0.4 and 0.6 for x, y and z, c
            // ends at 0.4. Action and limit are minimised apart and may come from different axes.
            c.action[i] = a == 0 ? axis.action[i] : std::min(c.action[i], axis.action[i]);
            c.limit[i] = a == 0 ? axis.limit[i] : std::min(c.limit[i], axis.limit[i]);
        }
        c.wbvExpPointsFromVectorSum = axis.wbvExpPointsFromVectorSum;
    }
    return c;
}
