/*
 * Runs a GET through QNetworkAccessManager and presents the QNetworkReply as an HttpReply. Qt's
 * signals are passed on unchanged and the accessors query the Qt reply when called, so body bytes
 * stay in Qt's buffer until read() takes them. Failures become text that tells apart a stop by the
 * caller, silence from the server and a broken connection.
 */
#include "firmware/QtHttp.h"

#include "firmware/FirmwareRules.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {
class QtHttpReply : public HttpReply {
public:
    QtHttpReply(QNetworkReply* reply, int idleTimeoutMs) : reply_(reply), idleTimeoutMs_(idleTimeoutMs) {
        connect(reply, &QNetworkReply::readyRead, this, &HttpReply::readyRead);
        connect(reply, &QNetworkReply::finished, this, &HttpReply::finished);
    }
    ~QtHttpReply() override {
        if (reply_) {
            // abort() can emit finished() at once, so the forwarding is cut first; otherwise this
            // half-destroyed object would emit it. deleteLater() is needed because the destructor
            // may run inside a slot that the Qt reply itself called.
            reply_->disconnect(this);
            reply_->abort();
            reply_->deleteLater();
        }
    }

    int statusCode() const override { return reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }
    QString statusText() const override {
        return reply_->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    }
    std::optional<qint64> contentLength() const override {
        if (!reply_->hasRawHeader("Content-Length"))
            return std::nullopt;
        // Text such as "abc", a negative number or one beyond qint64 counts as no length, while
        // "0" is a known length of zero.
        bool ok = false;
        const qint64 n = reply_->rawHeader("Content-Length").trimmed().toLongLong(&ok);
        if (!ok || n < 0)
            return std::nullopt;
        return n;
    }
    QByteArray header(const QByteArray& name) const override { return reply_->rawHeader(name); }
    qint64 bytesAvailable() const override { return reply_->bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override {
        // A reply that failed before its body began is closed: nothing to read.
        return reply_->isOpen() ? reply_->read(maxBytes) : QByteArray();
    }
    bool isFinished() const override { return reply_->isFinished(); }
    QString errorText() const override {
        const auto e = reply_->error();
        // aborted_ is tested before the error code because Qt can report the caller's abort and an
        // expired transfer timeout with the same OperationCanceledError.
        if (e == QNetworkReply::NoError || aborted_)
            return aborted_ ? QStringLiteral("the transfer was stopped") : QString();
        if (e == QNetworkReply::OperationCanceledError || e == QNetworkReply::TimeoutError)
            return QStringLiteral("the server sent nothing for %1 s").arg(idleTimeoutMs_ / 1000.0);
        // An error status is the caller's to judge: only transport failures count here.
        const bool statusError = (e >= QNetworkReply::ContentAccessDenied && e <= QNetworkReply::UnknownContentError) ||
                                 e == QNetworkReply::ProtocolInvalidOperationError ||
                                 (e >= QNetworkReply::InternalServerError && e <= QNetworkReply::UnknownServerError);
        if (statusError && statusCode() >= 400)
            return {};
        // Qt's text may quote the server's reason phrase.
        return QStringLiteral("the connection failed (%1)").arg(firmware::ServerText(reply_->errorString(), 200));
    }
    void abort() override {
        // Set before the call, since finished() may be emitted within it and a slot may then ask
        // errorText().
        aborted_ = true;
        reply_->abort();
    }

private:
    QPointer<QNetworkReply> reply_;
    int idleTimeoutMs_;
    bool aborted_ = false;
};
} // namespace

QtHttp::QtHttp(int idleTimeoutMs) : idleTimeoutMs_(idleTimeoutMs) {}

std::unique_ptr<HttpReply> QtHttp::get(const QUrl& url, const Headers& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    // The timeout restarts whenever bytes move, so it bounds silence and not the whole transfer. A
    // later setIdleTimeout() affects later requests only.
    request.setTransferTimeout(idleTimeoutMs_);
    // Redirects are followed, but never from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    return std::make_unique<QtHttpReply>(manager_.get(request), idleTimeoutMs_);
}
