/*
 * Parses the options of the view commands, loads the data file they name and picks the folder to
 * show. ParseCliOptions keeps values as text and checks the number options early; LoadViewFolder
 * later reads preferences and file and converts --folder again for use. The folder it returns
 * points into the caller's DataFileContents, which must outlive it and keep its folder list
 * unchanged. Messages go to stderr, so they do not mix with what WriteOut sends to stdout.
 */
#include "CliSelection.h"

#include "CliCommand.h"
#include "core/Preferences.h"
#include "core/SettingsStore.h"
#include "model/FolderTable.h"

#include <QFile>
#include <cstdio>
#include <sys/stat.h>

bool CliOnce::first(const QString& option) {
    if (seen_.contains(option)) {
        std::fprintf(stderr, "option %s is given more than once\n", qPrintable(option));
        return false;
    }
    seen_ << option;
    return true;
}

namespace {
// The number options of the view commands and their ranges.
struct NumberOption {
    const char* name;
    int min, max;
};
// Only --param starts at 0; the others are positions counted from 1.
constexpr NumberOption kNumberOptions[] = {
    {"--folder", 1, 32767},   {"--group", 1, 32767},    {"--measurement", 1, 32767}, {"--param", 0, 2},
    {"--location", 1, 32767}, {"--snapshot", 1, 32767}, {"--compare", 1, 32767},
};

// Runs CliNumber for its check alone and discards the number. An absent option passes because its
// fallback is returned unchecked, so a bad value is reported before the data file is opened.
bool NumbersInRange(const CliOptions& o) {
    for (const NumberOption& n : kNumberOptions) {
        int value = 0;
        if (!CliNumber(o, n.name, n.min, n.min, n.max, value))
            return false;
    }
    return true;
}
} // namespace

bool ParseCliOptions(const QStringList& args, const QStringList& allowed, CliOptions& out) {
    CliOnce once;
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
            if (!once.first(a))
                return false;
            // The next argument is taken as the value whatever it looks like: "--group --folder"
            // stores "--folder" under --group, and the range check then refuses it as no number.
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
    return NumbersInRange(out);
}

bool IsSameFile(const QString& a, const QString& b) {
    struct stat sa{}, sb{};
    // Both paths must exist, so an output that is yet to be created never counts as the input.
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int RefuseOutputOverInput(const QString& input, const QString& output) {
    if (!IsSameFile(input, output))
        return 0;
    std::fprintf(stderr, "the output %s is the data file read: it would be replaced\n", qPrintable(output));
    return kExitUsage;
}

// The value is stored before it is checked, so out is not to be used after false: "--param 3" with
// a range of 0 to 2 leaves 3 there, and text that is no number leaves 0.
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

void SayUnreadableSettings(const SettingsStore& store) {
    // Static, so that several stores opened in one run still give a single message.
    static bool said = false;
    const QString problem = store.loadProblem();
    if (problem.isEmpty() || said)
        return;
    said = true;
    std::fprintf(stderr, "tremora-cli: %s\n", qPrintable(problem));
}

void LoadCliPreferences() {
    // Resetting first means that nothing from an earlier load remains where the store has no
    // value.
    gPrefs.reset();
    const IniSettingsStore store;
    SayUnreadableSettings(store);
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
        // Sorting here, before a folder is handed out, makes positions within a group follow time
        // and not the order in the file.
        for (MeasurementGroup& g : f.aGroups)
            SortGroupByTime(g);
    }
    return true;
}

Folder* CliFolder(const CliOptions& o, DataFileContents& contents) {
    int n = 1;
    if (!CliNumber(o, "--folder", 1, 1, 32767, n))
        return nullptr;
    // Folder 1 is element 0. A file without folders fails here even for the default of 1, which
    // keeps the index below within the list.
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
    // Written by length, with no line end added, so the text must bring its own.
    std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stdout);
}

int CliFail(const QString& message) {
    std::fprintf(stderr, "%s\n", qPrintable(message));
    return 1;
}
