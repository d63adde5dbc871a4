/*
 * Runs a firmware update in steps driven by signals: Load requests the version document,
 * DocumentFinished decides whether an update is offered, DownloadFirmware streams the file to
 * disk, and Update_Firmware programs it on a worker thread. activity_ tells which step is running,
 * and the timer and finished handlers of the network steps test it first, so a late signal does
 * nothing. The steps write their results into view_ and announce them with Changed(). Each network
 * step owns its request through reply_, which DropReply gives up.
 */
#include "firmware/FirmwareUpdateFlow.h"

#include "firmware/FirmwareRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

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

// The download asks for a range, which a server may answer with either status; ReadChunks checks
// further that a 206 covers the whole file.
bool IsBodyStatus(int status) { return status == 200 || status == 206; }
} // namespace

QString FirmwareUpdateFlow::BusyCloseText() {
    return QStringLiteral("The instrument is being programmed. Please wait until programming has finished: "
                          "an interrupted update can leave the instrument without working firmware.");
}

FirmwareUpdateFlow::FirmwareUpdateFlow(Http& http, Flasher& flasher, Setup setup, QObject* parent)
    : QObject(parent), http_(http), flasher_(flasher), setup_(std::move(setup)), deadline_(new QTimer(this)),
      rateCheck_(new QTimer(this)) {
    // A server that trickles a byte now and then is never idle long enough for the transfer
    // timeout: the document gets an overall deadline and the download a minimum rate.
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, &FirmwareUpdateFlow::DocumentTooSlow);
    connect(rateCheck_, &QTimer::timeout, this, &FirmwareUpdateFlow::CheckDownloadRate);
}

FirmwareUpdateFlow::~FirmwareUpdateFlow() {
    // The worker uses this object and the flasher, so destruction blocks until programming has
    // ended.
    if (worker_) {
        worker_->wait();
        delete worker_;
    }
    if (reply_) {
        // Disconnected first, because abort() may emit finished() into an object that is being
        // destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
    if (file_)
        file_->cancelWriting();
}

void FirmwareUpdateFlow::SetActivity(Activity a) {
    // settled() marks a change from a busy step to Idle, not a repeated Idle. It is emitted after
    // Changed(), when the final view has already been announced.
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

    // This exit and the one for a bad address send no request and do not pass through SetActivity,
    // so they call Changed() themselves and settled() is not emitted.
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
    documentTimedOut_ = false;
    deadline_->start(setup_.documentDeadlineMs);
    view_.UpdateNotification = kChecking;
    reply_ = http_.get(documentUrl_);
    connect(reply_.get(), &HttpReply::readyRead, this, [this] {
        // Reads at most one byte past the limit: 1048577 bytes are enough to prove that a document
        // is too large, and no more is held in memory.
        document_ += reply_->read(kMaxDocument + 1 - document_.size());
        if (document_.size() > kMaxDocument)
            reply_->abort();
    });
    connect(reply_.get(), &HttpReply::finished, this, &FirmwareUpdateFlow::DocumentFinished);
    // Must be set before finished() arrives, since DocumentFinished ignores the signal in any
    // other activity and the check would never end.
    SetActivity(Activity::Checking);
}

void FirmwareUpdateFlow::DocumentTooSlow() {
    if (activity_ != Activity::Checking || !reply_)
        return;
    // Noted before the abort, so that DocumentFinished can tell a missed deadline from an ordinary
    // transport error.
    documentTimedOut_ = true;
    reply_->abort(); // finished() follows
}

void FirmwareUpdateFlow::DocumentFinished() {
    if (activity_ != Activity::Checking)
        return;
    deadline_->stop();
    // Takes what arrived after the last readyRead, under the same size limit.
    document_ += reply_->read(kMaxDocument + 1 - document_.size());
    // Everything needed from the reply is copied out here, because reply_ is null after DropReply.
    const QString transport = reply_->errorText();
    const int status = reply_->statusCode();
    const QString statusText = ServerText(reply_->statusText());
    DropReply();

    VersionDocument doc;
    // The deadline and the size come first: both end in an abort, whose own error text would
    // otherwise hide the real reason. The body is parsed only after a 2xx status without a
    // transport error.
    if (documentTimedOut_)
        checkError_ = QStringLiteral("the server did not send the version document within %1 s")
                          .arg(setup_.documentDeadlineMs / 1000.0);
    else if (document_.size() > kMaxDocument)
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
    } else if (!IsVersionNumber(doc.version)) {
        // Only a plain number is compared or shown: anything else is no newer version.
        state_ = 1;
        view_.UpdateNotification =
            QStringLiteral("No newer firmware version is offered: the server's version \"%1\" is not a whole number "
                           "of at most 9 digits.")
                .arg(ServerText(doc.version));
    } else {
        // The location is stored as received; DownloadFirmware checks it when the user starts the
        // update.
        server_.newestVersion = doc.version;
        server_.location = doc.location;
        if (!IsNewerVersion(instrument_.firmwareVersion, server_.newestVersion)) {
            view_.UpdateNotification = kLatest;
            state_ = 1;
        } else {
            // state_ keeps the 0 that Load gave it, and updateEnabled is what lets
            // DownloadFirmware go ahead.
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
    // The parent covers the case that the event loop never gets to the deferred deletion.
    // release() must come with deleteLater(), or the reply would have two owners.
    reply_->setParent(this);
    reply_.release()->deleteLater();
}

void FirmwareUpdateFlow::DownloadFirmware() {
    if (!view_.updateEnabled || activity_ != Activity::Idle)
        return;
    // Cleared at once, so a second click does nothing. DocumentFinished is the step that sets it,
    // so another try begins with Load.
    view_.updateEnabled = false;
    view_.downloadProgressBar = 0;
    QString why;
    const QUrl url = FirmwareFileUrl(server_.location, documentUrl_, &why);
    if (!url.isValid()) {
        // Passing through Downloading makes the failure a change from busy to Idle, so settled()
        // is emitted for a refused address as well.
        SetActivity(Activity::Downloading);
        FailDownload(why);
        return;
    }
    DownloadFile(url, setup_.destination);
}

void FirmwareUpdateFlow::DownloadFile(const QUrl& strurl, const QString& strDestination) {
    received_ = 0;
    // An empty total_ means that the length is unknown or the headers have not been looked at yet.
    total_.reset();
    percents_.clear();
    downloadError_.clear();
    SetActivity(Activity::Downloading);

    QDir().mkpath(QFileInfo(strDestination).absolutePath());
    // Written beside the destination and renamed when complete: a broken download never
    // takes the name ProgFirmware is given.
    file_ = std::make_unique<QSaveFile>(strDestination);
    // Opened before the request is sent, so a folder that cannot be written fails without any
    // network traffic.
    if (!file_->open(QIODevice::WriteOnly)) {
        FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(strDestination),
                                                               file_->errorString()));
        return;
    }
    // The whole resource from byte 0; a server may answer 206 or ignore it with 200.
    reply_ = http_.get(strurl, {{QByteArrayLiteral("Range"), QByteArrayLiteral("bytes=0-")}});
    connect(reply_.get(), &HttpReply::readyRead, this, [this] { ReadChunks(false); });
    connect(reply_.get(), &HttpReply::finished, this, &FirmwareUpdateFlow::DownloadFinished);
    receivedAtWindowStart_ = 0;
    rateCheck_->start(setup_.rateWindowMs);
}

void FirmwareUpdateFlow::CheckDownloadRate() {
    if (activity_ != Activity::Downloading || !reply_) {
        rateCheck_->stop();
        return;
    }
    // Compares the growth since the last tick with the minimum. If that were 1000 bytes, going
    // from 5000 to 5900 would fail and going to 6000 would pass. received_ counts only bytes
    // written to the file, so the body of an error page adds nothing.
    if (received_ - receivedAtWindowStart_ < setup_.minBytesPerWindow)
        return FailDownload(QStringLiteral("the server sent %1 bytes in %2 s, fewer than %3")
                                .arg(received_ - receivedAtWindowStart_)
                                .arg(setup_.rateWindowMs / 1000.0)
                                .arg(setup_.minBytesPerWindow));
    receivedAtWindowStart_ = received_;
}

void FirmwareUpdateFlow::DownloadProgress(int intPercent) {
    percents_ << intPercent;
    view_.downloadProgressBar = intPercent;
    view_.downloadProgressText = QStringLiteral("Downloaded ") + QString::number(intPercent) + QLatin1Char('%');
    Changed();
}

// Moves the available body into the file. With final false, a rest shorter than one chunk stays in
// the reply for the next call. It can end the download through FailDownload, so a caller has to
// test activity_ before going on.
void FirmwareUpdateFlow::ReadChunks(bool final) {
    if (activity_ != Activity::Downloading || !reply_)
        return;
    // An error page is not firmware: its status is judged when the transfer ends.
    if (!IsBodyStatus(reply_->statusCode()))
        return;
    // True only on the first pass: afterwards either total_ is set or the busy bar records that no
    // length was given. The checks on the headers therefore run once, before a byte is written.
    if (!total_ && !view_.downloadBarBusy) {
        total_ = reply_->contentLength();
        view_.downloadBarBusy = !total_.has_value();
        // A 206 must be the whole file; "Range: bytes=0-" asked for nothing else.
        if (reply_->statusCode() == 206 && !IsWholeFileRange(reply_->header("Content-Range"), total_.value_or(-1)))
            return FailDownload(QStringLiteral("the server sent only part of the file (Content-Range \"%1\")")
                                    .arg(ServerText(reply_->header("Content-Range"))));
        if (total_ && *total_ > setup_.maxFirmwareBytes)
            return FailDownload(TooLargeText(*total_));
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
        // A body of 2500 bytes is read as 1024, 1024 and, in the final call, 452.
        const QByteArray chunk = reply_->read(kChunk);
        // Checked for each chunk as well, since the server may have given no length or a wrong
        // one.
        if (received_ + chunk.size() > setup_.maxFirmwareBytes)
            return FailDownload(TooLargeText(received_ + chunk.size()));
        if (file_->write(chunk) != chunk.size()) {
            FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(file_->fileName()),
                                                                   file_->errorString()));
            return;
        }
        received_ += chunk.size();
        show();
    }
    // Runs even when nothing was left to read, so an empty body still gets one report.
    if (final)
        show(); // the closing empty chunk
}

void FirmwareUpdateFlow::DownloadFinished() {
    if (activity_ != Activity::Downloading || !reply_)
        return;
    const QString transport = reply_->errorText();
    const int status = reply_->statusCode();
    // A transport error is reported ahead of the status, which alone would not show that the body
    // broke off.
    if (!transport.isEmpty())
        return FailDownload(transport);
    if (!IsBodyStatus(status))
        return FailDownload(
            QStringLiteral("the server answered %1 %2").arg(status).arg(ServerText(reply_->statusText())).trimmed());
    ReadChunks(true);
    // ReadChunks may have failed the download, and then reply_ and file_ are already gone.
    if (activity_ != Activity::Downloading)
        return;
    // A body that ends early without a transport error is caught here, before the file takes its
    // final name.
    if (total_ && received_ != *total_)
        return FailDownload(QStringLiteral("only %1 of %2 bytes arrived").arg(received_).arg(*total_));
    // The file gets its final name only now, after the length check. If this fails, FailDownload
    // still finds file_ and reply_ to clean up.
    if (!file_->commit())
        return FailDownload(QStringLiteral("cannot write %1 (%2)").arg(QDir::toNativeSeparators(setup_.destination),
                                                                      file_->errorString()));
    file_.reset();
    DropReply();
    rateCheck_->stop();
    view_.downloadBarBusy = false;
    view_.downloadProgressBar = 100;
    view_.FirmwareUpdate = kUploading;
    Changed();
    // activity_ is still Downloading here and goes straight to Programming, so settled() is not
    // emitted between the two steps.
    Update_Firmware();
}

QString FirmwareUpdateFlow::TooLargeText(qint64 bytes) const {
    return QStringLiteral("the file is larger than any firmware (%1 bytes or more; at most %2)")
        .arg(bytes)
        .arg(setup_.maxFirmwareBytes);
}

// Every way a download fails ends here. The caller must return at once, because reply_ and file_
// are released. The activity changes last, so a listener to settled() finds the clean-up done.
void FirmwareUpdateFlow::FailDownload(const QString& why) {
    rateCheck_->stop();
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
    // A library that cannot be loaded ends the step before the worker starts and leaves the
    // downloaded file in place.
    if (!flasher_.load(error)) {
        view_.FirmwareUpdate = error;
        view_.uploadBarBusy = false;
        view_.UploadProgressBar = 100;
        SetActivity(Activity::Idle);
        return;
    }
    const QByteArray path = QFile::encodeName(setup_.destination);
    const QByteArray port = setup_.port.toLatin1();
    // Shared by the worker and the finished handler, so the value lives until both are done with
    // it. The worker writes it before finished() is emitted, and the handler reads it afterwards.
    auto result = std::make_shared<int32_t>(0);
    // Reported on the worker thread, shown on this one.
    Flasher::Progress progress = [this](int sent, int total) {
        // Queued to the thread of this object, so view_ is not touched from the worker.
        QMetaObject::invokeMethod(this, [this, sent, total] { ProgrammingProgress(sent, total); }, Qt::QueuedConnection);
    };
    // Path and port are captured as copies, because this method returns while the worker is still
    // using them.
    worker_ = QThread::create(
        [this, path, port, result, progress] { *result = flasher_.ProgFirmware(path, port, progress); });
    worker_->setParent(this);
    connect(worker_, &QThread::finished, this, [this, result] { ProgrammingFinished(*result); });
    worker_->start();
}

void FirmwareUpdateFlow::ProgrammingProgress(int sent, int total) {
    // A total of zero would divide by zero below, and a report outside the programming step must
    // not move the bar.
    if (activity_ != Activity::Programming || total <= 0)
        return;
    // The first usable report replaces the busy display with a real percentage; a library without
    // progress leaves it busy until the end. The division rounds down, so 999 of 1000 shows 99.
    view_.uploadBarBusy = false;
    // Whole percent reached, so that only a finished run shows 100.
    view_.UploadProgressBar = int(qint64(qBound(0, sent, total)) * 100 / total);
    Changed();
}

void FirmwareUpdateFlow::ProgrammingFinished(int32_t result) {
    // finished() is emitted just before the thread has really ended, and destroying a QThread that
    // still runs is fatal.
    worker_->wait();
    worker_->deleteLater();
    // Cleared so that the destructor neither waits for the worker nor deletes it a second time.
    worker_ = nullptr;
    programResult_ = result;
    view_.FirmwareUpdate = ProgFirmwareResultText(result);
    if (result == 0) {
        // Removed only after success; after a failed run the file stays on disk, and for negative
        // codes the message says where.
        QFile::remove(setup_.destination);
        view_.updateEnabled = false;
        view_.UploadProgressBar = 100;
    } else if (MayHaveErasedMeter(result)) {
        view_.FirmwareUpdate += QLatin1Char('\n') + ErasedMeterText(setup_.destination);
    }
    // A failed run leaves the bar where programming stopped.
    view_.uploadBarBusy = false;
    SetActivity(Activity::Idle);
}

// Answers whether the window may close. Programming refuses, with the reason if why is given; a
// check or a download is cancelled and closing allowed.
bool FirmwareUpdateFlow::Exit(QString* why) {
    switch (activity_) {
    case Activity::Programming:
        if (why)
            *why = BusyCloseText();
        return false;
    case Activity::Checking:
    case Activity::Downloading:
        // Both network steps share this clean-up: stopping a timer that is not running does
        // nothing, and file_ is set only during a download.
        deadline_->stop();
        rateCheck_->stop();
        if (reply_)
            DropReply(true);
        if (file_) {
            file_->cancelWriting();
            file_.reset();
        }
        // Set directly and not through SetActivity, so a closing window gets neither Changed() nor
        // settled().
        activity_ = Activity::Idle;
        return true;
    case Activity::Idle:
        return true;
    }
    return true;
}
