// Shared by the firmware update tests: a programming library stand-in and a flow wired to
// the simulated firmware server.
#pragma once

#include "FirmwareServer.h"
#include "firmware/Flasher.h"
#include "firmware/FirmwareUpdateFlow.h"
#include "firmware/QtHttp.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>

// Records the call and the file it was given; may hold the call until released.
class FakeFlasher : public Flasher {
public:
    int32_t result = 0;
    // Blocks reported before the result: (sent, total) pairs.
    QList<std::pair<int, int>> progress;
    std::atomic<int> calls{0};
    QByteArray path, port, fileBytes;
    QSemaphore* gate = nullptr;

    bool load(QString&) override { return true; }
    int32_t ProgFirmware(const QByteArray& p, const QByteArray& n, const Progress& report) override {
        ++calls;
        path = p;
        port = n;
        QFile f(QFile::decodeName(p));
        if (f.open(QIODevice::ReadOnly))
            fileBytes = f.readAll();
        if (gate)
            gate->acquire();
        for (const auto& [sent, total] : progress)
            if (report)
                report(sent, total);
        return result;
    }
};

struct FlowRig {
    QTemporaryDir cache;
    QtHttp http{3000};
    FakeFlasher flasher;
    std::unique_ptr<tremora::sim::FirmwareServerThread> server;
    std::unique_ptr<FirmwareUpdateFlow> flow;
    // Applied to the flow's set-up before it starts (tighter limits for tests).
    std::function<void(FirmwareUpdateFlow::Setup&)> adjust;

    QString destination() const { return cache.filePath(QStringLiteral("firmware_update")); }

    // Starts the server (unless base is given) and loads the dialog for a meter version.
    bool Start(tremora::sim::FirmwareServerConfig config, const QString& meterVersion, Flasher* flasherToUse = nullptr,
               QString base = {}) {
        if (base.isEmpty()) {
            server = std::make_unique<tremora::sim::FirmwareServerThread>(std::move(config));
            if (!server->ok())
                return false;
            base = server->baseUrl().toString();
        }
        FirmwareUpdateFlow::Setup setup{base, destination(), QStringLiteral("3")};
        if (adjust)
            adjust(setup);
        flow = std::make_unique<FirmwareUpdateFlow>(http, flasherToUse ? *flasherToUse : flasher, setup);
        flow->Load({QStringLiteral("50"), QStringLiteral("12345"), meterVersion});
        return WaitIdle();
    }
    bool WaitIdle(int ms = 20000) {
        if (flow->activity() == FirmwareUpdateFlow::Activity::Idle)
            return true;
        QSignalSpy settled(flow.get(), &FirmwareUpdateFlow::settled);
        return settled.wait(ms);
    }
    // Presses Update and waits for the download and programming to end.
    bool Update() {
        flow->DownloadFirmware();
        return WaitIdle();
    }
};
