#pragma once
// One download run from the USB instrument through the Linkbridge component: opening the
// bridge, reading the log list with one header per log, the download dialog in the USB
// layout, and the import of the chosen logs' records and time histories.

#include "instruments/BridgeObject.h"
#include "instruments/OndrixReply.h"
#include "model/Records.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>

class Ondrix {
public:
    Ondrix();
    ~Ondrix(); // releases the bridge when a run left it open

    // Creates "Linkbridge.Comm.1" and initialises it with the four preferences.
    bool OpenBridge();
    // The whole run after OpenBridge: list, dialog, import. Every way out closes the bridge
    // and unloads the progress box.
    bool DownloadLogs();

    // Waits between read attempts, and the slices they are made of (the window repaints
    // and Cancel is seen between slices).
    static constexpr int kRetryWaitMs = 2000;
    static constexpr int kWaitSliceMs = 10;
    static constexpr int kReadAttempts = 5;

    // The last status-bar text this run set ("" when it set none), for tremora-cli.
    QString statusText() const { return statusText_; }
    // Why OpenBridge failed ("ERROR - n: description"), when it did.
    QString lastResult() const { return lastResult_; }
    int logCount() const { return logCount_; }
    // True when the run ended with an instrument-level message box.
    bool told() const { return told_; }
    // Tests shorten the 2-second waits; 0 keeps them.
    void setRetryWaitMs(int ms) { retryWaitMs_ = ms; }

private:
    enum class Kind { Count, Length, Header, Record };

    bool Exchange(int instruction, const QString& index, int readLength, int offset);
    bool CheckReply(Kind kind);
    bool ParseHeader(int log);
    bool ReadLogList();
    bool ImportChosen(const QList<int>& chosen);
    bool ReadHistory(Measurement& m, const QString& label, int mode);
    void Wait(int ms);
    void CatchUp();
    bool Fail(const QString& message); // a message box, then false
    bool BridgeFailed();               // the bridge's error in the status bar, then false
    bool RunError(int number, const QString& description);
    void SetStatus(const QString& text);
    void CloseBridge();

    BridgeObject bridge_;
    int logCount_ = 0;
    int headerLength_ = 0;
    int leadOffset_ = 0;
    QList<ondrix::Header> headers_;
    Folder working_;
    int currentHeader_ = -1; // the header of the record being read
    QString statusText_;
    QString lastResult_;
    bool told_ = false;
    int retryWaitMs_ = kRetryWaitMs;
    QElapsedTimer sinceYield_;
};

// The download driver's attempt of type 2: OpenBridge, then (the instrument having answered)
// DownloadLogs.
bool OndrixDownloadAttempt();
// The same, keeping the run's status text (tremora-cli).
bool OndrixDownloadAttempt(QString* statusText);
