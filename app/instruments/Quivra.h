#pragma once
// One download (or firmware-check) run against a serial meter of the Quivra family:
// finding the port, identifying the meter, reading its log list and logs, and importing
// the chosen logs into a folder.

#include "instruments/MeterLog.h"
#include "instruments/SerialPort.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The main window's hidden labels with the identified meter (read by the firmware update).
struct MeterLabels {
    QString FirmwareVersion;
    QString DeviceModel;
    QString DeviceSerialNumber;
};
extern MeterLabels gMeterLabels;

class Quivra {
public:
    // One exchange's outcome: bytes, silence, cancel, or a port error ("ERROR - n: text").
    struct Reply {
        enum class Kind { Data, NoResponse, Cancelled, Error };
        Kind kind = Kind::Data;
        QByteArray bytes;
        QString error;
        bool ok() const { return kind == Kind::Data; }
    };

    // Shows the progress box with "Initialising...".
    explicit Quivra(SerialPort& port = MainSerialPort());

    // Finds and identifies the meter; true with the port left open on it. On false,
    // message holds the reason (empty after Cancel).
    bool StartPortUseAndGetMeterInfo(QString& message);
    // The whole serial download: identification, list, dialog, import.
    bool DownloadData();

    // Poll slice of every waiting loop, in milliseconds.
    static constexpr int kPollSliceMs = 5;

    // Logs read by the last DownloadData, in log order (for tests and tremora-cli).
    const QList<LogListEntry>& logs() const { return logs_; }
    // The text the last failed run ended with: "0" for no log, an error reply, or empty.
    QString lastResult() const { return lastResult_; }
    // How to get permission for a port that exists but could not be opened; empty if none.
    QString permissionHint() const;

    Reply SendAndReceive(const QByteArray& request, int expected, bool countInUnits);
    Reply RequestMeterInfo();

private:
    bool ProbePort(int n);
    QString ReadLogsAndImport();
    QString ReadLogs();
    Reply PortError() const;
    void Yield();

    SerialPort& port_;
    QList<LogListEntry> logs_;
    QString lastResult_;
    QString permissionHint_;
};

// "ERROR - n: description"
QString ErrorReplyText(int number, const QString& description);
