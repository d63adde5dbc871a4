// Each write to the in-memory port is answered by the next piece of the input: two bytes
// of length (mod 300), then that many reply bytes. A reply too short for its exchange, or
// the end of the input, leaves the program waiting; a simulated Cancel ends the wait once
// the port's virtual clock shows a long silence. Silent waits take large virtual steps, so
// the 2-second quiet rule and the silence before Cancel pass in a few dozen polls.
#include "core/AppState.h"
#include "core/Preferences.h"
#include "instruments/FakeSerialPort.h"
#include "instruments/Quivra.h"
#include "model/FolderTable.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static int argc = 1;
    static char name[] = "fuzz_meter_download";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);

    // Building the default field lists is most of a reset's cost: it is done once and copied.
    static const Preferences defaults = [] {
        gPrefs.reset();
        return gPrefs;
    }();
    gApp.reset();
    gPrefs = defaults;
    gWorkspace.reset();
    gPrefs.gDefaultGroupBy = (size % 2) ? QStringLiteral("Tool") : QStringLiteral("Date");

    size_t at = 0;
    FakeSerialPort port;
    port.idleWaitMs = 250;
    double lastRequest = 0; // virtual seconds
    FakeSerialPort::Device d;
    d.answer = [&](const QByteArray&) {
        lastRequest = port.clockSeconds();
        if (at + 2 > size)
            return QByteArray();
        const size_t len = (size_t(data[at]) | size_t(data[at + 1]) << 8) % 300;
        at += 2;
        const size_t n = len < size - at ? len : size - at;
        QByteArray r(reinterpret_cast<const char*>(data + at), qsizetype(n));
        at += n;
        return r;
    };
    port.devices[1] = d;
    port.onWait = [&](int) {
        if (port.clockSeconds() - lastRequest > 10.0)
            gApp.CancelRequested = true;
    };
    Quivra q(port);
    q.DownloadData();
    return 0;
}
