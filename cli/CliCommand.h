#pragma once
// tremora-cli subcommands register themselves here, one file each (CmdDump.cpp, ...).

#include <QStringList>
#include <functional>

struct DataFileContents;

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
