#include "CliSelection.h"

#include "CliCommand.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "model/FolderTable.h"

#include <cstdio>

bool ParseCliOptions(const QStringList& args, const QStringList& allowed, CliOptions& out) {
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a.startsWith(QLatin1String("--"))) {
            if (!allowed.contains(a)) {
                std::fprintf(stderr, "unknown option %s\n", qPrintable(a));
                return false;
            }
            if (i + 1 >= args.size()) {
                std::fprintf(stderr, "option %s needs a value\n", qPrintable(a));
                return false;
            }
            out.values.insert(a, args[++i]);
        } else if (out.file.isEmpty()) {
            out.file = a;
        } else {
            std::fprintf(stderr, "only one data file can be given\n");
            return false;
        }
    }
    if (out.file.isEmpty()) {
        std::fprintf(stderr, "no data file given\n");
        return false;
    }
    return true;
}

bool CliNumber(const CliOptions& o, const char* name, int fallback, int min, int max, int& out) {
    if (!o.has(name)) {
        out = fallback;
        return true;
    }
    bool ok = false;
    out = o.value(name).toInt(&ok);
    if (!ok || out < min || out > max) {
        std::fprintf(stderr, "%s must be a whole number from %d to %d\n", name, min, max);
        return false;
    }
    return true;
}

void LoadCliPreferences() {
    gPrefs.reset();
    const IniSettingsStore store;
    const MainWindowSettings s = ReadMainWindowSettings(store);
    LoadPreferences(store, s.storedVersion, ProgramVersionText());
}

namespace {
bool LoadForView(const CliOptions& o, DataFileContents& contents) {
    LoadCliPreferences();
    if (!LoadDataFileForCli(o.file, contents))
        return false;
    for (Folder& f : contents.folders) {
        f.sFileName = o.file;
        for (MeasurementGroup& g : f.aGroups)
            SortGroupByTime(g);
    }
    return true;
}

Folder* CliFolder(const CliOptions& o, DataFileContents& contents) {
    int n = 1;
    if (!CliNumber(o, "--folder", 1, 1, 32767, n))
        return nullptr;
    if (n > static_cast<int>(contents.folders.size())) {
        std::fprintf(stderr, "the file has no folder %d\n", n);
        return nullptr;
    }
    return &contents.folders[static_cast<size_t>(n - 1)];
}
} // namespace

Folder* LoadViewFolder(const CliOptions& o, DataFileContents& contents) {
    return LoadForView(o, contents) ? CliFolder(o, contents) : nullptr;
}

void WriteOut(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

int CliFail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}
