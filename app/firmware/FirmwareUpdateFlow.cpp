#include "firmware/FirmwareUpdateFlow.h"

#include "firmware/FirmwareRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

using namespace firmware;

namespace {
constexpr qint64 kChunk = 1024;
// A version document is a few hundred bytes; anything far larger is not one.
constexpr qint64 kMaxDocument = 1 << 20;

const QString kTooOld = QStringLiteral("Firmware versions of 1.15 or lower do not support this function.");
const QString kNoInternet = QStringLiteral("Please make sure that you are connected to the internet");
const QString kNoDevice = QStringLiteral("Couldn't identify your device");
const QString kLatest = QStringLiteral("The currently installed firmare is the latest version.");
const QString kNewer =
    QStringLiteral("A newer firmware version exists than is currently installed and will be updated to ");
const QString kChecking = QStringLiteral("Checking the firmware server...");
const QString kUploading = QStringLiteral("Flash Uploading - Please Wait...");

bool IsBodyStatus(int status) { return status == 200 || status == 206; }
} // namespace

QString FirmwareUpdateFlow::BusyCloseText() {
    return QStringLiteral("The instrument is being programmed. Please wait until programming has finished: "
                          "an interrupted update can leave the instrument without working firmware.");
}

FirmwareUpdateFlow::FirmwareUpdateFlow(Http& http, Flasher& flasher, Setup setup, QObject* parent)
    : QObject(parent), http_(http), flasher_(flasher), setup_(std::move(setup)) {}

FirmwareUpdateFlow::~FirmwareUpdateFlow() {
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
    }
    if (file_)
        file_->cancelWriting();
}

void FirmwareUpdateFlow::SetActivity(Activity a) {
    const bool settling = activity_ != Activity::Idle && a == Activity::Idle;
    activity_ = a;
    Changed();
    if (settling)
        emit settled();
}

void FirmwareUpdateFlow::Load(const InstrumentRecord& meter) {
    state_ = 0;
    view_ = UpdateFirmwareView{};
    instrument_ = meter;
    view_.mainMessage = QStringLiteral("Your instrument has firmware version ") + meter.firmwareVersion;
    view_.Step1Title = QStringLiteral("STEP 1");
    view_.Step1Content =
        QStringLiteral("Ensure instrument battery is fully charged (reprogramming may take upto 20 minutes)");
    view_.Step2Title = QStringLiteral("STEP 2");
    view_.Step2Content =
        QStringLiteral("Click on Update to begin. If Update is not available please see the green message box.");

    if (IsTooOldForUpdate(meter.firmwareVersion)) {
        view_.mainMessage = kTooOld;
        state_ = 3;
        Changed();
        return;
    }
    QString why;
    documentUrl_ = VersionDocumentUrl(setup_.serverBase, &why);
    if (!documentUrl_.isValid()) {
        checkError_ = why;
        state_ = 1;
        view_.UpdateNotification = kNoInternet;
        Changed();
        return;
    }
    document_.clear();
    view_.UpdateNotification = kChecking;
    reply_ = http_.get(documentUrl_);
    connect(reply_.get(), &HttpReply::readyRead, this, [this] {
        document_ += reply_->read(kMaxDocument + 1 - document_.size());
        if (document_.size() > kMaxDocument)
            reply_->abort();
    });
    connect(reply_.get(), &HttpReply::finished, this, &FirmwareUpdateFlow::DocumentFinished);
    SetActivity(Activity::Checking);
}

void FirmwareUpdateFlow::DocumentFinished() {
    if (activity_ != Activity::Checking)
        return;
    document_ += reply_->read(kMaxDocument + 1 - document_.size());
    const QString transport = reply_->errorText();
    const int status = reply_->statusCode();
    const QString statusText = reply_->statusText();
    DropReply();

    VersionDocument doc;
    if (document_.size() > kMaxDocument)
        checkError_ = QStringLiteral("the version document is larger than %1 bytes").arg(kMaxDocument);
    else if (!transport.isEmpty())
        checkError_ = transport;
    else if (status < 200 || status > 299)
        checkError_ = QStringLiteral("the server answered %1 %2").arg(status).arg(statusText).trimmed();
    else {
        doc = ParseVersionDocument(document_);
        if (doc.outcome == VersionDocument::Outcome::NotXml)
            checkError_ = QStringLiteral("the version document is not XML (%1)").arg(doc.error);
    }

    if (!checkError_.isEmpty()) {
        state_ = 1;
        view_.UpdateNotification = kNoInternet;
    } else if (doc.outcome == VersionDocument::Outcome::NoModel || doc.version.isEmpty()) {
        // A model without a version names nothing to compare with: as good as no model.
        checkError_ = QStringLiteral("the version document names no model version");
        state_ = 2;
        view_.UpdateNotification = kNoDevice;
    } else {
        server_.newestVersion = doc.version;
        server_.location = doc.location;
        if (!IsNewerVersion(instrument_.firmwareVersion, server_.newestVersion)) {
            view_.UpdateNotification = kLatest;
            state_ = 1;
        } else {
            view_.UpdateNotification = kNewer + server_.newestVersion;
            view_.updateEnabled = true;
        }
    }
    SetActivity(Activity::Idle);
}

// The reply may be the sender of the signal being handled: it goes later, and with the flow
// at the latest.
void FirmwareUpdateFlow::DropReply(bool abort) {
    reply_->disconnect(this); // before abort(), whose finished() must not come back here
    if (abort)
        reply_->abort();
    reply_->setParent(this);
    reply_.release()->deleteLater();
}

void FirmwareUpdateFlow::DownloadFirmware() {
    if (!view_.updateEnabled || activity_ != Activity::Idle)
        return;
    view_.updateEnabled = false;
    view_.downloadProgressBar = 0;
    QString why;
    const QUrl url = FirmwareFileUrl(server_.location, documentUrl_, &why);
    if (!url.isValid()) {
        SetActivity(Activity::Downloading);
        FailDownload(why);
        return;
    }
    DownloadFile(url, setup_.destination);
}

void FirmwareUpdateFlow::DownloadFile(const QUrl& strurl, const QString& strDestination) {
    received_ = 0;
    total_.reset();
    percents_.clear();
    downloadError_.clear();
    SetActivity(Activity::Downloading);

    QDir().mkpath(QFileInfo(strDestination).absolutePath());
    // Written beside the destination and renamed when complete: a broken download never
    // takes the name ProgFirmware is given.
    file_ = std::make_unique<QSaveFile>(strDestination);
    if (!file_->open(QIODevice::WriteOnly)) {
        FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(strDestination),
                                                               file_->errorString()));
        return;
    }
    // The whole resource from byte 0; a server may answer 206 or ignore it with 200.
    reply_ = http_.get(strurl, {{QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=0-")}});
    connect(reply_.get(), &HttpReply::readyRead, this, [this] { ReadChunks(false); });
    connect(reply_.get(), &HttpReply::finished, this, &FirmwareUpdateFlow::DownloadFinished);
}

void FirmwareUpdateFlow::DownloadProgress(int intPercent) {
    percents_ << intPercent;
    view_.downloadProgressBar = intPercent;
    view_.downloadProgressText = QStringLiteral("Downloaded ") + QString::number(intPercent) + QLatin1Char('%');
    Changed();
}

void FirmwareUpdateFlow::ReadChunks(bool final) {
    if (activity_ != Activity::Downloading || !reply_)
        return;
    // An error page is not firmware: its status is judged when the transfer ends.
    if (!IsBodyStatus(reply_->statusCode()))
        return;
    if (!total_ && !view_.downloadBarBusy) {
        total_ = reply_->contentLength();
        view_.downloadBarBusy = !total_.has_value();
    }
    auto show = [this] {
        if (total_) {
            DownloadProgress(DownloadPercent(received_, *total_));
        } else {
            view_.downloadProgressText = QStringLiteral("Downloaded %1 bytes").arg(received_);
            Changed();
        }
    };
    // Chunks of 1024 bytes while the body streams in, the rest once it has ended, so that
    // chunking does not depend on how the network splits the body.
    while (reply_->bytesAvailable() >= kChunk || (final && reply_->bytesAvailable() > 0)) {
        const QByteArray chunk = reply_->read(kChunk);
        if (file_->write(chunk) != chunk.size()) {
            FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(file_->fileName()),
                                                                   file_->errorString()));
            return;
        }
        received_ += chunk.size();
        show();
    }
    if (final)
        show(); // the closing empty chunk
}

void FirmwareUpdateFlow::DownloadFinished() {
    if (activity_ != Activity::Downloading || !reply_)
        return;
    const QString transport = reply_->errorText();
    const int status = reply_->statusCode();
    if (!transport.isEmpty())
        return FailDownload(transport);
    if (!IsBodyStatus(status))
        return FailDownload(QStringLiteral("the server answered %1 %2").arg(status).arg(reply_->statusText()).trimmed());
    ReadChunks(true);
    if (activity_ != Activity::Downloading)
        return;
    if (total_ && received_ != *total_)
        return FailDownload(QStringLiteral("only %1 of %2 bytes arrived").arg(received_).arg(*total_));
    if (!file_->commit())
        return FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(setup_.destination),
                                                                      file_->errorString()));
    file_.reset();
    DropReply();
    view_.downloadBarBusy = false;
    view_.downloadProgressBar = 100;
    view_.FirmwareUpdate = kUploading;
    Changed();
    Update_Firmware();
}

void FirmwareUpdateFlow::FailDownload(const QString& why) {
    downloadError_ = why;
    if (reply_)
        DropReply(true);
    if (file_) {
        file_->cancelWriting();
        file_.reset();
    }
    view_.downloadBarBusy = false;
    view_.FirmwareUpdate = QStringLiteral("Download failed: ") + why;
    SetActivity(Activity::Idle);
}

void FirmwareUpdateFlow::Update_Firmware() {
    view_.uploadBarBusy = true;
    SetActivity(Activity::Programming);
    QString error;
    if (!flasher_.load(error)) {
        view_.FirmwareUpdate = error;
        view_.uploadBarBusy = false;
        view_.UploadProgressBar = 100;
        SetActivity(Activity::Idle);
        return;
    }
    const QByteArray path = QFile::encodeName(setup_.destination);
    const QByteArray port = setup_.port.toLatin1();
    auto result = std::make_shared<int32_t>(0);
    worker_ = QThread::create([this, path, port, result] { *result = flasher_.ProgFirmware(path, port); });
    worker_->setParent(this);
    connect(worker_, &QThread::finished, this, [this, result] { ProgrammingFinished(*result); });
    worker_->start();
}

void FirmwareUpdateFlow::ProgrammingFinished(int32_t result) {
    worker_->wait();
    worker_->deleteLater();
    worker_ = nullptr;
    programResult_ = result;
    view_.FirmwareUpdate = ProgFirmwareResultText(result);
    if (result == 0) {
        QFile::remove(setup_.destination);
        view_.updateEnabled = false;
    }
    view_.uploadBarBusy = false;
    view_.UploadProgressBar = 100;
    SetActivity(Activity::Idle);
}

bool FirmwareUpdateFlow::Exit(QString* why) {
    switch (activity_) {
    case Activity::Programming:
        if (why)
            *why = BusyCloseText();
        return false;
    case Activity::Checking:
    case Activity::Downloading:
        if (reply_)
            DropReply(true);
        if (file_) {
            file_->cancelWriting();
            file_.reset();
        }
        activity_ = Activity::Idle;
        return true;
    case Activity::Idle:
        return true;
    }
    return true;
}
