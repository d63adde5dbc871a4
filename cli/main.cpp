// tremora-cli: batch work on data files, results and downloads, without a display.
#include "CliCommand.h"

#include "files/FileManager.h"

#include <QApplication>
#include <QTextStream>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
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
    std::fprintf(out, "exit codes:\n"
                      "  0  done\n"
                      "  1  the work failed (message on stderr), or the output could not be written\n"
                      "  2  usage error: unknown command or option, missing or malformed value, number out of\n"
                      "     range, option given twice, output that is the input file\n"
                      "  3  update-firmware only: a newer version exists and was not installed\n");
    return out == stdout ? kExitOk : kExitUsage;
}

// With standard output closed, a file the command opens could land on descriptor 1 and
// receive the printed text: hold the place with a device every write to fails on.
bool HoldClosedStdout() {
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return false;
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd >= 0 && fd != STDOUT_FILENO) {
        ::dup2(fd, STDOUT_FILENO);
        ::close(fd);
    }
    return true;
}

// A command's text is only done once it reached standard output: a write or the final
// flush that failed (a full disk, /dev/full, a closed pipe) turns success into failure.
int FinishOutput(int code, bool stdoutClosed) {
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    if (flushed && !std::ferror(stdout))
        return code;
    const QString why = stdoutClosed ? QStringLiteral("standard output is closed")
                        : error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                     : QStringLiteral("a write failed");
    std::fprintf(stderr, "tremora-cli: the output could not be written (%s)\n", qPrintable(why));
    return code == kExitOk ? kExitFailed : code;
}

int Run(QCoreApplication& app) {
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
    const bool stdoutClosed = HoldClosedStdout();
    // A reader that went away is reported as a failed write, not as a silent death.
    std::signal(SIGPIPE, SIG_IGN);
    std::unique_ptr<QCoreApplication> owner;
    if (DrawsOffscreen(argc, argv)) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        owner = std::make_unique<QApplication>(argc, argv);
    } else {
        owner = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication& app = *owner;
    QCoreApplication::setApplicationName(QStringLiteral("Tremora"));
    return FinishOutput(Run(app), stdoutClosed);
}
