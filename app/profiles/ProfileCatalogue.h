#pragma once
// The criteria profiles the program knows: the shipped ones (resources, in the order of
// their contents list) and then the user's own, the *.ini files of
// $XDG_CONFIG_HOME/Tremora/profiles/ (default ~/.config/Tremora/profiles/) by file name.
// A file that cannot be read or is malformed is named in a problem and left out; the
// others are still listed.

#include "profiles/CriteriaProfile.h"

#include <QList>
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
