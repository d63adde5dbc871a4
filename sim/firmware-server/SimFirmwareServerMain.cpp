// tremora-sim-firmware-server: a firmware server on 127.0.0.1 for trying the firmware update
// without the internet. Prints its base URL; stops on Ctrl+C.
//   tremora-sim-firmware-server [--version V] [--firmware FILE | --size BYTES] [--location URL]
//                               [--dir FOLDER] [--port N] [--pace BYTES_PER_S]
//                               [--tls CERT.pem KEY.pem] [--fault KIND]...
#include "FirmwareImage.h"
#include "FirmwareServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

using namespace tremora::sim;

namespace {
// The handler just sets this flag, since Qt calls are not allowed inside a signal handler; the
// timer in main picks it up.
volatile std::sig_atomic_t gStop = 0;
void OnSignal(int) { gStop = 1; }

// Exit code 2 marks a wrong command line; failing to read the firmware or to listen returns 1.
int Usage() {
    std::fprintf(stderr,
                 "usage: tremora-sim-firmware-server [--version V] [--firmware FILE | --size BYTES]\n"
                 "           [--location URL] [--dir FOLDER] [--port N] [--pace BYTES_PER_S]\n"
                 "           [--tls CERT.pem KEY.pem] [--fault KIND]...\n"
                 "KIND: %s\n",
                 qPrintable(ServerFaultNames().join(QStringLiteral(", "))));
    return 2;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    FirmwareServerConfig config;
    int size = 64 * 1024;
    QString firmwareFile;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Each option takes a value, so a last argument standing alone is an error, whatever its
        // name.
        if (i + 1 >= args.size())
            return Usage();
        const QString v = args[++i];
        bool ok = true;
        if (a == QLatin1String("--version"))
            config.version = v;
        else if (a == QLatin1String("--firmware"))
            firmwareFile = v;
        else if (a == QLatin1String("--size"))
            size = v.toInt(&ok);
        else if (a == QLatin1String("--location"))
            config.location = v;
        else if (a == QLatin1String("--dir"))
            config.folder = v;
        else if (a == QLatin1String("--port"))
            config.port = quint16(v.toUInt(&ok));
        else if (a == QLatin1String("--pace"))
            config.paceBytesPerSecond = v.toInt(&ok);
        else if (a == QLatin1String("--tls") && i + 1 < args.size()) {
            // i already stands on the certificate, so the key is the argument after it. With none
            // left, this branch is not taken and the option is refused like an unknown one.
            config.certificateFile = v;
            config.keyFile = args[++i];
        } else if (a == QLatin1String("--fault")) {
            ServerFault f;
            ok = ParseServerFault(v, f);
            config.faults.insert(f);
        } else
            ok = false;
        // Checked after each option, so "--size 10x" or "--pace 0" stops the parsing at once.
        if (!ok || size < 0 || config.paceBytesPerSecond <= 0)
            return Usage();
    }
    // A given file wins over --size, in whichever order they came.
    if (!firmwareFile.isEmpty()) {
        QFile f(firmwareFile);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tremora-sim-firmware-server: cannot read %s\n", qPrintable(firmwareFile));
            return 1;
        }
        config.firmware = f.readAll();
    } else {
        config.firmware = MakeFirmwareElf(size);
    }

    // Lives on the main thread: the port is open after start(), but requests are answered once
    // app.exec() runs.
    FirmwareServer server(config);
    if (!server.start()) {
        std::fprintf(stderr, "tremora-sim-firmware-server: %s\n", qPrintable(server.error()));
        return 1;
    }
    // Flushed at once because stdout is buffered when piped, and a parent process waiting for the
    // URL would not see it until exit.
    std::printf("%s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, &app, [&] {
        if (gStop)
            app.quit();
    });
    // A signal takes effect at the next tick, so within about a tenth of a second.
    stop.start(100);
    const int rc = app.exec();
    // The event loop has ended, so the list no longer grows. Requests print in the order they were
    // recorded.
    for (const ServedRequest& r : server.requests())
        std::fprintf(stderr, "GET %s%s -> %s\n", r.path.constData(),
                     r.range.isEmpty() ? "" : (" (Range: " + r.range + ")").constData(),
                     r.status ? QByteArray::number(r.status).constData() : "not answered");
    return rc;
}
