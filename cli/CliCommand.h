#pragma once
// tremora-cli subcommands register themselves here, one file each (CmdDump.cpp, ...).

#include <QStringList>
#include <functional>

struct DataFileContents;

// Exit codes of every subcommand: 0 done, 1 the work failed, 2 a usage error (unknown
// option, missing or malformed value, a number out of range, an option given twice).
// update-firmware also ends with 3 when a newer version was found but not installed.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The options a command has seen so far: false, with a message on stderr, for one given a
// second time.
class CliOnce {
public:
    bool first(const QString& option);

private:
    QStringList seen_;
};

struct CliCommand {
    const char* name;
    const char* usage; // one line, shown by "tremora-cli help"
    std::function<int(const QStringList& args)> run; // args after the subcommand; returns the exit code
    bool drawsOffscreen = false; // needs the widget library, drawn on the offscreen platform
};

// Adds a subcommand; call from a static object's constructor:
//   static CliRegistrar reg({"dump", "dump FILE", &CmdDump});
struct CliRegistrar {
    explicit CliRegistrar(CliCommand cmd);
};

const std::vector<CliCommand>& CliCommands();

// Reads a data file for a subcommand; the reader's warnings and, on failure, its error
// go to stderr. False when the file could not be read.
bool LoadDataFileForCli(const QString& path, DataFileContents& contents);
