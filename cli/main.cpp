// tremora-cli: batch work on data files, results and downloads, without a display.
#include "CliCommand.h"

#include "files/FileManager.h"

#include <QApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {
std::vector<CliCommand>& Registry() {
    static std::vector<CliCommand> commands;
    return commands;
}

int Usage(FILE* out) {
    std::fprintf(out, "usage: tremora-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto& c : Registry())
        std::fprintf(out, "  tremora-cli %s\n", c.usage);
    return out == stdout ? 0 : 2;
}
} // namespace

CliRegistrar::CliRegistrar(CliCommand cmd) { Registry().push_back(std::move(cmd)); }
const std::vector<CliCommand>& CliCommands() { return Registry(); }

bool LoadDataFileForCli(const QString& path, DataFileContents& contents) {
    QString error;
    const bool ok = LoadDataFile(path, contents, error);
    for (const QString& w : contents.warnings)
        std::fprintf(stderr, "%s\n", qPrintable(w));
    if (!ok)
        std::fprintf(stderr, "%s\n", qPrintable(error));
    return ok;
}

// Chart pictures need the widget library; they are drawn offscreen so that no display is
// needed. Every other command runs without it.
bool DrawsOffscreen(int argc, char** argv) {
    if (argc < 2)
        return false;
    for (const auto& c : Registry())
        if (std::strcmp(argv[1], c.name) == 0)
            return c.drawsOffscreen;
    return false;
}

int main(int argc, char** argv) {
    std::unique_ptr<QCoreApplication> owner;
    if (DrawsOffscreen(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        owner = std::make_unique<QApplication>(argc, argv);
    } else {
        owner = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *owner;
    QCoreApplication::setApplicationName(QStringLiteral("Tremora"));
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return Usage(stderr);
    const QString name = args.takeFirst();
    if (name == QLatin1String("help") || name == QLatin1String("--help"))
        return Usage(stdout);
    for (const auto& c : Registry())
        if (name == QLatin1String(c.name))
            return c.run(args);
    std::fprintf(stderr, "tremora-cli: unknown command '%s'\n", qPrintable(name));
    return Usage(stderr);
}
