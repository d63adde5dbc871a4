#pragma once
// The per-user settings store: text values addressed by section and value name under
// the application name. Sections nest with a backslash ("Preferences\Fields").

#include <QMap>
#include <QString>
#include <memory>
#include <optional>

class QSettings;

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or nullopt when the value is missing.
    virtual std::optional<QString> value(const QString& section, const QString& name) const = 0;
    virtual void setValue(const QString& section, const QString& name, const QString& text) = 0;
    // Makes written values durable; errors are not reported.
    virtual void sync() {}
    // Why the stored values could not be read (empty when they could). Such a store reads
    // as empty, and writes nothing, so that an exit never replaces the user's file.
    virtual QString loadProblem() const { return {}; }

    // Typed reads: a missing value, or one that cannot be read as the type, gives the default.
    QString text(const QString& section, const QString& name, const QString& def = {}) const;
    double number(const QString& section, const QString& name, double def) const;
    int integer(const QString& section, const QString& name, int def) const;
    bool flag(const QString& section, const QString& name, bool def) const;
};

// Numbers as the store holds them: the user's decimal separator, no grouping. Reading
// also accepts "." so that a file written under another locale still loads.
QString StoreNumberText(double v);
std::optional<double> ParseStoreNumber(const QString& text);

// The program's store: an INI file per user (QSettings, application name "Tremora").
class IniSettingsStore : public SettingsStore {
public:
    IniSettingsStore();                          // the per-user file
    explicit IniSettingsStore(const QString& path); // a given file (tests, tools)
    ~IniSettingsStore() override;
    std::optional<QString> value(const QString& section, const QString& name) const override;
    void setValue(const QString& section, const QString& name, const QString& text) override;
    void sync() override;
    QString loadProblem() const override { return problem_; }
    QString fileName() const;

private:
    void checkReadable();
    std::unique_ptr<QSettings> settings_;
    QString problem_;
};

// An in-memory store for tests.
class MemorySettingsStore : public SettingsStore {
public:
    QMap<QString, QString> values; // key "Section/Name"
    QString problem;               // what loadProblem() says (tests)
    QString loadProblem() const override { return problem; }
    std::optional<QString> value(const QString& section, const QString& name) const override;
    void setValue(const QString& section, const QString& name, const QString& text) override;
};
