/*
 * Reads and writes the archive's two preferences; the address comes back trimmed, and a password
 * found in a server URL is taken out before any caller sees it.
 */
#include "archive/ArchiveSettings.h"

#include "core/SettingsStore.h"

#include "archive/Archive.h"

#include <QUrl>
#include <QUrlQuery>

namespace {
const QString kSection = QStringLiteral("Preferences");
}

QString ArchiveLocationFromPreferences(const SettingsStore& store, QString* warning) {
    const QString text = store.text(kSection, QStringLiteral("ArchiveUrl")).trimmed();
    // A bare path, an empty text or a file: address is handed back as it stands.
    if (!text.contains(QLatin1String("://")) || text.startsWith(QLatin1String("file:")))
        return text;
    if (!ArchiveUrlHasPassword(text))
        return text;
    QUrl url(text);
    QUrlQuery query(url);
    // A password can stand in the query or before the host; the query item goes here, the other
    // with RemovePassword below.
    query.removeAllQueryItems(QStringLiteral("password"));
    url.setQuery(query);
    if (warning)
        *warning = QStringLiteral(
            "The archive address in the preferences holds a password, which is not used: put it "
            "into ~/.pgpass or the PGPASSWORD environment variable instead.");
    return url.toString(QUrl::RemovePassword);
}

bool ArchiveDownloadsPreference(const SettingsStore& store) {
    return store.flag(kSection, QStringLiteral("ArchiveDownloads"), true);
}

void SetArchiveDownloadsPreference(SettingsStore& store, bool on) {
    store.setValue(kSection, QStringLiteral("ArchiveDownloads"),
                   on ? QStringLiteral("1") : QStringLiteral("0"));
}
