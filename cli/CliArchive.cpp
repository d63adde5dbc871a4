/*
 * Helpers that turn archive and date options into an open archive and checked dates, reporting
 * each refusal on stderr and leaving the exit code to the caller.
 */
#include "CliArchive.h"

#include "archive/Archive.h"
#include "archive/ArchiveSettings.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"

#include <cstdio>

bool OpenCliArchive(const std::optional<QString>& given, Archive& archive, Archive::Access access) {
    gPrefs.reset();
    const IniSettingsStore store;
    const MainWindowSettings s = ReadMainWindowSettings(store);
    LoadPreferences(store, s.storedVersion, ProgramVersionText());
    QString warning, error;
    // An explicit path bypasses the stored location, even when it is an empty string; the
    // preferences above are loaded either way. A warning about the stored location is printed but
    // does not stop the opening.
    const QString where = given ? *given : ArchiveLocationFromPreferences(store, &warning);
    if (!warning.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(warning));
    if (archive.open(where, error, access))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(error));
    return false;
}

bool ParseCliDate(const QString& text, const char* name, std::optional<QDate>& out) {
    const QDate d = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    // An impossible day such as 2025-02-30 fails here too, and out then keeps its earlier value.
    if (!d.isValid()) {
        std::fprintf(stderr, "%s must be a date as YYYY-MM-DD\n", name);
        return false;
    }
    out = d;
    return true;
}

bool CliPeriodInOrder(const std::optional<QDate>& from, const std::optional<QDate>& to) {
    // A missing end leaves the period open, and equal dates pass as a one-day period.
    if (!from || !to || *from <= *to)
        return true;
    std::fprintf(stderr, "--from %s is later than --to %s\n", qPrintable(from->toString(Qt::ISODate)),
                 qPrintable(to->toString(Qt::ISODate)));
    return false;
}
