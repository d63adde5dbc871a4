/*
 * Loads the profile catalogue anew on each call, notes its problems on stderr without failing, and
 * resolves the option's names against it.
 */
#include "CliProfiles.h"

#include "profiles/ProfileCatalogue.h"

#include <cstdio>

bool ProfilesOfOption(const QString& value, bool oneOnly, QList<CriteriaProfile>& out) {
    const ProfileCatalogue catalogue = LoadProfiles();
    for (const QString& problem : catalogue.problems)
        std::fprintf(stderr, "note: %s\n", qPrintable(problem));
    // The comma test comes first, so a list is refused before its names are looked up.
    if (oneOnly && value.contains(QLatin1Char(','))) {
        std::fprintf(stderr, "--profile takes one profile here\n");
        return false;
    }
    QString error;
    if (ProfilesNamed(catalogue, value, out, error))
        return true;
    std::fprintf(stderr, "--profile: %s\n", qPrintable(error));
    return false;
}
