#pragma once
// Shared set-up of the download tests: fresh program state, an in-memory tree, a scripted
// prompter and a download UI that records progress texts and answers the dialog by script.

#include "DownloadScenario.h"
#include "DownloadResponder.h"
#include "core/AppState.h"
#include "core/Preferences.h"
#include "core/ScriptedPrompter.h"
#include "core/Shell.h"
#include "instruments/AcquireDialogModel.h"
#include "instruments/DownloadDriver.h"
#include "instruments/DownloadUi.h"
#include "instruments/FakeSerialPort.h"
#include "model/FolderTable.h"
#include "model/MemoryTreeControl.h"
#include "model/TreeFollow.h"
#include "model/TreeManager.h"

#include <QStringList>
#include <functional>
#include <memory>

class ScriptedDownloadUi : public DownloadUi {
public:
    QStringList progressTexts;
    QStringList progressCounts; // "current/total"
    int dialogsShown = 0;
    int progressUnloads = 0;
    bool progressVisible = false;
    AcquireDialogModel lastDialog; // as it was shown
    QStringList events;            // dialog unloads, in order with what a test adds
    // Acts on the dialog; default: tick every row and press OK.
    std::function<void(AcquireDialogModel&)> dialog = [](AcquireDialogModel& m) {
        m.SelectMenu(0, true);
        m.Ok();
    };

    void setProgressText(const QString& text) override { progressTexts << text; }
    void setProgressCount(int current, int total) override {
        progressCounts << QStringLiteral("%1/%2").arg(current).arg(total);
    }
    void showProgress(bool) override { progressVisible = true; }
    void hideProgress() override { progressVisible = false; }
    void unloadProgress() override {
        progressVisible = false;
        ++progressUnloads;
    }
    void runAcquireDialog(AcquireDialogModel& model) override {
        ++dialogsShown;
        lastDialog = model;
        if (dialog)
            dialog(model);
    }
    void unloadAcquireDialog() override { events << QStringLiteral("unload dialog"); }
};

struct DownloadRig {
    FakeSerialPort port;
    MemoryTreeControl treeControl;
    TreeManager tree{treeControl};
    ScriptedPrompter prompts;
    ScriptedDownloadUi ui;
    std::shared_ptr<tremora::sim::DownloadResponder> meter;

    DownloadRig() {
        gApp.reset();
        gPrefs.reset();
        gWorkspace.reset();
        gShell.reset();
        InstallTreeFollow(); // as the window does
        gApp.gTreeManager = &tree;
        setPrompter(&prompts);
        setDownloadUi(&ui);
        SetMainSerialPort(&port);
        SetSerialDownloadAttempt({});
        SetUsbDownloadAttempt({});
        gPrefs.gSerialPort = 1;
    }
    ~DownloadRig() {
        gApp.gTreeManager = nullptr;
        setPrompter(nullptr);
        setDownloadUi(nullptr);
        SetMainSerialPort(nullptr);
        SetSerialDownloadAttempt({});
        SetUsbDownloadAttempt({});
    }

    // A simulated meter answering on port n.
    tremora::sim::DownloadResponder& meterOn(int n, tremora::sim::DownloadScenario scenario, int bytesPerWait = 0) {
        auto responder = std::make_shared<tremora::sim::DownloadResponder>(std::move(scenario));
        meter = responder;
        FakeSerialPort::Device d;
        d.bytesPerWait = bytesPerWait;
        d.answer = [responder](const QByteArray& request) {
            const std::vector<uint8_t> in(request.begin(), request.end());
            const std::vector<uint8_t> out = responder->AnswerBytes(in);
            return QByteArray(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size()));
        };
        port.devices[n] = d;
        return *responder;
    }
    void silentOn(int n) { port.devices[n] = FakeSerialPort::Device{}; }
};

// A scenario from scenario-file text; fails the test on a parse error.
inline tremora::sim::DownloadScenario Scenario(const char* text) {
    tremora::sim::DownloadScenario s;
    std::string error;
    if (!tremora::sim::ParseDownloadScenario(text, s, error))
        qFatal("bad scenario: %s", error.c_str());
    return s;
}
