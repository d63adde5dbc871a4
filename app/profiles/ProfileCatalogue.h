#pragma once
// The criteria profiles the program knows: the shipped ones (resources, in the order of
// their contents list) and then the user's own, the *.ini files of
// $XDG_CONFIG_HOME/Tremora/profiles/ (default ~/.config/Tremora/profiles/) by file name.
// A file that cannot be read or is malformed is named in a problem and left out; the
// others are still listed.

#include "profiles/CriteriaProfile.h"

#include <QList>
#include <optional>
#include <QString>
#include <QStringList>

struct ProfileCatalogue {
    QList<CriteriaProfile> profiles;
    QStringList problems; // one message per file left out

    const CriteriaProfile* find(const QString& name) const;
    QStringList names() const;
};

// The user's profile folder; empty when neither XDG_CONFIG_HOME nor HOME is set.
QString UserProfilesFolder();

// Reads the shipped profiles and those of userFolder (UserProfilesFolder() by default).
ProfileCatalogue LoadProfiles(const QString& userFolder = UserProfilesFolder());

// The profiles named in a comma-separated list ("uk,de"), in its order. False with a message
// naming the first unknown name (or an empty list).
bool ProfilesNamed(const ProfileCatalogue& catalogue, const QString& list, QList<CriteriaProfile>& out,
                   QString& error);

class SettingsStore;

// The profile chosen for the pages: "CriteriaProfile" in [Preferences], empty for the
// settings' criteria (the default). The profiles ticked in the Exposure page's Compare view:
// "CompareProfiles", names joined by ','.
QString ChosenProfileName(const SettingsStore& store);
void SetChosenProfileName(SettingsStore& store, const QString& name);
QStringList CompareProfileNames(const SettingsStore& store);
void SetCompareProfileNames(SettingsStore& store, const QStringList& names);

// The chosen profile of the catalogue; none for the settings' criteria, or when the profile
// chosen is no longer there.
std::optional<CriteriaProfile> ChosenProfile(const ProfileCatalogue& catalogue, const SettingsStore& store);

// The criteria of a planned day and of tool statistics under a profile (none: the settings'):
// its hand-arm values and, as a planned magnitude has no axis, the lowest whole-body values
// of its axes.
Criteria PlanningCriteria(const std::optional<CriteriaProfile>& profile, const Criteria& settings);

// The profile the user chose (the per-user settings file, the profiles as they are now).
std::optional<CriteriaProfile> UsersChosenProfile();
// "Values of the profile uk (United Kingdom): The Control ...", or empty for none: the line
// the planner's and the tools' prints and exports name their criteria with.
QString ProfileValuesLine(const std::optional<CriteriaProfile>& profile);
