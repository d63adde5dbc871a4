#pragma once
// Where the archive lives and whether downloads and saves go into it, as the user's
// preferences say ("ArchiveUrl" and "ArchiveDownloads" of the "Preferences" section).

#include <QString>

class SettingsStore;

// "ArchiveUrl": a PostgreSQL URL or a SQLite file; empty for the default file. A password
// written into the URL is dropped (libpq reads it from ~/.pgpass or PGPASSWORD) and
// *warning says so.
QString ArchiveLocationFromPreferences(const SettingsStore& store, QString* warning = nullptr);
// "ArchiveDownloads": add every downloaded and every saved folder; on unless set off.
bool ArchiveDownloadsPreference(const SettingsStore& store);
void SetArchiveDownloadsPreference(SettingsStore& store, bool on);
