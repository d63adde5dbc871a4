#pragma once
// tremora-cli subcommands register themselves here, one file each (CmdDump.cpp, ...).

#include <QStringList>
#include <functional>

struct CliCommand {
    const char* name;
    const char* usage; // one line, shown by "tremora-cli help"
    std::function<int(const QStringList& args)> run; // args after the subcommand; returns the exit code
};

// Adds a subcommand; call from a static object's constructor:
//   static CliRegistrar reg({"dump", "dump FILE", &CmdDump});
struct CliRegistrar {
    explicit CliRegistrar(CliCommand cmd);
};

const std::vector<CliCommand>& CliCommands();
