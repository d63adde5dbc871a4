/*
 * Turns stored text into typed values and keeps that text either in an INI file or in a map. The
 * typed reads all go through the virtual value(), so both stores share the same rules for defaults
 * and number parsing. The INI store tests its file once, during construction; if that fails,
 * problem_ stays set for the object's life and switches off reading, writing and syncing together.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSettings>

#include <cmath>

namespace {
// QSettings nests groups with '/', the store's section names use '\'.
QString KeyOf(const QString& section, const QString& name) {
    // Section "Preferences\Fields" with name "X" becomes "Preferences/Fields/X".
    QString s = section;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s + QLatin1Char('/') + name;
}
} // namespace

// A value stored as empty text is returned empty; def stands in only for a missing one.
QString SettingsStore::text(const QString& section, const QString& name, const QString& def) const {
    const auto v = value(section, name);
    return v ? *v : def;
}

double SettingsStore::number(const QString& section, const QString& name, double def) const {
    const auto v = value(section, name);
    if (!v)
        return def;
    const auto n = ParseStoreNumber(*v);
    return n ? *n : def;
}

int SettingsStore::integer(const QString& section, const QString& name, int def) const {
    const auto v = value(section, name);
    if (!v)
        return def;
    const auto n = ParseStoreNumber(*v);
    // The range is tested before rounding, since a result outside int could not be converted
    // reliably. Fractions round half away from zero: 2.5 gives 3 and -2.5 gives -3.
    if (!n || *n < -2147483648.0 || *n > 2147483647.0)
        return def;
    return static_cast<int>(std::llround(*n));
}

bool SettingsStore::flag(const QString& section, const QString& name, bool def) const {
    const auto v = value(section, name);
    if (!v)
        return def;
    const QString t = v->trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    // Any non-zero number counts as true, so "-1" and "1" both do; text that is neither a word
    // above nor a number gives def.
    const auto n = ParseStoreNumber(t);
    return n ? *n != 0 : def;
}

QString StoreNumberText(double v) {
    QLocale loc;
    // ParseStoreNumber rejects group separators in the user's locale, so they must not be written.
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    return loc.toString(v, 'g', 15);
}

std::optional<double> ParseStoreNumber(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool ok = false;
    QLocale loc;
    // Where "." groups digits and "," is the decimal separator, "1.234" would otherwise read as
    // 1234. Rejecting it here lets the C locale below read it as 1.234.
    loc.setNumberOptions(QLocale::RejectGroupSeparator);
    double v = loc.toDouble(t, &ok);
    if (!ok)
        v = QLocale::c().toDouble(t, &ok);
    // Text such as "inf" or "nan" can parse successfully, so it is turned away here and callers
    // get only finite numbers.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

IniSettingsStore::IniSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                            QStringLiteral("Tremora"), QStringLiteral("Tremora"))) {
    checkReadable();
}

IniSettingsStore::IniSettingsStore(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {
    checkReadable();
}

void IniSettingsStore::checkReadable() {
    // A missing file is a first run; one that exists but cannot be read would silently
    // give every default, and writing at exit would then replace the user's settings.
    const QString path = settings_->fileName();
    const QFileInfo info(path);
    // exists() follows links, so a link with a missing target looks absent; isSymLink() keeps it
    // from passing as a first run.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(path);
    // Opening is only a test of access; the file closes again when it goes out of scope.
    if (info.isFile() && file.open(QIODevice::ReadOnly))
        return;
    problem_ =
        QStringLiteral("The settings file %1 cannot be read (%2): the default settings are used, and the "
                       "file will not be written when the program ends.")
            .arg(QDir::toNativeSeparators(path),
                 info.isFile() || !info.exists() ? file.errorString() : QStringLiteral("not a regular file"));
}

// Defined here because unique_ptr needs the complete QSettings type to delete it, and the header
// only declares it.
IniSettingsStore::~IniSettingsStore() = default;

std::optional<QString> IniSettingsStore::value(const QString& section, const QString& name) const {
    const QString key = KeyOf(section, name);
    if (!problem_.isEmpty() || !settings_->contains(key))
        return std::nullopt;
    const QVariant v = settings_->value(key);
    // A value with a comma reads back as a list; the store only ever holds text.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

void IniSettingsStore::setValue(const QString& section, const QString& name, const QString& text) {
    if (problem_.isEmpty())
        settings_->setValue(KeyOf(section, name), text);
}

void IniSettingsStore::sync() {
    if (problem_.isEmpty())
        settings_->sync();
}

QString IniSettingsStore::fileName() const { return settings_->fileName(); }

// The section keeps its backslash in the key, unlike in the INI store: tests filling the map
// directly use "Preferences\Fields/X".
std::optional<QString> MemorySettingsStore::value(const QString& section, const QString& name) const {
    const auto it = values.constFind(section + QLatin1Char('/') + name);
    if (it == values.cend())
        return std::nullopt;
    return *it;
}

void MemorySettingsStore::setValue(const QString& section, const QString& name, const QString& text) {
    values.insert(section + QLatin1Char('/') + name, text);
}
