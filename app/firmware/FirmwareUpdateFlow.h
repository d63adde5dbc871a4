#pragma once
// The firmware update dialog's logic without its widgets: the meter check at load, the
// version document, the download in 1024-byte chunks and the programming call, as explicit
// activities with the texts and bar values the dialog shows. Programming runs on a worker
// thread so that the window keeps painting; the dialog may not close meanwhile.

#include "firmware/Flasher.h"
#include "firmware/Http.h"
#include "firmware/VersionDocument.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QSaveFile;
class QThread;
class QTimer;

// The meter as the main window identified it.
struct InstrumentRecord {
    QString model;
    QString serialNumber;
    QString firmwareVersion;
};

// What the version document offers.
struct ServerRecord {
    QString newestVersion;
    QString location;
};

// The dialog's visible state; the form copies it into its widgets on every change.
struct UpdateFirmwareView {
    QString mainMessage;
    QString Step1Title, Step1Content, Step2Title, Step2Content;
    QString UpdateNotification;
    int downloadProgressBar = 0;
    bool downloadBarBusy = false; // no total known: the bar only shows that bytes arrive
    QString downloadProgressText = QStringLiteral("Downloaded 0%");
    int UploadProgressBar = 0;
    bool uploadBarBusy = false;   // programming runs; its duration is unknown
    QString FirmwareUpdate;       // the result line
    bool updateEnabled = false;
};

class FirmwareUpdateFlow : public QObject {
    Q_OBJECT
public:
    enum class Activity { Idle, Checking, Downloading, Programming };

    struct Setup {
        QString serverBase;  // firmware server base URL (the preference)
        QString destination; // where the firmware file is kept (firmware_update in the cache folder)
        QString port;        // decimal port number of the meter, for ProgFirmware
        // Limits against servers that send too much or too slowly; nothing is erased then.
        int documentDeadlineMs = 30000;        // the whole version document
        qint64 maxFirmwareBytes = 1 << 20;     // far more than the meter's 512 KiB flash takes
        int rateWindowMs = 30000;              // the download must bring at least
        qint64 minBytesPerWindow = 30 * 1024;  // this much in every such window (1 KiB/s)
    };

    FirmwareUpdateFlow(Http& http, Flasher& flasher, Setup setup, QObject* parent = nullptr);
    // Waits for a programming call still running: the library must not be left mid-call.
    ~FirmwareUpdateFlow() override;

    // The Load event: the meter check and, unless the meter is too old, the version
    // document (asynchronously: Activity::Checking until it is read).
    void Load(const InstrumentRecord& meter);
    // "Update": download, then program. Ignored unless Update is enabled.
    void DownloadFirmware();
    // "Exit" or closing the window: stops a check or download (removing the partial file)
    // and returns true; refuses with why while the meter is being programmed.
    bool Exit(QString* why = nullptr);

    // DownloadFile and Update_Firmware as steps the flow runs; public for tests.
    void DownloadFile(const QUrl& strurl, const QString& strDestination);
    void DownloadProgress(int intPercent);
    void Update_Firmware();

    int state() const { return state_; }
    Activity activity() const { return activity_; }
    const UpdateFirmwareView& view() const { return view_; }
    const InstrumentRecord& instrument() const { return instrument_; }
    const ServerRecord& server() const { return server_; }
    QUrl documentUrl() const { return documentUrl_; }
    // The last ProgFirmware result, when a call ended.
    std::optional<int32_t> programResult() const { return programResult_; }
    // Why the version document gave no answer (state 1 or 2); empty otherwise.
    QString checkError() const { return checkError_; }
    // Why the download failed; empty when it did not (or did not run).
    QString downloadError() const { return downloadError_; }
    // Percentages the download showed, in order (for tests and the command line).
    const QList<int>& percentsShown() const { return percents_; }

    // The text shown when closing is refused during programming.
    static QString BusyCloseText();

signals:
    void changed();
    // The check, or the download and programming, ended (activity back to Idle).
    void settled();

private:
    void DocumentFinished();
    void ReadChunks(bool final);
    void DownloadFinished();
    void FailDownload(const QString& why);
    QString TooLargeText(qint64 bytes) const;
    void DropReply(bool abort = false);
    void ProgrammingProgress(int sent, int total);
    void DocumentTooSlow();
    void CheckDownloadRate();
    void ProgrammingFinished(int32_t result);
    void SetActivity(Activity a);
    void Changed() { emit changed(); }

    Http& http_;
    Flasher& flasher_;
    Setup setup_;
    int state_ = 0;
    Activity activity_ = Activity::Idle;
    UpdateFirmwareView view_;
    InstrumentRecord instrument_;
    ServerRecord server_;
    QUrl documentUrl_;
    QString checkError_;

    std::unique_ptr<HttpReply> reply_;
    QByteArray document_;
    std::unique_ptr<QSaveFile> file_;
    QTimer* deadline_ = nullptr;   // the version document's
    QTimer* rateCheck_ = nullptr;  // the download's
    qint64 receivedAtWindowStart_ = 0;
    bool documentTimedOut_ = false;
    qint64 received_ = 0;
    std::optional<qint64> total_;
    QString downloadError_;
    QList<int> percents_;

    QThread* worker_ = nullptr;
    std::optional<int32_t> programResult_;
};
