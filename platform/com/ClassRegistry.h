#pragma once
// The class registry: text files of keys and string values in place of a system registry.
// Lookups read the user's file first, then one machine-wide file per entry of $XDG_DATA_DIRS,
// so per-user classes override machine classes; registration writes the user's file. Keys are paths like "CLSID\{...}\InprocServer32"; names and keys compare without
// regard to ASCII case. A key exists when it was created or holds values; parents are implied.
//
// File form (one key per bracketed line, "@" is the default value):
//   [Linkbridge.Comm.1]
//   @="Comm Class"
//   [CLSID\{...}\InprocServer32]
//   @="/path/libLinkbridge.so"
//   "ThreadingModel"="Apartment"
#include "ComBase.h"

#include <map>
#include <vector>

class TCOM_API ClassRegistry {
public:
    // $XDG_DATA_HOME/Tremora/classes.reg, or ~/.local/share/Tremora/classes.reg.
    static std::string DefaultPath();

    // <dir>/Tremora/classes.reg for every absolute entry of $XDG_DATA_DIRS (default
    // /usr/local/share:/usr/share), in order.
    static std::vector<std::string> SystemPaths();
    // The value in the first registry of DefaultPath() then SystemPaths() that holds it. A
    // damaged file is passed over; when no registry holds the value, *error names it.
    static bool Lookup(std::string_view key, std::string_view name, std::string* value,
                       std::string* error = nullptr);

    explicit ClassRegistry(std::string path = DefaultPath());

    // A missing file reads as an empty registry. A damaged file fails with a message and leaves
    // the registry empty, so that nothing is saved over it by accident.
    bool Load(std::string* error = nullptr);
    // Written to a temporary file and renamed over the old one, so a failure keeps the old file.
    bool Save(std::string* error = nullptr) const;

    void CreateKey(std::string_view key);
    void SetValue(std::string_view key, std::string_view name, std::string_view value);
    bool GetValue(std::string_view key, std::string_view name, std::string* value) const;
    bool KeyExists(std::string_view key) const;
    // Removes the key, its values and every key below it.
    void DeleteTree(std::string_view key);

    // Every explicit key in sorted order with its values (name "" is the default value).
    struct Key {
        std::string path;
        std::map<std::string, std::string> values;
    };
    std::vector<Key> Keys() const;
    const std::string& Path() const { return m_path; }

private:
    struct Entry {
        std::string path; // as first written
        std::map<std::string, std::pair<std::string, std::string>> values; // lower name -> (name, value)
    };
    std::string m_path;
    std::map<std::string, Entry> m_keys; // lower path -> entry
    bool m_damaged = false;
};
